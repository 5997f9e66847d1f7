/*
 * Shows named items by driving the command bar instead of searching itself. The name goes into the
 * pin or net drop-down and the button's handler runs. For pins and parts, the item's board point
 * is then mapped to pixels of the active window and scrolled into view.
 */
#include "boardfinder.h"

#include "boardhost.h"
#include "commandpanel.h"
#include "findnet.h"
#include "mdichild.h"

#include "core/model/text.h"
#include "core/render/viewgeometry.h"

#include <QComboBox>

namespace parvix {

namespace {

/// How close to the window's edge an item scrolled into view may come, in pixels.
constexpr int kScrollMargin = 40;

} // namespace

BoardFinder::BoardFinder(BoardHost& host, CommandPanel& commands, FindNet& findNet)
    : mHost(host), mCommands(commands), mFindNet(findNet) {}

bool BoardFinder::find(const QString& name) {
    mCommands.PinCombo->setEditText(name);
    mFindNet.FindButtonClick();
    // Whether the find itself succeeded is not reported; the result only says whether an active
    // window exists to scroll.
    return mHost.activeBoardWindow() != nullptr;
}

void BoardFinder::showPin(const QString& name) {
    // Without a pinNamed lookup, the pin is still found through the command bar but is not
    // scrolled to.
    if (!find(name) || !pinNamed)
        return;
    const Index pin = pinNamed(name);
    if (pin == kNone)
        return;
    const TPinPoint& p = mHost.board().PinStore[static_cast<std::size_t>(pin)];
    scrollTo({p.X, p.Y});
}

void BoardFinder::showPart(const QString& name) {
    if (!find(name))
        return;
    const Board& board = mHost.board();
    // An unknown designator stops here, after the command bar's find has already run.
    const Index part = board.CompList.find(fromQString(name));
    if (part == kNone)
        return;
    scrollTo({board.CompList[part].X, board.CompList[part].Y});
}

void BoardFinder::drawNet(const QString& name) {
    mCommands.NetCombo->setEditText(name);
    mFindNet.DrawNetButtonClick();
}

void BoardFinder::show(NamedKind kind, const QString& name) {
    switch (kind) {
    case NamedKind::Part:
        return showPart(name);
    case NamedKind::Pin:
        return showPin(name);
    case NamedKind::Net:
        return drawNet(name);
    }
}

void BoardFinder::scrollTo(PointF at) {
    if (TMDIChild* w = mHost.activeBoardWindow())
        w->scrollIntoView(QPoint(BoardToPixelX(w->Pcb, at), BoardToPixelY(w->Pcb, at)),
                          kScrollMargin);
}

} // namespace parvix
