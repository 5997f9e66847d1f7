/*
 * Follows the pointer over a board window: it fills the status panels, highlights the part under
 * it, marks the hovered pin and shows an information panel beside it. Pcb1MouseMove is the entry
 * point. Reaching a new pin marks it and starts a 20 ms single-shot timer, whose timeout replays
 * the move with fromTimer set. Only that replay, on the same pin, places and fills the panel, so
 * the panel appears once the pointer rests. ProgramState carries HoverPin, MarkedHoverPin,
 * HighlightedPartPin and the panel's side between calls. mPanelGrown and mPanelHeight let a panel
 * grown for notes return to its own height.
 */
#include "pointerreadout.h"

#include "mdichild.h"
#include "notespanel.h"

#include "core/query/hover.h"
#include "core/query/readout.h"

#include <QFontMetrics>
#include <QFrame>
#include <QListWidget>
#include <QScrollArea>
#include <QStyle>

#include <cmath>

namespace parvix {

namespace {

/// The information panel's width before its texts widen it.
constexpr int kInfoPanelMinWidth = 73;
/// The board window's text size: four lines fit the information panel.
constexpr int kInfoFontPixels = 11;

const TPinPoint* pinAt(const Board& board, Index i) {
    return i >= 0 && static_cast<std::size_t>(i) < board.PinStore.size()
               ? &board.PinStore[static_cast<std::size_t>(i)]
               : nullptr;
}

} // namespace

PointerReadout::PointerReadout(TMDIChild& window, BoardHost& host, PointerActions& actions)
    : mWindow(window), mHost(host), mActions(actions) {
    Timer1.setSingleShot(true);
    Timer1.setInterval(20);
    // Timer1 is the connection's context object, so the connection ends when the timer is
    // destroyed.
    QObject::connect(&Timer1, &QTimer::timeout, &Timer1, [this] { Timer1Timer(); });

    // The panel is 57 pixels high for its four lines: the window's texts are small, and the
    // list shows its lines whole, without scroll bars.
    QFont font = mWindow.font();
    font.setPixelSize(kInfoFontPixels);
    mWindow.setFont(font);
    QListWidget& box = *mWindow.CompInfoBox;
    box.setFrameShape(QFrame::NoFrame);
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.setUniformItemSizes(true);
}

void PointerReadout::Timer1Timer() {
    // Replays the last rest point with no buttons and fromTimer set; only this path can fill the
    // information panel.
    Pcb1MouseMove(HoverPoint.x(), HoverPoint.y(), Qt::NoButton, Qt::NoModifier, true);
    Timer1.stop();
}

void PointerReadout::Pcb1MouseMove(int x, int y, Qt::MouseButtons buttons,
                                   Qt::KeyboardModifiers modifiers, bool fromTimer) {
    const Board& board = mHost.board();
    // Nothing happens while a board is loading, while the application is inactive, or when another
    // board window is the active one.
    if (board.Loading || !mHost.applicationActive() || mHost.activeBoardWindow() != &mWindow)
        return;
    mHost.takeFocusFromControls();
    mWindow.LastMouseX = x;
    mWindow.LastMouseY = y;
    // A left drag with no keys while measuring only moves the rectangle: the hover readout is not
    // touched.
    if (buttons == Qt::LeftButton && modifiers == Qt::NoModifier && mWindow.Measuring) {
        mActions.measureTo(x, y);
        return;
    }

    ProgramState& state = mHost.state();
    const HoverResult found = findHoverPin(board, mHost.hoverIndex(), mWindow.Pcb, x, y);
    state.HoverPin = found.Pin;
    if (!hoverHit(found, mWindow.InfoDetached)) {
        showMiss();
        return;
    }
    showTexts(found.Pin);
    highlightPart(found.Pin);
    // On a new pin the pin is marked and the timer restarted, and the panel waits. On the same
    // pin, only the timer's replay shows the panel; an ordinary move just refreshes the texts and
    // the highlight.
    if (state.MarkedHoverPin == kNone || state.MarkedHoverPin != found.Pin) {
        markPin(found.Pin);
        HoverPoint = QPoint(x, y);
        Timer1.start(20);
    } else if (mWindow.InfoOn && fromTimer) {
        // A detached panel keeps its place and only has its lines refilled.
        if (!mWindow.InfoDetached)
            placeInfoPanel(x, y);
        fillInfoPanel(found.Pin);
    }
}

void PointerReadout::showMiss() {
    // A miss resets panels 2 to 5 to their labels and hides the information panel; panel 6 keeps
    // its last coordinates.
    mHost.setStatusText(2, readout::kPinNet);
    mHost.setStatusText(3, readout::kPartNumber);
    mHost.setStatusText(4, readout::kPartName);
    mHost.setStatusText(5, readout::kValue);
    mWindow.CompInfoPanel->hide();
}

void PointerReadout::showTexts(Index pin) {
    const HoverTexts t = hoverTexts(mHost.board(), pin);
    mHost.setStatusText(2, t.PinNet);
    // Without a part shown only panel 2 changes; panels 3 to 6 keep the previous texts.
    if (!t.PartShown)
        return;
    mHost.setStatusText(3, t.PartNumber);
    mHost.setStatusText(4, t.PartName);
    mHost.setStatusText(5, t.Value);
    mHost.setStatusText(6, t.Coordinates);
}

void PointerReadout::highlightPart(Index pin) {
    const Board& board = mHost.board();
    ProgramState& state = mHost.state();
    const Index part = partOf(board, pin);
    if (part == kNone)
        return;
    const TPinPoint* highlighted = pinAt(board, state.HighlightedPartPin);
    // The part already highlighted is not painted again.
    if (highlighted && highlighted->PartIndex == part)
        return;
    const bool outlined = board.CompList[part].Outline != kNone;
    mWindow.paintOver([&](BoardPainter& p) {
        // The previous part goes back to the normal component style only if its recorded pin still
        // belongs to a part.
        if (highlighted && partOf(board, state.HighlightedPartPin) != kNone)
            p.DrawComponent(highlighted->PartIndex, kStyleComponent);
        if (outlined)
            p.DrawComponent(part, kStyleHover);
    });
    // A part without an outline is never highlighted; the one before stays recorded.
    if (outlined)
        state.HighlightedPartPin = pin;
}

void PointerReadout::markPin(Index pin) {
    const Board& board = mHost.board();
    ProgramState& state = mHost.state();
    const bool pins = mHost.pinsTicked();
    const TPinPoint* marked = pinAt(board, state.MarkedHoverPin);
    mWindow.paintOver([&](BoardPainter& p) {
        // A previously marked pin that is also the selected pin gets its emphasised mark back.
        // Otherwise it gets the plain mark, and only while pins are ticked.
        if (marked && state.MarkedHoverPin == state.SelectedPin)
            p.DrawPinMark(*marked, kStyleEmphasised);
        else if (marked && pins)
            p.DrawPinMark(*marked, kStylePinMark);
        if (pins)
            p.DrawPinMark(board.PinStore[static_cast<std::size_t>(pin)], kStyleHover);
    });
    state.MarkedHoverPin = pin;
}

void PointerReadout::placeInfoPanel(int x, int y) {
    ProgramState& state = mHost.state();
    const QSize visible = mWindow.visibleSize();
    // The thresholds compare the pointer's place in the visible area, so that the panel stays
    // in view on a scrolled board too.
    const int vx = x - mWindow.scrollX();
    const int vy = y - mWindow.scrollY();
    // The four checks give hysteresis: the panel moves left within 120 px of the right edge and
    // back right only beyond 180 px, keeping its side in between. With a width of 800, vx=700 puts
    // it left, 650 keeps the current side and 600 puts it right. Heights use 50 and 100 the same
    // way.
    if (vx > visible.width() - 120)
        state.PanelRight = false;
    if (vy > visible.height() - 50)
        state.PanelBelow = false;
    if (vx < visible.width() - 180)
        state.PanelRight = true;
    if (vy < visible.height() - 100)
        state.PanelBelow = true;
    QFrame& panel = *mWindow.CompInfoPanel;
    // The panel goes 15 px right of or below the pointer, or 130 px to its left (just over its 129
    // px width), or its own height plus 3 above.
    const int left = state.PanelRight ? vx + 15 : vx - 130;
    const int top = state.PanelBelow ? vy + 15 : vy - panel.height() - 3;
    // The position is worked out in viewport coordinates and mapped into the window, where the
    // panel lives.
    panel.move(mWindow.ScrollBox1->viewport()->mapTo(&mWindow, QPoint(left, top)));
    panel.setFixedWidth(129);
}

void PointerReadout::fillInfoPanel(Index pin) {
    QFrame& panel = *mWindow.CompInfoPanel;
    panel.show();
    panel.raise();
    mWindow.CompInfoBox->clear();
    const QStringList lines = infoLines(mHost.board(), pin);
    // A line's width, with the panel's frame and the list's margins around the text.
    const QFontMetricsF metrics(mWindow.font());
    const int textMargin =
        mWindow.CompInfoBox->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    // chrome counts the panel's frame and the text margin on both sides of a line.
    const int chrome = 2 * (panel.frameWidth() + textMargin);
    const auto widthOf = [&](const QString& line) {
        return chrome + static_cast<int>(std::ceil(metrics.horizontalAdvance(line)));
    };
    // The panel is as wide as its widest line, never narrower than kInfoPanelMinWidth.
    int width = std::max(kInfoPanelMinWidth, widthOf(lines.first()));
    for (qsizetype i = 1; i < lines.size(); ++i)
        width = std::max(width, widthOf(lines[i]));
    mWindow.CompInfoBox->addItems(lines);

    // The notes' lines follow the fixed ones, and the panel grows to show them; without notes it
    // keeps its height.
    const std::vector<NoteInfoLine> notes =
        mHost.notes() ? mHost.notes()->infoLines(pin) : std::vector<NoteInfoLine>();
    // The height is recorded only while the panel is not grown, so mPanelHeight stays the panel's
    // own height rather than a grown one.
    if (!mPanelGrown)
        mPanelHeight = panel.height();
    for (const NoteInfoLine& line : notes) {
        width = std::max(width, widthOf(line.text));
        auto* item = new QListWidgetItem(line.text, mWindow.CompInfoBox);
        if (line.grey)
            item->setForeground(mWindow.palette().color(QPalette::Disabled, QPalette::Text));
    }
    panel.setFixedWidth(width);
    if (!notes.empty()) {
        const int rows = static_cast<int>(lines.size() + notes.size());
        const int rowHeight = mWindow.CompInfoBox->sizeHintForRow(0);
        // The height is rows times the row height plus the frames plus 2, never less than the
        // panel's own height. For example, 4 fixed lines and 2 note lines at 14 px with a 1 px
        // frame give 6*14+2+2 = 88.
        panel.setFixedHeight(std::max(mPanelHeight, rowHeight * rows + 2 * panel.frameWidth() + 2));
        mPanelGrown = true;
    } else if (mPanelGrown) {
        // When the notes are gone, the panel returns to the height recorded before it grew.
        panel.setFixedHeight(mPanelHeight);
        mPanelGrown = false;
    }
}

} // namespace parvix
