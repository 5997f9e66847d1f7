// One QGuiApplication for the whole test run: fonts and text need it. It is made before the
// first test and destroyed after the last, while the program is still running.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class GuiApplication : public ::testing::Environment {
public:
    void SetUp() override { mApp = std::make_unique<QGuiApplication>(mArgc, mArgv); }
    void TearDown() override { mApp.reset(); }

private:
    int mArgc = 1;
    char mName[24] = "parvix_render_tests";
    char* mArgv[2] = {mName, nullptr};
    std::unique_ptr<QGuiApplication> mApp;
};

// gtest owns registered environments.
[[maybe_unused]] const ::testing::Environment* const kGuiApplication =
    ::testing::AddGlobalTestEnvironment(new GuiApplication);

} // namespace
