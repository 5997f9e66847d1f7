#include "twstream.h"

#include "../errors.h"
#include "../interaction.h"
#include "archive.h"
#include "inputnames.h"

#include <QDir>
#include <QFileInfo>

namespace parvix {

const QString twstream::kNotFound = QStringLiteral("No equivalent wire-file found");
const QString twstream::kNotFoundInZip =
    QStringLiteral("No equivalent wire-file found in ZIP file");

twstream::twstream(twstream&&) noexcept = default;
twstream& twstream::operator=(twstream&&) noexcept = default;
twstream::~twstream() = default;

namespace {

/// The folder file for a derived path: the exact name, else the one name that differs only in
/// letter case; empty when there is none.
QString findInFolder(const QString& derivedPath) {
    const QFileInfo derived(derivedPath);
    if (derived.isFile())
        return derived.absoluteFilePath();
    // There, but no file to read (a folder, a device, a pipe, a link to nothing): said so, rather
    // than taken for missing or opened.
    if (derived.exists() || derived.isSymLink())
        requireRegularFile(derivedPath);
    const QDir folder = derived.absoluteDir();
    QStringList matches;
    for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (f.compare(derived.fileName(), Qt::CaseInsensitive) == 0)
            matches << f;
    if (matches.size() > 1)
        throw FileError(QStringLiteral("Several files in \"%1\" match \"%2\" ignoring letter "
                                       "case: %3")
                            .arg(QDir::toNativeSeparators(folder.absolutePath()),
                                 displayName(derived.fileName()),
                                 displayName(matches.join(QStringLiteral(", ")))),
                        derivedPath);
    return matches.isEmpty() ? QString() : folder.filePath(matches.front());
}

/// The archive member for a derived name: the first of exactly that name, else the one that
/// differs only in letter case; none when there is none. Several of the latter are an error.
std::optional<std::int64_t> findMember(const Archive& archive, const QString& name) {
    if (const std::optional<std::int64_t> exact = archive.find(name))
        return exact;
    std::optional<std::int64_t> found;
    QStringList matches;
    const std::vector<QString>& names = archive.memberNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!found)
            found = static_cast<std::int64_t>(i);
        matches << displayName(names[i]);
    }
    if (matches.size() > 1)
        throw FileError(QStringLiteral("Several members of \"%1\" match \"%2\" ignoring letter "
                                       "case: %3")
                            .arg(QDir::toNativeSeparators(archive.path()), displayName(name),
                                 matches.join(QStringLiteral(", "))),
                        archive.path());
    return found;
}

} // namespace

twstream twstream::Create(const QString& container, const QString& kind, const QString& neutralName,
                          Interaction& ui, ArchiveSettings& settings) {
    twstream w;
    w.mArchiveMode = isArchivePath(container);
    if (!w.mArchiveMode) {
        // The naming rule is applied to the file's own name within its folder: applied to the
        // whole path, a "pins..." name (which the rule looks for at the start) never matched, so
        // such a layout could not be opened from a folder at all.
        const QFileInfo neutral(container);
        const QString derived = companionName(neutral.fileName(), kind);
        w.mPath = derived.isEmpty() ? QString() : neutral.dir().filePath(derived);
        w.mName = derived;
        const QString found = w.mPath.isEmpty() ? QString() : findInFolder(w.mPath);
        if (found.isEmpty()) {
            ui.information(
                derived.isEmpty()
                    ? QStringLiteral("%1 (no %2 table goes with \"%3\")")
                          .arg(kNotFound, kind.toLower(), displayName(neutral.fileName()))
                    : QStringLiteral("%1: \"%2\"")
                          .arg(kNotFound, displayName(QDir::toNativeSeparators(w.mPath))));
            return w;
        }
        w.mPath = found;
        w.mName = QFileInfo(found).fileName();
        w.mStream = std::make_unique<FileStream>(found);
        return w;
    }

    w.mPath = container;
    w.mName = companionName(neutralName, kind);
    std::optional<std::int64_t> index;
    std::optional<Archive> archive;
    if (!w.mName.isEmpty()) {
        archive.emplace(container, settings);
        index = findMember(*archive, w.mName);
    }
    if (!index) {
        ui.information(w.mName.isEmpty()
                           ? QStringLiteral("%1 (no %2 table goes with \"%3\")")
                                 .arg(kNotFoundInZip, kind.toLower(), displayName(neutralName))
                           : QStringLiteral("%1: \"%2\" in \"%3\"")
                                 .arg(kNotFoundInZip, displayName(w.mName),
                                      displayName(QDir::toNativeSeparators(container))));
        return w;
    }
    w.mName = archive->memberNames()[static_cast<std::size_t>(*index)];
    w.mStream = std::make_unique<MemoryStream>(extractAsking(*archive, *index, ui, settings));
    return w;
}

} // namespace parvix
