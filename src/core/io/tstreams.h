#pragma once

/// @brief The input set of one load: the chosen neutral file and optional bill of materials,
/// from loose files in a folder or from one ZIP archive, with their names and readable streams.
///
/// Create() lets the user pick a file (open dialog) unless one is given, lists the folder's or
/// archive's candidates in a ChoiceModel, waits for the choice through the interaction interface
/// (no wait when there is exactly one neutral candidate and no bill of materials), and records
/// the choice. A cancelled choice, or a folder or archive without any neutral candidate (after
/// its message), leaves the set without a neutral name; openNeutralStream() then ends the load
/// quietly with LoadAbort. The set owns its archive and streams; destroying it frees them.

#include "archive.h"
#include "archivesettings.h"
#include "bytestream.h"
#include "choicemodel.h"

#include <QString>

#include <memory>
#include <optional>

namespace parvix {

class Interaction;
struct NeutralInput;

class tstreams {
public:
    /// Messages shown when there is nothing to choose.
    static const QString kNoRteInZip;    ///< "No RTE file found in ZIP file"
    static const QString kNoRteInFolder; ///< "No neutral file found in folder"

    /// Resolves the input set. `path` is empty, a folder (the open dialog starts there) or an
    /// existing file (no dialog). `settings` gives the archive password and bound; a password the
    /// user types after the given one failed is written back, so later look-ups of this load use
    /// it. `ui` and `settings` must outlive the set (later extractions may ask for a password).
    /// Throws FileError/ArchiveError when a chosen file or archive cannot be read.
    static tstreams Create(const QString& path, Interaction& ui, ArchiveSettings& settings);

    tstreams(tstreams&&) noexcept;
    tstreams& operator=(tstreams&&) noexcept;
    ~tstreams();

    /// True when the chosen file is an archive.
    bool archiveMode() const noexcept { return mArchive != nullptr; }
    /// Chosen neutral member or file name; empty after a cancel.
    const QString& neutralName() const noexcept { return mNeutralName; }
    /// The archive's path, or the neutral file's full path.
    const QString& neutralContainer() const noexcept { return mNeutralContainer; }
    /// Chosen bill of materials (member or file name); empty when none.
    const QString& bomName() const noexcept { return mBomName; }
    /// The archive's path, or the bill of materials' full path; empty when none.
    const QString& bomContainer() const noexcept { return mBomContainer; }

    /// Makes the neutral stream readable: extracts the chosen member (archive mode); in a folder
    /// the file was opened by Create(). Throws LoadAbort when there is no neutral name or the
    /// member is gone, ArchiveError when it cannot be extracted.
    ByteStream& openNeutralStream();
    /// Makes the bill of materials' stream readable when one was chosen (archive mode: extracts
    /// it); null when none was chosen or the member is gone.
    ByteStream* openBomStream();
    /// Frees the neutral stream's bytes once the neutral file has been parsed.
    void closeNeutralStream();

    ByteStream* neutralStream() const noexcept { return mNeutralStream.get(); }
    ByteStream* bomStream() const noexcept { return mBomStream.get(); }

    /// What the neutral reader takes: the neutral container, name and stream (null until
    /// openNeutralStream()), and the chosen bill of materials' name.
    NeutralInput neutralInput() const;

    /// The choice as the user left it: lists, headers, selections and the two hints ("Show
    /// Neutral File Header", "Show BOM Header").
    const ChoiceModel& choice() const noexcept { return mChoice; }

private:
    tstreams(Interaction& ui, ArchiveSettings& settings);

    void listFolder(const QString& chosenFile);
    void listArchive(const QString& chosenFile);
    QByteArray extract(std::int64_t index);

    Interaction* mUi;
    ArchiveSettings* mSettings;
    std::unique_ptr<Archive> mArchive;
    ChoiceModel mChoice;
    QString mNeutralName;
    QString mNeutralContainer;
    QString mBomName;
    QString mBomContainer;
    std::unique_ptr<ByteStream> mNeutralStream;
    std::unique_ptr<ByteStream> mBomStream;
};

} // namespace parvix
