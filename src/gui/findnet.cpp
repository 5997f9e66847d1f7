/*
 * Wires the command bar's find and draw-net controls to the core's queries and drawing. A find
 * looks the pin drop-down's text up through a cached PinNameIndex, paints the result over each
 * board window and records the selected pin or found part in the program state. Draw Net builds a
 * NetHighlight from the net text and the tick boxes and paints it over every window.
 * fillDrawOptions hooks the same drawing into each window's redraws, and mErasing keeps it out of
 * the redraws of the erase step.
 */
#include "findnet.h"

#include "commandpanel.h"
#include "mdichild.h"
#include "texts.h"

#include "core/model/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace parvix {

namespace {

// Both the main Return key and the keypad Enter count.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

FindNet::FindNet(BoardHost& host, CommandPanel& bar) : QObject(&bar), mHost(host), mBar(bar) {
    connect(mBar.FindButton, &QPushButton::clicked, this, &FindNet::FindButtonClick);
    // Pressed and raised by the user; raising it from code does not draw.
    connect(mBar.DrawNetButton, &QToolButton::clicked, this, &FindNet::DrawNetButtonClick);
    connect(mBar.NetCombo, &QComboBox::editTextChanged, this, &FindNet::NetComboChange);
    connect(mBar.ShowMarked, &QCheckBox::toggled, this, &FindNet::ShowMarkedClick);
    // Keys reach the drop-down itself (its text field takes the focus through it).
    mBar.PinCombo->installEventFilter(this);
    mBar.NetCombo->installEventFilter(this);
}

FindNet::~FindNet() = default;

bool FindNet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is taken here: the drop-down would otherwise pick a listed name for the text.
        if (watched == mBar.PinCombo && isEnter(key)) {
            PinComboKeyDown(key);
            return true;
        }
        if (watched == mBar.NetCombo && isEnter(key)) {
            NetComboKeyDown(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- find ---

const PinNameIndex& FindNet::pinIndex() {
    const Board& board = mHost.board();
    // The index is rebuilt when none exists or when the pin store's size differs from the size it
    // was built for; boardChanged drops it so a board of the same size is still indexed again.
    if (!mPinIndex || mIndexedPins != board.PinStore.size()) {
        mPinIndex = std::make_unique<PinNameIndex>(board);
        mIndexedPins = board.PinStore.size();
    }
    return *mPinIndex;
}

void FindNet::boardChanged() {
    mPinIndex.reset();
}

void FindNet::FindButtonClick() {
    const FindResult found =
        findByName(mHost.board(), fromQString(mBar.PinCombo->currentText()), &pinIndex());
    ProgramState& state = mHost.state();
    // SelectedPin and FoundPart are handed to the drawing before they are updated below, so it
    // sees the previous selection.
    for (TMDIChild* w : mHost.boardWindows())
        w->paintOver([&](BoardPainter& painter) {
            drawFindResult(painter, found, state.SelectedPin, state.FoundPart);
        });
    // A pin search makes the last found pin the selected one and leaves the selection as it was
    // when none matched; a part search always stores its part.
    if (found.PinSearch) {
        if (!found.Pins.empty())
            state.SelectedPin = found.Pins.back();
    } else {
        state.FoundPart = found.Part;
    }
    // The signal fires only when pins were found, for a part search as well as a pin search.
    if (!found.Pins.empty())
        emit this->found(found);
}

void FindNet::PinComboKeyDown(int key) {
    if (isEnter(key))
        FindButtonClick();
}

// --- draw net ---

NetHighlight FindNet::highlight(const QString& savedPin) const {
    NetHighlight h;
    h.Nets = netsNamed(mHost.board(), normalisedName(fromQString(mBar.NetCombo->currentText())));
    h.LookThrough = mBar.ShowMarked->isChecked();
    h.PinsTicked = mBar.PinsCheckBox->isChecked();
    h.PadsTicked = mBar.PadsCheckBox->isChecked();
    h.ViasTicked = mBar.ViasCheckBox->isChecked();
    h.SavedPin = fromQString(savedPin);
    return h;
}

void FindNet::drawNet(const TMDIChild* redrawn, BoardPainter* painter) {
    // The erase step runs only for a user's draw with "Erase on Draw Net" ticked. While mErasing
    // is set the redraw hook skips drawNet, so these redraws wipe the earlier highlight; the scope
    // guard clears the flag however the loop ends.
    if (!redrawn && mBar.EraseOnDraw->isChecked()) {
        mErasing = true;
        const auto erased = qScopeGuard([this] { mErasing = false; });
        for (TMDIChild* w : mHost.boardWindows())
            w->redraw();
    }
    const QString saved = mBar.PinCombo->currentText();
    // The pin text is swapped for a fixed text while the highlight is built and drawn, and put
    // back only if some window reports the saved pin as shown.
    mBar.PinCombo->setEditText(texts::kPinNameAfterDrawNet);
    const NetHighlight h = highlight(saved);
    bool savedShown = false;
    bool redrawnDrawn = false;
    // Every window shows the highlight; the one being redrawn (or printed) takes it from the
    // redraw's own painter.
    for (TMDIChild* w : mHost.boardWindows()) {
        if (w == redrawn) {
            // A non-null `redrawn` needs a non-null `painter`, which is drawn with directly
            // instead of painting over that window.
            savedShown = drawNetHighlight(*painter, h) || savedShown;
            redrawnDrawn = true;
        } else {
            w->paintOver(
                [&](BoardPainter& p) { savedShown = drawNetHighlight(p, h) || savedShown; });
        }
    }
    // A window being redrawn that is not among the host's board windows, as when printing, is
    // still drawn with the given painter.
    if (redrawn && !redrawnDrawn)
        savedShown = drawNetHighlight(*painter, h) || savedShown;
    if (savedShown)
        mBar.PinCombo->setEditText(saved);
    // Emitted only for a user's draw with at least one matching net, carrying the first of them.
    if (!redrawn && !h.Nets.empty())
        emit netDrawn(h.Nets.front());
}

void FindNet::DrawNetButtonClick() {
    drawNet(nullptr, nullptr);
}

void FindNet::NetComboKeyDown(int key) {
    if (isEnter(key))
        drawNet(nullptr, nullptr);
}

void FindNet::NetComboChange() {
    releaseDrawNet();
}

void FindNet::releaseDrawNet() {
    mBar.DrawNetButton->setChecked(false);
}

void FindNet::ShowMarkedClick() {
    for (TMDIChild* w : mHost.boardWindows())
        w->redraw();
}

void FindNet::fillDrawOptions(DrawOptions& options, const TMDIChild& window) {
    // The hook captures this FindNet and the window by pointer, so both have to outlive the
    // options it is stored in.
    options.DrawNet = [this, w = &window](BoardPainter& painter) {
        if (!mErasing)
            drawNet(w, &painter);
    };
}

} // namespace parvix
