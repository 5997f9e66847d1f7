/*
 * Loads the notes kept for a layout's content key. It can merge a measurement round from a CSV
 * file into them and save straight away. It then either writes the notes to a CSV or JSON file or
 * returns them inline. Messages from loading and saving are collected rather than thrown, and
 * returned together with the file path, key and note count.
 */
#include "notescommand.h"

#include "core/errors.h"
#include "core/notes/notescsv.h"
#include "core/notes/notestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace parvix::cli {

const char* const kNotesUsage =
    "       parvix-cli notes PATH [load options] [--data-dir DIR] [--export FILE.csv|FILE.json]\n"
    "                  [--import FILE.csv]   (a round: point,kind[,expected[,tolerance]] a "
    "line)\n";

namespace {

bool isJson(const QString& path) {
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit therefore throws and leaves any existing file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()), path);
}

QByteArray readFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, in.errorString()), path);
    return in.readAll();
}

} // namespace

NotesArgs parseNotesArgs(const QStringList& args) {
    NotesArgs n;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--data-dir"))
            n.dataDir = optionValue(args, i);
        else if (a == QLatin1String("--export"))
            n.exportPath = optionValue(args, i);
        else if (a == QLatin1String("--import"))
            n.importPath = optionValue(args, i);
        else
            throw UsageError(("unexpected argument " + a).toStdString());
    }
    // The check ignores case, so REPORT.JSON is later written as JSON; any other accepted path is
    // written as CSV.
    if (!n.exportPath.isEmpty() && !isJson(n.exportPath) &&
        !n.exportPath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        throw UsageError(
            ("--export wants a .csv or .json file, not " + n.exportPath).toStdString());
    return n;
}

QJsonObject notesAnswer(const Board& board, const QString& key, const NotesArgs& args) {
    // The viewer's own data folder, whatever this tool is called.
    QCoreApplication::setApplicationName(QStringLiteral("Parvix"));
    const NoteStore store(args.dataDir.isEmpty() ? NoteStore::defaultDataDir() : args.dataDir, key);
    QJsonArray messages;
    QString message;
    NoteBook book = store.load(&message);
    if (!message.isEmpty())
        messages.append(message);

    QJsonObject out{{"notes_file", store.path()}, {"key", key}};
    if (!args.importPath.isEmpty()) {
        // The board's point names let importRound check the round's points, and the current time
        // in milliseconds goes along with them; the result is how many points were read.
        const std::size_t n = importRound(book, readFile(args.importPath), args.importPath,
                                          pointNamesOf(board), QDateTime::currentMSecsSinceEpoch());
        // Cleared so that a load message already appended is not added a second time when saving
        // reports nothing.
        message.clear();
        store.save(book, &message);
        if (!message.isEmpty())
            messages.append(message);
        out["imported"] = static_cast<qint64>(n);
    }
    if (!args.exportPath.isEmpty()) {
        writeFile(args.exportPath, isJson(args.exportPath)
                                       ? QJsonDocument(notesExportJson(book)).toJson()
                                       : notesCsv(book).toUtf8());
    } else if (args.importPath.isEmpty()) {
        out["export"] = notesExportJson(book);
    }
    // Counted after any import, so it reflects the round just read.
    out["notes"] = static_cast<qint64>(book.notes().size());
    out["messages"] = messages;
    return out;
}

} // namespace parvix::cli
