// What the viewer keeps between runs (recent layouts, window places), opening a layout by its
// path (recent entry, folder, command line) and dropping one onto the main window.

#include "gui/layerpanel.h"
#include "gui/recent.h"
#include "gui/settings.h"
#include "gui/texts.h"
#include "viewerfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// --- where a kept window goes ---

struct PlaceCase {
    const char* name;
    QRect saved;
    QList<QRect> screens;
    QRect expected;
};

class PlaceOnScreens : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOnScreens, PutsTheWindowWhereItCanBeReached) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(placeOnScreens(c.saved, c.screens), c.expected);
}

const QRect kLeft(0, 0, 1920, 1080);
const QRect kRight(1920, 0, 1280, 1024);

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceOnScreens,
    ::testing::Values(
        PlaceCase{"OnItsScreen", {100, 80, 800, 600}, {kLeft}, {100, 80, 800, 600}},
        PlaceCase{"OnTheSecondScreen", {2000, 50, 800, 600}, {kLeft, kRight}, {2000, 50, 800, 600}},
        // The screen it was on is gone: onto the one that is left, as near as it fits.
        PlaceCase{"SecondScreenGone", {2000, 50, 800, 600}, {kLeft}, {1120, 50, 800, 600}},
        // Partly beyond the right edge, its title bar still to be grabbed: left alone.
        PlaceCase{"HangingOverTheEdge", {1700, 100, 800, 600}, {kLeft}, {1700, 100, 800, 600}},
        // The title bar above the screen's top: moved down onto it.
        PlaceCase{"TitleBarAboveTheTop", {100, -200, 800, 600}, {kLeft}, {100, 0, 800, 600}},
        PlaceCase{"FarAway", {-9000, 9000, 800, 600}, {kLeft, kRight}, {0, 480, 800, 600}},
        // Bigger than the screen now (a smaller screen or resolution): shrunk to it.
        PlaceCase{"BiggerThanTheScreen", {0, 0, 2500, 1400}, {kLeft}, {0, 0, 1920, 1080}},
        PlaceCase{"NoScreens", {5, 5, 300, 200}, {}, {5, 5, 300, 200}}),
    [](const auto& c) { return std::string(c.param.name); });

// --- the settings file ---

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

TEST(ViewerSettings, KeepsWhatWasSavedForTheNextRun) {
    QTemporaryDir dir;
    const QString file = dir.filePath("config/parvix.ini"); // the folder is made on saving
    {
        ViewerSettings s(file);
        EXPECT_TRUE(s.recent().isEmpty());
        EXPECT_FALSE(s.mainWindow());
        s.setRecent({"/a/b, c_rte.txt", "/x/y.zip-px", "/a/b, c_rte.txt"});
        s.setMainWindow({QRect(-20, 30, 640, 480), true});
        s.setLayerPanel(QPoint(40, 50));
    }
    ViewerSettings again(file);
    EXPECT_FALSE(again.wasDamaged());
    EXPECT_EQ(again.recent(), (QStringList{"/a/b, c_rte.txt", "/x/y.zip-px"}));
    EXPECT_EQ(again.mainWindow(), (WindowPlace{QRect(-20, 30, 640, 480), true}));
    EXPECT_EQ(again.layerPanel(), QPoint(40, 50));

    again.forgetPlaces();
    ViewerSettings forgotten(file);
    EXPECT_FALSE(forgotten.mainWindow());
    EXPECT_FALSE(forgotten.layerPanel());
    EXPECT_EQ(forgotten.recent().size(), 2); // the list stays
}

