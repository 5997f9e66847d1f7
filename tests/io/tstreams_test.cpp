/*
 * Tests how tstreams::Create turns the path it is given into the neutral file and optional bill of
 * materials to load. That path may be an archive, a file in a folder, a folder, or nothing. Each
 * test builds its input in a TempFolder and scripts the choice dialog, open dialog and password
 * prompt through ScriptedInteraction. It then checks what the dialog was shown, which names and
 * containers were picked, and the bytes the opened streams give back. The InputSet fixture passes
 * one interaction and one ArchiveSettings to every Create call of a test, so a password learned by
 * one call is seen by the next. Where no neutral file was picked, openNeutralStream throws
 * LoadAbort.
 */
#include "archivefixtures.h"
#include "core/errors.h"
#include "core/io/tstreams.h"
#include "core/model/board.h"
#include "core/parsers/neutralparser.h"

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// Fixed small counts of parts, pins, vias and lines; only the naming scheme and whether a bill of
// materials is generated vary by caller.
gen::Options smallBoard(gen::Naming naming, bool bom) {
    gen::Options o;
    o.parts = 4;
    o.pins = 12;
    o.vias = 3;
    o.lines = 10;
    o.naming = naming;
    o.bom = bom;
    return o;
}

// Looks a generated file up by exact name. On no match it records a non-fatal failure and returns
// empty bytes, so the comparison that uses the result also fails instead of the test stopping.
std::string bytesOf(const std::vector<gen::File>& files, const std::string& name) {
    for (const gen::File& f : files)
        if (f.name == name)
            return f.bytes;
    ADD_FAILURE() << "no file " << name;
    return {};
}

// Reduces dialog list entries to their names so a whole list can be compared in one EXPECT_EQ.
std::vector<QString> names(const std::vector<ChoiceModel::Entry>& entries) {
    std::vector<QString> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    return out;
}

// Each test gets a fresh temporary folder, scripted interaction and settings. create hands the
// same ui and settings to every call, so state such as a changed password carries across calls
// within one test.
struct InputSet : ::testing::Test {
    TempFolder dir;
    ScriptedInteraction ui;
    ArchiveSettings settings;

    tstreams create(const QString& path) { return tstreams::Create(path, ui, settings); }
};

// --- archives ---

struct ArchiveForm {
    // name labels the instance in test output through PrintTo; file is the archive's file name in
    // the temp folder, covering several extensions and letter cases; encrypted selects the
    // built-in password; naming is the generated neutral-file naming scheme.
    const char* name;
    const char* file;
    bool encrypted;
    gen::Naming naming;
};

// Lets gtest print the short case name in failure messages instead of the struct's raw bytes.
void PrintTo(const ArchiveForm& f, std::ostream* os) {
    *os << f.name;
}

class ArchiveForms : public InputSet, public ::testing::WithParamInterface<ArchiveForm> {};

// With a single neutral member and no bill of materials, Create picks that member without a choice
// dialog or an open dialog. The neutral stream yields the member's exact bytes, whether or not the
// archive is encrypted.
TEST_P(ArchiveForms, OneNeutralMemberWithoutBomOpensWithoutAsking) {
    const gen::Options o = smallBoard(GetParam().naming, false);
    const auto files = gen::generate(o);
    const QString path =
        makeZip(dir.path(GetParam().file), files, GetParam().encrypted ? builtInPassword() : "");
    tstreams in = create(path);
    EXPECT_TRUE(ui.choiceWaits.empty());
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_TRUE(in.archiveMode());
    EXPECT_EQ(in.neutralName(), QString::fromStdString(gen::neutralName(o)));
    EXPECT_EQ(in.neutralContainer(), path);
    EXPECT_EQ(in.bomName(), "");
    EXPECT_EQ(in.bomContainer(), "");
    EXPECT_EQ(in.openBomStream(), nullptr);
    EXPECT_EQ(drain(in.openNeutralStream()), bytesOf(files, gen::neutralName(o)));
    EXPECT_EQ(ui.busyOn, 1); // the busy pointer is back on for the parsers
}

