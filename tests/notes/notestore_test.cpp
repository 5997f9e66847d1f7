// The notes file of a layout: its key from the neutral table's bytes, the file written and read
// back, two writers, and a damaged file set aside.

#include "boardgen.h"
#include "core/load/loadsequence.h"
#include "core/notes/contentkey.h"
#include "core/notes/notestore.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace parvix;

namespace {

Note textNote(NoteTarget target, const QString& name, const QString& text) {
    Note n;
    n.target = target;
    n.name = name;
    n.text = text;
    return n;
}

QString keyOf(const QString& path) {
    Board board;
    test::ScriptedInteraction ui;
    LoadContext context;
    const LoadResult r = GlobFileOpen(board, path, ui, context);
    EXPECT_EQ(r.outcome, LoadOutcome::Loaded) << r.error.toStdString();
    return r.neutralKey;
}

TEST(NotesKey, FollowsTheNeutralTableNotWhereItLies) {
    QTemporaryDir dir;
    gen::Options o;
    o.parts = 4;
    o.pins = 12;
    const QString folder = test::writeLayout(o, dir.filePath("first"), false);
    const QString key = keyOf(folder);
    EXPECT_EQ(key.size(), 40);
    // The whole table is hashed, also where the parser stops reading early.
    EXPECT_EQ(key, contentKey(test::readFile(folder)));

    // The folder moved and renamed, and the same tables in an archive.
    ASSERT_TRUE(QDir().rename(dir.filePath("first"), dir.filePath("moved elsewhere")));
    EXPECT_EQ(keyOf(dir.filePath("moved elsewhere/") + QFileInfo(folder).fileName()), key);
    EXPECT_EQ(keyOf(test::writeLayout(o, dir.filePath("zip"), true, "renamed.zip-px")), key);

    // Another neutral table has notes of its own.
    o.seed += 1;
    EXPECT_NE(keyOf(test::writeLayout(o, dir.filePath("other"), false)), key);
}

TEST(NotesKey, HashingStreamSeesSkippedBytes) {
    const std::string bytes(200000, 'x');
    auto inner = test::readingStreamOf(bytes);
    HashingStream h(*inner);
    char buf[10];
    h.read(buf, sizeof buf);
    EXPECT_EQ(h.skip(100000), 100000);
    EXPECT_EQ(h.finish(), contentKey(bytes));
}

class NotesFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    NoteStore store{dir.filePath("data"), QStringLiteral("0123abcd")};
};

TEST_F(NotesFile, SavedAndReadBack) {
    QString message;
    EXPECT_TRUE(store.load(&message).empty());
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(QFile::exists(store.path())); // nothing written before a change

    NoteBook book;
    Note n = textNote(NoteTarget::Pin, "U2-7", "shorted to ground");
    n.value(MeasureKind::Resistance) = {0.4, 10000, 10, true};
    book.put(n, 1000);
    store.save(book, &message);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(QFileInfo(store.path()).fileName(), "0123abcd.json");
    EXPECT_TRUE(store.load() == book);
    EXPECT_EQ(QDir(store.dataDir()).entryList(QDir::Files), QStringList{"0123abcd.json"});
}

TEST_F(NotesFile, TwoWritersKeepEachOthersNotes) {
    NoteBook first = store.load();
    NoteBook second = store.load(); // both opened the layout before either wrote

    first.put(textNote(NoteTarget::Part, "C1", "bulging"), 100);
    store.save(first);
    second.put(textNote(NoteTarget::Net, "VCC", "3.3 V ok"), 110);
    store.save(second);
    EXPECT_NE(second.find(NoteTarget::Part, "C1"), nullptr); // taken in while saving

    // The first deletes its note and edits the second's; then the second edits its note later.
    first.remove(NoteTarget::Part, "C1", 200);
    first.put(textNote(NoteTarget::Net, "VCC", "edited by the first"), 200);
    store.save(first);
    second.put(textNote(NoteTarget::Net, "VCC", "edited by the second, later"), 300);
    store.save(second);

    const NoteBook disk = store.load();
    EXPECT_EQ(disk.find(NoteTarget::Part, "C1"), nullptr);
    ASSERT_NE(disk.find(NoteTarget::Net, "VCC"), nullptr);
    EXPECT_EQ(disk.find(NoteTarget::Net, "VCC")->text, "edited by the second, later");
    EXPECT_TRUE(disk == second);
}

TEST_F(NotesFile, ADamagedFileIsKeptAsideNotWrittenOver) {
    const char* damaged[] = {"{\"format\": 1, \"notes\": [", "[1, 2]",
                             "{\"format\": 1, \"notes\": [{\"on\": \"pin\"}]}", "\xff\xfe garbage"};
    for (const char* bytes : damaged) {
        QDir(store.dataDir()).removeRecursively();
        test::writeFile(store.path(), bytes);
        QString message;
        EXPECT_TRUE(store.load(&message).empty()) << bytes;
        EXPECT_TRUE(message.contains(store.path())) << message.toStdString();
        const QStringList aside =
            QDir(store.dataDir()).entryList({"0123abcd.damaged-*.json"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << bytes;
        EXPECT_TRUE(message.contains(aside.first())) << message.toStdString();
        EXPECT_EQ(test::readFile(QDir(store.dataDir()).filePath(aside.first())), bytes);
        EXPECT_FALSE(QFile::exists(store.path()));
    }

    // A file damaged while a viewer had the notes open is set aside by its save too, and a
    // second damaged copy gets a name of its own.
    NoteBook book;
    book.put(textNote(NoteTarget::Pin, "Q1-1", "hot"), 5);
    test::writeFile(store.path(), "not json");
    QString message;
    store.save(book, &message);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(store.load() == book);
    EXPECT_EQ(QDir(store.dataDir()).entryList({"0123abcd.damaged-*.json"}, QDir::Files).size(), 2);
}

} // namespace
