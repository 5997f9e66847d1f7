#pragma once

// Small hand-made boards and pixel helpers for the drawing tests.

#include "core/model/board.h"
#include "core/render/boardpainter.h"
#include "core/render/drawstyle.h"
#include "core/render/layerimage.h"

#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace parvix::test {

/// Text and fonts need a GUI application; guiapp.cpp makes one (offscreen) for the whole run.
inline void ensureGuiApp() {
    if (!QGuiApplication::instance())
        throw std::logic_error("the test run has no QGuiApplication");
}

/// A square board 0..100 by 0..100 with its outline and `layers` copper layers named L1..Ln,
/// each with its "ETCH-Ln" graphic layer (LayerList index n-1), plus a "BOARD GEOMETRY-OUTLINE"
/// layer (index `layers`). Drawn in a 100 by 100 window it maps board (x, y) to pixel
/// (x, 100 - y), or (x, y) on the mirrored bottom layer.
inline Board squareBoard(int layers = 4) {
    Board b;
    b.BoardMin = {0, 0};
    b.BoardMax = {100, 100};
    b.BoardOutline = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    b.LayerCount = layers;
    for (int n = 1; n <= layers; ++n) {
        b.LayerNameList.add("L" + std::to_string(n));
        TLayerInfo info;
        info.CopperLayer = n;
        info.Color = 0xFF0000;
        info.Index = b.LayerList.size();
        b.LayerList.add("ETCH-L" + std::to_string(n), info);
    }
    TLayerInfo outline;
    outline.Shown = 1;
    outline.Index = b.LayerList.size();
    b.LayerList.add("BOARD GEOMETRY-OUTLINE", outline);
    return b;
}

inline TLinePoint line(float x1, float y1, float x2, float y2, float width, Index layer) {
    TLinePoint e;
    e.X1 = x1;
    e.Y1 = y1;
    e.X2 = x2;
    e.Y2 = y2;
    e.Width = width;
    e.LayerIndex = layer;
    return e;
}

/// A pin of `net` at (x, y) on copper layers first..last.
inline TPinPoint pinAt(Index net, float x, float y, int first, int last, std::string name = "X-1",
                       Index part = kNone) {
    TPinPoint p;
    p.Net = net;
    p.X = x;
    p.Y = y;
    p.FirstLayer = first;
    p.LastLayer = last;
    p.PinName = std::move(name);
    p.PartIndex = part;
    return p;
}

/// A pad stack spanning copper layers first..last with these pad diameters.
inline TPadStackInfo padStack(int first, int last, std::vector<float> diameters) {
    TPadStackInfo stack;
    stack.FirstLayer = first;
    stack.LastLayer = last;
    stack.Diameters = std::move(diameters);
    return stack;
}

inline TViaPoint viaAt(Index net, float x, float y, Index padStack = 0) {
    TViaPoint v;
    v.Net = net;
    v.X = x;
    v.Y = y;
    v.PadStackIndex = padStack;
    return v;
}

inline TLinePoint arc(float cx, float cy, float r, float x1, float y1, float x2, float y2,
                      bool clockwise, Index layer) {
    TLinePoint e = line(x1, y1, x2, y2, 0, layer);
    e.Kind = 1;
    e.CenterX = cx;
    e.CenterY = cy;
    e.Radius = r;
    e.Clockwise = clockwise ? 1 : 0;
    return e;
}

/// A view of `layer` for the square board's 100 by 100 window.
inline TPcb viewOf(int layer) {
    TPcb pcb;
    pcb.Layer = layer;
    return pcb;
}

/// Renders the board on `layer` into a 100 by 100 window.
inline QImage render(const Board& b, TPcb pcb, const DrawOptions& o = {}) {
    ensureGuiApp();
    return renderLayerImage(b, pcb, QSize(100, 100), o);
}

/// The pixel as 0x00BBGGRR, to compare with the model's colours.
inline TColor colorAt(const QImage& im, int x, int y) {
    const QRgb c = im.pixel(x, y);
    return static_cast<TColor>(qRed(c)) | (static_cast<TColor>(qGreen(c)) << 8) |
           (static_cast<TColor>(qBlue(c)) << 16);
}

/// True when some pixel of the (2r+1)-square around (x, y) has colour c.
inline bool colorNear(const QImage& im, int x, int y, TColor c, int r = 1) {
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (im.rect().contains(x + dx, y + dy) && colorAt(im, x + dx, y + dy) == c)
                return true;
    return false;
}

/// Bounding box of the pixels of colour c (empty when none).
inline QRect boundsOf(const QImage& im, TColor c) {
    QRect r;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (colorAt(im, x, y) == c)
                r |= QRect(x, y, 1, 1);
    return r;
}

/// Bounding box of the pixels within `within` whose colour is none of `background`.
inline QRect inkBounds(const QImage& im, QRect within, std::initializer_list<TColor> background) {
    QRect r;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const TColor c = colorAt(im, x, y);
            if (std::find(background.begin(), background.end(), c) == background.end())
                r |= QRect(x, y, 1, 1);
        }
    return r;
}

} // namespace parvix::test
