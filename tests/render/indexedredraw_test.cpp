// The full redraw draws the nets' etch through the board's per-layer index; the picture must be
// the one the plain walk over every net's list gives, element for element.

#include "boardgen.h"
#include "core/load/loadsequence.h"
#include "renderfixture.h"
#include "support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace parvix {
namespace {

/// The redraw as a plain walk: every net's whole list for the layer lines and the copper lines.
void walkingRedraw(BoardPainter& p, const Board& b, const TPcb& pcb, const DrawOptions& o) {
    p.ClearSurface();
    p.DrawBoardFrame(kStyleBoardFrame);
    p.DrawLayerLines(b.FreeLines, kStyleEtch, -1);
    p.DrawCopperLines(b.FreeLines, kStyleEtch);
    if (o.LayerPanelActive)
        for (const TNetPoint& net : b.NetList)
            p.DrawLayerLines(net.Lines, kStyleEtch, -1);
    for (const TNetPoint& net : b.NetList) {
        if (o.ShowWires)
            p.DrawCopperLines(net.Lines, kStyleEtch);
        for (const TPinPoint& pin : b.pinsOf(net))
            if (pin.FirstLayer <= pcb.Layer && pcb.Layer <= pin.LastLayer)
                p.DrawPinMark(pin, kStylePinMark);
    }
    for (Index i : b.CompList.order())
        p.DrawComponent(i, kStyleComponent);
}

TEST(IndexedRedraw, MatchesTheWalkOverEveryList) {
    test::ensureGuiApp();
    Board board;
    // Etch rows jump between nets and layers.
    ASSERT_EQ(test::loadGeneratedLayout(board, 5, 20, 60, 0, 3000, false), QString());
    // Several ticked layers, so that the runs of one net are merged back into list order.
    for (TLayerInfo& info : board.LayerList.values())
        info.Shown = 1;

    for (const int layer : {1, 4}) {
        TPcb pcb;
        pcb.Layer = layer;
        pcb.Rotation = 0;
        DrawOptions options;
        options.ShowPads = false;
        QImage indexed = renderLayerImage(board, pcb, QSize(700, 500), options);
        ASSERT_FALSE(indexed.isNull());
        QImage walked(indexed.size(), indexed.format());
        {
            QPainter painter(&walked);
            BoardPainter p(painter, board, pcb, options);
            walkingRedraw(p, board, pcb, options);
        }
        EXPECT_EQ(indexed, walked) << "layer " << layer;
    }
}

// A big surface is drawn in bands of rows on several threads; the picture must be the one a single
// painter draws, whatever the number of bands, with every kind of mark, text and fill crossing
// the band borders.
TEST(BandedRedraw, SameAsOnePainter) {
    test::ensureGuiApp();
    Board board;
    ASSERT_EQ(test::loadGeneratedLayout(board, 8, 60, 240, 120, 4000, true), QString());
    board.LayerList.values().back().Shown = 1;

    struct View {
        int layer, rotation, zoom;
        bool blackWhite, desig, values;
    };
    for (const View v : {View{1, 0, 400, false, true, false}, View{4, 90, 600, true, true, true},
                         View{1, 270, 600, false, false, false}}) {
        TPcb pcb;
        pcb.Layer = v.layer;
        pcb.Rotation = v.rotation;
        pcb.Zoom = static_cast<float>(v.zoom) / 100.0f;
        pcb.BlackWhite = v.blackWhite ? 1 : 0;
        pcb.ShowDesig = v.desig ? 1 : 0;
        DrawOptions options;
        options.ShowPads = true;
        options.ShowVias = true;
        options.ValuesTicked = v.values;
        options.Threads = 1;
        const QImage one = renderLayerImage(board, pcb, QSize(1400, 1000), options);
        ASSERT_GE(one.width() * one.height(), 4 << 20); // big enough to be drawn in bands
        for (const int threads : {2, 3}) {
            options.Threads = threads;
            TPcb again = pcb;
            EXPECT_EQ(renderLayerImage(board, again, QSize(1400, 1000), options), one)
                << "layer " << v.layer << ", " << threads << " bands";
        }
    }
}

} // namespace
} // namespace parvix
