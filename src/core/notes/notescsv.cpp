/*
 * Writes a NoteBook's live notes out as CSV or JSON, and reads a measurement round from CSV into
 * one. csvLine quotes fields for writing, and parseCsv splits CSV text back into records.
 * importRound runs parseCsv, checks every row against a PointNames (from pointNamesOf or built by
 * the caller), and only when no row failed does it write expected values and tolerances into the
 * book through NoteBook::find and put, then replace the round with setRound.
 */
#include "notescsv.h"

#include "../errors.h"
#include "../model/board.h"
#include "../model/text.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace parvix {

// A field is quoted when plain text would be split or changed on reading: a separator, a quote or
// a line break, a blank at either end, or a leading byte order mark, which parseCsv drops when it
// begins the text.
QString csvLine(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields) {
        const bool quote = f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('"')) ||
                           f.contains(QLatin1Char('\n')) || f.contains(QLatin1Char('\r')) ||
                           (!f.isEmpty() && (f.front().isSpace() || f.back().isSpace() ||
                                             f.front() == QChar(0xFEFF)));
        if (!quote) {
            out << f;
            continue;
        }
        QString q = f;
        // Example: the field a"b is written as "a""b".
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        out << QLatin1Char('"') + q + QLatin1Char('"');
    }
    // CR LF ends every line, the header's included, so each record ends the same way.
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Walks the text one character at a time in two modes. Inside quotes everything is kept, line
// breaks included, and a doubled quote gives one quote. Outside, a comma ends a field and a line
// break ends a record. A record's line is the line of its first character.
std::vector<CsvRecord> parseCsv(const QByteArray& data, const QString& source) {
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    std::vector<CsvRecord> records;
    CsvRecord current;
    QString field;
    int line = 1;
    current.line = 1;
    bool quoted = false;     // inside a quoted field
    bool afterQuote = false; // a quoted field ended; only a separator may follow
    bool anything = false;   // the record has begun
    // Appends the last field and keeps the record only when it had any character, so an empty line
    // gives no record while a line holding just "," gives two empty fields.
    auto endRecord = [&] {
        if (anything) {
            current.fields << field;
            records.push_back(current);
        }
        current = CsvRecord();
        field.clear();
        anything = afterQuote = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        // A CR directly before LF is skipped so that CR LF ends one line, not two; a CR on its own
        // still ends a record.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            endRecord();
            ++line;
            current.line = line;
            continue;
        }
        if (!anything)
            current.line = line;
        anything = true;
        if (c == QLatin1Char(',')) {
            current.fields << field;
            field.clear();
            afterQuote = false;
        } else if (afterQuote) {
            throw FormatError(
                QStringLiteral("%1:%2: text after a closing quote").arg(source).arg(line), source,
                line);
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else {
            field += c;
        }
    }
    // The error names the line where the record began, since the open quote may have run over many
    // lines.
    if (quoted)
        throw FormatError(
            QStringLiteral("%1:%2: a quote is never closed").arg(source).arg(current.line), source,
            current.line);
    // Ends the last record, which has no line break after it when the text doesn't end with one.
    endRecord();
    return records;
}

namespace {

// Up to ten significant digits in the shortest form: 4700 stays 4700 and 0.652 stays 0.652. No
// value gives an empty cell.
QString plain(const std::optional<double>& v) {
    return v ? QString::number(*v, 'g', 10) : QString();
}

// A zero stamp, the default of a note never stamped, gives an empty cell instead of the epoch.
QString utc(std::int64_t ms) {
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms).toUTC().toString(Qt::ISODate) : QString();
}

} // namespace

// Header and rows come from the same kMeasureKinds loop, so each kind takes three columns at the
// same place in both: 14 columns a line. The state written is the one Note::state() works out, not
// only a state set by hand.
QString notesCsv(const NoteBook& book) {
    QStringList header{"on", "name", "state", "text"};
    for (MeasureKind k : kMeasureKinds)
        header << kindName(k) << kindName(k) + " expected" << kindName(k) + " tolerance";
    header << "modified";
    QString out = csvLine(header);
    for (const Note* n : book.notes()) {
        QStringList row{targetName(n->target), n->name, stateName(n->state()), n->text};
        for (MeasureKind k : kMeasureKinds) {
            const Measurement& m = n->value(k);
            row << plain(m.value) << plain(m.expected) << m.toleranceText();
        }
        row << utc(n->modified);
        out += csvLine(row);
    }
    return out;
}

// Unlike the CSV, a kind with nothing in it is left out of its note. Values stay JSON numbers in
// volts or ohms, the tolerance is text so "5%" keeps its per cent sign, and state_set_by_hand
// tells a set state from a worked-out one.
QJsonObject notesExportJson(const NoteBook& book) {
    QJsonArray notes;
    for (const Note* n : book.notes()) {
        QJsonObject o{{"on", targetName(n->target)},
                      {"name", n->name},
                      {"text", n->text},
                      {"state", stateName(n->state())},
                      {"state_set_by_hand", n->stateSet.has_value()},
                      {"modified", utc(n->modified)}};
        for (MeasureKind k : kMeasureKinds) {
            const Measurement& m = n->value(k);
            if (m.empty())
                continue;
            QJsonObject mo;
            if (m.value)
                mo["value"] = *m.value;
            if (m.expected)
                mo["expected"] = *m.expected;
            if (m.tolerance)
                mo["tolerance"] = m.toleranceText();
            mo["state"] = stateName(m.state());
            o[kindName(k)] = mo;
        }
        notes.append(o);
    }
    return QJsonObject{{"notes", notes}};
}

