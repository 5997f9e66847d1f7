/*
 * Runs GlobFileOpen, the whole loading sequence, on layouts written by the board generator as
 * folders or archives. It checks the Board that is filled, the LoadResult returned and what the
 * scripted interaction saw. The Load fixture keeps one Board, interaction and LoadContext per
 * test, so later loads and readWiringAgain calls work on what earlier ones left. Outcomes are
 * Loaded; Cancelled for a closed dialog or an archive without a neutral member; Stopped after a
 * message for a missing companion or an empty bill; and Failed with error text for parser errors
 * and unreadable inputs. HostileFolders spoils a good folder layout in one way per case and
 * expects a refusal or an unchanged reading.
 */
#include "boardgen.h"
#include "core/io/archivesettings.h"
#include "core/io/tablelimits.h"
#include "core/load/loadsequence.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace parvix;
using parvix::test::ScriptedInteraction;

namespace {

/// Runs the loading sequence on generated layouts.
class Load : public ::testing::Test {
protected:
    /// Writes the layout (folder or archive) and returns the path to open.
    QString layout(gen::Options o, bool archive) {
        return test::writeLayout(o, mDir.path(), archive);
    }
    // Always loads into the fixture's single board with its shared interaction and context.
    LoadResult run(const QString& path) { return GlobFileOpen(board, path, ui, context); }
    /// Picks the last bill of materials in the choice dialog.
    void chooseBom() {
        ui.choose = [](ChoiceModel& m) {
            // size() - 1 is the last row; with one bill of materials that is row 1, right after
            // the "(Do not use BOM)" row.
            m.BListBoxClick(static_cast<int>(m.BListBox().size()) - 1);
            m.BNZip_OKClick();
        };
    }
    // Sums etch lines over all nets only; lines not attached to a net, such as FreeLines, are not
    // counted.
    Index netLines() const {
        Index n = 0;
        for (const TNetPoint& net : board.NetList)
            n += board.countLines(net.Lines);
        return n;
    }

