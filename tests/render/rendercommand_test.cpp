/*
 * Tests the render command in two steps: parseRenderArgs turns a command line into RenderArgs, and
 * writeRender draws a Board into a PNG, SVG or PDF file from those arguments and returns the
 * picture's size. The PNG tests build the same view by hand (TPcb plus DrawOptions) and require
 * renderLayerImage to give the written pixels exactly. The SVG and PDF outputs are checked against
 * the PNG at a few sampled pixels and by their headers. The tests also cover net highlighting,
 * finding parts, look-through and tiled or double-resolution output on the hand-made board of
 * netboard.h, whose layout gives the pixel coordinates checked.
 */
#include "netboard.h"
#include "renderfixture.h"

#include "cli/rendercommand.h"
#include "core/errors.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::cli;
using namespace parvix::test;

namespace {

TEST(RenderArgs, DefaultsAreThoseOfANewBoardWindow) {
    // The output format comes from the extension, and "out.PNG" still gives Png, so the extension
    // is matched regardless of letter case.
    const RenderArgs a = parseRenderArgs({"board.zip", "-o", "out.PNG"});
    EXPECT_EQ(a.path, "board.zip");
    EXPECT_EQ(a.layer, 1);
    EXPECT_FALSE(a.rotation.has_value());
    EXPECT_EQ(a.zoomPercent, 100);
    EXPECT_EQ(a.windowSize, QSize(1000, 700));
    EXPECT_TRUE(a.pins);
    EXPECT_FALSE(a.pads);
    EXPECT_FALSE(a.vias);
    EXPECT_TRUE(a.wires);
    EXPECT_FALSE(a.desig || a.values || a.blackWhite || a.noFlip || a.lowlight);
    EXPECT_EQ(a.format, RenderFormat::Png);
}

TEST(RenderArgs, EveryOption) {
    // The path "x.neu" sits between two "--show-layer" pairs, so positional and optional arguments
    // may be mixed. "--show-layer" may repeat, and its names are kept in the given order.
    const RenderArgs a = parseRenderArgs(
        {"--layer",  "4",          "--rotation",   "270",       "--zoom",     "250",
         "--size",   "640x480",    "--bw",         "--no-flip", "--no-pins",  "--pads",
         "--vias",   "--no-wires", "--desig",      "--values",  "--lowlight", "--show-layer",
         "SILK-TOP", "x.neu",      "--show-layer", "ETCH-L2",   "-o",         "v.svg"});
    EXPECT_EQ(a.path, "x.neu");
    EXPECT_EQ(a.layer, 4);
    EXPECT_EQ(a.rotation, 270);
    EXPECT_EQ(a.zoomPercent, 250);
    EXPECT_EQ(a.windowSize, QSize(640, 480));
    EXPECT_TRUE(a.blackWhite && a.noFlip && a.pads && a.vias && a.desig && a.values && a.lowlight);
    EXPECT_FALSE(a.pins || a.wires);
    EXPECT_EQ(a.showLayers, (QStringList{"SILK-TOP", "ETCH-L2"}));
    EXPECT_EQ(a.format, RenderFormat::Svg);
    // Rotation also takes the word "OPTIMAL" instead of a number.
    EXPECT_EQ(parseRenderArgs({"p", "--rotation", "OPTIMAL", "-o", "a.pdf"}).format,
              RenderFormat::Pdf);
}

TEST(RenderArgs, MistakesAreUsageErrors) {
    // Each of these lists must throw RenderUsageError. The ranges implied are: layer 0 is refused,
    // zoom 50 and 601 are refused while 100, 150, 250 and 600 are accepted elsewhere, and ratio 0
    // and 5 are refused while 2 is accepted. A second path is refused, as is "-o" with no value.
    // Tiling is refused for SVG, and a ratio is refused for PDF.
    const std::vector<QStringList> bad{
        {"-o", "a.png"},      // no path
        {"p"},                // no output
        {"p", "-o", "a.jpg"}, // unknown format
        {"p", "-o", "a.png", "--layer", "0"},
        {"p", "-o", "a.png", "--layer", "x"},
        {"p", "-o", "a.png", "--rotation", "45"},
        {"p", "-o", "a.png", "--zoom", "50"},
        {"p", "-o", "a.png", "--zoom", "601"},
        {"p", "-o", "a.png", "--size", "100"},
        {"p", "-o", "a.png", "--size", "0x100"},
        {"p", "-o", "a.png", "--frobnicate"},
        {"p", "q", "-o", "a.png"},
        {"p", "-o"},
        {"p", "-o", "a.png", "--look-through"}, // look-through without a net
        {"p", "-o", "a.png", "--net"},
        {"p", "-o", "a.png", "--find"},
        {"p", "-o", "a.png", "--ratio", "0"},
        {"p", "-o", "a.png", "--ratio", "5"},
        {"p", "-o", "a.svg", "--tiled"}, // tiles are pixels
        {"p", "-o", "a.pdf", "--ratio", "2"},
    };
    // The joined arguments are streamed into the failure message, so a case that does not throw
    // names itself.
    for (const QStringList& args : bad)
        EXPECT_THROW(parseRenderArgs(args), RenderUsageError) << args.join(' ').toStdString();
}

/// A 4-layer board with etch, a via, pins with pads and a part with its outline.
Board sampleBoard() {
    Board b = squareBoard(4);
    // The first net added, so the loop below reaches it as NetList[0].
    const Index net = b.addNet("N");
    b.PadStackList.add("V", padStack(1, 4, {8, 8, 8, 8}));
    b.addVia(viaAt(net, 30, 30));
    for (int layer = 1; layer <= 4; ++layer)
        b.addLine(b.NetList[0].Lines, line(10, 10.0f * layer, 90, 10.0f * layer, 2, layer - 1));
    // Quarter arc of radius 20 around (50, 50), from (70, 50) to (50, 70), clockwise, on ETCH-L1.
    b.addLine(b.NetList[0].Lines, arc(50, 50, 20, 70, 50, 50, 70, true, 0));
    TComPoint part;
    part.PartName = "RES";
    part.Value = "4.7k";
    const Index u = b.CompList.add("R1", part);
    b.addLine(b.CompList[u].Outline, line(40, 60, 80, 60, 0, 0));
    b.addLine(b.CompList[u].Outline, line(80, 60, 80, 75, 0, 0));
    b.addLine(b.CompList[u].Outline, line(80, 75, 40, 75, 0, 0));
    b.addLine(b.CompList[u].Outline, line(40, 75, 40, 60, 0, 0));
    TPinPoint p;
    p.Net = net;
    p.X = 45;
    p.Y = 67;
    p.FirstLayer = 1;
    p.LastLayer = 1;
    p.PadShape = "RECTANGLE";
    p.PadWidth = 6;
    p.PadHeight = 4;
    p.PartIndex = u;
    b.addPin(p);
    return b;
}

TEST(WriteRender, PngIsTheWindowPicture) {
    QTemporaryDir dir;
    Board b = sampleBoard();
    RenderArgs a = parseRenderArgs({"x", "--layer", "4", "--size", "300x200", "--zoom", "150",
                                    "--vias", "--desig", "-o", dir.filePath("out.png")});
    // The returned size is that of the written picture. Here it is 300 by 300 although the window
    // asked for is 300 by 200.
    EXPECT_EQ(writeRender(b, a), QSize(300, 300));

    // The view the arguments should produce: --layer 4 gives Layer 4, --zoom 150 gives Zoom 1.5,
    // --desig gives ShowDesig, and --vias gives ShowVias.
    TPcb pcb;
    pcb.Layer = 4;
    pcb.Zoom = 1.5f;
    pcb.ShowDesig = 1;
    DrawOptions o;
    o.ShowVias = true;
    const QImage expected = renderLayerImage(b, pcb, QSize(300, 200), o);
    const QImage written(dir.filePath("out.png"));
    // A loaded PNG need not be RGB32, and QImage equality also compares formats, so the image is
    // converted first.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), expected);
}

TEST(WriteRender, SvgAndPdfDrawTheSamePictureAsVectors) {
    QTemporaryDir dir;
    Board b = sampleBoard();
    const RenderArgs png = parseRenderArgs({"x", "--size", "200x200", "-o", dir.filePath("a.png")});
    const RenderArgs svg = parseRenderArgs({"x", "--size", "200x200", "-o", dir.filePath("a.svg")});
    const RenderArgs pdf = parseRenderArgs({"x", "--size", "200x200", "-o", dir.filePath("a.pdf")});
    EXPECT_EQ(writeRender(b, png), QSize(200, 200));
    EXPECT_EQ(writeRender(b, svg), QSize(200, 200));
    EXPECT_EQ(writeRender(b, pdf), QSize(200, 200));

    QSvgRenderer renderer(dir.filePath("a.svg"));
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 200, 200));
    QImage fromSvg(200, 200, QImage::Format_RGB32);
    // SVG rendering only paints what the file draws, so the image starts white to match the PNG's
    // background.
    fromSvg.fill(Qt::white);
    {
        QPainter painter(&fromSvg);
        renderer.render(&painter);
    }
    const QImage fromPng(dir.filePath("a.png"));
    // Same places, same colours: the frame, layer 1's etch (row 10 of the board), the via.
    for (const QPoint p : {QPoint(100, 100), QPoint(100, 180), QPoint(60, 140), QPoint(5, 5)})
        EXPECT_EQ(colorAt(fromSvg, p.x(), p.y()),
                  colorAt(fromPng.convertToFormat(QImage::Format_RGB32), p.x(), p.y()))
            << p.x() << "," << p.y();
    // The sampled etch pixel must be exactly 0x00BF00 in colorAt's 0x00BBGGRR order, so the
    // comparison above cannot pass with both pictures blank there.
    EXPECT_EQ(colorAt(fromSvg, 100, 180), 0x00BF00u);

    QFile f(dir.filePath("a.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // A PDF page is measured in points: 200 px / 96 × 72 = 150.
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 150.0")); // 200 px at 96 per inch
}

TEST(WriteRender, EveryLayerRotationFlipAndColourModeInEveryFormat) {
    QTemporaryDir dir;
    Board b = sampleBoard();
    int written = 0;
    // 3 formats × 4 layers × 5 rotations × 2 variants gives the 120 renders counted at the end.
    // Each render overwrites the same file name per format.
    for (const char* ext : {"png", "pdf", "svg"})
        for (const char* layer : {"1", "2", "3", "4"})
            for (const char* rotation : {"0", "90", "180", "270", "optimal"})
                for (const bool variant : {false, true}) {
                    QStringList args{"x",
                                     "--layer",
                                     layer,
                                     "--rotation",
                                     rotation,
                                     "--size",
                                     "120x90",
                                     "--pads",
                                     "--vias",
                                     "--desig",
                                     "--values",
                                     "-o",
                                     dir.filePath(QStringLiteral("o.%1").arg(ext))};
                    if (variant)
                        args << "--bw"
                             << "--no-flip"
                             << "--lowlight";
                    const QSize s = writeRender(b, parseRenderArgs(args));
                    EXPECT_FALSE(s.isEmpty());
                    // More than 100 bytes shows that a real picture was written, not just an empty
                    // file.
                    EXPECT_GT(QFile(dir.filePath(QStringLiteral("o.%1").arg(ext))).size(), 100);
                    ++written;
                }
    EXPECT_EQ(written, 120);
}

TEST(WriteRender, LayersTheBoardLacksAreErrorsAndNothingIsWritten) {
    QTemporaryDir dir;
    Board b = sampleBoard();
    const QString out = dir.filePath("x.png");
    // The board has only 4 copper layers, so --layer 5 fails; an unknown --show-layer name fails
    // too. Neither error may leave a file behind.
    EXPECT_THROW(writeRender(b, parseRenderArgs({"x", "--layer", "5", "-o", out})), Error);
    EXPECT_THROW(writeRender(b, parseRenderArgs({"x", "--show-layer", "NOPE", "-o", out})), Error);
    EXPECT_FALSE(QFile::exists(out));

    // A graphic layer named in any letter case is ticked.
    b.LayerList.add("SILK-TOP",
                    TLayerInfo{.Shown = 0, .Color = 0x00FFFF, .CopperLayer = 0, .Index = 5});
    b.addLine(b.FreeLines, line(10, 95, 90, 95, 0, 5));
    writeRender(b,
                parseRenderArgs({"x", "--size", "100x100", "--show-layer", "silk-top", "-o", out}));
    // Board y = 95 maps to pixel row 100 − 95 = 5 in the 100 by 100 window.
    EXPECT_EQ(colorAt(QImage(out).convertToFormat(QImage::Format_RGB32), 50, 5), 0x00FFFFu);
}

TEST(WriteRender, AnOutputThatCannotBeWrittenIsAFileError) {
    Board b = sampleBoard();
    // A missing directory must fail as FileError for both the raster and the vector writer.
    EXPECT_THROW(writeRender(b, parseRenderArgs({"x", "-o", "/nonexistent-dir/x.png"})), FileError);
    EXPECT_THROW(writeRender(b, parseRenderArgs({"x", "-o", "/nonexistent-dir/x.svg"})), FileError);
}

TEST(RenderArgs, NetAndFind) {
    const RenderArgs a =
        parseRenderArgs({"p", "--net", "X=GND", "--look-through", "--find", "U7", "-o", "a.png"});
    // The net text is kept as given, "X=" prefix included. Matching it to a net happens when
    // rendering.
    EXPECT_EQ(a.net, QString("X=GND"));
    EXPECT_TRUE(a.lookThrough);
    EXPECT_EQ(a.find, QString("U7"));
    const RenderArgs plain = parseRenderArgs({"p", "-o", "a.png"});
    // Options that are not given leave net and find unset and look-through off.
    EXPECT_FALSE(plain.net || plain.find || plain.lookThrough);
}

/// The hand-made net board rendered in a 100 by 100 window on `layer` with the extra arguments.
QImage renderNetBoard(const QTemporaryDir& dir, int layer, const QStringList& extra) {
    Board b = netBoard();
    const QString out = dir.filePath("n.png");
    const QStringList args{
        "x", "--layer", QString::number(layer), "--rotation", "0", "--size", "100x100", "-o", out};
    writeRender(b, parseRenderArgs(args + extra));
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

TEST(WriteRender, DrawNetThenFindOverTheLayer) {
    QTemporaryDir dir;
    const QImage plain = renderNetBoard(dir, 1, {});
    EXPECT_EQ(boundsOf(plain, kNetEtch), QRect());

    // The net, named as the drop-down takes it.
    const QImage net = renderNetBoard(dir, 1, {"--net", "x=sig"});
    // SIG's layer-1 etch runs at board y = 20, which is pixel row 80, from x = 10 over 50 pixels.
    // Lowercase "x=sig" with a prefix still selects SIG.
    EXPECT_EQ(boundsOf(net, kNetEtch), QRect(10, 80, 50, 1));
    // U7-1 at board (20, 70) is pixel (20, 30); the via at (70, 30) is pixel (70, 70).
    EXPECT_EQ(colorAt(net, 20, 30), kHighlighted); // U7-1
    EXPECT_EQ(colorAt(net, 70, 70), kHighlighted); // the via
    EXPECT_EQ(boundsOf(net, kNetGraphic), QRect());
    // Vector outputs take it too.
    Board b = netBoard();
    writeRender(b, parseRenderArgs({"x", "--net", "SIG", "-o", dir.filePath("n.svg")}));
    QFile svg(dir.filePath("n.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    // kNetEtch is 0x000080 in BBGGRR order, which an SVG writes as #800000.
    EXPECT_TRUE(svg.readAll().contains("stroke=\"#800000\""));

    // Look-through shows layer 4's etch where a layer of it is ticked.
    const QImage through =
        renderNetBoard(dir, 1, {"--net", "SIG", "--look-through", "--show-layer", "ETCH-L4"});
    // SIG's layer-4 etch at board y = 40 appears at pixel row 60 in the net-graphic colour.
    EXPECT_EQ(boundsOf(through, kNetGraphic).top(), 60);

    // The find text stands in the pin drop-down, and the find then marks the part.
    const QImage both = renderNetBoard(dir, 1, {"--net", "SIG", "--find", "U7"});
    EXPECT_EQ(colorAt(both, 20, 30), kHighlighted); // "U7" is no pin name
    // Pixel (30, 20) is board (30, 80), on the top edge of U7's outline.
    EXPECT_EQ(colorAt(both, 30, 20), kEmphasised);  // U7's outline
    // Found on the bottom layer: the part of its side only.
    const QImage bottom = renderNetBoard(dir, 4, {"--find", "j1"});
    // Layer 4 is mirrored, so pixel (80, 80) is board (80, 80), on J1's outline edge. U7 lies on
    // the top side and gets no emphasis there.
    EXPECT_EQ(colorAt(bottom, 80, 80), kEmphasised);
    EXPECT_EQ(boundsOf(renderNetBoard(dir, 4, {"--find", "u7"}), kEmphasised), QRect());
}

// A board window's tiles make the very picture drawn whole, with what is drawn over it, and so
// they do at two device pixels per surface pixel.
TEST(WriteRender, TilesMakeTheSamePictureAtEveryResolution) {
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    const auto render = [&](const QStringList& args) {
        Board b = netBoard();
        // A fresh board for each render, so nothing kept from an earlier render carries over.
        writeRender(b, parseRenderArgs(QStringList{"x", "--size", "100x100", "-o", out} + args));
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    };
    for (const QStringList& view : {QStringList{},
                                    QStringList{"--net", "SIG", "--look-through", "--show-layer",
                                                "ETCH-L4", "--find", "U7", "--pads", "--vias"},
                                    QStringList{"--layer", "4", "--rotation", "90", "--zoom", "600",
                                                "--desig", "--values", "--bw", "--find", "J1"}}) {
        const QImage whole = render(view);
        EXPECT_EQ(render(view + QStringList{"--tiled"}), whole) << view.join(' ').toStdString();
        const QImage sharp = render(view + QStringList{"--ratio", "2"});
        // --ratio 2 doubles both dimensions of the picture.
        EXPECT_EQ(sharp.size(), whole.size() * 2);
        EXPECT_EQ(render(view + QStringList{"--tiled", "--ratio", "2"}), sharp)
            << view.join(' ').toStdString();
    }
}

} // namespace
