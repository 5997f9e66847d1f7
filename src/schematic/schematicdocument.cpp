/*
 * Checks a schematic file step by step before Qt PDF loads it, so each failure gets its own
 * OpenResult and a message naming the file with native separators. Existence, folder, readability
 * and the PDF mark are tested on the file itself. Only then are the password set and the file
 * loaded, and a load error or a document without pages closes the document again.
 */
#include "schematicdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>

namespace parvix::schematic {

namespace {

/// Whether the file starts as a PDF does: readers accept the "%PDF-" mark anywhere in the first
/// kilobyte (some writers put a few bytes before it).
bool hasPdfMark(QFile& file) {
    // A file shorter than 1024 bytes is read whole; a failed read gives empty data and so counts
    // as no PDF.
    return file.read(1024).contains("%PDF-");
}

OpenResult fail(OpenResult result, const QString& text, QString* message) {
    // The message is optional; with a null pointer only the result is returned.
    if (message)
        *message = text;
    return result;
}

} // namespace

OpenResult openDocument(QPdfDocument& document, const QString& path, const QString& password,
                        QString* message) {
    // Closing first means a failed open never leaves an earlier file loaded.
    document.close();
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return fail(OpenResult::Missing, QStringLiteral("%1 does not exist").arg(name), message);
    if (info.isDir())
        return fail(OpenResult::NotPdf, QStringLiteral("%1 is a folder, not a PDF file").arg(name),
                    message);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(OpenResult::Missing,
                    QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString()), message);
    if (!hasPdfMark(file))
        return fail(OpenResult::NotPdf, QStringLiteral("%1 is not a PDF file").arg(name), message);
    file.close();

    document.setPassword(password);
    const QPdfDocument::Error error = document.load(path);
    // A document that loads with zero pages is a failure too and gets the damaged-file message.
    if (error == QPdfDocument::Error::None && document.pageCount() > 0)
        return OpenResult::Ok;
    document.close();
    switch (error) {
    case QPdfDocument::Error::IncorrectPassword:
        // An empty password means the file is encrypted and none was given, so the user is asked
        // for one rather than told it is wrong.
        if (password.isEmpty())
            return fail(OpenResult::NeedsPassword, QStringLiteral("%1 needs a password").arg(name),
                        message);
        return fail(OpenResult::WrongPassword, QStringLiteral("Wrong password for %1").arg(name),
                    message);
    case QPdfDocument::Error::FileNotFound:
        return fail(OpenResult::Missing, QStringLiteral("%1 cannot be read").arg(name), message);
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return fail(OpenResult::Broken,
                    QStringLiteral("%1 is encrypted in a way that cannot be read").arg(name),
                    message);
    // Every other error falls through to the damaged-file message.
    default:
        break;
    }
    return fail(OpenResult::Broken,
                QStringLiteral("%1 is damaged and cannot be shown (a PDF whose structure could "
                               "not be read, or that has no pages)")
                    .arg(name),
                message);
}

} // namespace parvix::schematic