// Plain and encrypted archives under several extensions, including upper-case ZIP-PX and the
// double extension .zips.zip, across all three naming schemes.
INSTANTIATE_TEST_SUITE_P(
    InputSet, ArchiveForms,
    ::testing::Values(ArchiveForm{"PlainZip", "a.zip", false, gen::Naming::RteTxt},
                      ArchiveForm{"EncryptedZips", "a.zips", true, gen::Naming::Rte},
                      ArchiveForm{"EncryptedZipPx", "a.zip-px", true, gen::Naming::Pins},
                      ArchiveForm{"PlainZipPxUpperCase", "A.ZIP-PX", false, gen::Naming::Pins},
                      ArchiveForm{"ZipsDotZip", "a.zips.zip", true, gen::Naming::RteTxt}));

// Runs the neutral parser end to end on a stored real sample archive; the neutral stream is opened
// before neutralInput is handed to the parser.
TEST_F(InputSet, SampleArchiveParses) {
    const QString path = dataPath("samples/real-4layer.zip-px");
    tstreams in = create(path);
    EXPECT_TRUE(ui.choiceWaits.empty());
    ASSERT_EQ(in.neutralName(), "pins.txt");
    in.openNeutralStream();
    Board board;
    parseNeutral(board, in.neutralInput(), ui);
    EXPECT_EQ(board.PinStore.size(), 241u);
    EXPECT_EQ(board.ViaStore.size(), 128u);
    EXPECT_TRUE(board.NeutralFileRead);
}

// Two members match neutral patterns and readme.txt does not. The dialog therefore waits with no
// neutral row preselected, and the script clicks row 1 and OK.
TEST_F(InputSet, TwoNeutralMembersWaitWithNonePreselected) {
    const std::string first = textOf(400, 1);
    const std::string second = "A!NET_NAME!\r\n";
    const QString path =
        makeZip(dir.path("two.zips"), {{"readme.txt", "x"}, {"a_RTE.TXT", first}, {"PINS", second}},
                builtInPassword());
    ui.choose = [](ChoiceModel& m) {
        m.NListBoxClick(1);
        m.BNZip_OKClick();
    };
    tstreams in = create(path);
    ASSERT_EQ(ui.choiceWaits.size(), 1u);
    const ChoiceModel& shown = ui.choiceWaits[0];
    EXPECT_EQ(names(shown.NListBox()), (std::vector<QString>{"a_RTE.TXT", "PINS"}));
    EXPECT_EQ(shown.neutralSelected(), -1);
    EXPECT_EQ(shown.bomSelected(), 0); // only "(Do not use BOM)"
    // A long member's header is its first 252 characters plus "...", 255 characters in all.
    EXPECT_EQ(shown.NListBox()[0].header, QString::fromStdString(first.substr(0, 252)) + "...");
    // The 13-byte member gets a header of 255 spaces instead of its text.
    EXPECT_EQ(shown.NListBox()[1].header, QString(255, ' ')); // too short for a header

    EXPECT_EQ(in.neutralName(), "PINS");
    EXPECT_EQ(drain(in.openNeutralStream()), second);
    // The hint is the chosen name, then ":\r", then the header shown in the dialog.
    EXPECT_EQ(in.choice().neutralHint(), "PINS:\r" + QString(255, ' '));
}

// A file named pins.bom matches both the neutral and the BOM patterns, so it is listed in both
// lists. Choosing it in both reads the same member through two separate streams.
TEST_F(InputSet, PinsBomIsBothCandidates) {
    const std::string bom = textOf(300, 5);
    const QString path = makeZip(dir.path("b.zip"), {{"pins.bom", bom}});
    ui.choose = [](ChoiceModel& m) {
        m.BListBoxClick(1);
        m.BNZip_OKClick();
    };
    tstreams in = create(path);
    ASSERT_EQ(ui.choiceWaits.size(), 1u); // three entries: the user is asked
    EXPECT_EQ(names(ui.choiceWaits[0].BListBox()),
              (std::vector<QString>{"(Do not use BOM)", "pins.bom"}));
    EXPECT_EQ(names(ui.choiceWaits[0].NListBox()), std::vector<QString>{"pins.bom"});
    EXPECT_EQ(in.neutralName(), "pins.bom");
    EXPECT_EQ(in.bomName(), "pins.bom");
    EXPECT_EQ(in.bomContainer(), path);
    EXPECT_EQ(drain(in.openNeutralStream()), bom);
    ASSERT_NE(in.openBomStream(), nullptr);
    EXPECT_EQ(drain(*in.bomStream()), bom);
    // The BOM hint follows the same rule: name, ":\r", then the first 252 characters plus "...".
    EXPECT_EQ(in.choice().bomHint(),
              "pins.bom:\r" + QString::fromStdString(bom.substr(0, 252)) + "...");
    EXPECT_EQ(in.neutralInput().bomName, "pins.bom");
}

