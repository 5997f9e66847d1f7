#pragma once

/// @brief Finds one companion table of a layout next to its neutral file (same folder or same
/// archive) and opens it as a readable stream. The companion's name follows from the neutral
/// file's name (see companionName()); a missing companion is reported to the user with "No
/// equivalent wire-file found" (folder) or "No equivalent wire-file found in ZIP file" (archive),
/// and the locator then holds no stream. What a missing table means is the caller's decision.

#include "archivesettings.h"
#include "bytestream.h"

#include <QString>

#include <memory>

namespace parvix {

class Interaction;

class twstream {
public:
    static const QString kNotFound;      ///< "No equivalent wire-file found"
    static const QString kNotFoundInZip; ///< "No equivalent wire-file found in ZIP file"

    /// Locates the companion of `kind` ("brd", "pad", "sym", "Comp", "Props"; letter case does
    /// not matter). `container` and `neutralName` are the input set's neutral container and name.
    /// Folder mode derives the companion from `container`, the neutral file's full path, and
    /// takes the file of exactly that name, else the only file of the folder whose name differs
    /// from it just in letter case. Archive mode derives it from `neutralName` and takes the
    /// first member of that name ignoring case, extracting it with the settings' password (a
    /// password the user types after that one failed is written back). Throws FileError when the
    /// companion exists but cannot be read, or several folder files fit ignoring case;
    /// ArchiveError when the archive or the member cannot be read.
    static twstream Create(const QString& container, const QString& kind,
                           const QString& neutralName, Interaction& ui, ArchiveSettings& settings);

    twstream(twstream&&) noexcept;
    twstream& operator=(twstream&&) noexcept;
    ~twstream();

    /// The open stream, or null when the companion was not found.
    ByteStream* Stream() const noexcept { return mStream.get(); }
    /// Folder mode: the companion file's full path (the derived one when it was not found);
    /// archive mode: the archive's path.
    const QString& Path() const noexcept { return mPath; }
    /// The companion's file or member name as found (the derived name when it was not found;
    /// empty when the neutral name has no companion of this kind).
    const QString& Name() const noexcept { return mName; }
    bool archiveMode() const noexcept { return mArchiveMode; }

private:
    twstream() = default;

    QString mPath;
    QString mName;
    bool mArchiveMode = false;
    std::unique_ptr<ByteStream> mStream;
};

} // namespace parvix
