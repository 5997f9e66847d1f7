#pragma once

/// @brief The "Select BOM and Neutral File" dialog: shows the candidates of a choice and forwards
/// the user's clicks to its ChoiceModel, which decides when the wait is over.

#include "core/io/choicemodel.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace parvix {

class TBomNeuSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TBomNeuSelectForm(QWidget* parent = nullptr);

    /// Shows the model's lists and waits modally until OK (with a neutral entry selected) or
    /// Cancel; true for OK.
    bool choose(ChoiceModel& model);

    QListWidget* BListBox = nullptr;
    QListWidget* NListBox = nullptr;
    QPushButton* BNZip_OK = nullptr;
    QPushButton* BNZip_Cancel = nullptr;

private:
    /// Passes the selected entry of a list on to the model as a click.
    void listClicked(QListWidget* list);
    void pollModel();
    void showHints();

    ChoiceModel* mModel = nullptr;
};

} // namespace parvix