// One neutral candidate is preselected at row 0, while two BOM candidates leave the BOM list
// without a preselection (-1). OK then gives no BOM stream.
TEST_F(InputSet, BomLeftAtDoNotUseBomMeansNone) {
    const QString path =
        makeZip(dir.path("b.zip"), {{"x.rte", "A!\r\n"}, {"x.bom", "b"}, {"y.BOM", "c"}});
    tstreams in = create(path); // the script presses OK on the preselection
    ASSERT_EQ(ui.choiceWaits.size(), 1u);
    EXPECT_EQ(ui.choiceWaits[0].neutralSelected(), 0);
    EXPECT_EQ(ui.choiceWaits[0].bomSelected(), -1);
    EXPECT_EQ(in.neutralName(), "x.rte");
    EXPECT_EQ(in.bomName(), "");
    EXPECT_EQ(in.openBomStream(), nullptr);
}

// Only a message is shown. The empty neutral name makes a later openNeutralStream throw LoadAbort
// instead of an error meant for the user.
TEST_F(InputSet, ArchiveWithoutNeutralMemberSaysSoAndEndsQuietly) {
    const QString path = makeZip(dir.path("n.zip"), {{"a.BOM", "b"}, {"board.txt", "x"}});
    tstreams in = create(path);
    EXPECT_EQ(ui.messages, QStringList{"No RTE file found in ZIP file"});
    EXPECT_TRUE(ui.choiceWaits.empty());
    EXPECT_EQ(in.neutralName(), "");
    EXPECT_THROW(in.openNeutralStream(), LoadAbort);
}

// Cancel discards the row already clicked and clears both hints. It also leaves the busy pointer
// off (busyOn 0), unlike a completed pick, which turns it back on.
TEST_F(InputSet, CancelLeavesNoNeutralAndEmptyHints) {
    const QString path = makeZip(dir.path("two.zip"), {{"a.rte", "1"}, {"b.rte", "2"}});
    ui.choose = [](ChoiceModel& m) {
        m.NListBoxClick(1);
        m.BNZip_CancelClick();
    };
    tstreams in = create(path);
    EXPECT_EQ(in.neutralName(), "");
    EXPECT_EQ(in.neutralContainer(), "");
    EXPECT_EQ(in.choice().neutralHint(), "");
    EXPECT_EQ(in.choice().bomHint(), "");
    EXPECT_EQ(ui.busyOn, 0);
    EXPECT_THROW(in.openNeutralStream(), LoadAbort);
}

// The archive is encrypted with a password other than the configured one. The first Create prompts
// once, gets no password from the script and throws WrongPasswordError naming the path. The
// second, scripted to answer with that password, succeeds and stores the password in settings.
TEST_F(InputSet, WrongPasswordEndsTheLoadUnlessTheUserKnowsTheRightOne) {
    const QString path = makeZip(dir.path("w.zip-px"), {{"x.rte", textOf(500)}}, "other");
    try {
        create(path);
        ADD_FAILURE() << "no error";
    } catch (const WrongPasswordError& e) {
        EXPECT_TRUE(e.message().contains(path));
        EXPECT_TRUE(e.message().contains("wrong password"));
        EXPECT_FALSE(e.message().contains(settings.password)); // the secret is never shown
    }
    // Exactly one prompt, naming the archive's path.
    EXPECT_EQ(ui.passwordPrompts, QStringList{path});

    ui.passwords = {"other"};
    tstreams in = create(path);
    EXPECT_EQ(in.neutralName(), "x.rte");
    EXPECT_EQ(settings.password, "other"); // later look-ups of this load use it
}

