/*
 * Builds the two-row command bar and wires its check boxes, spin boxes and buttons to handlers.
 * Most handlers write the new setting into BoardHost's active board window and redraw it. Only the
 * Values box and the Draw Net, lowlight and Wires states are read later, through fillDrawOptions.
 * loadWindowState copies a window's settings back into the controls. boardLoaded, setNetNames and
 * clearLists fill or empty the drop-downs. ZoomSuppress and LayerSuppress make the spin-box
 * handlers skip zooming or redrawing while the program writes those selectors itself.
 */
#include "commandpanel.h"

#include "mdichild.h"
#include "texts.h"

#include "core/model/rounding.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvix {

namespace {

// Sets the same text as status tip and tool tip, and returns the widget so it can wrap a new
// expression.
template <class W> W* hinted(W* w, const QString& hint) {
    w->setStatusTip(hint);
    w->setToolTip(hint);
    return w;
}

/// Sets a check box without running its change handler twice when nothing changes.
void setTicked(QCheckBox* box, bool on) {
    if (box->isChecked() != on)
        box->setChecked(on);
}

// Makes an editable drop-down whose typed text is never added as an item (NoInsert). It starts by
// showing the given empty-choice text.
QComboBox* dropDown(QWidget* parent, const QString& hint, const QString& text) {
    auto* combo = hinted(new QComboBox(parent), hint);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setEditText(text);
    // Fourteen characters wide whatever it lists: sized to its items, a drop-down first shown
    // after a load measured every one of a big board's tens of thousands of names (a tenth of a
    // second), and came out wider or not depending on when it was first shown.
    combo->setMinimumContentsLength(14);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

/// The texts as one list: a drop-down takes a big board's tens of thousands of names about ten
/// times faster in one call than item by item.
QStringList textList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& t : texts)
        list.append(toQString(t));
    return list;
}

} // namespace

// createControls runs before any connection, so its initial ticks (Pins, Wires, Erase on Draw)
// start no handler.
CommandPanel::CommandPanel(BoardHost& host, QWidget* parent) : QFrame(parent), mHost(host) {
    setObjectName(QStringLiteral("CommandPanel"));
    createControls();

    connect(PinsCheckBox, &QCheckBox::toggled, this, &CommandPanel::pinsChanged);
    connect(PadsCheckBox, &QCheckBox::toggled, this, &CommandPanel::padsChanged);
    connect(ViasCheckBox, &QCheckBox::toggled, this, &CommandPanel::viasChanged);
    connect(WirCheckBox, &QCheckBox::toggled, this, &CommandPanel::wiresChanged);
    connect(DesigCheckBox, &QCheckBox::toggled, this, &CommandPanel::desigChanged);
    // Values only triggers a redraw and stores nothing in the window; the redraw reads the box
    // through fillDrawOptions.
    connect(ValCheckbox, &QCheckBox::toggled, this, [this] {
        if (TMDIChild* w = mHost.activeBoardWindow())
            w->redraw();
    });
    connect(FlipCheckBox, &QCheckBox::toggled, this, &CommandPanel::flipChanged);
    connect(BWCheckBox, &QCheckBox::toggled, this, &CommandPanel::blackWhiteChanged);
    connect(ZoomSpinEdit, &QSpinBox::valueChanged, this, &CommandPanel::ZoomSpinEditChange);
    connect(ZoomOut, &QPushButton::clicked, this, &CommandPanel::ZoomOutClick);
    connect(RedrawButton, &QPushButton::clicked, this, &CommandPanel::redrawActive);
    connect(RedrawAllButton, &QPushButton::clicked, this, &CommandPanel::redrawAll);
    connect(Layer, &QPushButton::clicked, this, &CommandPanel::layerLabelClicked);
    connect(LayerSpinEdit, &QSpinBox::valueChanged, this, &CommandPanel::layerValueChanged);
}

