/*
 * Tests the Archive reader against ZIP files that the tests build with libzip and then patch byte
 * by byte. It covers listing and extracting members, stored or deflated and with or without a
 * password. It covers reporting wrong passwords, damage, truncation and oversized members, and
 * loading the ZIP library itself. makeZip and the other fixtures create the files in a TempFolder,
 * and patchFile, truncateFile and flagNameAsUtf8 spoil or relabel them before an Archive opens
 * them. expectError checks each failure by its exception type and by pieces of text its message
 * must contain.
 */
#include "archivefixtures.h"
#include "core/errors.h"
#include "core/io/archive.h"
#include "core/io/ziplibrary.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <limits>

using namespace parvix;
using namespace parvix::test;

namespace {

// The listing is expected in this stored order, which is not alphabetical. First.RTE's capitals
// let find be tested with and without case, and empty.bom checks a zero-byte member.
const std::vector<gen::File> kMembers = {
    {"second.txt", textOf(200000, 2)}, // several read chunks
    {"First.RTE", "A!NET_NAME!\r\nS!GND!\r\n"},
    {"empty.bom", ""},
    {"sub/pins.txt", textOf(300, 3)},
};

// One way of writing kMembers: encrypted with the built-in password or not, and stored
// uncompressed or deflated.
struct Layout {
    const char* name;
    bool encrypted;
    bool store;
};

// Lets gtest print the layout's name instead of its raw bytes when a parameterized case fails.
void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

class ArchiveMembers : public ::testing::TestWithParam<Layout> {};

TEST_P(ArchiveMembers, AreListedInOrderAndExtractWhole) {
    TempFolder dir;
    const QString path = makeZip(dir.path("a.zip"), kMembers,
                                 GetParam().encrypted ? builtInPassword() : "", GetParam().store);
    Archive a(path, ArchiveSettings());
    ASSERT_EQ(a.memberCount(), 4);
    EXPECT_EQ(a.memberNames(),
              (std::vector<QString>{"second.txt", "First.RTE", "empty.bom", "sub/pins.txt"}));
    // find is case-sensitive by default, so the lower-case name misses; with Qt::CaseInsensitive
    // it returns index 1.
    EXPECT_EQ(a.find("first.rte"), std::nullopt);
    EXPECT_EQ(a.find("first.rte", Qt::CaseInsensitive), 1);
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
        const auto at = static_cast<std::int64_t>(i);
        EXPECT_EQ(a.extract(at).toStdString(), kMembers[i].bytes) << kMembers[i].name;
        // substr clamps to the member's length, so a member shorter than 255 bytes, such as
        // empty.bom, must come back whole from head.
        EXPECT_EQ(a.head(at, 255).toStdString(), kMembers[i].bytes.substr(0, 255))
            << kMembers[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveMembers,
                         ::testing::Values(Layout{"Deflated", false, false},
                                           Layout{"Stored", false, true},
                                           Layout{"EncryptedDeflated", true, false},
                                           Layout{"EncryptedStored", true, true}));

TEST(Archive, SampleDecryptsWithTheBuiltInPassword) {
    // Opened with default settings; the test passes only when the sample decrypts, as checked by
    // the member count, the size of pins.txt and its leading A!.
    Archive a(dataPath("samples/real-4layer.zip-px"), ArchiveSettings());
    ASSERT_EQ(a.memberCount(), 6);
    const QByteArray pins = a.extract(*a.find("pins.txt"));
    EXPECT_EQ(pins.size(), 37854);
    EXPECT_TRUE(pins.startsWith("A!"));
}

/// Expects `f` to throw E with a message naming all of `parts`.
template <typename E, typename F> void expectError(F&& f, const std::vector<QString>& parts) {
    // A call that returns normally is a failure; an exception of any type other than E escapes and
    // fails the test on its own.
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const E& e) {
        for (const QString& p : parts)
            EXPECT_TRUE(e.message().contains(p))
                << e.message().toStdString() << " lacks " << p.toStdString();
    }
}

TEST(Archive, WrongPasswordIsReportedAsSuch) {
    TempFolder dir;
    const QString path = makeZip(dir.path("a.zips"), kMembers, "other");
    Archive a(path, ArchiveSettings());
    // Index 1 is First.RTE; both full extraction and the head read must report the wrong password
    // together with the path and member name.
    expectError<WrongPasswordError>([&] { a.extract(1); }, {path, "First.RTE", "wrong password"});
    expectError<WrongPasswordError>([&] { a.head(1, 255); }, {path, "First.RTE", "wrong password"});
}

/// A wrong password that libzip's one-byte check lets through (about one in 130).
QByteArray passwordPassingTheCheck(const QString& path, zip_uint64_t member) {
    int code = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &code);
    EXPECT_NE(z, nullptr);
    QByteArray found;
    // Tries wrong0, wrong1 and so on, up to 20000 candidates, stopping at the first one that opens
    // the member; an empty result means none passed or the archive did not open.
    for (int i = 0; i < 20000 && found.isEmpty() && z; ++i) {
        const QByteArray candidate = "wrong" + QByteArray::number(i);
        // Opening succeeds when the candidate passes the check; the file is closed at once without
        // reading any of its bytes.
        if (zip_file_t* f = zip_fopen_index_encrypted(z, member, 0, candidate.constData())) {
            zip_fclose(f);
            found = candidate;
        }
    }
    // zip_discard closes the archive without writing anything back to it.
    if (z)
        zip_discard(z);
    return found;
}