// Cutting the archive file in half makes it unreadable. A member above maxMemberBytes is refused,
// and the limit appears in the message.
TEST_F(InputSet, DamagedOrOversizedArchiveGivesAClearError) {
    const QString cut = makeZip(dir.path("cut.zip"), {{"x.rte", textOf(5000)}});
    truncateFile(cut, QFileInfo(cut).size() / 2);
    EXPECT_THROW(create(cut), ArchiveError);

    const QString big = makeZip(dir.path("big.zip"), {{"x.rte", textOf(5000)}});
    settings.maxMemberBytes = 4096;
    try {
        create(big);
        ADD_FAILURE() << "no error";
    } catch (const ArchiveError& e) {
        EXPECT_TRUE(e.message().contains("4096 bytes")) << e.message().toStdString();
    }
}

TEST_F(InputSet, ListingReadsOnlyTheHeadersItShows) {
    // A candidate damaged after its first 300 bytes: listed with its header, refused when opened.
    const std::string bytes = textOf(1000, 6);
    const QString path = makeZip(dir.path("d.zip"), {{"x.rte", bytes}, {"x.bom", bytes}}, {}, true);
    // Overwrites one byte 300 bytes into each member's stored data (memberData gives that offset),
    // past the 252 bytes a header shows. Listing still works, but reading the whole member fails.
    for (const int member : {0, 1})
        patchFile(path, memberData(path, member) + 300, "\x01");
    ui.choose = [](ChoiceModel& m) {
        m.BListBoxClick(1);
        m.BNZip_OKClick();
    };
    tstreams in = create(path);
    ASSERT_EQ(ui.choiceWaits.size(), 1u);
    const QString header = QString::fromStdString(bytes.substr(0, 252)) + "...";
    EXPECT_EQ(ui.choiceWaits[0].NListBox().at(0).header, header);
    EXPECT_EQ(ui.choiceWaits[0].BListBox().at(1).header, header);
    EXPECT_EQ(in.neutralName(), "x.rte");
    EXPECT_EQ(in.bomName(), "x.bom");
    EXPECT_THROW(in.openNeutralStream(), ArchiveError);
    EXPECT_THROW(in.openBomStream(), ArchiveError);
}

// --- folders ---

class FolderForms : public InputSet, public ::testing::WithParamInterface<gen::Naming> {};

// In a folder, a neutral file with no other candidates beside it is opened by Create itself. The
// container is the file's absolute path, not its folder.
TEST_P(FolderForms, OnlyNeutralFileOpensWithoutAsking) {
    const gen::Options o = smallBoard(GetParam(), false);
    const QString neutral =
        QString::fromStdString(gen::writeFolder(o, dir.path("board").toStdString()));
    tstreams in = create(neutral);
    EXPECT_TRUE(ui.choiceWaits.empty());
    EXPECT_FALSE(in.archiveMode());
    EXPECT_EQ(in.neutralName(), QString::fromStdString(gen::neutralName(o)));
    EXPECT_EQ(in.neutralContainer(), QFileInfo(neutral).absoluteFilePath());
    ASSERT_NE(in.neutralStream(), nullptr); // opened by Create
    EXPECT_EQ(drain(in.openNeutralStream()), readFile(neutral));
}

INSTANTIATE_TEST_SUITE_P(InputSet, FolderForms,
                         ::testing::Values(gen::Naming::Rte, gen::Naming::RteTxt,
                                           gen::Naming::Pins));

// Choosing a .neu file, which is not itself a candidate, loads the only neutral file in its
// folder; the container then names that file.
TEST_F(InputSet, ChosenNeuFileLoadsTheFoldersOnlyCandidate) {
    writeFile(dir.path("f/board.RTE"), "A!\r\n");
    const QString neu = writeFile(dir.path("f/board.neu"), "");
    tstreams in = create(neu);
    EXPECT_TRUE(ui.choiceWaits.empty());
    EXPECT_EQ(in.neutralName(), "board.RTE");
    EXPECT_EQ(in.neutralContainer(), dir.path("f/board.RTE"));
}

