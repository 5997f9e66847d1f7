/*
 * Ties one schematic window to the open layout. The constructor builds the open and hit-stepping
 * actions, places them in the main menus and listens to the net finder. Board finds and drawn nets
 * then reach follow(), which probes the schematic only while its window follows the board and no
 * schematic word is being shown. open() reuses or creates the window, loops over password prompts
 * and records the PDF against the current layout's path. layoutOpened and layoutClosed bracket
 * this: the first offers the kept PDF again, the second closes the window.
 */
#include "schematiclink.h"

#include "boardfinder.h"
#include "boardhost.h"
#include "findnet.h"
#include "guiinteraction.h"
#include "mainactions.h"
#include "schematicwindow.h"
#include "settings.h"

#include "core/model/text.h"
#include "core/query/find.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <algorithm>

namespace parvix {

namespace {

/// Wrong passwords tried before the PDF is given up.
constexpr int kPasswordTries = 3;

/// Puts `added` into every menu that holds `after`, right after it.
void insertAfter(QAction* after, QAction* added) {
    for (QObject* o : after->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            const QList<QAction*> items = menu->actions();
            const qsizetype at = items.indexOf(after);
            // Inserting before the item that follows `after` places `added` directly behind it;
            // when `after` is last, a null position appends it.
            menu->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, added);
        }
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

SchematicLink::SchematicLink(BoardHost& host, QMdiArea& area, FindNet& findNet, BoardFinder& finder,
                             MainActions& actions, GuiInteraction& ui, ViewerSettings& settings,
                             QObject* parent)
    : QObject(parent), mHost(host), mArea(area), mUi(ui), mSettings(settings), mFinder(finder) {
    openAction = new QAction(QStringLiteral("Open sc&hematic (PDF)..."), this);
    openAction->setStatusTip(QStringLiteral("the schematic of the layout beside the board"));
    openAction->setEnabled(false);
    nextHitAction = new QAction(QStringLiteral("Next schematic hit"), this);
    nextHitAction->setShortcut(QKeySequence(Qt::Key_F4));
    nextHitAction->setStatusTip(QStringLiteral("the next hit in the schematic"));
    previousHitAction = new QAction(QStringLiteral("Previous schematic hit"), this);
    previousHitAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4));
    previousHitAction->setStatusTip(QStringLiteral("the previous hit in the schematic"));
    // The step actions stay off until a window exists; createWindow turns them on, and close or
    // the window's destruction turns them off.
    for (QAction* a : {nextHitAction, previousHitAction})
        a->setEnabled(false);
    connect(openAction, &QAction::triggered, this, &SchematicLink::openCommand);
    connect(nextHitAction, &QAction::triggered, this, [this] {
        if (mWindow)
            mWindow->stepHit(1);
    });
    connect(previousHitAction, &QAction::triggered, this, [this] {
        if (mWindow)
            mWindow->stepHit(-1);
    });
    // Both step actions go behind the same item, previous first, so the menu reads that item, then
    // next, then previous.
    insertAfter(actions.CompareOffItem, openAction);
    insertAfter(actions.SearchPreviousItem, previousHitAction);
    insertAfter(actions.SearchPreviousItem, nextHitAction);
    connect(&findNet, &FindNet::found, this, &SchematicLink::followFind);
    connect(&findNet, &FindNet::netDrawn, this, &SchematicLink::followNet);
}

SchematicLink::~SchematicLink() = default;

SchematicWindow* SchematicLink::window() const {
    return mWindow;
}

void SchematicLink::setLayoutOpen(bool open) {
    openAction->setEnabled(open);
}

void SchematicLink::openCommand() {
    QString folder;
    if (mWindow)
        folder = QFileInfo(mWindow->path()).absolutePath();
    else if (!mLayout.isEmpty())
        folder = QFileInfo(mLayout).absolutePath();
    if (const std::optional<QString> path = mUi.chooseSchematicFile(folder);
        path && !path->isEmpty())
        open(*path);
}

