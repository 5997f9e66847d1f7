#include "optionsform.h"

#include "texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace parvix {

TForm3::TForm3(QWidget* parent) : QDialog(parent, Qt::Tool) {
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
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

QString TForm3::Button1Click() {
    const QString error =
        registerFileTypes
            ? registerFileTypes(CheckNeu->isChecked(), CheckZIPPX->isChecked())
            : QStringLiteral("File-type registration is not available in this version.");
    close();
    return error;
}

} // namespace parvix
