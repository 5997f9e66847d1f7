/*
 * Gives the render command its function table: loaded once from the PARVIX_RENDER_MODULE module
 * when that is defined, else taken from the entry linked into the tool.
 */
#include "rendermodule.h"

#ifdef PARVIX_RENDER_MODULE
#include "commandmodule.h"
#endif

namespace parvix::cli {

#ifdef PARVIX_RENDER_MODULE

const RenderModule& renderModule() {
    static const RenderModule& module = loadModuleTable<RenderModule>(
        PARVIX_RENDER_MODULE, kRenderModuleEntry, QStringLiteral("render"), PARVIX_BUILD_KEY);
    return module;
}

#else

const RenderModule& renderModule() {
    return *parvixRenderModule(PARVIX_BUILD_KEY);
}

#endif

} // namespace parvix::cli