TEST(ViewerSettings, KeepsTheSchematicChosenForEachLayout) {
    QTemporaryDir dir;
    const QString file = dir.filePath("parvix.ini");
    const QString a = "/boards/a, b/x_rte.txt"; // a comma and a blank: written as they are
    const QString b = "/boards/b.zip-px";
    {
        ViewerSettings s(file);
        s.setSchematicFor(a, "/docs/a.pdf");
        s.setSchematicFor(b, "/docs/b.pdf");
        s.setSchematicFor(a, "/docs/a2.pdf");           // chosen again: replaces the first
        s.setSchematicFor(QString(), "/docs/none.pdf"); // no layout: nothing kept
    }
    ViewerSettings again(file);
    EXPECT_EQ(again.schematicFor(a), "/docs/a2.pdf");
    EXPECT_EQ(again.schematicFor(b), "/docs/b.pdf");
    EXPECT_TRUE(again.schematicFor("/boards/c.zip-px").isEmpty());
    EXPECT_TRUE(again.schematicFor(QString()).isEmpty());
    again.setSchematicFor(b, QString());
    EXPECT_TRUE(ViewerSettings(file).schematicFor(b).isEmpty());
    EXPECT_EQ(ViewerSettings(file).schematicFor(a), "/docs/a2.pdf");

    // Only the layouts chosen last are kept.
    for (int i = 0; i <= ViewerSettings::kSchematicsMax; ++i)
        again.setSchematicFor(QString("/boards/%1.zip").arg(i), QString("/docs/%1.pdf").arg(i));
    ViewerSettings full(file);
    EXPECT_TRUE(full.schematicFor(a).isEmpty());
    EXPECT_TRUE(full.schematicFor("/boards/0.zip").isEmpty());
    EXPECT_EQ(full.schematicFor("/boards/1.zip"), "/docs/1.pdf");
    EXPECT_EQ(full.schematicFor(QString("/boards/%1.zip").arg(ViewerSettings::kSchematicsMax)),
              QString("/docs/%1.pdf").arg(ViewerSettings::kSchematicsMax));
}

// A file that is not settings, or values that are not what they should be, are ignored; the
// next save writes a good file in its place.
TEST(ViewerSettings, ADamagedFileIsIgnoredAndReplacedOnSaving) {
    struct Case {
        const char* name;
        QByteArray content;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"garbage",
         QByteArray("\x7f"
                    "ELF\x00\x01[recent\n\xff\xfe=\x00\n[",
                    18),
         true},
        {"unclosed section", "[window\nx=1\n", true},
        {"wrong kinds",
         "[window]\nx=left\ny=1e9\nwidth=-5\nheight=400\n[layerpanel]\nx=-3\ny=4\n"
         "[recent]\n1=\n2=\"a, b\", c\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = writeFile(dir.filePath("parvix.ini"), c.content);
        ViewerSettings s(file);
        EXPECT_EQ(s.wasDamaged(), c.damaged);
        EXPECT_TRUE(s.recent().isEmpty());
        EXPECT_FALSE(s.mainWindow());
        EXPECT_FALSE(s.layerPanel());

        s.setRecent({"/l/board.zip"});
        ViewerSettings after(file);
        EXPECT_FALSE(after.wasDamaged());
        EXPECT_EQ(after.recent(), QStringList{"/l/board.zip"});
        EXPECT_FALSE(after.mainWindow());
    }
    // A folder where the file should be: nothing read, nothing written, no harm.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("parvix.ini"));
    ViewerSettings s(dir.filePath("parvix.ini"));
    s.setRecent({"/l/board.zip"});
    EXPECT_EQ(s.recent(), QStringList{"/l/board.zip"});
}

// --- the recent list and its menu ---

QStringList entryTexts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

TEST(RecentLayouts, NewestFirstTenAtMostAndCleared) {
    ViewerSettings settings;
    QMenu menu;
    RecentLayouts recent(menu, settings);
    EXPECT_EQ(entryTexts(menu), (QStringList{"(none)", "Clear list"}));
    EXPECT_FALSE(menu.actions().last()->isEnabled());

    for (int i = 1; i <= 12; ++i)
        recent.add(QStringLiteral("/boards/b%1/pins.txt").arg(i));
    ASSERT_EQ(recent.paths().size(), 10);
    EXPECT_EQ(recent.paths().first(), "/boards/b12/pins.txt");
    EXPECT_EQ(recent.paths().last(), "/boards/b3/pins.txt");

    // Opened again (by another spelling of the same path): to the top, not twice.
    recent.add("/boards/b7/../b7/pins.txt");
    EXPECT_EQ(recent.paths().size(), 10);
    EXPECT_EQ(recent.paths()[0], "/boards/b7/../b7/pins.txt");
    EXPECT_EQ(recent.paths()[1], "/boards/b12/pins.txt");
    EXPECT_EQ(recent.paths().count("/boards/b7/pins.txt"), 0);

    const QStringList texts = entryTexts(menu);
    ASSERT_EQ(texts.size(), 11);
    EXPECT_EQ(texts[0], "&1 /boards/b7/../b7/pins.txt");
    EXPECT_EQ(texts[9], "&0 /boards/b3/pins.txt");
    EXPECT_EQ(texts[10], "Clear list");

    QString chosen;
    QObject::connect(&recent, &RecentLayouts::chosen, [&](const QString& p) { chosen = p; });
    menu.actions()[1]->trigger();
    EXPECT_EQ(chosen, "/boards/b12/pins.txt");

    menu.actions().last()->trigger(); // "Clear list"
    EXPECT_TRUE(recent.paths().isEmpty());
    EXPECT_TRUE(settings.recent().isEmpty());
    EXPECT_EQ(entryTexts(menu), (QStringList{"(none)", "Clear list"}));
}