SchematicWindow* SchematicLink::createWindow() {
    auto* window = new SchematicWindow;
    // The board windows are listed before the schematic's sub-window is added, so only they are
    // tiled below.
    const QList<QMdiSubWindow*> boards = mArea.subWindowList(QMdiArea::CreationOrder);
    mSub = mArea.addSubWindow(window);
    mSub->setAttribute(Qt::WA_DeleteOnClose);
    // Beside the board windows: they share the left half of the frame, one below the other, the
    // schematic has the right half. (A maximised window keeps the frame to itself.)
    const QSize area = mArea.viewport()->size();
    const int half = area.width() / 2;
    const bool maximised = std::any_of(boards.begin(), boards.end(),
                                       [](const QMdiSubWindow* s) { return s->isMaximized(); });
    // Tiling needs a frame of at least 400 x 200. A 1000 x 600 viewport with three shown board
    // windows gives each a 500-wide strip at heights 0-200, 200-400 and 400-600, and the schematic
    // 500 x 600 on the right.
    if (!maximised && area.width() >= 400 && area.height() >= 200) {
        QList<QMdiSubWindow*> shown;
        for (QMdiSubWindow* s : boards)
            if (!s->isMinimized())
                shown << s;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Top and bottom come from the same formula, so the strips meet without gaps and the
            // last one ends exactly at the bottom even when the height does not divide evenly.
            const int top = static_cast<int>(area.height() * i / shown.size());
            const int bottom = static_cast<int>(area.height() * (i + 1) / shown.size());
            shown[i]->setGeometry(0, top, half, bottom - top);
        }
        mSub->setGeometry(half, 0, area.width() - half, area.height());
    } else {
        mSub->resize(600, 400);
    }
    connect(window, &SchematicWindow::wordChosen, this, &SchematicLink::showWord);
    // Only a search that ended on its own with no hits is reported; a cancelled search says
    // nothing.
    connect(window, &SchematicWindow::searchFinished, this, [this](int hits, bool cancelled) {
        if (hits == 0 && !cancelled && mWindow)
            mHost.setStatusText(
                0,
                QStringLiteral("\"%1\" is not in the schematic").arg(mWindow->searchField->text()));
    });
    connect(window, &SchematicWindow::searchFailed, this,
            [this](const QString& message) { mHost.setStatusText(0, message); });
    // This also catches the window going another way, such as the user closing its sub-window,
    // which is deleted on close.
    connect(window, &QObject::destroyed, this, [this] {
        for (QAction* a : {nextHitAction, previousHitAction})
            a->setEnabled(false);
    });
    mWindow = window;
    for (QAction* a : {nextHitAction, previousHitAction})
        a->setEnabled(true);
    return window;
}

bool SchematicLink::open(const QString& given) {
    // Compared as absolute paths, so asking for the PDF already shown, even under a relative name,
    // just brings its window forward.
    const QString path = QFileInfo(given).absoluteFilePath();
    SchematicWindow* window = mWindow.data();
    const QString shownNow = window ? window->path() : QString();
    if (!shownNow.isEmpty() && shownNow == path) {
        mArea.setActiveSubWindow(mSub);
        return true;
    }
    // Asks only when a different schematic is shown; a refusal leaves it in place and returns
    // false.
    if (!shownNow.isEmpty() &&
        !mUi.confirm(QStringLiteral("Replace the schematic \"%1\" with \"%2\"?")
                         .arg(QFileInfo(shownNow).fileName(), QFileInfo(path).fileName())))
        return false;
    // Records whether this call made the window, so giveUp closes only a window made by this call;
    // a window that existed before stays open.
    const bool made = window == nullptr;
    if (made)
        window = createWindow();
    const auto giveUp = [&](const QString& message) {
        if (made)
            close();
        if (!message.isEmpty())
            mUi.error(message);
        return false;
    };
    QString password;
    QString message;
    // Repeats until open succeeds. A needed password is asked for, and each wrong one is asked for
    // again; the third wrong password gives up. Any other failure gives up with the window's own
    // message.
    for (int wrong = 0;;) {
        const schematic::OpenResult result = window->open(path, password, &message);
        if (result == schematic::OpenResult::Ok)
            break;
        if (result != schematic::OpenResult::NeedsPassword &&
            result != schematic::OpenResult::WrongPassword)
            return giveUp(message);
        if (result == schematic::OpenResult::WrongPassword && ++wrong >= kPasswordTries)
            return giveUp(message);
        const std::optional<QString> answer =
            mUi.askPdfPassword(shown(path), result == schematic::OpenResult::WrongPassword);
        if (!answer)
            return giveUp(QString()); // cancelled: nothing to say
        password = *answer;
    }
    mSub->show();
    mArea.setActiveSubWindow(mSub);
    // Kept under mLayout, the path recorded by layoutOpened.
    mSettings.setSchematicFor(mLayout, path);
    mHost.setStatusText(0, QStringLiteral("Schematic %1: %2 pages")
                               .arg(shown(path))
                               .arg(window->document().pageCount()));
    return true;
}

