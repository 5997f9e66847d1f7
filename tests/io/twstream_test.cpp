/*
 * Tests twstream::Create, which finds the companion table of a given kind for an already chosen
 * neutral file, either in the same archive or beside it in a folder. Each call takes the
 * container, a kind string and the neutral file's name. When nothing fits, the returned twstream
 * has a null Stream and a message goes through the interaction. Names and kinds are compared
 * regardless of letter case. In folders an exact name wins over a case variant, and several case
 * variants raise FileError.
 */
#include "archivefixtures.h"
#include "core/errors.h"
#include "core/io/twstream.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// Fresh folder, interaction and settings per test; every locate call shares the same ui, so
// messages pile up across calls. neutral defaults to empty.
struct Locator : ::testing::Test {
    TempFolder dir;
    ScriptedInteraction ui;
    ArchiveSettings settings;

    twstream locate(const QString& container, const char* kind, const QString& neutral = {}) {
        return twstream::Create(container, kind, neutral, ui, settings);
    }
};

// For a neutral member named PINS.TXT, each kind maps to a fixed companion name. The member names
// and the kind strings differ in letter case, so the match must ignore case.
TEST_F(Locator, ArchiveFindsPinsCompanionsIgnoringCase) {
    const std::vector<gen::File> members = {{"PINS.TXT", "n"},     {"LAYERS.txt", "brd"},
                                            {"Pads.TXT", "pad"},   {"geoms.txt", "sym"},
                                            {"COMPS.TXT", "comp"}, {"props.TXT", "props"}};
    const QString path = makeZip(dir.path("p.zip-px"), members, builtInPassword());
    // Each int is the index into members of the companion that kind must find.
    const std::vector<std::pair<const char*, int>> kinds = {
        {"brd", 1}, {"pad", 2}, {"sym", 3}, {"Comp", 4}, {"Props", 5}};
    for (const auto& [kind, member] : kinds) {
        SCOPED_TRACE(kind);
        twstream w = locate(path, kind, "PINS.TXT");
        ASSERT_NE(w.Stream(), nullptr);
        EXPECT_TRUE(w.archiveMode());
        EXPECT_EQ(w.Path(), path);
        EXPECT_EQ(w.Name(), QString::fromStdString(members[static_cast<std::size_t>(member)].name));
        EXPECT_EQ(drain(*w.Stream()), members[static_cast<std::size_t>(member)].bytes);
    }
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Reads a companion from the encrypted real sample with default settings; the decrypted stream
// must have the member's known size.
TEST_F(Locator, SampleArchiveCompanionsDecrypt) {
    twstream w = locate(dataPath("samples/real-4layer.zip-px"), "brd", "pins.txt");
    ASSERT_NE(w.Stream(), nullptr);
    EXPECT_EQ(w.Stream()->size(), 83);
}

// Each miss adds its own message, and Path still reports the archive. The three misses are a
// board.pad companion that is absent, a comp kind that never goes with a .rte neutral file, and a
// neutral name, other.txt, that no brd rule fits.
TEST_F(Locator, ArchiveWithoutTheCompanionSaysSoEveryTime) {
    const QString path =
        makeZip(dir.path("a.zip"), {{"board.rte", "n"}, {"board.brd", "b"}, {"other.txt", "n"}});
    for (const auto& [kind, neutral] : std::vector<std::pair<const char*, QString>>{
             {"pad", "board.rte"}, {"comp", "board.rte"}, {"brd", "other.txt"}}) {
        twstream w = locate(path, kind, neutral);
        EXPECT_EQ(w.Stream(), nullptr);
        EXPECT_EQ(w.Path(), path);
    }
    // Each message names what was looked for.
    const QString inZip = "No equivalent wire-file found in ZIP file";
    EXPECT_EQ(ui.messages,
              QStringList({inZip + ": \"board.pad\" in \"" + QDir::toNativeSeparators(path) + "\"",
                           inZip + " (no comp table goes with \"board.rte\")",
                           inZip + " (no brd table goes with \"other.txt\")"}));
    // The archive itself reads fine: board.rte's brd companion is found.
    EXPECT_NE(locate(path, "brd", "board.rte").Stream(), nullptr);
}

// Companions are named after the neutral file's stem with the kind appended; for example,
// board_rte.txt gives board_brd.txt.
TEST_F(Locator, FolderFindsCompanionsNextToTheNeutralFile) {
    const QString neutral = writeFile(dir.path("f/board_rte.txt"), "n");
    writeFile(dir.path("f/board_brd.txt"), "brd");
    writeFile(dir.path("f/board_pad.txt"), "pad");
    writeFile(dir.path("f/BOARD_PAD.TXT"), "other pad");
    writeFile(dir.path("f/BOARD_SYM.TXT"), "sym");
    for (const auto& [kind, file, bytes] :
         std::vector<std::tuple<const char*, QString, std::string>>{
             {"brd", "board_brd.txt", "brd"},
             {"pad", "board_pad.txt", "pad"},    // the exact name wins
             {"sym", "BOARD_SYM.TXT", "sym"}}) { // else the one differing in case
        SCOPED_TRACE(kind);
        twstream w = locate(neutral, kind, "board_rte.txt");
        EXPECT_FALSE(w.archiveMode());
        ASSERT_NE(w.Stream(), nullptr);
        EXPECT_EQ(w.Path(), dir.path("f/" + file));
        EXPECT_EQ(w.Name(), file);
        EXPECT_EQ(drain(*w.Stream()), bytes);
    }
    EXPECT_TRUE(ui.messages.isEmpty());

    twstream comp = locate(neutral, "Comp", "board_rte.txt"); // no such companion for this form
    EXPECT_EQ(comp.Stream(), nullptr);
    EXPECT_EQ(ui.messages, QStringList{"No equivalent wire-file found (no comp table goes with "
                                       "\"board_rte.txt\")"});
}

TEST_F(Locator, FolderPinsFileFindsItsCompanionsBesideIt) {
    // The rule looks at the file's name, not at the whole path (which never begins "pins").
    const QString neutral = writeFile(dir.path("f/pins.txt"), "n");
    writeFile(dir.path("f/layers.txt"), "brd");
    twstream w = locate(neutral, "brd", "pins.txt");
    ASSERT_NE(w.Stream(), nullptr);
    EXPECT_EQ(w.Name(), "layers.txt");
    EXPECT_EQ(w.Path(), dir.path("f/layers.txt"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Two files differing only in case and no exact match: the FileError names both, comma separated.
TEST_F(Locator, FolderWithSeveralCaseVariantsRefusesToGuess) {
    const QString neutral = writeFile(dir.path("f/board.rte"), "n");
    writeFile(dir.path("f/BOARD.BRD"), "1");
    writeFile(dir.path("f/Board.Brd"), "2");
    try {
        locate(neutral, "brd", "board.rte");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains("BOARD.BRD, Board.Brd")) << e.message().toStdString();
    }
}

} // namespace