// Pin names are folded once into a set held by a shared pointer, so every copy of the returned
// function shares it. The net check keeps a pointer to `board`, which must outlive the PointNames.
PointNames pointNamesOf(const Board& board) {
    auto pins = std::make_shared<std::unordered_set<std::string>>();
    board.forEachPin([&](const TPinPoint& p) { pins->insert(foldCase(p.PinName)); });
    const Board* b = &board;
    return PointNames{
        [pins](const QString& name) { return pins->count(foldCase(fromQString(name))) > 0; },
        [b](const QString& name) { return b->findNet(fromQString(name)) != kNone; }};
}

// Works in two passes: the first checks every row and gathers all errors, the second writes into
// `book`. A file with one bad line therefore throws before anything changes.
std::size_t importRound(NoteBook& book, const QByteArray& data, const QString& source,
                        const PointNames& names, std::int64_t now) {
    const std::vector<CsvRecord> records = parseCsv(data, source);
    QStringList errors;
    struct Row {
        RoundPoint point;
        std::optional<double> expected;
        Measurement tolerance;
    };
    std::vector<Row> rows;
    bool first = true;
    for (const CsvRecord& r : records) {
        // Only the very first record can be the header. If a comment line comes first, a later
        // "point" line is checked as a point.
        const bool header = first && r.fields.value(0).trimmed().compare(QLatin1String("point"),
                                                                         Qt::CaseInsensitive) == 0;
        first = false;
        const QString point = r.fields.value(0).trimmed();
        const bool blankRow = std::all_of(r.fields.begin(), r.fields.end(),
                                          [](const QString& f) { return f.trimmed().isEmpty(); });
        if (header || blankRow || point.startsWith(QLatin1Char('#')))
            continue;
        auto bad = [&](const QString& why) {
            errors << QStringLiteral("%1:%2: %3").arg(source).arg(r.line).arg(why);
        };
        if (r.fields.size() < 2) {
            bad(QStringLiteral("a point and a kind are needed"));
            continue;
        }
        if (r.fields.size() > 4) {
            bad(QStringLiteral("more than four fields (point, kind, expected, tolerance)"));
            continue;
        }
        Row row;
        if (point.isEmpty()) {
            bad(QStringLiteral("no point named"));
            continue;
        }
        // A name that is both a pin and a net becomes the pin, because pins are tried first.
        if (names.isPin && names.isPin(point)) {
            row.point.target = NoteTarget::Pin;
        } else if (names.isNet && names.isNet(point)) {
            row.point.target = NoteTarget::Net;
        } else {
            bad(QStringLiteral("no pin or net named \"%1\"").arg(point));
            continue;
        }
        row.point.name = point;
        const std::optional<MeasureKind> kind = kindFromText(r.fields[1]);
        if (!kind) {
            bad(QStringLiteral("unknown kind \"%1\" (voltage, diode or resistance)")
                    .arg(r.fields[1].trimmed()));
            continue;
        }
        row.point.kind = *kind;
        // value() gives an empty string past the last field, so the expected value and the
        // tolerance may be left out.
        const QString expected = r.fields.value(2).trimmed();
        if (!expected.isEmpty()) {
            row.expected = parseValue(expected);
            if (!row.expected) {
                bad(QStringLiteral("\"%1\" is no value").arg(expected));
                continue;
            }
        }
        // A scratch Measurement is used only for its setTolerance parsing. An empty or missing
        // field passes and sets no tolerance.
        if (!row.tolerance.setTolerance(r.fields.value(3))) {
            bad(QStringLiteral("\"%1\" is no tolerance").arg(r.fields.value(3).trimmed()));
            continue;
        }
        rows.push_back(std::move(row));
    }
    if (!errors.isEmpty())
        throw FormatError(errors.join(QLatin1Char('\n')), source);

    std::vector<RoundPoint> round;
    for (const Row& row : rows) {
        const Note* existing = book.find(row.point.target, row.point.name);
        // An existing note is copied, so its text, its measured values and its name as first
        // entered stay. Only cells given in the file overwrite, so an empty expected cell keeps an
        // old expected value.
        Note n = existing ? *existing : Note();
        n.target = row.point.target;
        if (!existing)
            n.name = row.point.name;
        Measurement& m = n.value(row.point.kind);
        if (row.expected)
            m.expected = row.expected;
        if (row.tolerance.tolerance) {
            m.tolerance = row.tolerance.tolerance;
            m.percent = row.tolerance.percent;
        }
        // A point with neither expected value nor tolerance, on a pin or net with no note, would
        // make a blank note. Such a note is not put, but the point still joins the round.
        if (!n.blank())
            book.put(std::move(n), now);
        // A point listed twice gives two round entries, and the later row's given cells override
        // the earlier ones in its note.
        round.push_back(row.point);
    }
    book.setRound(std::move(round), now);
    // Counts every point read, including those that left no note.
    return rows.size();
}

} // namespace parvix
