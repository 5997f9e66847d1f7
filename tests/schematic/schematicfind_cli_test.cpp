// `parvix-cli schematic-find` as a script uses it: the real tool on the test's own schematic, and
// on files it cannot read.

#include "schematic/schematicsearch.h"
#include "schematicpdf.h"
#include "support/testsupport.h"
#include "support/toolrun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace parvix::schematic;

namespace {

using CliRun = parvix::test::ToolRun;

// Runs the built tool at the PARVIX_CLI path with the given arguments. The test reads back its
// exit code, stdout and stderr.
CliRun cli(const QStringList& args) {
    return parvix::test::runTool(QStringLiteral(PARVIX_CLI), args);
}

class SchematicFindCli : public ::testing::Test {
protected:
    // Each call numbers its own file from the counter, so one test can write several password
    // files. The password is written with a trailing newline.
    QString passwordFile(const QByteArray& password) {
        return parvix::test::writeFile(dir.filePath(QStringLiteral("password-%1").arg(++files)),
                                       password.toStdString() + "\n");
    }

    // Every test in this fixture searches the one schematic PDF written once for the whole run.
    const QString& pdf = parvix::test::schematicPdf();
    QTemporaryDir dir;
    int files = 0;
};

// True when v is a whole number of hundredths to within 1e-6. For example, 12.34 gives 1234.0 and
// passes, while 12.345 gives 1234.5 and fails. This checks that the tool rounds coordinates to two
// decimals.
bool twoDecimals(double v) {
    return std::abs(v * 100 - std::round(v * 100)) < 1e-6;
}

// The tool's JSON is checked hit by hit against searchDocument on the same file with the same
// options. Both must list the same hits in the same order. The expected counts follow from the
// labels: "R1" whole-word is 2, and adding R10 makes "r1" 3. Case-sensitive "GND" is 2 because Gnd
// and AGND drop out. "vcc_3v3" is 2, one wrapped and one on a single line.
TEST_F(SchematicFindCli, PrintsEachHitsPageRectAndContextAsTheSearchFindsThem) {
    const struct {
        QStringList options;
        QString text;
        SearchOptions search;
        int count;
    } cases[] = {
        {{"--whole-word"}, "R1", {true, Qt::CaseInsensitive}, 2},
        {{}, "r1", {false, Qt::CaseInsensitive}, 3},
        {{"--whole-word", "--match-case"}, "GND", {true, Qt::CaseSensitive}, 2},
        {{"--whole-word"}, "vcc_3v3", {true, Qt::CaseInsensitive}, 2},
        {{}, "U9", {false, Qt::CaseInsensitive}, 0},
    };
    QPdfDocument document;
    ASSERT_EQ(openDocument(document, pdf, {}, nullptr), OpenResult::Ok);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const CliRun r = cli(QStringList{"schematic-find", pdf, c.text} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject answer = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(answer["text"].toString(), c.text);
        // The test schematic has three pages.
        EXPECT_EQ(answer["pages"].toInt(), 3);
        EXPECT_EQ(answer["count"].toInt(), c.count);
        const QJsonArray results = answer["results"].toArray();
        const std::vector<Hit> hits = searchDocument(document, c.text, c.search);
        ASSERT_EQ(results.size(), c.count);
        ASSERT_EQ(hits.size(), std::size_t(c.count));
        for (qsizetype i = 0; i < results.size(); ++i) {
            const QJsonObject found = results[i].toObject();
            const Hit& hit = hits[std::size_t(i)];
            EXPECT_EQ(found["page"].toInt(), hit.page + 1); // pages count from 1
            const QJsonArray rect = found["rect"].toArray();
            ASSERT_EQ(rect.size(), 4);
            const QRectF expected = hit.rect;
            const double want[] = {expected.x(), expected.y(), expected.width(), expected.height()};
            for (int k = 0; k < 4; ++k) {
                // A tolerance of 0.005 is half a hundredth, so a value rounded to two decimals
                // still passes.
                EXPECT_NEAR(rect[k].toDouble(), want[k], 0.005);
                EXPECT_TRUE(twoDecimals(rect[k].toDouble())) << rect[k].toDouble();
            }
            // Only the number of line rects is compared here; their positions are checked in the
            // wrapped-name test.
            EXPECT_EQ(found["rects"].toArray().size(), hit.rects.size());
            EXPECT_EQ(found["context"].toString(), hit.context);
        }
    }
}

// The first VCC_3V3 result is the wrapped one on the second page. It is built from VCC_ at
// baseline 100 and 3V3 at baseline 112. Each rect is [x, y, width, height].
TEST_F(SchematicFindCli, AWrappedNameHasARectPerLine) {
    const CliRun r = cli({"schematic-find", pdf, "VCC_3V3", "--whole-word"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject first =
        QJsonDocument::fromJson(r.out).object()["results"].toArray().first().toObject();
    EXPECT_EQ(first["page"].toInt(), 2);
    const QJsonArray lines = first["rects"].toArray();
    ASSERT_EQ(lines.size(), 2);
    // The second line under the first, both inside the rect of the whole.
    EXPECT_GT(lines[1].toArray()[1].toDouble(), lines[0].toArray()[1].toDouble() + 5);
    const QJsonArray rect = first["rect"].toArray();
    EXPECT_NEAR(rect[1].toDouble(), lines[0].toArray()[1].toDouble(), 0.01);
    // Each side sums two values rounded to hundredths, so they can differ by up to 0.02.
    EXPECT_NEAR(rect[1].toDouble() + rect[3].toDouble(),
                lines[1].toArray()[1].toDouble() + lines[1].toArray()[3].toDouble(), 0.02);
}

// Every unreadable case must exit with 1, print a message starting "error: " on stderr and print
// nothing on stdout. "Secret" is a wrong password. "none" names a password file that was never
// written.
TEST_F(SchematicFindCli, FilesItCannotReadGiveAMessageNamingThem) {
    const QString locked = parvix::test::dataPath("schematic/locked.pdf");
    const struct {
        QStringList args;
        QString says;
    } cases[] = {
        {{parvix::test::dataPath("schematic/gone.pdf"), "U5"}, "gone.pdf does not exist"},
        {{parvix::test::dataPath("schematic/not-a-pdf.pdf"), "U5"},
         "not-a-pdf.pdf is not a PDF file"},
        {{parvix::test::dataPath("schematic/broken.pdf"), "U5"}, "broken.pdf is damaged"},
        {{locked, "U5"}, "locked.pdf needs a password"},
        {{locked, "U5", "--password-file", passwordFile("Secret")}, "Wrong password for "},
        {{locked, "U5", "--password-file", dir.filePath("none")}, "Cannot read the password file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = cli(QStringList{"schematic-find"} + c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.startsWith("error: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says.toUtf8())) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The right password opens the file, and lowercase "u5" finds the one U5 because letter case
    // is ignored without --match-case.
    const CliRun open =
        cli({"schematic-find", locked, "u5", "--password-file", passwordFile("secret")});
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(open.out).object()["count"].toInt(), 1);
}

TEST_F(SchematicFindCli, WrongUseShowsTheUsage) {
    // Usage errors exit with 2, not 1: missing file, missing text, text of only a space, an
    // unknown option, and a second search text.
    for (const QStringList& args :
         {QStringList{"schematic-find"}, QStringList{"schematic-find", pdf},
          QStringList{"schematic-find", pdf, " "},
          QStringList{"schematic-find", pdf, "U7", "--whole"},
          QStringList{"schematic-find", pdf, "U7", "U8"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = cli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("usage: ")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

#ifdef PARVIX_CLI_SCHEMATIC_MODULE
// Qt PDF is a module of its own, loaded by `schematic-find` only: a tool without it says what it
// misses.
TEST_F(SchematicFindCli, SaysWhichModuleItMisses) {
    // The copy sits alone in a new folder, and the expected error names the module given by
    // PARVIX_CLI_SCHEMATIC_MODULE.
    const QString alone = dir.filePath("alone/parvix-cli");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("alone")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PARVIX_CLI), alone));
    const CliRun r = parvix::test::runTool(alone, {"schematic-find", pdf, "U7"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error: The schematic-find command needs the module " +
                                 QByteArray(PARVIX_CLI_SCHEMATIC_MODULE)))
        << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}
#endif

} // namespace
