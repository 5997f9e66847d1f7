// "-r" and "-R" at the viewer's start: registration into temporary XDG folders, no window.

#include "app/viewerstart.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace parvix;

namespace {

/// Sets an environment variable for the scope and restores what was there before.
class ScopedEnv {
public:
    // Whether the variable was set is remembered apart from its value, so the destructor can tell
    // a variable set to an empty value from an absent one and unsets only the absent one.
    ScopedEnv(const char* name, const QString& value) : mName(name) {
        if (qEnvironmentVariableIsSet(name))
            mOld = qgetenv(name);
        qputenv(name, value.toUtf8());
    }
    // Both ScopedEnv objects in a test are locals, so they are destroyed in reverse order of
    // construction, each restoring its own variable.
    ~ScopedEnv() {
        if (mOld)
            qputenv(mName, *mOld);
        else
            qunsetenv(mName);
    }
    // Copying is deleted so that exactly one destructor restores the variable; a copy would
    // restore or unset it a second time.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Keeps the pointer it was given, not a copy of the text; every caller here passes a string
    // literal, which outlives the object.
    const char* mName;
    std::optional<QByteArray> mOld;
};

/// Counts windows shown anywhere in the application.
class ShownWindows : public QObject {
public:
    int count = 0;
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    // Returning false only watches the events, so every window still gets its Show event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            ++count;
        return false;
    }
};

TEST(RegisterStart, RegistersBothTypesAndEndsWithoutAWindow) {
    // Each option runs in fresh temporary folders, so files left by "-r" cannot make the "-R" run
    // pass.
    for (const char* option : {"-r", "-R"}) {
        QTemporaryDir tmp;
        const ScopedEnv data("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")));
        const ScopedEnv config("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")));
        ShownWindows shown;
        EXPECT_EQ(runViewer({QString::fromLatin1(option), QStringLiteral("ignored.neu")}), 0)
            << option;
        EXPECT_EQ(shown.count, 0) << option;
        // The desktop entry and one MIME package per file type, all expected under the temporary
        // XDG_DATA_HOME.
        for (const char* file : {"applications/parvix.desktop", "mime/packages/parvix-neu.xml",
                                 "mime/packages/parvix-zip-px.xml"})
            EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("data/") + QLatin1String(file))))
                << option << " " << file;
    }
}

TEST(RegisterStart, FailureEndsWithNonZeroStatusAndTheReasonOnStandardError) {
    QTemporaryDir tmp;
    // A plain file takes the place of the data home, so creating the "applications" folder beneath
    // it must fail.
    const QString notAFolder = tmp.filePath(QStringLiteral("file"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const ScopedEnv data("XDG_DATA_HOME", notAFolder);
    const ScopedEnv config("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("config")));
    // Standard error is captured from here until GetCapturedStderr, which returns it and ends the
    // capture.
    testing::internal::CaptureStderr();
    const int status = runViewer({QStringLiteral("-r")});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    // The reason must name the folder that could not be made, e.g. "<tmp>/file/applications".
    EXPECT_NE(err.find(notAFolder.toStdString() + "/applications"), std::string::npos) << err;
}

} // namespace
