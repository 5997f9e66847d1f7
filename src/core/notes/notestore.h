#pragma once

/// @brief Where a layout's notes are kept: one JSON file per layout, named by the content key
/// of its neutral table, in a data folder of the user's (never beside the layout). Written
/// whole and atomically after each change; what another viewer wrote meanwhile is read and
/// merged first, so that neither loses the other's notes. A file that cannot be read is set
/// aside under a new name, never written over.

#include "notes.h"

#include <QString>

namespace parvix {

class NoteStore {
public:
    /// The notes of the layout with content key `key` in `dataDir` (created when first written).
    NoteStore(QString dataDir, QString key);

    /// The program's own data folder for notes: "notes" in the application data location.
    static QString defaultDataDir();

    const QString& dataDir() const { return mDir; }
    const QString& key() const { return mKey; }
    /// The notes file: "<key>.json" in the data folder.
    QString path() const;

    /// The notes on disk: none when there is no file yet. A file that is not a notes file is
    /// renamed aside (see setAside()) and `message` says so and where it went; the notes then
    /// start empty. Never throws for a bad file.
    NoteBook load(QString* message = nullptr) const;

    /// Merges what the file holds now into `book` (the later change of a note wins) and writes
    /// the result, atomically. A damaged file is set aside first, as load() does. Throws
    /// FileError when the file cannot be written; `book` is the merged content either way.
    void save(NoteBook& book, QString* message = nullptr) const;

private:
    /// Reads the file; a damaged one is set aside. Empty when missing.
    NoteBook read(QString* message) const;
    QString setAside(const QString& why) const;

    QString mDir;
    QString mKey;
};

} // namespace parvix
