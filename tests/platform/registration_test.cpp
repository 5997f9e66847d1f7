// The registry entries of the file-type registration, written through a recording writer.

#include "platform/registration.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace parvix::platform;

namespace parvix::platform {
// Readable failure output for entry comparisons.
void PrintTo(const RegistryEntry& e, std::ostream* os) {
    *os << (e.root == RegistryRoot::ClassesRoot ? "HKCR " : "HKCU ")
        << std::string(e.key.begin(), e.key.end()) << " ["
        << std::string(e.valueName.begin(), e.valueName.end())
        << "] = " << std::string(e.data.begin(), e.data.end());
}
} // namespace parvix::platform

namespace {

/// Records every write; fails the write number `failAt` (1-based) when set.
class RecordingWriter : public RegistryWriter {
public:
    std::vector<RegistryEntry> writes;
    // Zero means never fail, because writes.size() is at least 1 once an entry is pushed.
    size_t failAt = 0;

    std::wstring write(const RegistryEntry& entry) override {
        // The entry is recorded before the failure check, so the failing write also appears in
        // writes.
        writes.push_back(entry);
        if (writes.size() == failAt)
            return L"denied: " + fullKeyName(entry);
        return {};
    }
};

constexpr auto HKCR = RegistryRoot::ClassesRoot;
constexpr auto HKCU = RegistryRoot::CurrentUser;
const std::wstring kExe = L"C:\\Tools\\parvix.exe";
// Per-user Explorer key; the entries below it name the program by its file name only, not its
// path.
const std::wstring kFileExts =
    L"Software\\Microsoft\\Windows\\Currentversion\\Explorer\\FileExts\\";

// The program's own entries, expected first in every case: the class name, the icon as the path
// followed by ",0", and the open command with the quoted path and "%1".
const std::vector<RegistryEntry> kProgram{
    {HKCR, L"Parvix", L"", L"Parvix File"},
    {HKCR, L"Parvix\\DefaultIcon", L"", L"C:\\Tools\\parvix.exe,0"},
    {HKCR, L"Parvix\\shell\\open\\command", L"", L"\"C:\\Tools\\parvix.exe\" \"%1\""},
};
// For each file type: the extension points at the "Parvix" class in HKCR, and an "Application"
// value under the per-user key names the program.
const std::vector<RegistryEntry> kZipPx{
    {HKCR, L".zip-px", L"", L"Parvix"},
    {HKCU, kFileExts + L".zip-px", L"Application", L"parvix.exe"},
};
const std::vector<RegistryEntry> kNeu{
    {HKCR, L".neu", L"", L"Parvix"},
    {HKCU, kFileExts + L".neu", L"Application", L"parvix.exe"},
};

// Joins the groups in the order given, which is the order in which the writes must happen.
std::vector<RegistryEntry> concat(std::initializer_list<std::vector<RegistryEntry>> parts) {
    std::vector<RegistryEntry> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct BoxCase {
    const char* name;
    bool neu;
    bool zipPx;
    std::vector<RegistryEntry> expected;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistrationBoxes : public testing::TestWithParam<BoxCase> {};

TEST_P(RegistrationBoxes, WritesTheProgramThenZipPxThenNeuInOrder) {
    const BoxCase& c = GetParam();
    RecordingWriter writer;
    EXPECT_EQ(writeEntries(writer, registrationEntries(kExe, c.neu, c.zipPx)), L"");
    // Comparing the whole vector checks the order of the writes as well as their contents.
    EXPECT_EQ(writer.writes, c.expected);
}

// The last argument names each instance after its case, e.g.
// "Boxes/RegistrationBoxes.WritesTheProgramThenZipPxThenNeuInOrder/Both".
INSTANTIATE_TEST_SUITE_P(
    Boxes, RegistrationBoxes,
    testing::Values(BoxCase{"Both", true, true, concat({kProgram, kZipPx, kNeu})},
                    BoxCase{"NeuOnly", true, false, concat({kProgram, kNeu})},
                    BoxCase{"ZipPxOnly", false, true, concat({kProgram, kZipPx})},
                    BoxCase{"None", false, false, kProgram}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Registration, ProgramPathWithBlanksIsQuotedInTheOpenCommandAndNamedByItsFileName) {
    const auto entries =
        registrationEntries(L"C:\\Program Files\\Parvix 2\\parvix.exe", false, true);
    // With only zip-px chosen the list holds the three program entries and two zip-px entries:
    // index 1 is the icon, 2 the open command and 4 the per-user "Application" value.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].data, L"C:\\Program Files\\Parvix 2\\parvix.exe,0");
    EXPECT_EQ(entries[2].data, L"\"C:\\Program Files\\Parvix 2\\parvix.exe\" \"%1\"");
    EXPECT_EQ(entries[4].data, L"parvix.exe");
}

TEST(Registration, FirstFailingWriteEndsTheRegistrationWithItsError) {
    RecordingWriter writer;
    // With both types, writes 1 to 3 are program entries, so write 4 is the first zip-px entry,
    // the HKCR ".zip-px" key named in the expected error.
    writer.failAt = 4;
    const auto entries = registrationEntries(kExe, true, true);
    EXPECT_EQ(writeEntries(writer, entries), L"denied: HKEY_CLASSES_ROOT\\.zip-px");
    // Exactly four writes: writeEntries stops at the failing one and never tries the fifth.
    EXPECT_EQ(writer.writes, std::vector<RegistryEntry>(entries.begin(), entries.begin() + 4));
}

} // namespace