class PassingWrongPassword : public ::testing::TestWithParam<bool> {};

TEST_P(PassingWrongPassword, IsNeverReadAsGarbage) {
    TempFolder dir;
    const QString path = makeZip(dir.path("a.zips"), kMembers, "right", GetParam());
    ArchiveSettings settings;
    // The candidate is searched for member 0, second.txt; the assertion below stops the test if
    // none of the 20000 passed.
    settings.password = passwordPassingTheCheck(path, 0);
    ASSERT_FALSE(settings.password.isEmpty());
    Archive a(path, settings);
    // A password that gets past the check must still raise WrongPasswordError rather than return
    // bytes, for deflated and stored members alike.
    expectError<WrongPasswordError>([&] { a.extract(0); }, {path, "second.txt", "wrong password"});
}

INSTANTIATE_TEST_SUITE_P(Archive, PassingWrongPassword, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Stored" : "Deflated"; });

TEST(Archive, AsksForAnotherPasswordUntilOneFitsOrTheUserGivesUp) {
    TempFolder dir;
    const QString path = makeZip(dir.path("a.zip-px"), kMembers, "right");
    Archive a(path, ArchiveSettings());
    // The prompt hands these out in turn and returns nullopt once they run out; asked counts every
    // call.
    std::deque<QByteArray> typed = {"still wrong", "right"};
    int asked = 0;
    auto prompt = [&]() -> std::optional<QByteArray> {
        ++asked;
        if (typed.empty())
            return std::nullopt;
        QByteArray p = typed.front();
        typed.pop_front();
        return p;
    };
    // Two prompts: the first typed password fails and the second fits.
    EXPECT_EQ(a.extract(1, prompt).toStdString(), kMembers[1].bytes);
    EXPECT_EQ(asked, 2);
    // Member 3 opens with the password already accepted, so the prompt is not called again.
    EXPECT_EQ(a.extract(3, prompt).toStdString(), kMembers[3].bytes); // the password stays
    EXPECT_EQ(asked, 2);

    // A fresh Archive starts without the typed password; the prompt, now out of answers, gives up
    // on its first call and extraction throws.
    Archive b(path, ArchiveSettings());
    EXPECT_THROW(b.extract(1, prompt), WrongPasswordError); // prompt gives up
    EXPECT_EQ(asked, 3);
}

// A member name to be marked as UTF-8. name labels the test case, raw is the byte string written
// into the archive, and listed is what memberNames must return for it.
struct FlaggedName {
    const char* name;
    std::string raw;
    QString listed;
};

void PrintTo(const FlaggedName& n, std::ostream* os) {
    *os << n.name;
}

class NameFlaggedUtf8 : public ::testing::TestWithParam<FlaggedName> {};

// Other tools list such an archive; one odd name must not make the whole archive unreadable.
TEST_P(NameFlaggedUtf8, IsListedAndLeavesTheOtherMembersAlone) {
    TempFolder dir;
    const std::vector<gen::File> members = {{"first.rte", textOf(400, 1)},
                                            {GetParam().raw, textOf(300, 2)},
                                            {"Gr\xc3\xbc\xc3\x9f"
                                             "e.bom",
                                             "x"},
                                            {"last.txt", ""}};
    // Names are written as raw bytes. Members 1 and 2 are then flagged as UTF-8: member 1 holds
    // the odd name, member 2 a valid UTF-8 name.
    const QString path = makeZipWithRawNames(dir.path("a.zip"), members);
    flagNameAsUtf8(path, 1);
    flagNameAsUtf8(path, 2);
    Archive a(path, ArchiveSettings());
    // Members 0 and 3 keep their plain names, and member 2 must decode to the same text as the
    // QStringLiteral.
    EXPECT_EQ(a.memberNames(),
              (std::vector<QString>{"first.rte", GetParam().listed,
                                    QStringLiteral("Gr\u00fc\u00dfe.bom"), "last.txt"}));
    // The odd name is found under its listed form, and every member, the odd one included, still
    // extracts whole.
    EXPECT_EQ(a.find(GetParam().listed), 1);
    for (std::size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(a.extract(static_cast<std::int64_t>(i)).toStdString(), members[i].bytes) << i;
}

// Control characters and line feeds are listed as they are. Invalid UTF-8 bytes each become
// U+FFFD, including a sequence cut short before .rte.
INSTANTIATE_TEST_SUITE_P(
    Archive, NameFlaggedUtf8,
    ::testing::Values(FlaggedName{"ControlCharacter",
                                  "a\x01"
                                  "b.rte",
                                  QStringLiteral("a\u0001b.rte")},
                      FlaggedName{"EscapeSequence", "\x1b[2Jx.rte",
                                  QStringLiteral("\u001b[2Jx.rte")},
                      FlaggedName{"LineFeed", "c\nd.rte", "c\nd.rte"},
                      FlaggedName{"NotUtf8", "\xff\xfe.rte", QStringLiteral("\ufffd\ufffd.rte")},
                      FlaggedName{"CutUtf8Sequence", "x\xc3.rte", QStringLiteral("x\ufffd.rte")}));

TEST(Archive, MessagesShowAMemberNameWithItsControlCharactersEscaped) {
    TempFolder dir;
    const std::vector<gen::File> members = {{"x\nerror: y.rte", textOf(5000)}};
    const QString shown = "x\\nerror: y.rte";
    // Two archives fail in different ways: one is encrypted with a password the settings lack, the
    // other's member exceeds a 1000-byte limit. Both messages must show the name with its line
    // feed written as backslash-n, and must contain no real line break.
    Archive wrong(makeZip(dir.path("w.zip"), members, "other"), ArchiveSettings());
    ArchiveSettings small;
    small.maxMemberBytes = 1000;
    Archive big(makeZip(dir.path("b.zip"), members), small);
    for (Archive* a : {&wrong, &big}) {
        try {
            a->extract(0);
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            EXPECT_TRUE(e.message().contains(shown)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(u'\n')) << e.message().toStdString();
        }
    }
}

TEST(Archive, MissingFileAndNonArchiveAreNamed) {
    TempFolder dir;
    // The constructor itself throws, and a missing path is reported as not found.
    expectError<ArchiveError>([&] { Archive a(dir.path("none.zip"), ArchiveSettings()); },
                              {dir.path("none.zip"), "file not found"});
    // A text file with a .zip name is rejected as not a ZIP archive.
    const QString text = writeFile(dir.path("text.zip"), "A!NET_NAME!\r\nS!GND!\r\n" + textOf(500));
    expectError<ArchiveError>([&] { Archive a(text, ArchiveSettings()); },
                              {text, "not a ZIP archive"});
}

TEST(Archive, TruncatedArchiveGivesAClearError) {
    TempFolder dir;
    const QString whole = makeZip(dir.path("whole.zip"), kMembers);
    const qint64 size = QFileInfo(whole).size();
    // Cuts at 4 and 100 bytes, at half the size, 30 bytes before the end and 1 byte before it. For
    // each, opening the archive or extracting some member must throw a damaged-archive error that
    // names the path.
    for (qint64 cut : {qint64{4}, qint64{100}, size / 2, size - 30, size - 1}) {
        SCOPED_TRACE(cut);
        const QString path = dir.path(QStringLiteral("cut%1.zip").arg(cut));
        QFile::copy(whole, path);
        truncateFile(path, cut);
        try {
            Archive a(path, ArchiveSettings());
            // Every member is extracted, so damage that opening does not notice still has to
            // surface.
            for (std::int64_t i = 0; i < a.memberCount(); ++i)
                a.extract(i);
            ADD_FAILURE() << "truncated archive read without error";
        } catch (const ArchiveError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("archive is damaged")) << e.message().toStdString();
        }
    }
}

/// Offset of the first central directory entry ("PK\1\2").
qint64 centralEntry(const QString& path) {
    const std::string bytes = readFile(path);
    // Searches from the start of the file, so the first match is the central directory entry of
    // member 0.
    const auto at = bytes.find(std::string("PK\x01\x02", 4));
    EXPECT_NE(at, std::string::npos);
    return static_cast<qint64>(at);
}

TEST(Archive, DamagedStoredMemberYieldsNoBytes) {
    TempFolder dir;
    const QString path = makeZip(dir.path("a.zip"), {{"x.rte", textOf(1000)}}, {}, true);
    // A local header of 30 bytes plus the 5-byte name x.rte puts offset 535 at byte 500 of the
    // stored text. Overwriting one byte there leaves the headers intact, so only the CRC check can
    // catch it.
    patchFile(path, 30 + 5 + 500, "#"); // local header, name, then into the data
    Archive a(path, ArchiveSettings());
    expectError<ArchiveError>([&] { a.extract(0); }, {path, "x.rte", "damaged", "CRC error"});
    // The same failure must not come as WrongPasswordError; that type is caught first, so it is
    // told apart from any other ArchiveError.
    try {
        a.extract(0);
    } catch (const WrongPasswordError&) {
        ADD_FAILURE() << "a plain member cannot have a wrong password";
    } catch (const ArchiveError&) {
    }
}

TEST(Archive, ExtractionIsBounded) {
    TempFolder dir;
    const QString path = makeZip(dir.path("a.zip"), {{"big.rte", textOf(5000)}});
    ArchiveSettings small;
    small.maxMemberBytes = 1000;
    Archive a(path, small);
    // The limit applies to the content: 5000 bytes against a limit of 1000, with both numbers in
    // the message. Default settings read the same member without error.
    expectError<ArchiveError>([&] { a.extract(0); }, {path, "big.rte", "5000 bytes", "1000 bytes"});
    Archive b(path, ArchiveSettings());
    EXPECT_EQ(b.extract(0).size(), 5000);
}

TEST(Archive, MemberClaimingGigabytesIsRefusedBeforeAnyAllocation) {
    TempFolder dir;
    const QString path = makeZip(dir.path("a.zip"), {{"big.rte", textOf(5000)}});
    // Offset 24 of a central directory entry is the uncompressed size. 0xfffffff0 is 4294967280
    // bytes, and the message must also show 1 << 30, which is 1073741824.
    patchFile(path, centralEntry(path) + 24, std::string("\xf0\xff\xff\xff", 4)); // size field
    Archive a(path, ArchiveSettings());
    expectError<ArchiveError>([&] { a.extract(0); },
                              {path, "4294967280 bytes", QString::number(1 << 30)});
}

// One damage case; headFails says whether reading a 255-byte head must already hit the damaged
// byte.
struct Damage {
    const char* name;
    bool store;
    std::size_t size;
    qint64 damagedAt; ///< in the member's data as stored
    bool headFails;
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class DamagedMember : public ::testing::TestWithParam<Damage> {};

// The head of a member is read without decompressing the rest: damage past it shows only when
// the whole member is read; a member shorter than the head is read to its end and checked.
TEST_P(DamagedMember, SpoilsTheHeadOnlyWhenTheHeadReachesIt) {
    const Damage& d = GetParam();
    TempFolder dir;
    const std::string bytes = textOf(d.size, 4);
    const QString path = makeZip(dir.path("a.zip"), {{"x.rte", bytes}}, {}, d.store);
    // memberData gives the offset of member 0's data in the file, so damagedAt counts within the
    // stored or compressed bytes.
    patchFile(path, memberData(path, 0) + d.damagedAt, "\x01");
    Archive a(path, ArchiveSettings());
    if (d.headFails)
        expectError<ArchiveError>([&] { a.head(0, 255); }, {path, "x.rte", "damaged"});
    else
        EXPECT_EQ(a.head(0, 255).toStdString(), bytes.substr(0, 255));
    expectError<ArchiveError>([&] { a.extract(0); }, {path, "x.rte", "damaged"});
}

// Stored, the damage at 300 lies past the 255-byte head. The 200-byte members are shorter than the
// head, so head reads them to the end, checks them and must fail.
INSTANTIATE_TEST_SUITE_P(
    Archive, DamagedMember,
    ::testing::Values(Damage{"StoredAfterTheHead", true, 1000, 300, false},
                      Damage{"DeflatedFarAfterTheHead", false, 20000, 9000, false},
                      Damage{"StoredShorterThanTheHead", true, 200, 150, true},
                      Damage{"DeflatedShorterThanTheHead", false, 200, 100, true}));

/// Little-endian bytes of a number.
std::string littleEndian(std::uint64_t value, int bytes) {
    // The lowest byte comes first: littleEndian(0xcafe, 2) is 0xfe then 0xca, and littleEndian(1,
    // 2) is 0x01 then 0x00.
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

/// An archive of one deflated member "big.rte" whose directory entry claims `claimed` bytes of
/// content; a claim beyond 32 bits is written as a ZIP64 extra field.
QString makeZipClaiming(const QString& path, const std::string& bytes, std::uint64_t claimed) {
    int code = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(z, nullptr);
    if (!z)
        return path;
    // The buffer is added with its free flag 0, so libzip does not own it; bytes is the caller's
    // reference and outlives zip_close.
    const zip_int64_t at =
        zip_file_add(z, "big.rte", zip_source_buffer(z, bytes.data(), bytes.size(), 0), 0);
    // Eight zero bytes under id 0xcafe, written to the central directory only, reserve the room
    // that a ZIP64 field with one 8-byte size needs.
    const zip_uint8_t room[8] = {}; // an extra field that becomes the ZIP64 one
    EXPECT_EQ(zip_file_extra_field_set(z, static_cast<zip_uint64_t>(at), 0xcafe,
                                       ZIP_EXTRA_FIELD_NEW, room, 8, ZIP_FL_CENTRAL),
              0);
    EXPECT_EQ(zip_close(z), 0);
    const qint64 entry = centralEntry(path);
    // A claim below 0xffffffff fits the 4-byte size field at offset 24. A larger claim sets that
    // field to 0xffffffff and turns the reserved field into a ZIP64 one.
    if (claimed < 0xffffffffu) {
        patchFile(path, entry + 24, littleEndian(claimed, 4));
    } else {
        // The reserved field's header, id 0xcafe then length 8, is searched from the central entry
        // onward, so the match lies in that entry.
        const std::size_t extra = readFile(path).find(littleEndian(0xcafe, 2) + littleEndian(8, 2),
                                                      static_cast<std::size_t>(entry));
        EXPECT_NE(extra, std::string::npos);
        patchFile(path, entry + 24, littleEndian(0xffffffffu, 4));
        // Header id 1 and length 8, then the claimed size in 8 bytes: 2 + 2 + 8 bytes, the same 12
        // bytes as the reserved field's header and data.
        patchFile(path, static_cast<qint64>(extra),
                  littleEndian(1, 2) + littleEndian(8, 2) + littleEndian(claimed, 8));
    }
    return path;
}

// Room for the content grows as its bytes arrive: a claim, however large, reserves nothing.
TEST(Archive, ContentIsCheckedAgainstItsClaimedSize) {
    TempFolder dir;
    const std::string bytes = textOf(5000);
    ArchiveSettings unbounded;
    // With no member limit, only the claimed size can stop extraction, so each case exercises the
    // check against it.
    unbounded.maxMemberBytes = std::numeric_limits<std::int64_t>::max();
    // 6000 and 2^50 claim more than the 5000 bytes present, while 4000 claims fewer. Each is
    // reported as damage with its own reason; even 2^50 is read until the content runs out rather
    // than refused up front.
    const struct {
        std::uint64_t claimed;
        const char* why;
    } cases[] = {
        {6000, "the member ends early"},
        {std::uint64_t{1} << 50, "the member ends early"},
        {4000, "the member holds more bytes than its directory entry says"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claimed);
        const QString path =
            makeZipClaiming(dir.path(QStringLiteral("%1.zip").arg(c.claimed)), bytes, c.claimed);
        Archive a(path, unbounded);
        expectError<ArchiveError>([&] { a.extract(0); }, {path, "big.rte", "damaged", c.why});
    }
    // A claim of exactly 5000 bytes reads the content back unchanged.
    Archive exact(makeZipClaiming(dir.path("exact.zip"), bytes, 5000), unbounded);
    EXPECT_EQ(exact.extract(0).toStdString(), bytes);
}

TEST(Archive, DamagedDirectoryIsReported) {
    TempFolder dir;
    const QString path = makeZip(dir.path("a.zip"), kMembers);
    // Offset 28 of a central entry is the name length, and 0xffff runs the name past the
    // directory. The error may come from opening or from extracting, and it only has to name the
    // path.
    patchFile(path, centralEntry(path) + 28, std::string("\xff\xff", 2)); // name length
    expectError<ArchiveError>(
        [&] {
            Archive a(path, ArchiveSettings());
            for (std::int64_t i = 0; i < a.memberCount(); ++i)
                a.extract(i);
        },
        {path});
}

/// The ZIP library is loaded with the first archive; a library that is missing, or that is no
/// ZIP library, is named in the reason instead of ending the program.
TEST(ZipLibrary, ALibraryThatCannotServeIsNamedWithTheReason) {
    QString problem;
    // A name that no library carries fails to load, and the reason names it.
    EXPECT_FALSE(loadZipLibrary(QStringLiteral("parvix-no-such-zip"), 9, problem));
    EXPECT_TRUE(problem.contains("parvix-no-such-zip")) << problem.toStdString();
    EXPECT_TRUE(problem.contains("cannot be loaded")) << problem.toStdString();

    problem.clear();
    // A library that loads but lacks zip_open is refused, and the reason says so.
    EXPECT_FALSE(loadZipLibrary(QStringLiteral(PARVIX_NOT_ZIP_LIBRARY), -1, problem));
    EXPECT_TRUE(problem.contains(PARVIX_NOT_ZIP_LIBRARY)) << problem.toStdString();
    EXPECT_TRUE(problem.contains("has no function zip_open")) << problem.toStdString();

    problem.clear();
    // The real library, asked for with its expected version, loads and leaves problem empty.
    const std::optional<ZipLibrary> zip = loadZipLibrary(QStringLiteral(PARVIX_ZIP_LIBRARY_NAME),
                                                         PARVIX_ZIP_LIBRARY_VERSION, problem);
    ASSERT_TRUE(zip) << problem.toStdString();
    EXPECT_TRUE(problem.isEmpty());
    ASSERT_TRUE(zipLibrary());
    // zipLibrary() afterwards is compared with the returned library through their open function
    // pointers.
    EXPECT_EQ(zipLibrary()->open, zip->open); // the same library, loaded once
}

} // namespace
