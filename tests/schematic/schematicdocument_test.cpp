// Opening a schematic: each way a file can fail gets its own answer and a message naming it.

#include "schematic/schematicdocument.h"
#include "schematicpdf.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace parvix::schematic;

namespace {

// The message field only needs to appear somewhere within the message openDocument writes.
struct OpenCase {
    const char* name;
    QString path; // in the test data, or "" for a PDF written by the test
    QString password;
    OpenResult result;
    QString message; // a part of the message
};

// Rows with an empty path open a PDF the test writes, which needs no password. Supplying one
// anyway must still succeed. "Secret" differs from the right password only in letter case.
const OpenCase kOpenCases[] = {
    {"Written", "", "", OpenResult::Ok, ""},
    {"WrittenWithAPasswordItDoesNotNeed", "", "secret", OpenResult::Ok, ""},
    {"LockedWithItsPassword", "schematic/locked.pdf", "secret", OpenResult::Ok, ""},
    {"LockedWithoutPassword", "schematic/locked.pdf", "", OpenResult::NeedsPassword,
     "locked.pdf needs a password"},
    {"LockedWithAWrongPassword", "schematic/locked.pdf", "Secret", OpenResult::WrongPassword,
     "Wrong password for "},
    {"Truncated", "schematic/broken.pdf", "", OpenResult::Broken, "broken.pdf is damaged"},
    {"TextFile", "schematic/not-a-pdf.pdf", "", OpenResult::NotPdf,
     "not-a-pdf.pdf is not a PDF file"},
    {"Folder", "schematic", "", OpenResult::NotPdf, "schematic is a folder"},
    {"Missing", "schematic/gone.pdf", "", OpenResult::Missing, "gone.pdf does not exist"},
};

class OpenSchematic : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenSchematic, TellsWhatIsWrongNamingTheFile) {
    const OpenCase& c = GetParam();
    // Each case gets its own temporary folder, so a written PDF is removed when the case ends.
    QTemporaryDir dir;
    QString path = parvix::test::dataPath(c.path);
    if (c.path.isEmpty()) {
        // Cases with an empty path replace the data path with a fresh PDF of the shared test
        // labels.
        path = dir.filePath(QStringLiteral("written.pdf"));
        parvix::test::writeLabelPdf(path, parvix::test::schematicLabels());
    }
    QPdfDocument document;
    // The message is filled in beforehand so the success branch can check that openDocument leaves
    // it alone.
    QString message = QStringLiteral("untouched");
    EXPECT_EQ(openDocument(document, path, c.password, &message), c.result);
    if (c.result == OpenResult::Ok) {
        EXPECT_EQ(message, QLatin1String("untouched"));
        EXPECT_GE(document.pageCount(), 1);
        EXPECT_EQ(document.status(), QPdfDocument::Status::Ready);
    } else {
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        // The message must name the file. For the folder case, QFileInfo gives the folder's own
        // name, "schematic".
        EXPECT_TRUE(message.contains(QFileInfo(path).fileName())) << message.toStdString();
        // No pages on failure: a file that fails to open leaves nothing half loaded in the
        // document.
        EXPECT_EQ(document.pageCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OpenSchematic, ::testing::ValuesIn(kOpenCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The same QPdfDocument is opened, then fails on another file, then opens again. A null message
// pointer is accepted.
TEST(OpenSchematicAgain, AFailureClosesTheDocumentOpenBefore) {
    QPdfDocument document;
    const QString locked = parvix::test::dataPath("schematic/locked.pdf");
    ASSERT_EQ(openDocument(document, locked, "secret", nullptr), OpenResult::Ok);
    EXPECT_EQ(openDocument(document, parvix::test::dataPath("schematic/broken.pdf"), {}, nullptr),
              OpenResult::Broken);
    EXPECT_EQ(document.pageCount(), 0);
    EXPECT_EQ(openDocument(document, locked, "secret", nullptr), OpenResult::Ok);
    // Finding "U5" in page 0's text shows the locked file really opened after the earlier failure.
    EXPECT_TRUE(document.getAllText(0).text().contains(QLatin1String("U5")));
}

} // namespace