// --- the main window ---

/// The viewer with its settings in a file of a temporary folder.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { mMain.reset(); }

    /// A main window (again) on the same settings file, as a new run of the program.
    void start(QStringList arguments = {}) {
        mMain.reset();
        auto ui = std::make_unique<TestUi>();
        mUi = ui.get();
        mUi->choose = chooseLastBom;
        mMain = std::make_unique<TMainForm>(
            std::move(arguments), std::move(ui),
            std::make_unique<ViewerSettings>(mSettingsDir.filePath("parvix.ini")));
        mMain->show();
        QTest::qWait(5);
        mUi->messages.clear(); // the notice of the first activation
    }
    QAction* recentEntry(int i) {
        const auto entries = mMain->actions().RecentMenu->actions();
        return i < entries.size() ? entries[i] : nullptr;
    }
    QString recentText(int i) {
        QAction* a = recentEntry(i);
        return a ? a->text() : QString();
    }

    QTemporaryDir mSettingsDir;
    QTemporaryDir mDir;
    TestUi* mUi = nullptr;
    std::unique_ptr<TMainForm> mMain;
};

TEST_F(Desktop, ALayoutOpenedIsOfferedAgainInTheNextRun) {
    const QString neutral = makeLayout(mDir);
    mMain->GlobFileOpen(neutral);
    ASSERT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_EQ(mMain->recent().paths(), QStringList{neutral});

    start(); // no argument: nothing open, the layout in the list
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
    ASSERT_EQ(mMain->recent().paths(), QStringList{neutral});
    EXPECT_EQ(recentText(0), "&1 " + neutral);
    recentEntry(0)->trigger();
    EXPECT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_TRUE(mUi->questions.isEmpty());
    EXPECT_TRUE(mUi->errors.isEmpty());

    // With a board shown, "Close old file?" first; No leaves it as it is.
    mUi->answers = {false};
    recentEntry(0)->trigger();
    EXPECT_EQ(mUi->questions, QStringList{texts::kCloseOldFile});
    EXPECT_EQ(mMain->boardWindows().size(), 2);
}

TEST_F(Desktop, AVanishedLayoutIsTakenOffTheListWithAMessage) {
    const QString neutral = makeLayout(mDir);
    mMain->GlobFileOpen(neutral);
    mMain->recent().add(mDir.filePath("gone/pins.txt"));
    ASSERT_EQ(mMain->recent().paths().size(), 2);

    mUi->messages.clear(); // the load's own
    recentEntry(0)->trigger();
    EXPECT_EQ(mUi->messages.join('|').toStdString(),
              texts::recentGone(mDir.filePath("gone/pins.txt")).toStdString());
    EXPECT_EQ(mMain->recent().paths(), QStringList{neutral});
    EXPECT_TRUE(mUi->questions.isEmpty()); // the board shown is left alone
    EXPECT_EQ(mMain->boardWindows().size(), 2);
}

