/*
 * Builds the options tool window (two ticked check boxes and a "do it" button) and runs the
 * file-type registration they choose. The button's click passes itself as sender, so a failure
 * appears in a message box, while a caller that passes no sender only gets the returned error
 * text.
 */
#include "optionsform.h"

#include "platform/platform.h"
#include "texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvix {

// registerFileTypes starts as the platform's function; a caller can replace it before the button
// is pressed.
TForm3::TForm3(QWidget* parent)
    : QDialog(parent, Qt::Tool), registerFileTypes(platform::registerFileTypes) {
    setWindowTitle(texts::kOptionsCaption);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Register to Parvix "), this));
    CheckNeu = new QCheckBox(QStringLiteral(".NEU"), this);
    CheckZIPPX = new QCheckBox(QStringLiteral(".ZIP-PX"), this);
    CheckNeu->setChecked(true);
    CheckZIPPX->setChecked(true);
    Button1 = new QPushButton(QStringLiteral("do it"), this);
    column->addWidget(CheckNeu);
    column->addWidget(CheckZIPPX);
    column->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
}

QString TForm3::Button1Click(QObject* sender) {
    const QString error = registerFileTypes(CheckNeu->isChecked(), CheckZIPPX->isChecked());
    if (error.isEmpty()) {
        close();
        return error;
    }
    // A failure ends the registration before the window closes: it stays open for another try.
    if (sender)
        QMessageBox::critical(this, texts::kOptionsCaption, error);
    return error;
}

} // namespace parvix