    QTemporaryDir mDir;
    Board board;
    ScriptedInteraction ui;
    // The same context object is passed to every run and readWiringAgain call of a test.
    LoadContext context;
};

class LoadForms : public Load, public ::testing::WithParamInterface<test::LayoutForm> {};

// A six-layer board in every layout form with its BOM chosen: every table has to reach the board.
TEST_P(LoadForms, LoadsEveryTableOfTheLayout) {
    gen::Options o;
    o.naming = GetParam().naming;
    o.layers = 6;
    o.parts = 12;
    o.pins = 40;
    o.vias = 9;
    o.lines = 300;
    chooseBom();
    const LoadResult r = run(layout(o, GetParam().archive));
    ASSERT_EQ(r.outcome, LoadOutcome::Loaded)
        << r.error.toStdString() << " " << ui.messages.join("|").toStdString();
    EXPECT_EQ(board.PinStore.size(), 40u);
    EXPECT_EQ(board.ViaStore.size(), 9u);
    EXPECT_EQ(board.LayerCount, 6);
    EXPECT_EQ(board.CompList.size(), 12);
    EXPECT_FALSE(board.CompList.sorted());
    EXPECT_EQ(netLines(), 300); // every etch row names a net of the board
    EXPECT_TRUE(board.WiringMatched);
    EXPECT_EQ(board.BomFileName, "board.BOM");
    EXPECT_EQ(board.BoardOutline.size(), 4u);
    EXPECT_EQ(r.bom.rows.size(), 13u); // the parts and the bill's one extra entry
    // The first view window starts on layer 6, the board's top layer number.
    EXPECT_EQ(r.view.Windows[0].Layer, 6);
    // The generated bill names one part the neutral file lacks, which triggers this message.
    EXPECT_TRUE(ui.messages.contains(
        "Found parts in BOM, which are not found in neutral file\rSee details under Tools/BOM"));
    // Every pin found its part; bottom pins span LayerCount..999.
    board.forEachPin([&](const TPinPoint& p) {
        // ASSERT_GE inside the lambda returns only from the lambda, so the walk over the remaining
        // pins continues after a failure.
        ASSERT_GE(p.PartIndex, 0) << p.PinName;
        EXPECT_TRUE((p.FirstLayer == 1 && p.LastLayer == 1) ||
                    (p.FirstLayer == 6 && p.LastLayer == 999))
            << p.PinName;
    });
    EXPECT_FALSE(ui.busyNow); // the normal pointer at the end
}

// Each instance is named by its form's name field.
INSTANTIATE_TEST_SUITE_P(Layouts, LoadForms, ::testing::ValuesIn(test::allLayoutForms()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Load, PinsLayoutsTakePartTextsFromTheComponentTables) {
    gen::Options o;
    o.naming = gen::Naming::Pins;
    o.bom = false;
    const LoadResult r = run(layout(o, true));
    ASSERT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
    // Pins layouts come with comps.txt and props.txt; a part text of IC or CONNECTOR shows those
    // tables were read.
    bool someIc = false;
    for (Index i = 0; i < board.CompList.size(); ++i)
        someIc = someIc || board.CompList[i].PartName == "IC" ||
                 board.CompList[i].PartName == "CONNECTOR";
    EXPECT_TRUE(someIc);               // only the component table names these kinds
    EXPECT_EQ(ui.questions.size(), 1); // "Show them?": no bill of materials
}

// A null fileToChoose cancels the open dialog. Cancelling the choice dialog on a folder layout
// also ends Cancelled, with no message and nothing loaded into the board.
TEST_F(Load, CancelledDialogsStopSilently) {
    ui.fileToChoose = std::nullopt;
    EXPECT_EQ(run(QString()).outcome, LoadOutcome::Cancelled);
    EXPECT_TRUE(ui.messages.isEmpty());

    const QString path = layout(gen::Options{}, false);
    ui.choose = [](ChoiceModel& m) { m.BNZip_CancelClick(); };
    EXPECT_EQ(run(path).outcome, LoadOutcome::Cancelled);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(board.NetList.empty());
}

// The hints of "Show Neutral File Header" and "Show BOM Header" are the choice dialog's: a load
// that ends before the dialog lists a neutral file leaves them as the last choice left them, a
// cancel in the dialog empties them.
TEST_F(Load, TheChoiceHintsStayUntilTheDialogListsAgain) {
    const QString path = layout(gen::Options{}, false);
    chooseBom();
    const LoadResult loaded = run(path);
    ASSERT_EQ(loaded.outcome, LoadOutcome::Loaded) << loaded.error.toStdString();
    // Folder candidates have empty headers, so each hint is only the name followed by ":\r".
    const auto hints = std::pair(std::string("board_rte.txt:\r"), std::string("board.BOM:\r"));
    ASSERT_EQ(loaded.choice.neutralHint().toStdString(), hints.first);
    ASSERT_EQ(loaded.choice.bomHint().toStdString(), hints.second);

    // Every later run here must end Cancelled; its LoadResult carries the dialog's current hints.
    const auto hintsAfter = [&](const QString& open) {
        const LoadResult r = run(open);
        EXPECT_EQ(r.outcome, LoadOutcome::Cancelled);
        return std::pair(r.choice.neutralHint().toStdString(), r.choice.bomHint().toStdString());
    };
    ui.fileToChoose = std::nullopt; // the open dialog is cancelled
    EXPECT_EQ(hintsAfter(QString()), hints);
    const QString noNeutral = mDir.filePath("other.zip");
    gen::writeZip(noNeutral.toStdString(), {{"readme.txt", "nothing here"}});
    EXPECT_EQ(hintsAfter(noNeutral), hints);

    // Clicking a BOM row and then Cancel empties both hints.
    ui.choose = [](ChoiceModel& m) {
        m.BListBoxClick(1);
        m.BNZip_CancelClick();
    };
    EXPECT_EQ(hintsAfter(path), std::pair(std::string(), std::string()));
}

// A "do not place" part loses the mark in its designator after the parts were sorted by name; the
// pin/part drop-down lists the designators sorted as they are after that.
TEST_F(Load, ThePinComboIsSortedAfterTheDoNotPlaceRenames) {
    gen::Options o;
    o.bom = false;
    const QString path = layout(o, false);
    ASSERT_EQ(run(path).outcome, LoadOutcome::Loaded);
    // The first part by name becomes DNP_Z<name>, renamed to Z<name>: the last by name.
    const std::string first = board.CompList.name(0);
    const std::string renamed = "Z" + first;
    // Rewrites every occurrence of !name! in all tables so each reference to the first part reads
    // DNP_Z<name>. The replacement starts one past the found '!', and the search resumes there;
    // for example, !U1! becomes !DNP_ZU1!.
    for (const QString& table : QDir(mDir.path()).entryList(QDir::Files)) {
        std::string bytes = test::readFile(mDir.filePath(table));
        for (auto at = bytes.find('!' + first + '!'); at != std::string::npos;
             at = bytes.find('!' + first + '!', at))
            bytes.replace(++at, first.size(), "DNP_" + renamed);
        test::writeFile(mDir.filePath(table), bytes);
    }

    // The second load goes into the same board as the first.
    const LoadResult r = run(path);
    ASSERT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
    ASSERT_NE(board.CompList.find(renamed), kNone);
    ASSERT_EQ(board.CompList.find("DNP_" + renamed), kNone);
    const std::vector<std::string>& items = r.pinComboItems;
    EXPECT_EQ(std::ssize(items), board.CompList.size());
    // Z<name> sorts last, so the drop-down list must end with it.
    EXPECT_EQ(items.back(), renamed);
    // Order is by compareText, the same comparison applied to the list.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const auto& a, const auto& b) { return compareText(a, b) < 0; }));
}

// Removing board_pad.txt stops the load at that companion. The message gives the missing file's
// full path with native separators.
TEST_F(Load, MissingCompanionStopsAfterItsMessageAndKeepsWhatWasRead) {
    gen::Options o;
    o.bom = false;
    const QString path = layout(o, false);
    QFile::remove(mDir.filePath("board_pad.txt"));
    const LoadResult r = run(path);
    EXPECT_EQ(r.outcome, LoadOutcome::Stopped);
    EXPECT_EQ(ui.messages.last(), "No equivalent wire-file found: \"" +
                                      QDir::toNativeSeparators(mDir.filePath("board_pad.txt")) +
                                      "\"");
    EXPECT_FALSE(board.NetList.empty());       // the neutral file stays read
    EXPECT_FALSE(board.LayerNameList.empty()); // and the layer list
    EXPECT_TRUE(board.BoardOutline.empty());   // nothing was prepared for display
}

// A layout with no lines warns with kNoWiringWarning, still loads, and leaves WiringMatched false.
TEST_F(Load, WithoutWiringWarnsAndStillLoads) {
    gen::Options o;
    o.lines = 0;
    o.bom = false;
    const LoadResult r = run(layout(o, false));
    EXPECT_EQ(r.outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(ui.messages.contains(kNoWiringWarning));
    EXPECT_FALSE(board.WiringMatched);
}

// readWiringAgain with nothing loaded is Cancelled. After a load, the wiring table is swapped for
// one without lines, then restored from a saved copy, then removed; each reread must replace the
// etch rather than add to it.
TEST_F(Load, WiringReadAgainReplacesWhatTheLastReadingGave) {
    gen::Options o;
    o.bom = false;
    EXPECT_EQ(readWiringAgain(board, ui, context).outcome, LoadOutcome::Cancelled); // no board
    ASSERT_EQ(run(layout(o, false)).outcome, LoadOutcome::Loaded);
    // Counts from the first load, to compare against the reread of the same table.
    const std::size_t elements = board.LineStore.size();
    const Index etch = netLines();
    const Index parts = board.CompList.size();
    ASSERT_GT(etch, 0);
    const QString table = mDir.filePath("board_sym.txt");
    // Keeps a copy so the original table can be put back later.
    ASSERT_TRUE(QFile::copy(table, mDir.filePath("saved.txt")));

    // The same board's table without etch on the copper layers.
    QTemporaryDir other;
    o.lines = 0;
    test::writeLayout(o, other.path(), false);
    ASSERT_TRUE(QFile::remove(table));
    ASSERT_TRUE(QFile::copy(other.filePath("board_sym.txt"), table));
    LoadResult r = readWiringAgain(board, ui, context);
    ASSERT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
    EXPECT_FALSE(board.WiringMatched);
    EXPECT_EQ(netLines(), 0);
    // After a reread, Loading is cleared and the busy pointer is off.
    EXPECT_FALSE(board.Loading);
    EXPECT_FALSE(ui.busyNow);

    // The first table again: what the load read, nothing doubled, no part added.
    ASSERT_TRUE(QFile::remove(table));
    ASSERT_TRUE(QFile::copy(mDir.filePath("saved.txt"), table));
    ASSERT_EQ(readWiringAgain(board, ui, context).outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(board.WiringMatched);
    EXPECT_EQ(board.LineStore.size(), elements);
    EXPECT_EQ(netLines(), etch);
    EXPECT_EQ(board.CompList.size(), parts);

    // Without the table: its message, and the board keeps what it has.
    ASSERT_TRUE(QFile::remove(table));
    r = readWiringAgain(board, ui, context);
    EXPECT_EQ(r.outcome, LoadOutcome::Stopped);
    EXPECT_TRUE(ui.messages.last().startsWith("No equivalent wire-file found: "))
        << ui.messages.last().toStdString();
    EXPECT_EQ(netLines(), etch);
}

// Pins layouts look for comps.txt and props.txt; with both removed, each gives one message, yet
// the load still ends Loaded.
TEST_F(Load, PinsLayoutWithoutComponentTablesGoesOn) {
    gen::Options o;
    o.naming = gen::Naming::Pins;
    o.bom = false;
    const QString path = layout(o, false);
    QFile::remove(mDir.filePath("comps.txt"));
    QFile::remove(mDir.filePath("props.txt"));
    const LoadResult r = run(path);
    EXPECT_EQ(r.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(ui.messages.filter("No equivalent wire-file found: ").size(), 2);
}

// A file named like a component table beside an RteTxt layout is never opened, so its garbage
// content causes no error or message.
TEST_F(Load, OtherNamesNeverReadComponentTables) {
    gen::Options o;
    o.bom = false;
    const QString path = layout(o, false);
    test::writeFile(mDir.filePath("board_comps.txt"), "garbage");
    EXPECT_EQ(run(path).outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(ui.messages.isEmpty());
}

// The layer table's header lacks a column the parser needs. The error names the file and the first
// data line, and the neutral file read before stays in the board.
TEST_F(Load, ParserErrorFailsWithItsMessage) {
    gen::Options o;
    o.bom = false;
    const QString path = layout(o, false);
    QFile f(mDir.filePath("board_brd.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("A!LAYER_SORT!\r\nS!1!TOP!\r\n");
    f.close();
    const LoadResult r = run(path);
    EXPECT_EQ(r.outcome, LoadOutcome::Failed);
    EXPECT_EQ(r.error,
              "board_brd.txt, line 2: column LAYER_SUBCLASS is missing from the header on line 1");
    EXPECT_FALSE(board.NetList.empty());
    EXPECT_FALSE(ui.busyNow); // the normal pointer at the end
}

// A chosen but empty bill of materials stops the load with a message naming that file.
TEST_F(Load, EmptyBillOfMaterialsStopsWithAMessage) {
    const QString path = layout(gen::Options{}, false);
    test::writeFile(mDir.filePath("board.BOM"), "");
    chooseBom();
    const LoadResult r = run(path);
    EXPECT_EQ(r.outcome, LoadOutcome::Stopped);
    EXPECT_EQ(ui.messages.last(), "The bill of materials board.BOM is empty.");
}

// Cancelled, not Failed: the message is the only sign of the problem.
TEST_F(Load, ArchiveWithoutNeutralMember) {
    const std::string path = (mDir.path() + "/other.zip").toStdString();
    gen::writeZip(path, {{"readme.txt", "nothing here"}});
    EXPECT_EQ(run(QString::fromStdString(path)).outcome, LoadOutcome::Cancelled);
    EXPECT_EQ(ui.messages, QStringList{"No RTE file found in ZIP file"});
}

// Loading the same path again with extendedArea set widens BoardMin to take in the outline.
TEST_F(Load, ExtendedAreaReachesTheOutline) {
    gen::Options o;
    o.bom = false;
    const QString path = layout(o, false);
    EXPECT_EQ(run(path).outcome, LoadOutcome::Loaded);
    const PointF plainMin = board.BoardMin;
    LoadOptions options;
    options.extendedArea = true;
    ASSERT_EQ(GlobFileOpen(board, path, ui, context, options).outcome, LoadOutcome::Loaded);
    EXPECT_LT(board.BoardMin.x, plainMin.x); // the outline starts at 0, the pins further in
}

// The real sample as a folder and as an archive, using one ui whose script picks BOM row 1 for
// both loads.
TEST(LoadSample, RealBoardFromFolderAndArchive) {
    Board board;
    ScriptedInteraction ui;
    LoadContext context;
    ui.choose = [](ChoiceModel& m) {
        m.BListBoxClick(1);
        m.BNZip_OKClick();
    };
    LoadResult r =
        GlobFileOpen(board, test::dataPath("samples/real-4layer/board_rte.txt"), ui, context);
    ASSERT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
    EXPECT_EQ(board.CompList.size(), 51);
    EXPECT_EQ(board.LayerPanel.size(), 8u);
    EXPECT_EQ(board.countLines(board.FreeLines), 32);
    Index outline = 0;
    for (Index i = 0; i < board.CompList.size(); ++i)
        outline += board.countLines(board.CompList[i].Outline);
    EXPECT_EQ(outline, 252);
    int bomOnly = 0;
    for (const BomRow& row : r.bom.rows)
        bomOnly += row.subItems.size() == 2 &&
                   row.subItems[1] == "* Found in BOM, but not in neutral file*";
    EXPECT_EQ(bomOnly, 11);

    Board archived;
    // A fresh Board for the archive, so none of the folder load's results are in it; the outline
    // extents are compared as exact floats.
    r = GlobFileOpen(archived, test::dataPath("samples/real-4layer.zip-px"), ui, context);
    ASSERT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
    EXPECT_EQ(archived.PinStore.size(), 241u);
    EXPECT_EQ(archived.CompList.size(), 51);
    EXPECT_EQ(archived.OutlineMax.x, 4527.559f);
    EXPECT_EQ(archived.OutlineMax.y, 1299.212f);
}

} // namespace

/// A folder layout spoilt in one way, and what the load makes of it.
struct Hostile {
    const char* name;
    /// Spoils the layout in `dir` (written in the RteTxt form, without a bill of materials).
    std::function<void(const QString& dir)> spoil;
    // outcome is what the second run, on the spoiled layout, must return.
    LoadOutcome outcome;
    /// Part of the error (Failed), empty otherwise.
    const char* error;
};

void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.name;
}

/// Rewrites a table with `edit` applied to its bytes.
void rewrite(const QString& path, const std::function<std::string(std::string)>& edit) {
    test::writeFile(path, edit(test::readFile(path)));
}

// An ASSERT here ends only this helper, not the calling test; QFile::link makes a symbolic link on
// Unix.
void replaceBySymlink(const QString& path, const QString& target) {
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(target, path));
}

/// The bytes as UTF-16 little-endian text with its byte-order mark.
std::string utf16(const std::string& bytes) {
    // Each byte is followed by a zero byte, which gives UTF-16LE for ASCII input.
    std::string wide = "\xFF\xFE";
    for (char c : bytes) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

class HostileFolders : public Load, public ::testing::WithParamInterface<Hostile> {};

// Loads the intact layout first to record line and pin counts, then spoils it and loads again into
// the same board. Failed cases need their error fragment; the others must match the first reading
// exactly, with no message.
TEST_P(HostileFolders, AreRefusedByNameOrReadRight) {
    gen::Options o;
    o.bom = false;
    o.lines = 200;
    const QString path = layout(o, false);
    ASSERT_EQ(run(path).outcome, LoadOutcome::Loaded);
    const Index lines = netLines();
    const std::size_t pins = board.PinStore.size();
    GetParam().spoil(mDir.path());
    const LoadResult r = run(path);
    EXPECT_EQ(r.outcome, GetParam().outcome) << r.error.toStdString();
    if (GetParam().outcome == LoadOutcome::Failed) {
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(GetParam().error))) << r.error.toStdString();
    } else {
        EXPECT_EQ(netLines(), lines);
        EXPECT_EQ(board.PinStore.size(), pins);
        EXPECT_EQ(board.LayerCount, 4);
        EXPECT_TRUE(board.WiringMatched);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
    }
}

// Prepended to every table in the ByteOrderMarksOnEveryTable case, which must still load.
const std::string kBom = "\xEF\xBB\xBF";
// Ten bytes over kMaxLineBytes with no line break, so any reading of it as one line passes the
// limit.
const std::string kLongLine(static_cast<std::size_t>(kMaxLineBytes) + 10, 'x');

INSTANTIATE_TEST_SUITE_P(
    Load, HostileFolders,
    ::testing::Values(
        Hostile{"WiringTableIsADevice",
                [](const QString& d) { replaceBySymlink(d + "/board_sym.txt", "/dev/zero"); },
                LoadOutcome::Failed, "board_sym.txt\" is not a regular file"},
        Hostile{"WiringTableIsAPipe",
                [](const QString& d) {
                    // Replaces the table by a FIFO; the load is expected to refuse it as not a
                    // regular file.
                    const QString sym = d + "/board_sym.txt";
                    ASSERT_TRUE(QFile::remove(sym));
                    ASSERT_EQ(::mkfifo(QFile::encodeName(sym).constData(), 0600), 0);
                },
                LoadOutcome::Failed, "board_sym.txt\" is not a regular file"},
        Hostile{"LayerListIsADanglingLink",
                [](const QString& d) { replaceBySymlink(d + "/board_brd.txt", d + "/gone"); },
                LoadOutcome::Failed, "board_brd.txt\" is not a regular file"},
        Hostile{"NeutralHeaderOfAMillionEmptyColumns",
                [](const QString& d) {
                    // A header of a million '!' separators, far above the field limit named in the
                    // error.
                    rewrite(d + "/board_rte.txt", [](std::string bytes) {
                        return "A" + std::string(1000000, '!') + "\r\n" + bytes;
                    });
                },
                LoadOutcome::Failed, "board_rte.txt, line 1: the line has more than 65536 fields"},
        Hostile{"NeutralTableWithoutALineBreak",
                [](const QString& d) { test::writeFile(d + "/board_rte.txt", kLongLine); },
                LoadOutcome::Failed, "board_rte.txt, line 1: the line is longer than 64 MB"},
        Hostile{"WiringTableWithALineTooLong",
                [](const QString& d) {
                    rewrite(d + "/board_sym.txt",
                            [](std::string bytes) { return kLongLine + "\r\n" + bytes; });
                },
                LoadOutcome::Failed, "board_sym.txt, line 1: the line is longer than 64 MB"},
        Hostile{"ByteOrderMarksOnEveryTable",
                [](const QString& d) {
                    // The four tables of the RteTxt form.
                    for (const char* kind : {"rte", "brd", "pad", "sym"})
                        rewrite(d + "/board_" + kind + ".txt",
                                [](std::string bytes) { return kBom + bytes; });
                },
                LoadOutcome::Loaded, ""},
        Hostile{"LayerListInUtf16", [](const QString& d) { rewrite(d + "/board_brd.txt", utf16); },
                LoadOutcome::Failed, "board_brd.txt is encoded as UTF-16 (little-endian)"},
        Hostile{"WiringTableInUtf16WithoutAMark",
                [](const QString& d) {
                    // substr(2) drops the mark, so the expected error shows UTF-16 is still
                    // detected from the bytes alone.
                    rewrite(d + "/board_sym.txt",
                            [](std::string bytes) { return utf16(bytes).substr(2); });
                },
                LoadOutcome::Failed, "board_sym.txt is encoded as UTF-16 (little-endian)"}),
    [](const auto& p) { return std::string(p.param.name); });

// Device paths fail by name with the full message. The same check applies to a path returned by
// the open dialog and to a folder picked there.
TEST_F(Load, DevicesAndPipesNamedAsTheLayoutAreRefusedByName) {
    for (const QString& path : {QStringLiteral("/dev/zero"), QStringLiteral("/dev/null")}) {
        LoadResult r = run(path);
        EXPECT_EQ(r.outcome, LoadOutcome::Failed);
        EXPECT_EQ(r.error, "\"" + path +
                               "\" is not a regular file (it is a device, a pipe or a "
                               "socket); a table can only be read from a file");
        // Chosen in the open dialog: the same.
        ui.fileToChoose = path;
        r = run(QString());
        EXPECT_TRUE(r.error.startsWith("\"" + path + "\" is not a regular file"));
    }
    ui.fileToChoose = mDir.path();
    EXPECT_TRUE(run(QString()).error.contains("is not a regular file (it is a folder)"));
}

TEST_F(Load, TheNeutralFileOfExactlyTheChosenNameIsRead) {
    // "board.RTE" and "board.rte" side by side: the one chosen is read, whichever the folder
    // lists first.
    gen::Options o;
    o.naming = gen::Naming::Rte;
    o.bom = false;
    o.parts = 10;
    o.pins = 30;
    const QString upper = layout(o, false);
    ASSERT_TRUE(upper.endsWith("board.RTE"));
    o.pins = 20;
    QTemporaryDir other;
    // Writes a second, smaller board's neutral file as board.rte beside board.RTE; the pin count
    // read, 30 or 20, tells which file was loaded.
    test::writeFile(mDir.filePath("board.rte"),
                    test::readFile(test::writeLayout(o, other.path(), false)));
    for (const auto& [chosen, pins] : {std::pair{QStringLiteral("board.RTE"), 30u},
                                       std::pair{QStringLiteral("board.rte"), 20u}}) {
        const LoadResult r = run(mDir.filePath(chosen));
        ASSERT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
        EXPECT_EQ(board.NeuFileName, chosen);
        EXPECT_EQ(board.PinStore.size(), pins);
    }
}
