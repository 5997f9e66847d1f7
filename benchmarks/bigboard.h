#pragma once

// A big board built directly in memory, shaped like a loaded and framed layout: copper layers
// with their etch graphic layers, parts with outlines on both sides, pins with pads, through and
// blind vias, and etch lines and arcs spread over the nets and layers. Deterministic.

#include "core/model/board.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace parvix::bench {

struct BigBoardSize {
    int layers = 20;
    int parts = 30000;
    int pinsPerPart = 4;
    int vias = 60000;
    std::int64_t lines = 1500000;
    /// Etch rows grouped by net, as real exports write them; false scatters every net's lines
    /// over the whole store (the worst case for walking a net's list).
    bool groupedByNet = true;
};

inline Board makeBigBoard(const BigBoardSize& size = {}) {
    Board b;
    std::mt19937 rng(7);
    const auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };

    b.LayerCount = size.layers;
    for (int n = 1; n <= size.layers; ++n) {
        const std::string name = n == 1             ? "TOP"
                                 : n == size.layers ? "BOTTOM"
                                                    : "IN" + std::to_string(n);
        b.LayerNameList.add(name);
        TLayerInfo etch;
        etch.CopperLayer = n;
        etch.Color = 0xFF0000 + static_cast<std::uint32_t>(n % 31) * 0x800 +
                     static_cast<std::uint32_t>(n * 3);
        etch.Index = b.LayerList.size();
        b.LayerList.add("ETCH-" + name, etch);
    }
    TLayerInfo outlineLayer;
    outlineLayer.Shown = 1;
    outlineLayer.Index = b.LayerList.size();
    const Index outline = b.LayerList.add("BOARD GEOMETRY-OUTLINE", outlineLayer);
    TLayerInfo silk;
    silk.Index = b.LayerList.size();
    const Index silkLayer = b.LayerList.add("PACKAGE GEOMETRY-SILKSCREEN_TOP", silk);

    // Parts on a grid of cells, 200 mils by 160, about 1.25 times as many columns as rows; the
    // board is about 39 x 25 inches at 30,000 parts.
    const int columns = std::max(1, static_cast<int>(std::lround(std::sqrt(size.parts * 1.25))));
    const int rows = (size.parts + columns - 1) / columns;
    const float cellW = 200;
    const float cellH = 160;
    const float width = columns * cellW;
    const float height = rows * cellH;

    // Through-hole stacks and a few blind ones.
    const int stacks = 4;
    for (int s = 0; s < stacks; ++s) {
        TPadStackInfo st;
        st.FirstLayer = 1;
        st.LastLayer = s == 3 ? std::min(4, size.layers) : size.layers;
        st.Diameters.assign(static_cast<std::size_t>(size.layers),
                            20.0f + 4.0f * static_cast<float>(s));
        b.PadStackList.add("VIA" + std::to_string(s), st);
    }

    const int nets = size.parts * size.pinsPerPart / 4;
    for (int n = 0; n < nets; ++n)
        b.addNet("N" + std::to_string(n));

    for (int p = 0; p < size.parts; ++p) {
        const float x0 = static_cast<float>(p % columns) * cellW + 40;
        const float y0 = static_cast<float>(p / columns) * cellH + 40;
        TComPoint c;
        c.X = x0 + 60;
        c.Y = y0 + 40;
        c.Side = p % 3 == 2 ? size.layers : 1;
        c.Rotation = (p % 4) * 90;
        const char kind = "CRLU"[p % 4];
        c.PartName = kind == 'C' ? "CAP" : kind == 'R' ? "RES" : kind == 'L' ? "IND" : "IC";
        c.Value = kind == 'C' ? "100nF" : kind == 'R' ? "4.7k" : kind == 'L' ? "10uH" : "";
        c.PartNumber = p % 50 == 0 ? "DNP" : "PN" + std::to_string(p % 97);
        const Index part = b.CompList.add(std::string(1, kind) + std::to_string(p + 1), c);
        Index& body = b.CompList[part].Outline;
        const auto edge = [&](float ax, float ay, float bx, float by) {
            TLinePoint e;
            e.X1 = ax;
            e.Y1 = ay;
            e.X2 = bx;
            e.Y2 = by;
            e.Width = 5;
            e.LayerIndex = silkLayer;
            b.addLine(body, e);
        };
        edge(x0, y0, x0 + 120, y0);
        edge(x0 + 120, y0, x0 + 120, y0 + 80);
        edge(x0 + 120, y0 + 80, x0, y0 + 80);
        edge(x0, y0 + 80, x0, y0);

        for (int k = 0; k < size.pinsPerPart; ++k) {
            TPinPoint pin;
            pin.Net = (p * size.pinsPerPart + k) % nets;
            pin.X = x0 + 20 + 80.0f * static_cast<float>(k % 2);
            pin.Y = y0 + 20 + 40.0f * static_cast<float>(k / 2 % 2);
            pin.PinName = b.CompList.name(part) + "-" + std::to_string(k + 1);
            pin.FirstLayer = c.Side;
            pin.LastLayer = c.Side == 1 ? 1 : 999;
            pin.PadShape = k % 2 == 0 ? "RECTANGLE" : "CIRCLE";
            pin.PadWidth = 24;
            pin.PadHeight = 16;
            pin.PadAngle = k == 3 ? -90 : 0;
            pin.PartIndex = part;
            b.addPin(pin);
        }
    }
    b.CompList.makeUnsorted();

    for (int v = 0; v < size.vias; ++v) {
        TViaPoint via;
        via.Net = v % nets;
        via.X = uniform(0, width);
        via.Y = uniform(0, height);
        via.PadStackIndex = v % stacks;
        b.addVia(via);
    }

    // Etch: short runs of lines and arcs, each element on one copper layer, spread over the nets.
    const std::int64_t perNet = std::max<std::int64_t>(1, size.lines / nets);
    for (std::int64_t i = 0; i < size.lines; ++i) {
        const std::int64_t n =
            size.groupedByNet ? std::min<std::int64_t>(i / perNet, nets - 1) : i % nets;
        TNetPoint& net = b.NetList[static_cast<std::size_t>(n)];
        TLinePoint e;
        const float x = uniform(0, width);
        const float y = uniform(0, height);
        e.LayerIndex = static_cast<Index>(i / 7 % size.layers);
        e.Width = (i % 5 == 0) ? 12 : 6;
        if (i % 10 == 0) {
            const float r = uniform(10, 60);
            e.Kind = 1;
            e.CenterX = x;
            e.CenterY = y;
            e.Radius = r;
            e.X1 = x + r;
            e.Y1 = y;
            e.X2 = x;
            e.Y2 = y + r;
            e.Clockwise = i % 20 == 0 ? 1 : 0;
        } else {
            e.X1 = x;
            e.Y1 = y;
            const bool horizontal = i % 2 == 0;
            e.X2 = horizontal ? x + uniform(-300, 300) : x;
            e.Y2 = horizontal ? y : y + uniform(-300, 300);
        }
        b.addLine(net.Lines, e);
    }

    // The board edge as free geometry, and the framed display area.
    const float corners[5][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}};
    for (int k = 0; k < 4; ++k) {
        TLinePoint e;
        e.X1 = corners[k][0];
        e.Y1 = corners[k][1];
        e.X2 = corners[k + 1][0];
        e.Y2 = corners[k + 1][1];
        e.LayerIndex = outline;
        b.addLine(b.FreeLines, e);
    }
    const float mx = 0.05f * width;
    const float my = 0.05f * height;
    b.BoardMin = {-mx, -my};
    b.BoardMax = {width + 0.05f * (width + mx), height + 0.05f * (height + my)};
    b.BoardOutline = {{b.BoardMin.x, b.BoardMin.y},
                      {b.BoardMax.x, b.BoardMin.y},
                      {b.BoardMax.x, b.BoardMax.y},
                      {b.BoardMin.x, b.BoardMax.y}};
    return b;
}

} // namespace parvix::bench