void CommandPanel::createControls() {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);

    PinsCheckBox = hinted(new QCheckBox(QStringLiteral("Pins"), this),
                          QStringLiteral("show pins in active window"));
    PinsCheckBox->setChecked(true);
    PadsCheckBox = hinted(new QCheckBox(QStringLiteral("Pads"), this),
                          QStringLiteral("show pads in active window"));
    ViasCheckBox = hinted(new QCheckBox(QStringLiteral("Vias"), this),
                          QStringLiteral("show vias in active window"));
    WirCheckBox = hinted(new QCheckBox(QStringLiteral("Wires"), this),
                         QStringLiteral("show wiring in active window"));
    WirCheckBox->setChecked(true);
    DesigCheckBox = new QCheckBox(QStringLiteral("Desig"), this);
    ValCheckbox = new QCheckBox(QStringLiteral("Values"), this);
    // Values stays disabled until desigChanged allows it.
    ValCheckbox->setEnabled(false);
    FlipCheckBox = new QCheckBox(QStringLiteral("Don't flip last layer"), this);
    // The doubled ampersand shows a literal "&" instead of marking a shortcut letter.
    BWCheckBox = new QCheckBox(QStringLiteral("Black&&White"), this);
    ZoomSpinEdit = hinted(new QSpinBox(this), QStringLiteral("set zoom - try mouse wheel"));
    // The zoom is a percentage, from 100 to 600 in steps of 50; ZoomSpinEditChange divides it by
    // 100.
    ZoomSpinEdit->setRange(100, 600);
    ZoomSpinEdit->setSingleStep(50);
    ZoomSpinEdit->setValue(100);
    ZoomIn = hinted(new QToolButton(this), QStringLiteral("try mouse wheel"));
    ZoomIn->setText(QStringLiteral("+"));
    ZoomIn->setCheckable(true);
    ZoomOut = hinted(new QPushButton(QStringLiteral("-"), this), QStringLiteral("try mousewheel"));
    RedrawButton = new QPushButton(QStringLiteral("Redraw"), this);
    RedrawAllButton = new QPushButton(QStringLiteral("Redraw all"), this);
    Layer = hinted(new QPushButton(QStringLiteral("Lay"), this), QStringLiteral("try mouse wheel"));
    Layer->setFlat(true);
    LayerSpinEdit =
        hinted(new QSpinBox(this),
               QStringLiteral("set layer in active window - try mouse wheel with left ctrl"));
    // Covers a single layer until boardLoaded sets the board's range.
    LayerSpinEdit->setRange(1, 1);
    LayerSpinEdit->setValue(1);
    PinCombo = dropDown(this, QStringLiteral("choose pin / part"), texts::kPinComboEmpty);
    FindButton = new QPushButton(QStringLiteral("Find Pin/Part"), this);
    NetCombo = dropDown(this, QStringLiteral("choose net"), texts::kNetComboEmpty);
    DrawNetButton = new QToolButton(this);
    DrawNetButton->setText(QStringLiteral("Draw Net"));
    DrawNetButton->setCheckable(true);
    EraseOnDraw = new QCheckBox(QStringLiteral("Erase on Draw Net"), this);
    EraseOnDraw->setChecked(true);
    ShowMarked = new QCheckBox(QStringLiteral("Show marked thru layers"), this);
    lowlight = new QCheckBox(QStringLiteral("lowlight"), this);
    SearchEdit = hinted(new QLineEdit(this),
                        QStringLiteral("search parts, pins, nets, values, part numbers and types"));
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(QStringLiteral("Search (Ctrl+F)"));
    SearchEdit->setClearButtonEnabled(true);
    SearchEdit->setMinimumWidth(180);

    // Two rows, so that the bar fits a normal screen: the view toggles and zoom, then the layer,
    // find and net drawing.
    auto* first = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{
             PinsCheckBox, PadsCheckBox, ViasCheckBox, WirCheckBox, DesigCheckBox, ValCheckbox,
             FlipCheckBox, BWCheckBox, ZoomSpinEdit, ZoomIn, ZoomOut, RedrawButton,
             RedrawAllButton})
        first->addWidget(w);
    first->addStretch();
    rows->addLayout(first);
    auto* second = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Layer, LayerSpinEdit, PinCombo, FindButton,
                                                      NetCombo, DrawNetButton, EraseOnDraw,
                                                      ShowMarked, lowlight, SearchEdit})
        second->addWidget(w);
    second->addStretch();
    rows->addLayout(second);
}

