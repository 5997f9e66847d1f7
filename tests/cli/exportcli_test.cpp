// parvix-cli export on the bundled sample: the four formats, standard output, and the errors.

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace parvix;

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program and waits up to 120 seconds (120000 ms). Both streams are read only after the
// wait, so they hold everything the process wrote if it finished in time.
ToolRun run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// PARVIX_CLI is a path fixed at build time, so every test runs the same built tool.
ToolRun cli(const QStringList& args) {
    return run(QStringLiteral(PARVIX_CLI), args);
}

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CliExport : public ::testing::Test {
protected:
    // The counts from info --list-nets are the reference that each export below is checked
    // against. If info fails, the test stops before any export runs.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const ToolRun info = cli({"info", sample, "--list-nets"});
        ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(info.out).object();
        parts = o["components"].toInt();
        pins = o["pins"].toInt();
        vias = o["vias"].toInt();
        for (const QJsonValue& n : o["net_names"].toArray())
            nets << n.toString();
    }

    /// Exports to a file and reads it back with Python's csv module.
    QList<QStringList> csv(const QStringList& options) {
        // Every call writes the same out.csv, so each export overwrites the one before it.
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        const ToolRun r = cli(QStringList{"export", sample} + options + QStringList{"-o", path});
        // EXPECT rather than ASSERT, because gtest allows ASSERT only in functions returning void.
        // A failed export still goes on to read whatever the file holds.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The helper script must print the rows as a JSON array of arrays of strings. Parsing with
        // an independent CSV reader checks the quoting of fields such as "C1, C2".
        const ToolRun py = run(QStringLiteral(PARVIX_PYTHON), {QStringLiteral(PARVIX_READCSV), path});
        EXPECT_EQ(py.exitCode, 0) << py.err.toStdString();
        QList<QStringList> rows;
        for (const QJsonValue& row : QJsonDocument::fromJson(py.out).array()) {
            QStringList fields;
            for (const QJsonValue& f : row.toArray())
                fields << f.toString();
            rows << fields;
        }
        return rows;
    }

    QTemporaryDir dir;
    const QString sample = test::dataPath(QStringLiteral("samples/real-4layer.zip-px"));
    int parts = 0;
    int pins = 0;
    int vias = 0;
    QStringList nets;
};

// Row 0 is the header. Each later row holds a quantity in column 0 and the designators joined by
// ", " in column 1, so "3","C1, C2, C5" splits into three and must say 3.
TEST_F(CliExport, BomCountsEveryPartOnceAndPerPartListsThem) {
    const QList<QStringList> groups = csv({"--format", "bom"});
    ASSERT_GT(groups.size(), 1);
    int quantity = 0;
    QStringList all;
    for (qsizetype i = 1; i < groups.size(); ++i) {
        const QStringList designators = groups[i][1].split(QStringLiteral(", "));
        EXPECT_EQ(groups[i][0].toInt(), designators.size()) << groups[i][1].toStdString();
        quantity += groups[i][0].toInt();
        all << designators;
    }
    // A sum equal to the part count, together with the sorted list matching the per-part rows
    // below, means every part sits in exactly one group.
    EXPECT_EQ(quantity, parts);
    const QList<QStringList> perPart = csv({"--format", "bom", "--per-part"});
    // One row per part plus the header row.
    ASSERT_EQ(perPart.size(), parts + 1);
    QStringList listed;
    for (qsizetype i = 1; i < perPart.size(); ++i)
        listed << perPart[i][0];
    // Both lists are sorted before comparing, because group order and per-part order need not
    // agree.
    std::sort(all.begin(), all.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(all, listed);
}

TEST_F(CliExport, PlacementAndNetlistHaveARowPerPartAndPerPin) {
    const QList<QStringList> placement = csv({"--format", "placement", "--units", "mil"});
    // With --units mil, column 4 carries mils, and a millimetre column is still written at index
    // 6; for example 1000 mil gives 25.4 mm.
    ASSERT_EQ(placement.size(), parts + 1);
    EXPECT_EQ(placement[0][6], "X (mm)");
    // A part at x mils is at x * 0.0254 mm.
    for (qsizetype i = 1; i < placement.size(); ++i)
        EXPECT_NEAR(placement[i][6].toDouble(), placement[i][4].toDouble() * 0.0254, 1e-4);

    const QList<QStringList> netlist = csv({"--format", "netlist", "--units", "mm"});
    // One row per pin. Column 0 is the net, and columns 1 and 2 are joined with "-" to match the
    // pin names that info prints.
    ASSERT_EQ(netlist.size(), pins + 1);
    // Each net's rows together, every net once; a net's pins in the order info lists them.
    QStringList order;
    QMap<QString, QStringList> pinsOf;
    for (qsizetype i = 1; i < netlist.size(); ++i) {
        // A net is appended only when it differs from the previous row's net. A net whose rows are
        // split apart therefore appears twice, which the set-size check catches.
        if (order.isEmpty() || order.back() != netlist[i][0])
            order << netlist[i][0];
        pinsOf[netlist[i][0]] << netlist[i][1] + "-" + netlist[i][2];
    }
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), order.size());
    // Only the first and last nets are checked against info, which keeps this to two extra tool
    // runs.
    for (const QString& net : {order.front(), order.back()}) {
        const ToolRun info = cli({"info", sample, "--net", net});
        QStringList listed;
        for (const QJsonValue& pin : QJsonDocument::fromJson(info.out)["net"]["pins"].toArray())
            listed << pin.toString();
        EXPECT_EQ(pinsOf[net], listed) << net.toStdString();
    }
}

