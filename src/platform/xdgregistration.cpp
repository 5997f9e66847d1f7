/*
 * Registers the program as the handler of its file types on freedesktop desktops, for the current
 * user only. registerXdg runs a fixed order of steps and stops at the first one that returns an
 * error text: desktop entry, icons, one MIME package per ticked type, the two update tools, then
 * the default-application list. File contents come from built-in resources, and writeFile replaces
 * every file whole. desktopExecProgram and withDefaultApplication only transform text and touch no
 * files.
 */
#include "xdgregistration.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <functional>
#include <vector>

// The templates are linked from a static library: only a reference keeps them in the program.
// Outside any namespace, as the resource's initialiser is declared where this stands.
static void initXdgResources() {
    Q_INIT_RESOURCE(xdg);
}

namespace parvix::platform {

namespace {

const QString kDesktopId = QStringLiteral("parvix.desktop");
const QString kIconName = QStringLiteral("parvix");
const QString kDefaultsSection = QStringLiteral("[Default Applications]");

struct FileType {
    QString mimeType;
    QString package; ///< the shared-mime-info file that declares it
};

const FileType kZipPx{QStringLiteral("application/x-parvix-zip-px"),
                      QStringLiteral("parvix-zip-px.xml")};
const FileType kNeu{QStringLiteral("application/x-parvix-neu"), QStringLiteral("parvix-neu.xml")};

// A missing resource gives an empty array, so the file written from it is empty rather than the
// step failing.
QByteArray resource(const QString& name) {
    initXdgResources();
    QFile file(QStringLiteral(":/parvix/xdg/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

/// Replaces the file as a whole, so that a failed write never leaves half a file behind.
QString writeFile(const QString& path, const QByteArray& content) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create the folder %1.").arg(folder);
    QSaveFile file(path);
    // A short write counts as a failure; without commit, the temporary file is dropped when file
    // goes out of scope, and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return {};
}

QByteArray desktopEntry(const QString& programPath) {
    QString text = QString::fromUtf8(resource(kDesktopId));
    // Only the template's exact line "Exec=parvix %f" is replaced; a template that writes it
    // otherwise keeps its own Exec line.
    text.replace(QStringLiteral("\nExec=parvix %f\n"),
                 QStringLiteral("\nExec=%1 %f\n").arg(desktopExecProgram(programPath)));
    return text.toUtf8();
}

QString writeIcons(const QString& dataHome, const QIcon& icon) {
    // Each square size becomes one PNG, e.g. 48x48 goes to icons/hicolor/48x48/apps/parvix.png;
    // other sizes are skipped, and an icon with no sizes writes nothing.
    for (const QSize size : icon.availableSizes()) {
        if (size.width() != size.height())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A device pixel ratio of 1.0 gives a pixmap of exactly the folder's size in pixels.
        icon.pixmap(size, 1.0).save(&buffer, "PNG");
        const QString path = QStringLiteral("%1/icons/hicolor/%2x%2/apps/%3.png")
                                 .arg(dataHome)
                                 .arg(size.width())
                                 .arg(kIconName);
        if (QString error = writeFile(path, png); !error.isEmpty())
            return error;
    }
    return {};
}

/// Runs one of the desktop's update tools on `folder`; a tool that is not installed is left
/// out, as the desktop then reads the folder itself.
QString runUpdateTool(const QString& tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {folder});
    // Waits up to two minutes; a tool that runs longer or cannot start yields an error with Qt's
    // reason.
    if (!process.waitForFinished(120000))
        return QStringLiteral("%1 %2 did not finish: %3").arg(tool, folder, process.errorString());
    // A crash or a non-zero exit code is an error, and the tool's merged output goes into its
    // text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed: %3")
            .arg(tool, folder, QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

QString setDefaults(const QString& configHome, const QStringList& mimeTypes) {
    const QString path = configHome + QStringLiteral("/mimeapps.list");
    QString list;
    // A missing list starts empty; an unreadable one stops the step, so the user's other entries
    // are not overwritten.
    if (QFile file(path); file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        list = QString::fromUtf8(file.readAll());
    }
    return writeFile(path, withDefaultApplication(list, mimeTypes, kDesktopId).toUtf8());
}

QString absoluteOr(const QByteArray& variable, const QString& fallback) {
    // Relative values are invalid and ignored, as the base directory rules say.
    const QString value = qEnvironmentVariable(variable.constData());
    // E.g. XDG_DATA_HOME set to "data", a relative value, falls back to ~/.local/share.
    return !value.isEmpty() && QDir::isAbsolutePath(value) ? value : fallback;
}

} // namespace

XdgTarget userXdgTarget() {
    const QString home = QDir::homePath();
    XdgTarget target;
    target.dataHome = absoluteOr("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    target.configHome = absoluteOr("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    target.programPath = QCoreApplication::applicationFilePath();
    // Outside a GUI application the icon stays empty, and writeIcons then writes no icons.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        target.icon = QGuiApplication::windowIcon();
    return target;
}

QString registerXdg(const XdgTarget& target, bool neu, bool zipPx) {
    std::vector<FileType> types;
    if (zipPx)
        types.push_back(kZipPx);
    if (neu)
        types.push_back(kNeu);
    const QString applications = target.dataHome + QStringLiteral("/applications");
    const QString mime = target.dataHome + QStringLiteral("/mime");

    // Each step runs only when everything before it worked.
    std::vector<std::function<QString()>> steps{
        [&] {
            return writeFile(applications + QLatin1Char('/') + kDesktopId,
                             desktopEntry(target.programPath));
        },
        [&] { return writeIcons(target.dataHome, target.icon); },
    };
    QStringList mimeTypes;
    for (const FileType& type : types) {
        // type refers into types, which is not changed after this loop, so the reference still
        // holds when the steps run.
        steps.emplace_back([&mime, &type] {
            return writeFile(mime + QStringLiteral("/packages/") + type.package,
                             resource(type.package));
        });
        mimeTypes.append(type.mimeType);
    }
    // The update tools run after the packages and the desktop entry are written, so what they
    // build includes them.
    steps.emplace_back([&] { return runUpdateTool(QStringLiteral("update-mime-database"), mime); });
    steps.emplace_back(
        [&] { return runUpdateTool(QStringLiteral("update-desktop-database"), applications); });
    // With no type ticked, mimeapps.list is left alone, while the desktop entry, icons and tools
    // still run.
    if (!mimeTypes.isEmpty())
        steps.emplace_back([&] { return setDefaults(target.configHome, mimeTypes); });

    for (const auto& step : steps)
        if (QString error = step(); !error.isEmpty())
            return error;
    return {};
}

QString desktopExecProgram(const QString& path) {
    // Any of these characters quotes the whole path; inside the quotes, a double quote, backquote,
    // dollar sign or backslash gets a backslash.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool quote =
        std::any_of(path.begin(), path.end(), [](QChar c) { return reserved.contains(c); });
    QString exec;
    if (quote)
        exec += QLatin1Char('"');
    for (const QChar c : path) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                      c == QLatin1Char('\\')))
            exec += QLatin1Char('\\');
        exec += c;
        // Percent signs are doubled in every case, so "/opt/100%/parvix" becomes
        // "/opt/100%%/parvix" and is not read as a field code.
        if (c == QLatin1Char('%'))
            exec += QLatin1Char('%');
    }
    if (quote)
        exec += QLatin1Char('"');
    // The string value escapes come on top of the quoting: one backslash inside quotes is four.
    QString value;
    // Line feeds, tabs and carriage returns become two-character escapes, so the value stays on
    // its one line of the file.
    for (const QChar c : exec) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString withDefaultApplication(const QString& list, const QStringList& mimeTypes,
                               const QString& desktopId) {
    // An empty list splits into one empty line, which is then dropped; such a file is handled like
    // one without the section.
    QStringList lines = list.split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast(); // the final line break, written back below
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size() && start < 0; ++i)
        if (lines[i].trimmed() == kDefaultsSection)
            start = i;
    // A file without the section gets it appended, after a blank line when the file ends in text.
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(kDefaultsSection);
        start = lines.size() - 1;
    }
    qsizetype end = start + 1;
    // The section runs to the next line starting with '[' or to the end of the list.
    while (end < lines.size() && !lines[end].startsWith(QLatin1Char('[')))
        ++end;
    // New keys go after the section's last entry, before the blank lines that end it.
    qsizetype insertAt = end;
    while (insertAt > start + 1 && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;

    for (const QString& type : mimeTypes) {
        QStringList apps{desktopId};
        qsizetype at = -1;
        // Only the first line for the type within the section is used; blanks around the key are
        // ignored.
        for (qsizetype i = start + 1; i < end && at < 0; ++i) {
            const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
            if (eq > 0 && lines[i].left(eq).trimmed() == type)
                at = i;
        }
        if (at >= 0) {
            const QString old = lines[at].mid(lines[at].indexOf(QLatin1Char('=')) + 1);
            // The program comes first and any earlier mention of it is dropped, so
            // "a.desktop;parvix.desktop;" becomes "parvix.desktop;a.desktop;".
            for (const QString& app : old.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (app.trimmed() != desktopId)
                    apps.append(app.trimmed());
        }
        const QString line =
            type + QLatin1Char('=') + apps.join(QLatin1Char(';')) + QLatin1Char(';');
        if (at >= 0) {
            lines[at] = line;
        } else {
            // insertAt and end move along with each inserted line, so several new types keep their
            // order and the section's end stays right.
            lines.insert(insertAt++, line);
            ++end;
        }
    }
    // The result always ends with exactly one line break, whatever the input ended with.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace parvix::platform
