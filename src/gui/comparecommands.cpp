/*
 * Wires the viewer's compare commands to a Comparison and its ChangesPanel dock. The constructor
 * builds both, hooks the comparison's changed signal so every board window's surface repaints and
 * "Compare off" is enabled, and connects the two menu actions. compareWithClick asks for a path
 * and hands it to compareWith. compareWith turns a folder into its neutral file, loads the older
 * board into a board of its own through QuietLoad with a copied LoadContext, and starts the
 * comparison only when the load succeeds. A clicked list row comes back through
 * Comparison::showRow into showChange, which finds the item with BoardFinder.
 */
#include "comparecommands.h"

#include "boardfinder.h"
#include "boardhost.h"
#include "comparison.h"
#include "guiinteraction.h"
#include "mainactions.h"
#include "mdichild.h"
#include "texts.h"

#include "core/io/inputnames.h"
#include "core/load/loadsequence.h"
#include "core/model/text.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>

#include <algorithm>

namespace parvix {

namespace {

/// The load of the older revision: its questions (the choice dialog, a password, a message) are
/// asked as on open, but nothing of the main window changes.
class QuietLoad : public Interaction {
public:
    explicit QuietLoad(GuiInteraction& ui) : mUi(ui) {}
    bool confirm(const QString& question) override { return mUi.confirm(question); }
    void information(const QString& message) override { mUi.information(message); }
    void setBusy(bool busy) override { mUi.setBusy(busy); }
    std::optional<QString> chooseFile(const OpenFileRequest& request) override {
        return mUi.chooseFile(request);
    }
    bool chooseInputs(ChoiceModel& model) override { return mUi.chooseInputs(model); }
    std::optional<QByteArray> askArchivePassword(const QString& archivePath) override {
        return mUi.askArchivePassword(archivePath);
    }

private:
    // Held by reference: a QuietLoad lives only on compareWith's stack, while the GUI interaction
    // it forwards to outlives it.
    GuiInteraction& mUi;
};

} // namespace

CompareCommands::CompareCommands(BoardHost& host, GuiInteraction& ui, MainActions& actions,
                                 BoardFinder& finder, const LoadContext& loadContext,
                                 QMainWindow& window, QMenu& viewMenu)
    : QObject(&window), mHost(host), mUi(ui), mActions(actions), mFinder(finder),
      mLoadContext(loadContext) {
    mComparison = new Comparison(host, this);
    mComparison->showRow = [this](const DiffRow& row) { showChange(row); };
    connect(mComparison, &Comparison::changed, this, [this] {
        // The marks are drawn above the pictures: a repaint, not a redraw.
        for (TMDIChild* w : mHost.boardWindows())
            w->Pcb1->update();
        // After start() the action turns on, and after stop() it turns off again.
        mActions.CompareOffItem->setEnabled(mComparison->active());
    });
    mPanel = new ChangesPanel(*mComparison, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, mPanel);
    // The dock starts hidden. compareWith shows and raises it once a comparison has started, and
    // the View menu's toggle can show it at any time.
    mPanel->hide();
    QAction* show = mPanel->toggleViewAction();
    show->setText(QStringLiteral("Changes"));
    show->setStatusTip(QStringLiteral("the differences from the older revision compared with"));
    viewMenu.addAction(show);
    connect(mActions.CompareItem, &QAction::triggered, this, &CompareCommands::compareWithClick);
    connect(mActions.CompareOffItem, &QAction::triggered, this, &CompareCommands::compareOff);
}

void CompareCommands::compareWithClick() {
    // With no board window there is no newer layout to compare against, so nothing is asked.
    if (mHost.boardWindows().isEmpty())
        return;
    const QString folder = QFileInfo(mHost.board().NeuContainerPath).absolutePath();
    // A cancelled or empty choice does nothing. The dialog starts in the folder of the open
    // layout's container file.
    if (const std::optional<QString> path = mUi.chooseCompareFile(folder); path && !path->isEmpty())
        compareWith(*path);
}

void CompareCommands::compareWith(const QString& path) {
    if (mHost.boardWindows().isEmpty())
        return;
    // Error messages use this name built from the path as given, even when a folder is later
    // resolved to a file inside it.
    const QString shown = displayName(QDir::toNativeSeparators(path));
    QString file = path;
    if (QFileInfo(path).isDir()) {
        file = neutralFileInFolder(path);
        if (file.isEmpty()) {
            mUi.error(texts::noNeutralInFolder(shown));
            return;
        }
    } else if (!QFileInfo(path).isFile()) {
        mUi.error(QStringLiteral("Cannot compare with \"%1\": there is no such file.").arg(shown));
        return;
    }
    auto older = std::make_unique<Board>();
    QuietLoad quiet(mUi);
    // A context of its own: the open layout's choices and hints stay as they are.
    LoadContext context = mLoadContext;
    LoadOptions options;
    options.extendedArea = mActions.ExtendedAreaItem->isChecked();
    const LoadResult result = parvix::GlobFileOpen(*older, file, quiet, context, options);
    if (result.outcome == LoadOutcome::Failed) {
        mUi.error(QStringLiteral("Cannot compare with \"%1\":\n%2").arg(shown, result.error));
        return;
    }
    // Only a failure reports. Any other outcome that is not Loaded returns silently, and an
    // earlier comparison stays as it was, since start() is not reached.
    if (result.outcome != LoadOutcome::Loaded)
        return;
    // start() replaces any earlier older board and emits changed, so the panel is refilled and the
    // windows are repainted before the dock is shown.
    mComparison->start(std::move(older), file);
    mPanel->show();
    mPanel->raise();
    // The count is the number of list rows, and the name is the file actually loaded, which for a
    // folder is the neutral file found in it.
    mHost.setStatusText(0, QStringLiteral("%1 changes since %2")
                               .arg(mComparison->rows().size())
                               .arg(displayName(QDir::toNativeSeparators(file))));
}

void CompareCommands::compareOff() {
    mComparison->stop();
}

void CompareCommands::showChange(const DiffRow& row) {
    // Nets, copper, tracks and vias are all shown by drawing the net of the row's item name.
    const bool netRow =
        row.Category == QLatin1String("net") || row.Category == QLatin1String("copper") ||
        row.Category == QLatin1String("track") || row.Category == QLatin1String("via");
    if (!row.PlaceInOlder) {
        if (netRow) {
            const Board& board = mHost.board();
            const std::string name = fromQString(row.Item);
            // A net is drawn only if the open board's net list holds that exact name, so a net
            // known only to the older revision draws nothing.
            const bool known = std::any_of(board.NetList.begin(), board.NetList.end(),
                                           [&](const TNetPoint& n) { return n.Name == name; });
            if (known)
                mFinder.drawNet(row.Item);
        } else if (row.Category == QLatin1String("part")) {
            mFinder.showPart(row.Item);
        } else if (row.Category == QLatin1String("pin")) {
            mFinder.showPin(row.Item);
        }
    }
    // Scrolling applies to any row with a place, whether or not a find ran, so the view ends at
    // that place.
    if (row.HasPlace)
        mFinder.scrollTo(row.Place);
}

} // namespace parvix
