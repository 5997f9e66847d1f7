// Linux desktop registration into temporary XDG folders, checked with the desktop's own tools.

#include "platform/xdgregistration.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::platform;

namespace {

// The MIME types the registration defines; gio's content types and xdg-mime's defaults are
// compared against them.
constexpr auto kNeuType = "application/x-parvix-neu";
constexpr auto kZipPxType = "application/x-parvix-zip-px";

/// The first of `tools` that is not installed, empty when all are.
QString missingTool(std::initializer_list<const char*> tools) {
    // Checks the tools in the order given and reports only the first one missing.
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    return {};
}

// An if statement whose body is GTEST_SKIP, which returns from the test; the init-statement keeps
// "missing" local to the check, so the macro must be the first statement of a test.
#define SKIP_WITHOUT(...)                                                                          \
    if (const QString missing = missingTool({__VA_ARGS__}); !missing.isEmpty())                    \
    GTEST_SKIP() << missing.toStdString() << " is not installed (Debian: xdg-utils, "              \
                 << "shared-mime-info, desktop-file-utils, libglib2.0-bin)"

/// Temporary data and config homes, and the desktop tools run against them only.
class XdgRegistration : public testing::Test {
protected:
    // QTemporaryDir removes the folder when the fixture is destroyed after each test.
    QTemporaryDir tmp;
    XdgTarget target;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        target.dataHome = tmp.filePath(QStringLiteral("data"));
        target.configHome = tmp.filePath(QStringLiteral("config"));
        // By default the test executable itself is registered; the quoting test replaces it with a
        // script it can launch.
        target.programPath = QCoreApplication::applicationFilePath();
    }

    /// Runs a tool as a desktop session of a user whose home is the temporary folder would;
    /// returns its standard output, trimmed.
    QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The session variables of the desktop running the tests are dropped so the tools do not
        // take a desktop-specific path that would ignore the temporary folders.
        for (const char* session :
             {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
              "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "XDG_MENU_PREFIX"})
            env.remove(QString::fromLatin1(session));
        // HOME points into the temporary folder, so no tool reads or writes the real user's home.
        env.insert(QStringLiteral("HOME"), tmp.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), target.dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), target.configHome);
        // The system folders are given explicitly, so only the temporary data and config homes add
        // anything user-specific.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        // Waits at most 60 seconds; a tool still running by then yields whatever output it has
        // produced.
        process.waitForFinished(60000);
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QString contentType(const QString& path) {
        const QString out =
            run(QStringLiteral("gio"), {QStringLiteral("info"), QStringLiteral("-a"),
                                        QStringLiteral("standard::content-type"), path});
        // gio prints a line such as "standard::content-type: application/zip"; the text after the
        // label, here "application/zip", is the result, and it is empty when the label is missing.
        return out.section(QStringLiteral("standard::content-type: "), 1).trimmed();
    }