// --- a window's state ---

void CommandPanel::loadWindowState(const TMDIChild& w) {
    // Each box that changes runs its handler, which writes the same value back into the window and
    // redraws it. Pins comes before Pads so that pinsChanged has enabled or cleared the pads box
    // before the window's pads value is written.
    setTicked(PinsCheckBox, w.ShowPins);
    setTicked(ViasCheckBox, w.ShowVias);
    setTicked(PadsCheckBox, w.ShowPads);
    setTicked(DesigCheckBox, w.Pcb.ShowDesig != 0);
    setTicked(WirCheckBox, w.ShowWires);
    setTicked(BWCheckBox, w.Pcb.BlackWhite != 0);
    setTicked(FlipCheckBox, w.Pcb.NoFlip != 0);
    LayerSuppress = true;
    // With LayerSuppress set, layerValueChanged still stores the layer and updates the status text
    // but skips the redraw.
    LayerSpinEdit->setValue(w.Pcb.Layer);
    LayerSuppress = false;
    ZoomSuppress = true;
    // Zoom is a factor; 1.5 becomes 150, rounded half to even.
    ZoomSpinEdit->setValue(roundHalfEven(double(w.Pcb.Zoom) * 100.0));
    ZoomSuppress = false;
}

WindowToggles CommandPanel::newWindowToggles() {
    {
        // The window that is still active keeps its own settings: the boxes change quietly, and
        // the new window loads its state into them when it becomes active.
        const QSignalBlocker pads(PadsCheckBox);
        const QSignalBlocker flip(FlipCheckBox);
        PadsCheckBox->setChecked(PinsCheckBox->isChecked());
        FlipCheckBox->setChecked(false);
    }
    showFlipState(false);
    WindowToggles t;
    t.ShowPins = PinsCheckBox->isChecked();
    t.ShowVias = ViasCheckBox->isChecked();
    t.ShowPads = PadsCheckBox->isChecked();
    t.ShowWires = WirCheckBox->isChecked();
    t.ShowDesig = DesigCheckBox->isChecked();
    t.NoFlip = false;
    t.BlackWhite = BWCheckBox->isChecked();
    return t;
}

void CommandPanel::fillDrawOptions(DrawOptions& o) const {
    o.WiresTicked = WirCheckBox->isChecked();
    o.DrawNetDown = DrawNetButton->isChecked();
    o.Lowlight = lowlight->isChecked();
    o.ValuesTicked = ValCheckbox->isChecked();
}

// --- loading ---

void CommandPanel::prepareForLoad() {
    // When Wires was ticked, unticking it runs wiresChanged, which sets the layer step to the jump
    // size and turns wires off in the active window.
    ValCheckbox->setChecked(false);
    ValCheckbox->setEnabled(false);
    WirCheckBox->setChecked(false);
}

void CommandPanel::clearLists() {
    NetCombo->clear();
    NetCombo->setEditText(texts::kNetComboEmpty);
    PinCombo->clear();
    PinCombo->setEditText(texts::kPinComboEmpty);
}

void CommandPanel::setNetNames(const std::vector<std::string>& names) {
    NetCombo->clear();
    NetCombo->addItems(textList(names));
    NetCombo->setEditText(texts::kNetComboEmpty);
}

void CommandPanel::boardLoaded(const Board& board, const std::vector<std::string>& designators) {
    PinCombo->clear();
    PinCombo->addItems(textList(designators));
    PinCombo->setEditText(texts::kPinComboEmpty);
    // LayerCount is clamped to at least 1, so an empty board still gives a valid range of 1 to 1.
    LayerSpinEdit->setRange(1, std::max(1, board.LayerCount));
    // With Wires unticked, the step is LayerCount−1, so one wheel step jumps between the first and
    // last layer: with 4 layers, 1 goes to 4.
    LayerSpinEdit->setSingleStep(std::max(0, board.LayerCount - 1));
    WirCheckBox->setEnabled(board.WiringMatched);
}

