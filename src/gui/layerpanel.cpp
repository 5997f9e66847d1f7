/*
 * Builds and drives a floating frame that lists the board's layers, each with a check box and a
 * colour swatch. fill copies the board's LayerPanel entries into list items, keeping each layer
 * index under Qt::UserRole; check changes and colour choices write back to the board's LayerList
 * and, while "Show directly" is ticked, ask the host to redraw. setActive keeps the active flag
 * and the layers menu item's caption in step. A press on the frame's own surface drags it with the
 * pointer.
 */
#include "layerpanel.h"

#include "mdichild.h"
#include "texts.h"

#include "core/render/drawstyle.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace parvix {

// The panel starts hidden and inactive with "Show directly" ticked, so the OK button starts
// disabled.
LayerPanel::LayerPanel(BoardHost& host, QAction& menuItem, QWidget* parent)
    : QFrame(parent), mHost(host), mMenuItem(menuItem) {
    setObjectName(QStringLiteral("Layerpanel"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setStatusTip(QStringLiteral("Double click to change colors"));
    auto* column = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("  Additional Layers"), this));
    head->addStretch();
    addlayerhidebutton = new QPushButton(QStringLiteral("-"), this);
    addlayerclosebutton = new QPushButton(QStringLiteral("X"), this);
    addlayerhidebutton->setFixedWidth(24);
    addlayerclosebutton->setFixedWidth(24);
    head->addWidget(addlayerhidebutton);
    head->addWidget(addlayerclosebutton);
    column->addLayout(head);
    LayerCLBox = new QListWidget(this);
    LayerCLBox->setObjectName(QStringLiteral("LayerCLBox"));
    LayerCLBox->setStatusTip(QStringLiteral("Double click to change color"));
    column->addWidget(LayerCLBox);
    auto* buttons = new QHBoxLayout;
    AddLayButton = new QPushButton(QStringLiteral("OK"), this);
    AddLayButton->setEnabled(false);
    ShowDirectly = new QCheckBox(QStringLiteral("Show directly"), this);
    ShowDirectly->setChecked(true);
    buttons->addWidget(AddLayButton);
    buttons->addWidget(ShowDirectly);
    column->addLayout(buttons);
    auto* selection = new QHBoxLayout;
    Select = new QPushButton(QStringLiteral("Select all"), this);
    Unselect = new QPushButton(QStringLiteral("Unselect all"), this);
    selection->addWidget(Select);
    selection->addWidget(Unselect);
    column->addLayout(selection);
    setGeometry(QRect(kStartCorner, QSize(270, 330)));
    // The hand shows where the panel can be taken to drag it; its controls keep the arrow.
    setCursor(Qt::PointingHandCursor);
    // Every control is created with this frame as parent, so each is a direct child and gets the
    // arrow back.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->setCursor(Qt::ArrowCursor);
    setVisible(false);
    mMenuItem.setText(texts::kLayersInactive);

    connect(LayerCLBox, &QListWidget::itemChanged, this, &LayerPanel::checksChanged);
    connect(LayerCLBox, &QListWidget::currentRowChanged, this, &LayerPanel::drawSelectedOnTop);
    connect(LayerCLBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { chooseColour(LayerCLBox->row(item)); });
    // OK is only enabled while changes are not applied at once.
    connect(ShowDirectly, &QCheckBox::toggled, this,
            [this](bool on) { AddLayButton->setEnabled(!on); });
    connect(AddLayButton, &QPushButton::clicked, this, [this] { mHost.redrawActiveCommand(); });
    connect(Select, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(Unselect, &QPushButton::clicked, this, [this] { tickAll(false); });
    // "-" only hides, so the panel stays active and its ticked layers are still drawn; "X" also
    // deactivates it.
    connect(addlayerhidebutton, &QPushButton::clicked, this, [this] {
        setVisible(false);
        mHost.redrawActiveCommand();
    });
    connect(addlayerclosebutton, &QPushButton::clicked, this, [this] {
        setVisible(false);
        setActive(false);
        mHost.redrawActiveCommand();
    });
}

void LayerPanel::setActive(bool active) {
    mActive = active;
    mMenuItem.setText(active ? texts::kLayersActive : texts::kLayersInactive);
}

void LayerPanel::fill() {
    const Board& board = mHost.board();
    // Without the blocker each added checkable item would fire itemChanged, so checksChanged would
    // write every layer's Shown back and redraw during the fill.
    const QSignalBlocker block(LayerCLBox);
    LayerCLBox->clear();
    for (const LayerPanelItem& entry : board.LayerPanel) {
        auto* item = new QListWidgetItem(toQString(entry.Text), LayerCLBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Check state and swatch come from the layer's LayerList entry; the index kept in the item
        // is what later lookups use.
        const TLayerInfo& info = board.LayerList[entry.Layer];
        item->setCheckState(info.Shown ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, entry.Layer);
        QPixmap swatch(10, 10);
        swatch.fill(qColorOf(info.Color));
        item->setIcon(QIcon(swatch));
    }
}

void LayerPanel::clear() {
    LayerCLBox->clear();
}

void LayerPanel::showActive() {
    setVisible(true);
    // Raised so it sits above the board windows it floats over.
    raise();
    setActive(true);
}

// Hiding from the menu keeps the active state; only the close button clears it.
void LayerPanel::toggleFromMenu() {
    const bool show = !isVisible();
    setVisible(show);
    if (show) {
        setActive(true);
        raise();
    }
    mHost.redrawActiveCommand();
}

// Rewrites Shown for every item, not only the changed one; items whose stored index lies outside
// LayerList are skipped.
void LayerPanel::checksChanged() {
    Board& board = mHost.board();
    for (int i = 0; i < LayerCLBox->count(); ++i) {
        const QListWidgetItem* item = LayerCLBox->item(i);
        const Index layer = item->data(Qt::UserRole).toInt();
        if (layer >= 0 && layer < board.LayerList.size())
            board.LayerList[layer].Shown = item->checkState() == Qt::Checked ? 1 : 0;
    }
    if (ShowDirectly->isChecked()) {
        mHost.redrawActiveCommand();
        // After the full redraw the current layer is drawn again so it lies over the others.
        drawSelectedOnTop();
    }
}

void LayerPanel::drawSelectedOnTop() {
    const QListWidgetItem* item = LayerCLBox->currentItem();
    TMDIChild* w = mHost.activeBoardWindow();
    // Nothing is drawn without a current item, without an active board window, or when the item is
    // unticked.
    if (item && w && item->checkState() == Qt::Checked)
        w->redrawonelayer(item->data(Qt::UserRole).toInt());
}

void LayerPanel::mousePressEvent(QMouseEvent* event) {
    // Only differences of the global position are used, so the grab point stays under the pointer
    // as long as the parent does not move during the drag.
    mDragOffset = event->globalPosition().toPoint() - pos();
    event->accept();
}

void LayerPanel::mouseMoveEvent(QMouseEvent* event) {
    // Moves without a press, such as tracked hover moves, leave the panel where it is.
    if (mDragOffset)
        move(event->globalPosition().toPoint() - *mDragOffset);
    event->accept();
}

void LayerPanel::mouseReleaseEvent(QMouseEvent* event) {
    mDragOffset.reset();
    event->accept();
    // As after a window move: no control of the main window keeps the focus.
    if (QWidget* focused = window()->focusWidget())
        focused->clearFocus();
}

// Invalid rows and out-of-range layers do nothing; the dialog opens at the last chosen colour, and
// a cancel, which returns an invalid colour, changes nothing.
void LayerPanel::chooseColour(int row) {
    const QListWidgetItem* item = LayerCLBox->item(row);
    Board& board = mHost.board();
    const Index layer = item ? item->data(Qt::UserRole).toInt() : -1;
    if (layer < 0 || layer >= board.LayerList.size())
        return;
    const QColor chosen = QColorDialog::getColor(mLastColour, this);
    if (!chosen.isValid())
        return;
    mLastColour = chosen;
    board.LayerList[layer].Color = tColorOf(chosen);
    // The refill shows the new swatch; its signals are blocked, so no check change is written
    // back.
    fill();
    if (ShowDirectly->isChecked())
        mHost.redrawActiveCommand();
}

void LayerPanel::tickAll(bool on) {
    // One redraw for the whole list, not one per item.
    const bool direct = ShowDirectly->isChecked();
    // Unticking first enables OK through its toggled handler, and each check change below then
    // writes Shown without a redraw; click does nothing on a disabled button, so this order is
    // needed for the single redraw.
    ShowDirectly->setChecked(false);
    for (int i = 0; i < LayerCLBox->count(); ++i)
        LayerCLBox->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    AddLayButton->click();
    ShowDirectly->setChecked(direct);
}

} // namespace parvix