    QString defaultApp(const char* mimeType) {
        // Prints the desktop file of the default application, e.g. "parvix.desktop", or nothing
        // when there is none.
        return run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                QString::fromLatin1(mimeType)});
    }

    /// A real archive and a real neutral table under the given names.
    QString sample(const QString& name) {
        // Names ending in ".neu" in any case get the text table and all other names the zip
        // archive, so detection by contents sees real files of each kind.
        const QString source = name.endsWith(QStringLiteral(".neu"), Qt::CaseInsensitive)
                                   ? QStringLiteral("samples/real-4layer/board_rte.txt")
                                   : QStringLiteral("samples/real-4layer.zip-px");
        const QString path = tmp.filePath(name);
        // EXPECT, not ASSERT: a failed copy is reported, but the path is still returned and the
        // test goes on.
        EXPECT_TRUE(QFile::copy(test::dataPath(source), path));
        return path;
    }

    QString textOf(const QString& path) {
        QFile file(path);
        // A file that cannot be opened reads as empty text, so a missing file fails checks as an
        // empty one does.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST_F(XdgRegistration, DesktopKnowsBothTypesByNameAndOpensThemWithTheViewer) {
    SKIP_WITHOUT("update-mime-database", "update-desktop-database", "gio", "xdg-mime");
    // Another application, the default for one of our types and for plain text before.
    test::writeFile(target.dataHome + QStringLiteral("/applications/other.desktop"),
                    "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\n"
                    "MimeType=text/plain;application/x-parvix-neu;\n");
    // A list written beforehand by another application; its "Added Associations" section must come
    // through unchanged.
    const QString mimeapps = target.configHome + QStringLiteral("/mimeapps.list");
    test::writeFile(mimeapps, "[Added Associations]\ntext/plain=other.desktop;\n\n"
                              "[Default Applications]\ntext/plain=other.desktop;\n"
                              "application/x-parvix-neu=other.desktop;\n");
    // A 32 by 32 icon, which is expected back as a 32 by 32 PNG in the hicolor theme.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::green);
    target.icon = QIcon(pixmap);

    ASSERT_EQ(registerXdg(target, true, true), QString());

    // Upper-case names check that the file names are matched without regard to case.
    for (const char* name : {"board.zip-px", "BOARD.ZIP-PX"})
        EXPECT_EQ(contentType(sample(QString::fromLatin1(name))), QString::fromLatin1(kZipPxType))
            << name;
    for (const char* name : {"board.neu", "PINS.NEU"})
        EXPECT_EQ(contentType(sample(QString::fromLatin1(name))), QString::fromLatin1(kNeuType))
            << name;
    EXPECT_EQ(defaultApp(kZipPxType), QStringLiteral("parvix.desktop"));
    // The viewer replaces other.desktop, which was the default for the neu type before.
    EXPECT_EQ(defaultApp(kNeuType), QStringLiteral("parvix.desktop"));
    // text/plain is not one of the viewer's types, so its default must stay as it was.
    EXPECT_EQ(defaultApp("text/plain"), QStringLiteral("other.desktop"));
    EXPECT_TRUE(textOf(mimeapps).contains(
        QStringLiteral("[Added Associations]\ntext/plain=other.desktop;\n")));
    EXPECT_EQ(
        QImage(target.dataHome + QStringLiteral("/icons/hicolor/32x32/apps/parvix.png")).size(),
        QSize(32, 32));
}

TEST_F(XdgRegistration, OnlyTickedTypesAreRegisteredAndALaterRegistrationKeepsEarlierOnes) {
    SKIP_WITHOUT("update-mime-database", "gio");
    const QString archive = sample(QStringLiteral("board.zip-px"));
    const QString table = sample(QStringLiteral("board.neu"));

    ASSERT_EQ(registerXdg(target, true, false), QString());
    EXPECT_EQ(contentType(table), QString::fromLatin1(kNeuType));
    // With zip-px not chosen, the archive is still recognised by its contents as a plain zip.
    EXPECT_EQ(contentType(archive), QStringLiteral("application/zip"));
    EXPECT_FALSE(textOf(target.configHome + QStringLiteral("/mimeapps.list"))
                     .contains(QString::fromLatin1(kZipPxType)));

    // A second registration with only zip-px chosen must leave the neu type in place.
    ASSERT_EQ(registerXdg(target, false, true), QString());
    EXPECT_EQ(contentType(table), QString::fromLatin1(kNeuType));
    EXPECT_EQ(contentType(archive), QString::fromLatin1(kZipPxType));
}