void SchematicLink::close() {
    if (mSub)
        delete mSub.data(); // its window with it, at once: a new one may be made right after
    // The pointers are cleared even when already null, so close can be called with no window open.
    mSub = nullptr;
    mWindow = nullptr;
    for (QAction* a : {nextHitAction, previousHitAction})
        a->setEnabled(false);
}

void SchematicLink::layoutOpened(const QString& layoutPath) {
    mLayout = QFileInfo(layoutPath).absoluteFilePath();
    // An empty answer means no schematic is kept for this layout.
    const QString pdf = mSettings.schematicFor(mLayout);
    if (pdf.isEmpty())
        return;
    // A kept path whose file is gone is forgotten by storing an empty one, so the message appears
    // only once.
    if (!QFileInfo(pdf).isFile()) {
        mSettings.setSchematicFor(mLayout, QString());
        mHost.setStatusText(
            0, QStringLiteral("The schematic kept for this layout, %1, is gone").arg(shown(pdf)));
        return;
    }
    if (mUi.confirm(
            QStringLiteral("Open the schematic \"%1\" of this layout again?").arg(shown(pdf))))
        open(pdf);
}

void SchematicLink::layoutClosed() {
    close();
    mLayout.clear();
}

void SchematicLink::pinPicked(Index pin) {
    const Board& board = mHost.board();
    // Positions outside PinStore are ignored.
    if (pin < 0 || static_cast<std::size_t>(pin) >= board.PinStore.size())
        return;
    const std::string& name = board.PinStore[static_cast<std::size_t>(pin)].PinName;
    // Split at the first dash: "U3-14" probes designator "U3" with pin "14". A name without a dash
    // is probed as a designator with no pin.
    const auto dash = name.find('-');
    if (dash == std::string::npos)
        follow(toQString(name), QString());
    else
        follow(toQString(name.substr(0, dash)), toQString(name.substr(dash + 1)));
}

void SchematicLink::followFind(const FindResult& result) {
    if (result.PinSearch) {
        // A pin search follows only its first pin.
        pinPicked(result.Pins.front());
        return;
    }
    if (result.Part != kNone)
        follow(toQString(mHost.board().CompList.name(result.Part)), QString());
}

void SchematicLink::followNet(Index net) {
    const Board& board = mHost.board();
    // A net's name is probed as the designator, with no pin.
    if (net >= 0 && static_cast<std::size_t>(net) < board.NetList.size())
        follow(toQString(board.NetList[static_cast<std::size_t>(net)].Name), QString());
}

void SchematicLink::follow(const QString& designator, const QString& pinName) {
    // Nothing is probed without a window, while the window does not follow the board, while
    // showWord runs (so its own board find does not come back), or for an empty designator.
    if (!mWindow || !mWindow->followsBoard() || mShowingWord || designator.isEmpty())
        return;
    mWindow->probe(schematic::Probe{designator, pinName});
}

void SchematicLink::showWord(const QString& word) {
    const std::optional<NamedItem> item = lookupName(mHost.board(), fromQString(word));
    if (!item) {
        mHost.setStatusText(
            0, QStringLiteral("\"%1\" names no part, pin or net of the layout").arg(word));
        return;
    }
    // Any follow() reached during mFinder.show sees the flag set and probes nothing.
    mShowingWord = true;
    mFinder.show(item->Kind, toQString(item->Name));
    mShowingWord = false;
}

} // namespace parvix
