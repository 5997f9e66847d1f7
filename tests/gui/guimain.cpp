// Widget tests run in one QApplication on the offscreen platform.

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARVIX_TESTS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PARVIX_TESTS_ASAN 1
#endif

#ifdef PARVIX_TESTS_ASAN
// Qt PDF (6.4) keeps what it allocated for a document that fails to load: a locked PDF opened
// without its password, a damaged one. The leak checker is told so here, where the tests that open
// such files run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Pdf.so\n";
}
#endif

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Whatever a test keeps goes to a test location, never into the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