// The neutral list runs pattern by pattern, so pins_rte.txt, matched by more than one pattern,
// appears twice. The preselection is index 2, its first place. BOM files follow the "(Do not use
// BOM)" row, and row 2 picks c.bom after A.BOM.
TEST_F(InputSet, FolderListsEachPatternInTurnAndPreselectsTheChosenFile) {
    for (const char* f : {"z.rte", "pins_rte.txt", "a_rte.txt", "B.RTE", "c.bom", "A.BOM", "x.txt"})
        writeFile(dir.path(QStringLiteral("f/") + f), "A!\r\n");
    ui.choose = [](ChoiceModel& m) {
        m.BListBoxClick(2);
        m.BNZip_OKClick();
    };
    tstreams in = create(dir.path("f/pins_rte.txt"));
    ASSERT_EQ(ui.choiceWaits.size(), 1u);
    const ChoiceModel& shown = ui.choiceWaits[0];
    EXPECT_EQ(names(shown.NListBox()), (std::vector<QString>{"B.RTE", "z.rte", "pins_rte.txt",
                                                             "a_rte.txt", "pins_rte.txt"}));
    EXPECT_EQ(names(shown.BListBox()),
              (std::vector<QString>{"(Do not use BOM)", "A.BOM", "c.bom"}));
    EXPECT_EQ(shown.neutralSelected(), 2);
    EXPECT_EQ(shown.NListBox()[0].header, ""); // folders have no headers

    EXPECT_EQ(in.neutralName(), "pins_rte.txt");
    EXPECT_EQ(in.bomName(), "c.bom");
    EXPECT_EQ(in.bomContainer(), dir.path("f/c.bom"));
    ASSERT_NE(in.bomStream(), nullptr);
    EXPECT_EQ(drain(*in.bomStream()), "A!\r\n");
}

// A folder whose only file is a bill of materials gets a message and no dialog.
TEST_F(InputSet, FolderWithoutNeutralFileSaysSoAndEndsQuietly) {
    const QString chosen = writeFile(dir.path("f/board.BOM"), "x");
    tstreams in = create(chosen);
    EXPECT_EQ(ui.messages, QStringList{"No neutral file found in folder"});
    EXPECT_TRUE(ui.choiceWaits.empty());
    EXPECT_THROW(in.openNeutralStream(), LoadAbort);
}

// A folder path opens the file dialog there with the zip filter, and the script's default answer
// cancels it. An empty path leaves the dialog's starting folder empty. A missing file starts the
// dialog in that file's folder, and the picked file is used. A picked file that does not exist
// throws FileError.
TEST_F(InputSet, OpenDialogStartsInTheGivenFolderAndMayBeCancelled) {
    writeFile(dir.path("f/x.rte"), "A!\r\n");
    tstreams cancelled = create(dir.path("f"));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].initialFolder, dir.path("f"));
    EXPECT_EQ(ui.fileRequests[0].filter, "Zip Files (*.zip*)");
    EXPECT_EQ(cancelled.neutralName(), "");
    EXPECT_THROW(cancelled.openNeutralStream(), LoadAbort);

    create(""); // no folder: the dialog's own default
    EXPECT_EQ(ui.fileRequests.at(1).initialFolder, "");

    ui.fileToChoose = dir.path("f/x.rte");
    tstreams chosen = create(dir.path("f/missing.rte"));
    EXPECT_EQ(ui.fileRequests.at(2).initialFolder, dir.path("f"));
    EXPECT_EQ(chosen.neutralName(), "x.rte");

    ui.fileToChoose = dir.path("f/gone.rte");
    EXPECT_THROW(create(""), FileError);
}

// Chooses the first BOM after the do-not-use row and parses the real folder sample with it; the
// pin count matches the archived form of the same sample.
TEST_F(InputSet, FolderSampleParsesWithItsBom) {
    ui.choose = [](ChoiceModel& m) {
        m.BListBoxClick(1);
        m.BNZip_OKClick();
    };
    tstreams in = create(dataPath("samples/real-4layer/board_rte.txt"));
    EXPECT_EQ(in.bomName(), "board.BOM");
    in.openNeutralStream();
    Board board;
    parseNeutral(board, in.neutralInput(), ui);
    EXPECT_EQ(board.PinStore.size(), 241u);
    EXPECT_TRUE(ui.questions.isEmpty()); // a chosen BOM: no "Show them?"
}

} // namespace
