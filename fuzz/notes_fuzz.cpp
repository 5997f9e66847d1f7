// libFuzzer target: what the notes read from files of their own. The first byte picks the notes
// file's content or a measurement round's CSV; the rest is the file. What is read must be
// written and read back unchanged, and a CSV record must survive the writer.

#include "core/errors.h"
#include "core/notes/notes.h"
#include "core/notes/notescsv.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace parvix;

void readBack(const NoteBook& book) {
    const QByteArray bytes = QJsonDocument(book.toJson()).toJson();
    if (!(NoteBook::fromJson(QJsonDocument::fromJson(bytes).object(), "again") == book))
        std::abort();
    (void)notesCsv(book);
    (void)notesExportJson(book);
}

void notesFile(const QByteArray& data) {
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    try {
        readBack(NoteBook::fromJson(doc.object(), "fuzz.json"));
    } catch (const FormatError& e) {
        if (!e.message().startsWith(QStringLiteral("fuzz.json ")))
            std::abort();
    }
}

void round(const QByteArray& data) {
    try {
        for (const CsvRecord& r : parseCsv(data, "fuzz.csv")) {
            if (r.fields == QStringList{QString()})
                continue; // a lone empty field is written as a blank line
            const std::vector<CsvRecord> again = parseCsv(csvLine(r.fields).toUtf8(), "again");
            if (again.size() != 1 || again[0].fields != r.fields)
                std::abort();
        }
    } catch (const FormatError&) {
        return;
    }
    const PointNames names{[](const QString& n) { return n.startsWith(QLatin1Char('U')); },
                           [](const QString& n) { return n == QLatin1String("GND"); }};
    NoteBook book;
    try {
        const std::size_t n = importRound(book, data, "fuzz.csv", names, 1);
        if (book.round().size() != n)
            std::abort();
        readBack(book);
    } catch (const FormatError& e) {
        if (!e.message().startsWith(QStringLiteral("fuzz.csv:")) || !book.empty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1,
                          static_cast<qsizetype>(size - 1));
    if (data[0] & 1)
        round(rest);
    else
        notesFile(rest);
    return 0;
}