// A folder opens through its neutral file, from the command line as from a path given to the
// window; a folder without one is named in a message.
TEST_F(Desktop, AFolderOpensThroughItsNeutralFile) {
    const QString neutral = makeLayout(mDir);
    start({mDir.path()});
    for (int i = 0; i < 300 && mMain->boardWindows().isEmpty(); ++i)
        QTest::qWait(10);
    ASSERT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_EQ(mMain->recent().paths(), QStringList{neutral});

    QTemporaryDir empty;
    mUi->answers = {true};
    mUi->messages.clear();
    mMain->openLayout(empty.path());
    EXPECT_EQ(mUi->questions, QStringList{texts::kCloseOldFile});
    EXPECT_EQ(mUi->messages.join('|').toStdString(),
              texts::noNeutralInFolder(empty.path()).toStdString());
    EXPECT_TRUE(mMain->boardWindows().isEmpty());
}

/// A drag of `mime` entering the main window, then dropped when it was accepted: whether the
/// window accepted it.
bool dragAndDrop(TMainForm& main, const QMimeData& mime) {
    const QPoint at = main.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &drop);
    EXPECT_TRUE(drop.isAccepted());
    return true;
}

std::unique_ptr<QMimeData> urls(const QStringList& paths) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString& p : paths)
        list << (p.contains("://") ? QUrl(p) : QUrl::fromLocalFile(p));
    mime->setUrls(list);
    return mime;
}

TEST_F(Desktop, ADroppedFolderOpensAndAnythingElseIsRefused) {
    const QString neutral = makeLayout(mDir);
    QTemporaryDir other;
    const QString text = writeFile(other.filePath("notes.txt"), "not a layout");
    struct Refused {
        const char* name;
        std::unique_ptr<QMimeData> mime;
        QString status; ///< the status text's start
    };
    const QString cannot = "Cannot open here";
    std::vector<Refused> refused;
    refused.push_back({"another file", urls({text}), "Cannot open \"notes.txt\" here"});
    refused.push_back({"two layouts", urls({neutral, neutral}), cannot});
    refused.push_back({"a folder without a layout", urls({other.path()}), "Cannot open \""});
    refused.push_back({"a web address", urls({"https://example.org/b.zip"}), cannot});
    refused.push_back({"missing", urls({mDir.filePath("gone.zip")}), "Cannot open \"gone.zip\""});
    refused.push_back({"text", std::make_unique<QMimeData>(), cannot});
    refused.back().mime->setText(neutral);
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(dragAndDrop(*mMain, *r.mime));
        EXPECT_TRUE(mMain->statusText(0).startsWith(r.status))
            << mMain->statusText(0).toStdString();
    }
    QTest::qWait(5);
    EXPECT_TRUE(mUi->messages.isEmpty());
    EXPECT_TRUE(mUi->errors.isEmpty());
    EXPECT_TRUE(mMain->boardWindows().isEmpty());

    const auto folder = urls({mDir.path()});
    ASSERT_TRUE(dragAndDrop(*mMain, *folder));
    EXPECT_TRUE(mMain->boardWindows().isEmpty()); // opened once the drop is over
    for (int i = 0; i < 100 && mMain->boardWindows().isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(mMain->boardWindows().size(), 2);
    EXPECT_EQ(mMain->recent().paths(), QStringList{neutral});
}

TEST_F(Desktop, WindowPlacesAreKeptAndReset) {
    mMain->setGeometry(60, 70, 500, 400);
    mMain->layerPanel().move(30, 20);
    QTest::qWait(5);
    const QRect placed = mMain->geometry();
    mMain->close();

    start();
    EXPECT_EQ(mMain->geometry(), placed);
    EXPECT_EQ(mMain->layerPanel().pos(), QPoint(30, 20));

    // A place off every screen comes back onto the one there is.
    mMain->settings().setMainWindow({QRect(5000, 4000, 500, 400), false});
    start();
    EXPECT_TRUE(mMain->screen()->availableGeometry().contains(mMain->geometry()))
        << mMain->geometry().x() << "," << mMain->geometry().y();
    EXPECT_EQ(mMain->geometry().size(), QSize(500, 400));

    mMain->actions().ResetPlacesItem->trigger();
    EXPECT_FALSE(ViewerSettings(mSettingsDir.filePath("parvix.ini")).mainWindow());
    EXPECT_EQ(mMain->layerPanel().pos(), LayerPanel::kStartCorner);
    EXPECT_EQ(mMain->size(), QSize(1200, 850));
}

} // namespace