// --- the toggles ---

void CommandPanel::pinsChanged(bool on) {
    // The pads box follows the pins box even with no active window. Unticking pads also runs
    // padsChanged, and ShowPads is set false again below.
    PadsCheckBox->setEnabled(on);
    TMDIChild* w = mHost.activeBoardWindow();
    if (!on)
        PadsCheckBox->setChecked(false);
    if (!w)
        return;
    w->ShowPins = on;
    if (!on)
        w->ShowPads = false;
    w->redraw();
}

void CommandPanel::padsChanged(bool on) {
    if (TMDIChild* w = mHost.activeBoardWindow()) {
        w->ShowPads = on;
        w->redraw();
    }
}

void CommandPanel::viasChanged(bool on) {
    if (TMDIChild* w = mHost.activeBoardWindow()) {
        w->ShowVias = on;
        w->redraw();
    }
}

void CommandPanel::wiresChanged(bool on) {
    // With wires shown the wheel walks every layer. Without them, the step is maximum−1: with 6
    // layers the step is 5, so the wheel jumps between 1 and 6.
    LayerSpinEdit->setSingleStep(on ? 1 : std::max(0, LayerSpinEdit->maximum() - 1));
    if (TMDIChild* w = mHost.activeBoardWindow()) {
        w->ShowWires = on;
        w->redraw();
    }
}

void CommandPanel::desigChanged(bool on) {
    // Values may be ticked only while designators are shown and the board does not hide values;
    // otherwise it is unticked as well as disabled.
    const bool valuesAllowed = on && !mHost.board().ValuesHidden;
    ValCheckbox->setEnabled(valuesAllowed);
    if (!valuesAllowed)
        ValCheckbox->setChecked(false);
    if (TMDIChild* w = mHost.activeBoardWindow()) {
        w->Pcb.ShowDesig = on ? 1 : 0;
        w->redraw();
    }
}

void CommandPanel::showFlipState(bool on) {
    // Red text marks flip suppression as on; off, the box takes the application palette's text
    // colour.
    QPalette palette = FlipCheckBox->palette();
    // Off, the text colour of the look in use (black in the light one).
    const QColor off = QApplication::palette(FlipCheckBox).color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, on ? QColor(Qt::red) : off);
    FlipCheckBox->setPalette(palette);
}

void CommandPanel::flipChanged(bool on) {
    showFlipState(on);
    if (TMDIChild* w = mHost.activeBoardWindow()) {
        w->flipKeepingPoint(on);
        // The explicit redraw happens only when the window shows the board's last layer.
        if (w->Pcb.Layer == mHost.board().LayerCount)
            w->redraw();
    }
}

void CommandPanel::blackWhiteChanged(bool on) {
    if (TMDIChild* w = mHost.activeBoardWindow()) {
        w->Pcb.BlackWhite = on ? 1 : 0;
        w->redraw();
    }
}

// --- zoom, redraw, layer ---

void CommandPanel::ZoomSpinEditChange(int value) {
    TMDIChild* w = mHost.activeBoardWindow();
    // Program writes under ZoomSuppress, and values under 10, change nothing; 150 becomes
    // Zoom(1.5).
    if (!w || ZoomSuppress || value < 10)
        return;
    w->Zoom(float(value) / 100.0f);
}

