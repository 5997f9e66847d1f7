#pragma once

/// @brief The options window "Parvix - Options": which file types to register the viewer for.
/// The registration is the platform's own unless a caller hands in another.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

namespace parvix {

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QCheckBox* CheckNeu = nullptr;
    QCheckBox* CheckZIPPX = nullptr;
    QPushButton* Button1 = nullptr;

    /// Registers the file types ticked (".neu", ".zip-px"); returns an error text, empty on
    /// success. The platform's registration at start.
    std::function<QString(bool neu, bool zipPx)> registerFileTypes;

    /// "do it": registers, then closes the window. A failure leaves the window open and, when
    /// `sender` is the button the user clicked, is shown in a message box. Returns the error
    /// text (empty on success).
    QString Button1Click(QObject* sender = nullptr);
};

} // namespace parvix
