#include "bomneuselectform.h"

#include "core/io/inputnames.h"
#include "texts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace parvix {

TBomNeuSelectForm::TBomNeuSelectForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint) {
    setWindowTitle(ChoiceModel::kCaption);
    setObjectName(QStringLiteral("TBomNeuSelectForm"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(ChoiceModel::kBomLabel, this), 0, 0);
    grid->addWidget(new QLabel(ChoiceModel::kNeuLabel, this), 0, 1);
    BListBox = new QListWidget(this);
    NListBox = new QListWidget(this);
    BListBox->setObjectName(QStringLiteral("BListBox"));
    NListBox->setObjectName(QStringLiteral("NListBox"));
    grid->addWidget(BListBox, 1, 0);
    grid->addWidget(NListBox, 1, 1);
    auto* buttons = new QHBoxLayout;
    BNZip_OK = new QPushButton(QStringLiteral("OK"), this);
    BNZip_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    BNZip_OK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(BNZip_OK);
    buttons->addWidget(BNZip_Cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    resize(520, 300);

    // An entry counts as clicked when it is selected, or clicked again while selected. The current
    // row alone does not count: a list given the keyboard focus makes its first row current
    // without selecting it.
    for (QListWidget* list : {BListBox, NListBox}) {
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this, list] { listClicked(list); });
        connect(list, &QListWidget::itemClicked, this, [this, list] { listClicked(list); });
        // Headers are long: their hints stay up long enough to be read.
        list->setToolTipDuration(30000);
    }
    connect(BNZip_OK, &QPushButton::clicked, this, [this] {
        if (mModel) {
            mModel->BNZip_OKClick();
            pollModel();
        }
    });
    connect(BNZip_Cancel, &QPushButton::clicked, this, [this] {
        if (mModel) {
            mModel->BNZip_CancelClick();
            pollModel();
        }
    });
}

void TBomNeuSelectForm::listClicked(QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (!mModel || selected.isEmpty())
        return;
    const int row = list->row(selected.front());
    if (list == BListBox)
        mModel->BListBoxClick(row);
    else
        mModel->NListBoxClick(row);
    pollModel();
}

void TBomNeuSelectForm::showHints() {
    if (!mModel)
        return;
    NListBox->setToolTip(texts::forDisplay(mModel->neutralHint()));
    BListBox->setToolTip(texts::forDisplay(mModel->bomHint()));
}

void TBomNeuSelectForm::pollModel() {
    const int status = mModel->poll();
    showHints();
    if (status == 1)
        accept();
    else if (status == 0)
        reject();
}

bool TBomNeuSelectForm::choose(ChoiceModel& model) {
    mModel = nullptr; // no clicks while the lists are filled
    BListBox->clear();
    NListBox->clear();
    // A name's line breaks and invisible characters would disguise it in the list.
    for (const auto& e : model.BListBox())
        BListBox->addItem(displayName(e.name));
    for (const auto& e : model.NListBox())
        NListBox->addItem(displayName(e.name));
    BListBox->setCurrentRow(model.bomSelected());
    NListBox->setCurrentRow(model.neutralSelected());
    mModel = &model;
    mModel->poll(); // the first pass builds the hints
    showHints();
    const bool ok = exec() == QDialog::Accepted;
    mModel = nullptr;
    return ok;
}

} // namespace parvix