TEST_F(CliExport, TestNetlistHasARecordPerPinAndViaAndStandardOutputIsTheSame) {
    const QString path = dir.filePath(QStringLiteral("board.ipc"));
    const ToolRun r = cli({"export", sample, "--format", "ipc356", "-o", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Without --units the guess is told.
    EXPECT_TRUE(r.err.contains("mil")) << r.err.toStdString();
    const QByteArray file = contents(path);
    int tests = 0;
    QSet<QString> aliases;
    for (const QByteArray& line : file.split('\n')) {
        // Lines starting 317 or 327 are counted as test records. Each must be exactly 74 bytes;
        // split on '\n' leaves the newline out.
        if (line.startsWith("317") || line.startsWith("327")) {
            ++tests;
            EXPECT_EQ(line.size(), 74) << line.toStdString();
        }
        if (line.startsWith("P  NNAME"))
            aliases << QString::fromLatin1(line.mid(3, 11).trimmed());
    }
    // One test record per pin and one per via.
    EXPECT_EQ(tests, pins + vias);
    EXPECT_FALSE(aliases.isEmpty()); // the sample has names longer than 14 characters
    EXPECT_TRUE(file.startsWith("C  "));
    EXPECT_TRUE(file.contains("P  JOB   real-4layer.zip-px\n"));
    EXPECT_TRUE(file.endsWith("999\n"));

    // "-o -" writes to standard output. Byte equality with the file from the run without --units
    // shows that run guessed mil.
    const ToolRun out = cli({"export", sample, "--format", "ipc356", "--units", "mil", "-o", "-"});
    ASSERT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.out, file);
}

TEST_F(CliExport, ErrorsSayWhatAndWriteNothing) {
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out.csv"));
    // The arguments that follow "export <sample>", the expected exit code, and a substring that
    // standard error must contain.
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    // Bad usage exits with 2. A write that fails, into a missing folder or over the input layout
    // itself, exits with 1.
    const Case cases[] = {
        {{"-o", "x.csv"}, 2, "missing --format"},
        {{"--format", "gerber", "-o", "x.csv"}, 2, "--format wants"},
        {{"--format", "bom"}, 2, "missing -o"},
        {{"--format", "bom", "--units", "cm", "-o", "x.csv"}, 2, "--units wants"},
        {{"--format", "netlist", "--per-part", "-o", "x.csv"}, 2, "--per-part"},
        {{"--format", "bom", "-o", missing}, 1, "no/such/folder/out.csv"},
        {{"--format", "bom", "-o", sample}, 1, "the layout itself"},
    };
    // Snapshot of the layout, used to prove that the "-o sample" case leaves it byte for byte
    // unchanged.
    const QByteArray before = contents(sample);
    for (const Case& c : cases) {
        const ToolRun r = cli(QStringList{"export", sample} + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    // x.csv is relative to the working directory; none of the usage errors may create it.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x.csv")));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(contents(sample), before);
}

} // namespace