TEST_F(XdgRegistration, DesktopEntryIsValidAndStartsAProgramWhosePathNeedsQuoting) {
    SKIP_WITHOUT("desktop-file-validate", "gio");
    // No percent sign: GLib looks for the program before it turns "%%" back into "%".
    const QString folder =
        tmp.filePath(QStringLiteral("dir with \"quotes\" 'apos' $HOME `x` back\\slash ;&*#()"));
    ASSERT_TRUE(QDir().mkpath(folder));
    target.programPath = folder + QStringLiteral("/viewer");
    // The script writes its first argument into "opened" beside itself, showing which file it was
    // started with.
    test::writeFile(target.programPath,
                    "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n");
    // The script must be executable for gio to start it.
    QFile::setPermissions(target.programPath,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString entry = target.dataHome + QStringLiteral("/applications/parvix.desktop");
    // The status stays -1 if the validator does not exit normally, which fails the check.
    const auto expectValid = [&] {
        int status = -1;
        const QString complaints = run(QStringLiteral("desktop-file-validate"), {entry}, &status);
        EXPECT_EQ(status, 0) << target.programPath.toStdString() << ": "
                             << complaints.toStdString();
    };
    // Unescaped, "% b" would read as a field code.
    const QString launched = target.programPath;
    // This path, containing "%", is only registered and validated; it does not exist and is never
    // launched.
    target.programPath = folder + QStringLiteral("/100% b/viewer");
    ASSERT_EQ(registerXdg(target, true, true), QString());
    expectValid();
    target.programPath = launched;
    // Registering again with the launchable path overwrites the entry written just before.
    ASSERT_EQ(registerXdg(target, true, true), QString());
    expectValid();

    // The sample name contains a blank, so the file argument too must survive the Exec line's
    // quoting.
    const QString layout = sample(QStringLiteral("a board.neu"));
    run(QStringLiteral("gio"), {QStringLiteral("launch"), entry, layout});
    const QString opened = folder + QStringLiteral("/opened");
    // The launch may return before the script has run; this polls up to 100 times 50 ms, 5 seconds
    // in all.
    for (int i = 0; i < 100 && textOf(opened).isEmpty(); ++i)
        QThread::msleep(50);
    EXPECT_EQ(textOf(opened), layout);
}

TEST_F(XdgRegistration, FailureNamesWhatCouldNotBeWrittenAndStops) {
    // A file where the data home belongs makes creating its "applications" folder fail.
    test::writeFile(target.dataHome, "a file where the data folder belongs");
    const QString error = registerXdg(target, true, true);
    EXPECT_TRUE(error.contains(target.dataHome + QStringLiteral("/applications")))
        << error.toStdString();
    // The config home must not exist afterwards: registration stops at the first failure, before
    // it writes any configuration.
    EXPECT_FALSE(QFile::exists(target.configHome));
}

// A case name, the mimeapps.list text before, and the text expected after.
struct DefaultsCase {
    const char* name;
    const char* before;
    const char* after;
};

void PrintTo(const DefaultsCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultApplication : public testing::TestWithParam<DefaultsCase> {};

TEST_P(DefaultApplication, PutsTheViewerFirstAndKeepsEveryOtherLine) {
    const DefaultsCase& c = GetParam();
    // Types "a/x" and "a/y" are made to default to "v.desktop" in the given list text.
    EXPECT_EQ(withDefaultApplication(QString::fromUtf8(c.before),
                                     {QStringLiteral("a/x"), QStringLiteral("a/y")},
                                     QStringLiteral("v.desktop")),
              QString::fromUtf8(c.after));
}

// In "EarlierDefaultsStayAsFallbacks" the viewer goes first, earlier entries follow with the
// blanks around "=" dropped and a closing ";" added, the missing "a/y" line is appended at the end
// of its section, and "Removed Associations" stays as it was; in "AlreadyFirstIsNotRepeated" the
// later "v.desktop" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Lists, DefaultApplication,
    testing::Values(
        DefaultsCase{"NoFile", "", "[Default Applications]\na/x=v.desktop;\na/y=v.desktop;\n"},
        DefaultsCase{"NoSectionNoFinalLineBreak", "[Added Associations]\na/x=o.desktop;",
                     "[Added Associations]\na/x=o.desktop;\n\n[Default Applications]\n"
                     "a/x=v.desktop;\na/y=v.desktop;\n"},
        DefaultsCase{"EarlierDefaultsStayAsFallbacks",
                     "# mine\n[Default Applications]\na/x = o.desktop;p.desktop\nb/z=o.desktop;\n\n"
                     "[Removed Associations]\na/y=v.desktop;\n",
                     "# mine\n[Default Applications]\na/x=v.desktop;o.desktop;p.desktop;\n"
                     "b/z=o.desktop;\na/y=v.desktop;\n\n[Removed Associations]\na/y=v.desktop;\n"},
        DefaultsCase{"AlreadyFirstIsNotRepeated",
                     "[Default Applications]\na/x=o.desktop;v.desktop;\na/y=v.desktop;\n",
                     "[Default Applications]\na/x=v.desktop;o.desktop;\na/y=v.desktop;\n"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
