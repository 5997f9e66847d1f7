/*
 * Keeps one layout's notes in a JSON file named by its key inside a data folder, so that several
 * viewers can share it. read turns a missing file into an empty book, and a damaged one into an
 * empty book after setAside renames it. load wraps read so that every Error becomes a message.
 * save takes a lock file, merges the file's current notes into the caller's book, and writes the
 * result in one piece.
 */
#include "notestore.h"

#include "../errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace parvix {

NoteStore::NoteStore(QString dataDir, QString key)
    : mDir(std::move(dataDir)), mKey(std::move(key)) {}

QString NoteStore::defaultDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/notes");
}

QString NoteStore::path() const {
    return QDir(mDir).filePath(mKey + QStringLiteral(".json"));
}

// The damaged file becomes key.damaged-<UTC time>.json, with -2, -3 and so on added until the name
// is free, so two failures in the same second keep both files. When the rename fails, FileError
// leaves the file as it is, and a save in progress stops before writing over it.
QString NoteStore::setAside(const QString& why) const {
    const QString stem = QDir(mDir).filePath(
        mKey + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    QString aside = stem + QStringLiteral(".json");
    for (int i = 2; QFileInfo::exists(aside); ++i)
        aside = stem + QStringLiteral("-%1.json").arg(i);
    if (!QFile::rename(path(), aside))
        throw FileError(QStringLiteral("The notes file %1 cannot be read (%2) and cannot be set "
                                       "aside as %3; it is left as it is and notes are not saved")
                            .arg(path(), why, aside),
                        path());
    return QStringLiteral("The notes file %1 cannot be read (%2). It was kept as %3; the notes "
                          "of this layout start empty.")
        .arg(path(), why, aside);
}

NoteBook NoteStore::read(QString* message) const {
    QFile f(path());
    if (!f.exists())
        return {};
    // A file that exists but cannot be opened throws instead of being set aside, because its
    // content was never read.
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(
            QStringLiteral("The notes file %1 cannot be opened: %2").arg(path(), f.errorString()),
            path());
    const QByteArray bytes = f.readAll();
    f.close();
    QString why;
    // Invalid JSON, a value that is not an object and an Error from fromJson all end in setAside.
    // Only a good file returns from inside the try.
    try {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError)
            why = QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset);
        else if (!doc.isObject())
            why = QStringLiteral("no JSON object");
        else
            return NoteBook::fromJson(doc.object(), path());
    } catch (const Error& e) {
        why = e.message();
    }
    const QString said = setAside(why);
    if (message)
        *message = said;
    return {};
}

// An Error from read is never passed on: its message goes to `message` and the book comes back
// empty.
NoteBook NoteStore::load(QString* message) const {
    try {
        return read(message);
    } catch (const Error& e) {
        if (message)
            *message = e.message();
        return {};
    }
}

void NoteStore::save(NoteBook& book, QString* message) const {
    if (!QDir().mkpath(mDir))
        throw FileError(QStringLiteral("The notes folder %1 cannot be made").arg(mDir), mDir);
    // Another viewer's save between our reading and our writing would be lost: one at a time.
    // A lock that cannot be had within a few seconds is stale or stuck; save all the same.
    QLockFile lock(path() + QStringLiteral(".lock"));
    // A lock file older than 10 s counts as stale and may be taken over. tryLock waits up to 3 s.
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(3000);
    // Merging the file's notes into `book` before writing keeps another viewer's newer notes and
    // leaves them in the caller's book as well. If read throws, the save ends before anything is
    // written, and the QLockFile destructor releases a lock it holds.
    book.merge(read(message));
    // QSaveFile writes to a temporary file and replaces the notes file only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile out(path());
    if (!out.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("The notes file %1 cannot be written: %2")
                            .arg(path(), out.errorString()),
                        path());
    out.write(QJsonDocument(book.toJson()).toJson(QJsonDocument::Indented));
    if (!out.commit())
        throw FileError(QStringLiteral("The notes file %1 cannot be written: %2")
                            .arg(path(), out.errorString()),
                        path());
    if (locked)
        lock.unlock();
}

} // namespace parvix
