#pragma once

/// @brief The render command's module: what draws (Qt Gui, Qt SVG) is loaded only when `render`
/// runs, so that every other command starts without the graphics libraries. The module uses the
/// core as the tool holds it; it is found beside the tool, else in the installed module folder.
/// Where the build links the command into the tool instead, the same table comes from within.

#include "core/model/board.h"
#include "renderargs.h"

#include <QSize>

#include <memory>

class QCoreApplication;

namespace parvix::cli {

/// What the module offers the tool.
struct RenderModule {
    /// The application object drawing needs (a QGuiApplication, made from the tool's arguments).
    std::unique_ptr<QCoreApplication> (*makeApplication)(int& argc, char** argv);
    /// rendercommand.h's writeRender.
    QSize (*writeRender)(Board& board, const RenderArgs& args);
};

/// The module's one entry, by which the tool finds the table: null when `build` is not the build
/// the module was made with (a module of another build would misread the tool's data).
extern "C" const RenderModule* parvixRenderModule(const char* build);
/// The name of that entry.
inline constexpr const char* kRenderModuleEntry = "parvixRenderModule";

/// The render module, loaded on the first call. Throws parvix::Error naming where it looked when
/// the module is missing, cannot be loaded or is of another build.
const RenderModule& renderModule();

} // namespace parvix::cli
