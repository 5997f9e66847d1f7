// File › "Export": the four exports written from the menu as the core writes them, what cannot
// be written refused or reported with nothing left behind, the progress dialog's Cancel, and the
// options dialog.

#include "gui/exports.h"
#include "gui/texts.h"
#include "viewerfixture.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// Drives the File menu's Export items on a loaded viewer and checks them against the core. Each
// test triggers an item, and the fake UI's exportTo hook answers the options request with a path,
// a unit and a per-part flag. The test then reads back what reached the disk, the error list and
// status panel 0. The menu must be disabled until a layout is loaded, and its bytes must equal
// writeExport's for the same options. Refused or failing targets and a cancelled progress dialog
// must leave the folder listing unchanged, and the options dialog is checked standalone. contents
// returns an empty array when the file cannot be opened.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are listed too, so a hidden leftover file would also count as a change, while .
// and .. are dropped so only real entries are compared.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(Viewer, ExportItemsNeedALoadedLayoutAndSitBeforeThePrintCommands) {
    // The first menu-bar action is taken as File; its item texts, with each separator written as
    // "-", must match in order, Export sitting before the compare and print items.
    QMenu* file = mMain->menuBar()->actions().first()->menu();
    QStringList items;
    for (QAction* a : file->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items,
              (QStringList{"&Open", "&Recent layouts", "Open *.&wir file", "&Close", "-", "&Export",
                           "Co&mpare with...", "Compare o&ff", "Open sc&hematic (PDF)...", "-",
                           "Printer &Setup..", "&Print View", "Print Layer", "-", "E&xit"}));
    QStringList exportItems;
    for (QAction* a : acts().ExportMenu->actions())
        exportItems << a->text();
    EXPECT_EQ(exportItems, (QStringList{"Bill of materials (CSV)...", "Placement (CSV)...",
                                        "Netlist (CSV)...", "Test netlist (IPC-D-356A)..."}));

    // Collects the submenu's enabled flag followed by each item's, five flags in all, so one
    // comparison covers the menu and every item.
    const auto enabled = [&] {
        std::vector<bool> on{acts().ExportMenu->isEnabled()};
        for (QAction* a : acts().ExportItems)
            on.push_back(a->isEnabled());
        return on;
    };
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));
    load();
    EXPECT_EQ(enabled(), std::vector<bool>(5, true));
    acts().FileCloseItem->trigger();
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));
    // Loading and closing must not have asked for any export, so no request was recorded.
    EXPECT_TRUE(mUi->exportRequests.empty());
}

// item indexes acts().ExportItems and is turned into a format by MainActions::exportFormatOf;
// units and perPart are what the fake dialog answers, and name labels the instance.
struct MenuExportCase {
    const char* name;
    std::size_t item;
    BoardUnit units;
    bool perPart;
};
// Only the name is printed, so a failing instance is reported by its case name.
void PrintTo(const MenuExportCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuExports : public Viewer, public ::testing::WithParamInterface<MenuExportCase> {};

// The menu writes what the core (and so the command line) writes for the same options, with the
// unit the user chose rather than the guess.
TEST_P(MenuExports, WriteTheCoresBytesWithTheChosenOptions) {
    const MenuExportCase& c = GetParam();
    load();
    const Board& board = mMain->board();
    const ExportFormat format = MainActions::exportFormatOf(c.item);
    // The file name holds a comma and quotes, so the chosen path must reach the disk exactly as
    // given.
    const QString path = mDir.filePath(QStringLiteral("out, \"chosen\".dat"));
    // Stands in for the options dialog: whatever is asked, it answers with this path and the
    // case's unit and per-part flag.
    mUi->exportTo = [&](const ExportRequest&) { return ExportChoice{path, c.units, c.perPart}; };
    acts().ExportItems[c.item]->trigger();

    ASSERT_EQ(mUi->exportRequests.size(), 1u);
    const ExportRequest& asked = mUi->exportRequests.front();
    EXPECT_EQ(asked.format, format);
    EXPECT_EQ(asked.guessedUnits, guessUnits(board));
    EXPECT_NE(asked.guessedUnits, c.units); // so that the file shows which one was used
    // The suggested path sits beside the layout's neutral container and is named by
    // suggestedExportName for this format.
    EXPECT_EQ(QFileInfo(asked.suggestedPath).absolutePath(),
              QFileInfo(board.NeuContainerPath).absolutePath());
    EXPECT_EQ(QFileInfo(asked.suggestedPath).fileName(),
              suggestedExportName(board.NeuContainerPath, format));

    // The expected bytes come from calling the core directly with the same options, the job name
    // being the container's file name, written into an in-memory buffer.
    ExportOptions options;
    options.format = format;
    options.units = c.units;
    options.perPart = c.perPart;
    options.jobName = QFileInfo(board.NeuContainerPath).fileName();
    QBuffer expected;
    ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
    writeExport(board, options, expected);
    // More than 100 bytes keeps the comparison from passing when both sides wrote nothing.
    EXPECT_GT(expected.size(), 100);
    EXPECT_EQ(contents(path), expected.data());
    EXPECT_TRUE(mUi->errors.isEmpty()) << mUi->errors.join('|').toStdString();
    EXPECT_EQ(mMain->statusText(0), texts::exportWritten(QDir::toNativeSeparators(path)));
}

// One instance per row; the bill of materials runs twice, grouped and one row per part, and the
// last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Formats, MenuExports,
    ::testing::Values(MenuExportCase{"BomGrouped", 0, BoardUnit::Inch, false},
                      MenuExportCase{"BomPerPart", 0, BoardUnit::Millimetre, true},
                      MenuExportCase{"Placement", 1, BoardUnit::Inch, false},
                      MenuExportCase{"Netlist", 2, BoardUnit::Micrometre, false},
                      MenuExportCase{"TestNetlist", 3, BoardUnit::Micrometre, false}),
    [](const auto& test) { return std::string(test.param.name); });

