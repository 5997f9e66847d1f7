#pragma once

// Shared by the benchmarks that draw: a board window's surface image, and a main() with a
// QGuiApplication (offscreen unless told otherwise) for fonts and painting.

#include "core/model/board.h"
#include "core/render/viewgeometry.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace parvix::bench {

/// Fits `pcb` to a 1600 x 1000 window on the board and makes its surface image, as the window
/// keeps it; a null image, the case skipped, when it cannot be made.
inline QImage windowSurface(TPcb& pcb, const Board& board, benchmark::State& state) {
    pcb.Rotation = OptimalRotation(board);
    const QSize size = fitView(pcb, board, QSize(1600, 1000));
    QImage surface(size, QImage::Format_RGB32);
    if (surface.isNull())
        state.SkipWithError("surface image could not be made");
    return surface;
}

inline int runGuiBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace parvix::bench
