// The render module's entry: the table of what the module offers the tool.

#include "rendercommand.h"
#include "rendermodule.h"

#include <QGuiApplication>

#include <cstring>

namespace {

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
    return std::make_unique<QGuiApplication>(argc, argv);
}

constexpr parvix::cli::RenderModule kModule{&makeApplication, &parvix::cli::writeRender};

} // namespace

extern "C" Q_DECL_EXPORT const parvix::cli::RenderModule* parvixRenderModule(const char* build) {
    return std::strcmp(build, PARVIX_BUILD_KEY) == 0 ? &kModule : nullptr;
}