// A file that cannot be written is said so, naming it; a file of the layout is refused before
// anything is written. Either way the folder holds what it held before.
TEST_F(Viewer, ExportsThatCannotBeWrittenLeaveNothingBehind) {
    load();
    const Board& board = mMain->board();
    // A plain file used as if it were a folder, so writing beneath it fails in the file system.
    const QString notAFolder = mDir.filePath(QStringLiteral("notes.txt"));
    QFile note(notAFolder);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("a file, not a folder");
    note.close();
    struct Case {
        QString path;
        QString error;
    };
    const QString intoAFile = notAFolder + QStringLiteral("/bom.csv");
    const QString neutral = board.NeuContainerPath;
    const QString bom = board.BomContainerPath;
    ASSERT_FALSE(bom.isEmpty());
    // The first target fails on writing and must name the path; the layout's own neutral and
    // bill-of-materials containers must be refused with the exportOverLayout message.
    const Case cases[] = {
        {intoAFile, QStringLiteral("Cannot write %1").arg(intoAFile)},
        {neutral, texts::exportOverLayout(QDir::toNativeSeparators(neutral))},
        {bom, texts::exportOverLayout(QDir::toNativeSeparators(bom))},
    };
    const QStringList before = folderEntries(mDir.path());
    const QByteArray neutralBytes = contents(neutral);
    const QByteArray bomBytes = contents(bom);
    for (const Case& c : cases) {
        // Errors are cleared for each case so that every trigger must add exactly one message,
        // matched by its start.
        mUi->errors.clear();
        mUi->exportTo = [&](const ExportRequest&) {
            return ExportChoice{c.path, BoardUnit::Mil, false};
        };
        acts().ExportItems[0]->trigger();
        ASSERT_EQ(mUi->errors.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(mUi->errors.front().startsWith(c.error)) << mUi->errors.front().toStdString();
        EXPECT_NE(mMain->statusText(0), texts::exportWritten(QDir::toNativeSeparators(c.path)));
    }
    // Nothing was added to the folder, and both layout files are byte for byte as before.
    EXPECT_EQ(folderEntries(mDir.path()), before);
    EXPECT_EQ(contents(neutral), neutralBytes);
    EXPECT_EQ(contents(bom), bomBytes);
}

// Cancel in the progress dialog of a long export: no file, not even a half-written one.
TEST_F(Viewer, CancellingTheProgressDialogLeavesNoFile) {
    // 400 parts and 20000 pins make the netlist export long; progressDelay is set to 0 so the
    // progress dialog need not be waited for.
    gen::Options o;
    o.parts = 400;
    o.pins = 20000;
    load(o);
    mMain->exports().progressDelay = 0;
    const QString path = mDir.filePath(QStringLiteral("netlist.csv"));
    mUi->exportTo = [&](const ExportRequest&) { return ExportChoice{path, BoardUnit::Mil, false}; };
    int cancelled = 0;
    // A zero-interval timer plays the user: each time events are processed during the export, it
    // cancels every visible dialog not yet cancelled and counts each cancel.
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (auto* dialog : mMain->findChildren<QProgressDialog*>())
            if (dialog->isVisible() && !dialog->wasCanceled()) {
                dialog->cancel();
                ++cancelled;
            }
    });
    user.start();
    const QStringList before = folderEntries(mDir.path());
    acts().ExportItems[2]->trigger();
    user.stop();
    // The wasCanceled check keeps later ticks from counting the same dialog twice, so exactly one
    // cancel is expected.
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(folderEntries(mDir.path()), before);
    EXPECT_TRUE(mUi->errors.isEmpty());
    EXPECT_EQ(mMain->statusText(0), texts::exportCancelled(QDir::toNativeSeparators(path)));
}

// Builds the dialog directly for each format; with no guess Mil is preselected. Ticking the
// per-part box shows in perPart only where the box is shown, the bill of materials, and all four
// units are offered each time.
TEST(ExportOptionsDialog, PreselectsTheGuessAndOffersOneRowPerPartForTheBillOnly) {
    struct Case {
        ExportFormat format;
        std::optional<BoardUnit> guess;
        BoardUnit preselected;
        bool perPartOffered;
    };
    const Case cases[] = {
        {ExportFormat::Bom, BoardUnit::Millimetre, BoardUnit::Millimetre, true},
        {ExportFormat::Placement, BoardUnit::Micrometre, BoardUnit::Micrometre, false},
        {ExportFormat::Ipc356, BoardUnit::Inch, BoardUnit::Inch, false},
        {ExportFormat::Netlist, std::nullopt, BoardUnit::Mil, false},
    };
    for (const Case& c : cases) {
        ExportOptionsDialog dialog(ExportRequest{c.format, c.guess, QString()});
        EXPECT_EQ(dialog.units(), c.preselected);
        EXPECT_EQ(!dialog.PerPartCheckBox->isHidden(), c.perPartOffered);
        dialog.PerPartCheckBox->setChecked(true);
        EXPECT_EQ(dialog.perPart(), c.perPartOffered);
        EXPECT_EQ(dialog.UnitCombo->count(), 4);
    }
}

} // namespace