// Refuses to go below 100. Zooming from 200 to 150 gives f = 0.75; with W = 800 and hpos = 400,
// the old centre 800 maps to 600, so sx = 600 − 400 = 200. The new offset is then clamped so the
// frame's right and bottom edges stay within the surface, and never below 0.
void CommandPanel::ZoomOutClick() {
    TMDIChild* w = mHost.activeBoardWindow();
    if (!w || ZoomSpinEdit->value() - 50 < 100)
        return;
    const int hpos = w->scrollX();
    const int vpos = w->scrollY();
    const QSize visible = w->visibleSize();
    const double W = visible.width();
    const double H = visible.height();
    w->scrollTo(0, 0);
    // ZoomDone is cleared before setValue, because setValue runs ZoomSpinEditChange and so the
    // window's Zoom.
    mHost.state().ZoomDone = false;
    ZoomSpinEdit->setValue(ZoomSpinEdit->value() - 50);
    const double newValue = ZoomSpinEdit->value();
    const double f = newValue / (newValue + 50.0);
    int sx = std::max(0, roundHalfEven(f * (W / 2 + hpos) - W / 2));
    int sy = std::max(0, roundHalfEven(f * (H / 2 + vpos) - H / 2));
    const QSize surface = w->Pcb1->size();
    const QWidget* outer = w->parentWidget() ? w->parentWidget() : w; // with frame and title
    if (sx + outer->width() > surface.width())
        sx = surface.width() - outer->width();
    if (sy + outer->height() > surface.height())
        sy = surface.height() - outer->height();
    w->scrollTo(std::max(0, sx), std::max(0, sy));
}

void CommandPanel::redrawActive() {
    DrawNetButton->setChecked(false);
    if (TMDIChild* w = mHost.activeBoardWindow())
        w->redraw();
}

void CommandPanel::redrawAll() {
    DrawNetButton->setChecked(false);
    // Besides redrawing every window, clears the selected pin held in the shared state.
    mHost.state().SelectedPin = kNone;
    for (TMDIChild* w : mHost.boardWindows())
        w->redraw();
}

void CommandPanel::layerValueChanged(int value) {
    TMDIChild* w = mHost.activeBoardWindow();
    if (!w)
        return;
    w->Pcb.Layer = value;
    const Board& board = mHost.board();
    // The name is empty when the layer has no entry in LayerNameList. For example, layer 2 of 4
    // named Bottom shows "Layer 2 of 4 Bottom" in status panel 1.
    const QString name = value >= 1 && value <= board.LayerNameList.size()
                             ? toQString(board.LayerNameList[value - 1])
                             : QString();
    mHost.setStatusText(
        1, QStringLiteral("Layer %1 of %2 %3").arg(value).arg(board.LayerCount).arg(name));
    if (LayerSuppress)
        return;
    w->redrawKeepingMeasure();
}

void CommandPanel::layerLabelClicked() {
    // Any layer of 2 or more goes to 1, and layer 1 goes to the maximum.
    LayerSpinEdit->setValue(LayerSpinEdit->value() >= 2 ? 1 : LayerSpinEdit->maximum());
}

void CommandPanel::stepLayer(int delta) {
    // QSpinBox clamps the value, so stepping past either end stays on the end layer.
    LayerSpinEdit->setValue(LayerSpinEdit->value() + delta);
}

void CommandPanel::releaseFlipCheckBox() {
    // The blocker keeps flipChanged from acting on a window, so the red text is reset here
    // directly.
    const QSignalBlocker quiet(FlipCheckBox);
    FlipCheckBox->setChecked(false);
    FlipCheckBox->setEnabled(true);
    showFlipState(false);
}

void CommandPanel::holdFlipCheckBox() {
    // No blocker is used: flipChanged runs, acts on the active window and turns the text red
    // before the box is disabled.
    FlipCheckBox->setChecked(true);
    FlipCheckBox->setEnabled(false);
}

QCheckBox* CommandPanel::box(CommandBox box) const {
    // Maps each listed CommandBox to its check box; a value outside these cases yields nullptr.
    switch (box) {
    case CommandBox::Pins:
        return PinsCheckBox;
    case CommandBox::Pads:
        return PadsCheckBox;
    case CommandBox::Vias:
        return ViasCheckBox;
    case CommandBox::Wires:
        return WirCheckBox;
    case CommandBox::Desig:
        return DesigCheckBox;
    case CommandBox::BlackWhite:
        return BWCheckBox;
    case CommandBox::ShowMarked:
        return ShowMarked;
    }
    return nullptr;
}

} // namespace parvix
