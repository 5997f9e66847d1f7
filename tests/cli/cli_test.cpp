// The command-line tool as a script uses it: the real binary on generated layouts.

#include "boardgen.h"
#include "core/io/archivesettings.h"
#include "support/testsupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

using namespace parvix;

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

CliRun cli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(PARVIX_CLI), args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QJsonObject json(const CliRun& r) {
    return QJsonDocument::fromJson(r.out).object();
}

class Cli : public ::testing::Test {
protected:
    QString folder(gen::Options o) { return test::writeLayout(o, dir.path(), false); }
    QString archive(gen::Options o, const QString& name = "board.zip-px") {
        return test::writeLayout(o, dir.path(), true, name);
    }
    /// A generated layout without a bill of materials, and the name of a pin of its net GND.
    std::pair<QString, QString> layoutWithGndPin() {
        gen::Options o;
        o.bom = false;
        const QString path = folder(o);
        const CliRun net = cli({"info", path, "--net", "gnd"});
        EXPECT_EQ(net.exitCode, 0) << net.err.toStdString();
        return {path, json(net)["net"].toObject()["pins"].toArray().first().toString()};
    }
    QTemporaryDir dir;
};

class CliForms : public Cli, public ::testing::WithParamInterface<test::LayoutForm> {};

TEST_P(CliForms, InfoReportsTheWholeBoard) {
    gen::Options o;
    o.naming = GetParam().naming;
    o.layers = 5;
    o.parts = 10;
    o.pins = 30;
    o.vias = 7;
    o.lines = 200;
    const QString path = GetParam().archive ? archive(o) : folder(o);
    const CliRun r = cli({"info", path, "--bom", "board.BOM", "--net", "GND"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject j = json(r);
    EXPECT_EQ(j["neutral_file"].toString(), QString::fromStdString(gen::neutralName(o)));
    EXPECT_EQ(j["bom_file"].toString(), "board.BOM");
    EXPECT_EQ(j["layer_count"].toInt(), 5);
    EXPECT_EQ(j["layer_names"].toArray().size(), 5);
    EXPECT_EQ(j["pins"].toInt(), 30);
    EXPECT_EQ(j["vias"].toInt(), 7);
    EXPECT_EQ(j["components"].toInt(), 10);
    EXPECT_EQ(j["net_lines"].toInt(), 200);
    EXPECT_EQ(j["outline_elements"].toInt(), 40); // four sides a part
    EXPECT_TRUE(j["wires_enabled"].toBool());
    EXPECT_EQ(j["board_min"].toArray().size(), 2);
    EXPECT_EQ(j["graphic_layers"].toArray().first().toObject()["text"].toString(),
              "* BOARD GEOMETRY-OUTLINE");
    EXPECT_EQ(j["net"].toObject()["name"].toString(), "GND");
    EXPECT_FALSE(j["messages"].toArray().isEmpty()); // the bill names a part the board lacks
}

INSTANTIATE_TEST_SUITE_P(Layouts, CliForms, ::testing::ValuesIn(test::allLayoutForms()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Cli, PinAndPartDetails) {
    const auto [path, pinName] = layoutWithGndPin();
    const QString designator = pinName.section('-', 0, 0);

    const CliRun r = cli({"info", path, "--pin", pinName.toLower(), "--hide-values"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject j = json(r);
    EXPECT_TRUE(j["values_hidden"].toBool());
    const QJsonObject pin = j["pin"].toObject();
    EXPECT_EQ(pin["name"].toString(), pinName);
    EXPECT_EQ(pin["net"].toString(), "GND");
    EXPECT_EQ(pin["part"].toString(), designator);
    const CliRun part = cli({"info", path, "--part", designator});
    ASSERT_EQ(part.exitCode, 0) << part.err.toStdString();
    EXPECT_EQ(json(part)["part"].toObject()["designator"].toString(), designator);
    EXPECT_EQ(json(part)["part"].toObject()["outline_elements"].toInt(), 4);
}

TEST_F(Cli, BomPrintsThePartListWithCrLf) {
    gen::Options o;
    o.parts = 5;
    o.pins = 10;
    const QString path = archive(o, "board.zip");
    const CliRun r = cli({"bom", path, "--bom", "board.BOM"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QList<QByteArray> lines = r.out.split('\n');
    EXPECT_TRUE(lines[0].startsWith("BOM list - extracted by Parvix2002 on "));
    EXPECT_EQ(lines[1], "        using the neutral file board_rte.txt\r");
    EXPECT_TRUE(r.out.contains("Designator\tNFPartNo\tRem\tType\tHousing\tParameter 1\tParameter "
                               "2\tX-Coord\tY-Coord\tLayer\tAngle\r\n"));
    EXPECT_TRUE(r.out.contains("* Found in BOM, but not in neutral file*"));
    EXPECT_FALSE(r.out.contains("\n\n")); // every line ends in CR LF
}

TEST_F(Cli, DoNotUseBomIsAlwaysAChoice) {
    for (const bool withBom : {true, false}) {
        gen::Options o;
        o.bom = withBom;
        QTemporaryDir own;
        const QString path = test::writeLayout(o, own.path(), withBom);
        const CliRun r = cli({"info", path, "--bom", "(Do not use BOM)"});
        ASSERT_EQ(r.exitCode, 0) << withBom << r.err.toStdString();
        EXPECT_EQ(json(r)["bom_file"].toString(), "") << withBom;
    }
    // A bill of materials named where there is none is still refused.
    gen::Options o;
    o.bom = false;
    const CliRun r = cli({"info", folder(o), "--bom", "board.BOM"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("there is none")) << r.err.toStdString();
}

TEST_F(Cli, RenderWritesTheFormats) {
    const QString path = folder(gen::Options{});
    for (const char* ext : {"png", "pdf", "svg"}) {
        const QString out = dir.filePath(QStringLiteral("layer.") + ext);
        const CliRun r =
            cli({"render", path, "--layer", "4", "--desig", "--size", "400x300", "-o", out});
        ASSERT_EQ(r.exitCode, 0) << ext << r.err.toStdString();
        EXPECT_GT(QFileInfo(out).size(), 100) << ext;
    }
}

TEST_F(Cli, ErrorsGoToStandardErrorWithAnExitStatus) {
    gen::Options o;
    o.naming = gen::Naming::RteTxt;
    const QString path = folder(o);
    QFile::remove(dir.filePath("board_pad.txt"));
    CliRun r = cli({"info", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("No equivalent wire-file found")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("error: ")) << r.err.toStdString();

    r = cli({"info", dir.filePath("missing.zip")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("error: File not found: ")) << r.err.toStdString();

    r = cli({"info", path, "--bogus"});
    EXPECT_EQ(r.exitCode, 2);

    r = cli({"info", path, "--neutral", "other_rte.txt"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("other_rte.txt")) << r.err.toStdString();
}

TEST_F(Cli, FindReportsThePinsAndThePartAndRenderDrawsNetAndFind) {
    const auto [path, pinName] = layoutWithGndPin();
    const QString designator = pinName.section('-', 0, 0);

    const CliRun part = cli({"info", path, "--find", "x=" + designator.toLower()});
    ASSERT_EQ(part.exitCode, 0) << part.err.toStdString();
    const QJsonObject found = json(part)["find"].toObject();
    EXPECT_EQ(found["part"].toString(), designator);
    EXPECT_TRUE(found["pins"].toArray().contains(pinName));
    for (const QJsonValue p : found["pins"].toArray())
        EXPECT_TRUE(p.toString().startsWith(designator + "-")) << p.toString().toStdString();

    const QJsonObject pin =
        json(cli({"info", path, "--find", pinName.toLower()}))["find"].toObject();
    EXPECT_EQ(pin["pins"].toArray(), QJsonArray{pinName});
    EXPECT_TRUE(pin["part"].isNull());
    const QJsonObject none = json(cli({"info", path, "--find", "NOTHING"}))["find"].toObject();
    EXPECT_TRUE(none["pins"].toArray().isEmpty());
    EXPECT_TRUE(none["part"].isNull());

    // The highlight's dark red (styles 8 and 2) with the net, none without it.
    const auto darkRed = [&](const QStringList& extra) {
        const QString out = dir.filePath("net.png");
        const CliRun r = cli(QStringList{"render", path, "--size", "300x200", "-o", out} + extra);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image = QImage(out).convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0x80, 0, 0);
        return n;
    };
    EXPECT_EQ(darkRed({}), 0);
    EXPECT_GT(darkRed({"--net", "gnd", "--look-through", "--find", "NOTHING"}), 0);
}

} // namespace
