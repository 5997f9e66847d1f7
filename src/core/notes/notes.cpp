/*
 * Keeps measurement notes on pins, parts and nets, and reads and writes them as JSON. A NoteBook
 * keeps its notes ordered by noteId, which is the target's name plus the upper-cased name; every
 * lookup and insert binary-searches that order, so each writer inserts at lower_bound. Deleting a
 * note leaves a tombstone that holds only its target, name and stamp. merge then keeps whichever
 * copy of an id has the later stamp, so a deletion on one side replaces an older note on the
 * other. The measurement round is a separate list with its own stamp.
 */
#include "notes.h"

#include "../errors.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace parvix {

namespace {

// toJson writes this number, and fromJson rejects a file with any other number.
constexpr int kFormat = 1;

// A linear search for the value whose name equals the text exactly, with case counting, so each
// name must differ from the others.
template <typename T, std::size_t N>
std::optional<T> fromName(const QString& name, const std::array<T, N>& all, QString (*nameOf)(T)) {
    for (T t : all)
        if (nameOf(t) == name)
            return t;
    return std::nullopt;
}

// fromName can read back only the values listed here.
constexpr std::array<NoteTarget, 3> kTargets = {NoteTarget::Pin, NoteTarget::Part, NoteTarget::Net};
constexpr std::array<NoteState, 3> kStates = {NoteState::NotMeasured, NoteState::Good,
                                              NoteState::Bad};

// Four significant digits: 3.14159 gives "3.142".
QString number(double v) {
    return QString::number(v, 'g', 4);
}

} // namespace

// Net, and any value outside the listed cases, reaches the return after the switch.
QString targetName(NoteTarget target) {
    switch (target) {
    case NoteTarget::Pin:
        return QStringLiteral("pin");
    case NoteTarget::Part:
        return QStringLiteral("part");
    case NoteTarget::Net:
        break;
    }
    return QStringLiteral("net");
}

std::optional<NoteTarget> targetFromName(const QString& name) {
    return fromName(name, kTargets, &targetName);
}

QString kindName(MeasureKind kind) {
    switch (kind) {
    case MeasureKind::Voltage:
        return QStringLiteral("voltage");
    case MeasureKind::Diode:
        return QStringLiteral("diode");
    case MeasureKind::Resistance:
        break;
    }
    return QStringLiteral("resistance");
}

// Trims and lower-cases first, so " Volts " and "V" are accepted. Short forms are tried before the
// full names that kindName writes.
std::optional<MeasureKind> kindFromText(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("v") || t == QLatin1String("volt") || t == QLatin1String("volts"))
        return MeasureKind::Voltage;
    if (t == QLatin1String("d") || t == QLatin1String("diode drop"))
        return MeasureKind::Diode;
    if (t == QLatin1String("r") || t == QLatin1String("ohm") || t == QLatin1String("ohms"))
        return MeasureKind::Resistance;
    return fromName(t, kMeasureKinds, &kindName);
}

QString stateName(NoteState state) {
    switch (state) {
    case NoteState::NotMeasured:
        return QStringLiteral("not measured");
    case NoteState::Good:
        return QStringLiteral("good");
    case NoteState::Bad:
        break;
    }
    return QStringLiteral("bad");
}

std::optional<NoteState> stateFromName(const QString& name) {
    return fromName(name, kStates, &stateName);
}

// Accepts a sign, a decimal part with '.' or ',', an optional prefix that may carry the "4k7"
// digits, and an optional volt or ohm unit; the whole text must match. "4k7" gives digits "4" and
// after "7", so "4.7" times 1e3 is 4700; "-3,3 V" gives -3.3. Case matters in the prefix: 'm' is
// milli and 'M' is mega.
std::optional<double> parseValue(const QString& text) {
    // sign, number, prefix with the digits of "4k7", unit
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([+-]?)\s*(\d+(?:[.,]\d*)?|[.,]\d+)\s*(?:([muµkKM])(\d*))?\s*)"
                       R"((V|v|[oO][hH][mM][sS]?|Ω|R|r)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(2);
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString prefix = m.captured(3);
    const QString after = m.captured(4);
    if (!after.isEmpty()) {
        if (digits.contains(QLatin1Char('.')))
            return std::nullopt; // "4.7k3" is no value
        digits += QLatin1Char('.') + after;
    }
    bool ok = false;
    // A digit string too long for a double gives infinity, which is rejected below.
    double v = digits.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    if (prefix == QLatin1String("m"))
        v *= 1e-3;
    else if (prefix == QLatin1String("u") || prefix == QStringLiteral("µ"))
        v *= 1e-6;
    else if (prefix == QLatin1String("k") || prefix == QLatin1String("K"))
        v *= 1e3;
    else if (prefix == QLatin1String("M"))
        v *= 1e6;
    return m.captured(1) == QLatin1String("-") ? -v : v;
}

// Any kind other than resistance, including diode, is shown in volts. Resistance is scaled by its
// magnitude: 4700 gives "4.7 kΩ" and -2e6 gives "-2 MΩ".
QString formatValue(double value, MeasureKind kind) {
    if (kind != MeasureKind::Resistance)
        return number(value) + QStringLiteral(" V");
    const double a = std::fabs(value);
    if (a >= 1e6)
        return number(value / 1e6) + QStringLiteral(" MΩ");
    if (a >= 1e3)
        return number(value / 1e3) + QStringLiteral(" kΩ");
    return number(value) + QStringLiteral(" Ω");
}

// Needs both a value and an expected value. With no tolerance the allowance is 10% of expected:
// expected 5 allows 0.5, so 5.4 is Good and 5.6 is Bad. With no tolerance, expected 0 accepts only
// a value within 1e-12 of it.
NoteState Measurement::state() const {
    if (!value || !expected)
        return NoteState::NotMeasured;
    const double allowed = !tolerance ? 0.1 * std::fabs(*expected)
                           : percent  ? std::fabs(*expected) * *tolerance / 100.0
                                      : *tolerance;
    // A little room for the decimal values' binary rounding: 3.3 ± 0.1 takes 3.4.
    const double diff = std::fabs(*value - *expected);
    return diff <= allowed * (1 + 1e-9) + 1e-12 ? NoteState::Good : NoteState::Bad;
}

// Six significant digits plus '%', which setTolerance reads back.
QString Measurement::toleranceText() const {
    if (!tolerance)
        return {};
    return QString::number(*tolerance, 'g', 6) + (percent ? QStringLiteral("%") : QString());
}

// Empty text clears both the tolerance and the percent flag. Otherwise a trailing '%' is taken off
// and the rest is parsed, so "5 %" gives 5 percent. A negative or unreadable text returns false
// and leaves the measurement unchanged.
bool Measurement::setTolerance(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) {
        tolerance.reset();
        percent = false;
        return true;
    }
    const bool isPercent = t.endsWith(QLatin1Char('%'));
    if (isPercent)
        t.chop(1);
    const std::optional<double> v = parseValue(t);
    if (!v || *v < 0)
        return false;
    tolerance = v;
    percent = isPercent;
    return true;
}

// An explicit state overrides the measurements. Otherwise one Bad measurement makes the note Bad;
// failing that, one Good makes it Good.
NoteState Note::state() const {
    if (stateSet)
        return *stateSet;
    NoteState s = NoteState::NotMeasured;
    for (const Measurement& m : values) {
        const NoteState one = m.state();
        if (one == NoteState::Bad)
            return one;
        if (one == NoteState::Good)
            s = one;
    }
    return s;
}

QString Note::firstLine() const {
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Lists only measurements that have a value, in kMeasureKinds order, for example "voltage 3.3 V,
// resistance 4.7 kΩ".
QString Note::valuesLine() const {
    QStringList parts;
    for (MeasureKind k : kMeasureKinds)
        if (const Measurement& m = value(k); m.value)
            parts << kindName(k) + QLatin1Char(' ') + formatValue(*m.value, k);
    return parts.join(QStringLiteral(", "));
}

// put stores a blank note as a deletion.
bool Note::blank() const {
    return text.trimmed().isEmpty() && !stateSet &&
           std::all_of(values.begin(), values.end(),
                       [](const Measurement& m) { return m.empty(); });
}

// Upper-casing gives "u7" and "U7" one id; the book's order is QString's < over these ids.
QString noteId(NoteTarget target, const QString& name) {
    return targetName(target) + QLatin1Char(':') + name.toUpper();
}

namespace {

QString idOf(const Note& n) {
    return noteId(n.target, n.name);
}

} // namespace

// Pointers into the book's own storage, in id order, with tombstones left out.
std::vector<const Note*> NoteBook::notes() const {
    std::vector<const Note*> out;
    for (const Note& n : mNotes)
        if (!n.deleted)
            out.push_back(&n);
    return out;
}

// The binary search relies on the notes being sorted by idOf; a tombstone counts as not found.
const Note* NoteBook::find(NoteTarget target, const QString& name) const {
    const QString id = noteId(target, name);
    const auto it = std::lower_bound(mNotes.begin(), mNotes.end(), id,
                                     [](const Note& n, const QString& i) { return idOf(n) < i; });
    return it != mNotes.end() && idOf(*it) == id && !it->deleted ? &*it : nullptr;
}

// The stamp always increases per id: a stored stamp of 1000 with now 1000 gives 1001, and with now
// 2000 gives 2000. A tombstone also counts as existing, so a new note replacing it gets a later
// stamp than the deletion did.
void NoteBook::put(Note note, std::int64_t now) {
    const QString id = idOf(note);
    auto it = std::lower_bound(mNotes.begin(), mNotes.end(), id,
                               [](const Note& n, const QString& i) { return idOf(n) < i; });
    const bool exists = it != mNotes.end() && idOf(*it) == id;
    // A change is always later than the copy it replaces, also within one millisecond.
    note.modified = exists ? std::max(now, it->modified + 1) : now;
    // A blank note with nothing stored is dropped. Over an existing note it becomes a tombstone,
    // so that merge can carry the deletion.
    if (note.blank()) {
        if (!exists)
            return;
        Note gone;
        gone.target = note.target;
        gone.name = note.name;
        gone.modified = note.modified;
        gone.deleted = true;
        *it = std::move(gone);
        return;
    }
    note.deleted = false;
    if (exists)
        *it = std::move(note);
    else
        mNotes.insert(it, std::move(note));
}

// Takes the name from the stored note, so the tombstone keeps that note's spelling and case.
bool NoteBook::remove(NoteTarget target, const QString& name, std::int64_t now) {
    if (!find(target, name))
        return false;
    Note blankNote;
    blankNote.target = target;
    blankNote.name = find(target, name)->name;
    put(std::move(blankNote), now);
    return true;
}

// Same rule as notes: the round's stamp grows by at least one on every change.
void NoteBook::setRound(std::vector<RoundPoint> round, std::int64_t now) {
    mRound = std::move(round);
    mRoundModified = std::max(now, mRoundModified + 1);
}

// For each id the strictly later stamp wins and a tie keeps ours, so merging is not symmetric on
// ties. Their tombstones are copied in too, which spreads deletions. The round is replaced whole
// when theirs is newer.
void NoteBook::merge(const NoteBook& other) {
    for (const Note& theirs : other.mNotes) {
        const QString id = idOf(theirs);
        auto it = std::lower_bound(mNotes.begin(), mNotes.end(), id,
                                   [](const Note& n, const QString& i) { return idOf(n) < i; });
        if (it == mNotes.end() || idOf(*it) != id)
            mNotes.insert(it, theirs);
        else if (theirs.modified > it->modified)
            *it = theirs;
    }
    if (other.mRoundModified > mRoundModified) {
        mRound = other.mRound;
        mRoundModified = other.mRoundModified;
    }
}

namespace {

// Absent fields are left out, and "percent" is written only together with a tolerance.
QJsonObject measurementJson(const Measurement& m) {
    QJsonObject o;
    if (m.value)
        o["value"] = *m.value;
    if (m.expected)
        o["expected"] = *m.expected;
    if (m.tolerance) {
        o["tolerance"] = *m.tolerance;
        if (m.percent)
            o["percent"] = true;
    }
    return o;
}

// Throws, so a partly read book is never returned; [[noreturn]] lets callers go on as though the
// check passed.
[[noreturn]] void damaged(const QString& source, const QString& why) {
    throw FormatError(QStringLiteral("%1 is not a readable notes file: %2").arg(source, why),
                      source);
}

// A missing or null field gives nullopt. Any other type, a quoted number included, or a value that
// is not finite, makes the file unreadable.
std::optional<double> optionalNumber(const QJsonObject& o, const char* key, const QString& source) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        damaged(source, QStringLiteral("\"%1\" is no number").arg(QLatin1String(key)));
    return v.toDouble();
}

// A missing stamp reads as 0. The 9e15 limit is below 2^53, so every whole stamp in range converts
// exactly; a fraction is cut off.
std::int64_t stamp(const QJsonObject& o, const QString& source) {
    const std::optional<double> t = optionalNumber(o, "modified", source);
    if (t && (*t < 0 || *t > 9e15))
        damaged(source, QStringLiteral("\"modified\" is out of range"));
    return t ? static_cast<std::int64_t>(*t) : 0;
}

// A missing "on" reads as empty text, which matches no target.
NoteTarget targetOf(const QJsonObject& o, const QString& source) {
    const std::optional<NoteTarget> t = targetFromName(o.value("on").toString());
    if (!t)
        damaged(source, QStringLiteral("an entry is on neither a pin, a part nor a net"));
    return *t;
}

QString nameOf(const QJsonObject& o, const QString& source) {
    const QString name = o.value("name").toString();
    if (name.isEmpty())
        damaged(source, QStringLiteral("an entry has no name"));
    return name;
}

} // namespace

// Tombstones are written with only target, name, stamp and the deleted flag, and empty
// measurements are left out. Stamps go out as JSON numbers.
QJsonObject NoteBook::toJson() const {
    QJsonArray notes;
    for (const Note& n : mNotes) {
        QJsonObject o{{"on", targetName(n.target)},
                      {"name", n.name},
                      {"modified", static_cast<double>(n.modified)}};
        if (n.deleted) {
            o["deleted"] = true;
        } else {
            o["text"] = n.text;
            if (n.stateSet)
                o["state"] = stateName(*n.stateSet);
            for (MeasureKind k : kMeasureKinds)
                if (!n.value(k).empty())
                    o[kindName(k)] = measurementJson(n.value(k));
        }
        notes.append(o);
    }
    QJsonArray points;
    for (const RoundPoint& p : mRound)
        points.append(QJsonObject{
            {"on", targetName(p.target)}, {"name", p.name}, {"kind", kindName(p.kind)}});
    return QJsonObject{{"format", kFormat},
                       {"notes", notes},
                       {"round", QJsonObject{{"modified", static_cast<double>(mRoundModified)},
                                             {"points", points}}}};
}

// Checks the format and each entry, throwing on the first fault. Notes are inserted in id order,
// so the file's own order does not matter.
NoteBook NoteBook::fromJson(const QJsonObject& json, const QString& source) {
    if (json.value("format").toInt(-1) != kFormat)
        damaged(source, QStringLiteral("unknown format"));
    const QJsonValue notes = json.value("notes");
    if (!notes.isArray())
        damaged(source, QStringLiteral("no list of notes"));
    NoteBook book;
    for (const QJsonValue& v : notes.toArray()) {
        if (!v.isObject())
            damaged(source, QStringLiteral("a note is no object"));
        const QJsonObject o = v.toObject();
        Note n;
        n.target = targetOf(o, source);
        n.name = nameOf(o, source);
        n.modified = stamp(o, source);
        n.deleted = o.value("deleted").toBool();
        n.text = o.value("text").toString();
        const QJsonValue state = o.value("state");
        if (!state.isUndefined()) {
            n.stateSet = stateFromName(state.toString());
            if (!n.stateSet)
                damaged(source, QStringLiteral("unknown state"));
        }
        for (MeasureKind k : kMeasureKinds) {
            const QJsonValue m = o.value(kindName(k));
            if (m.isUndefined())
                continue;
            if (!m.isObject())
                damaged(source, QStringLiteral("a measurement is no object"));
            const QJsonObject mo = m.toObject();
            Measurement& into = n.value(k);
            into.value = optionalNumber(mo, "value", source);
            into.expected = optionalNumber(mo, "expected", source);
            into.tolerance = optionalNumber(mo, "tolerance", source);
            // percent counts only together with a tolerance, as measurementJson writes it.
            into.percent = into.tolerance && mo.value("percent").toBool();
        }
        // Fields read for a deleted entry are thrown away.
        if (n.deleted) { // a deleted note keeps only what it was on and when
            Note gone;
            gone.target = n.target;
            gone.name = n.name;
            gone.modified = n.modified;
            gone.deleted = true;
            n = std::move(gone);
        }
        const QString id = idOf(n);
        auto it = std::lower_bound(book.mNotes.begin(), book.mNotes.end(), id,
                                   [](const Note& a, const QString& i) { return idOf(a) < i; });
        if (it != book.mNotes.end() && idOf(*it) == id) {
            // For duplicates the later stamp wins, and a tie keeps the entry read first.
            if (n.modified > it->modified) // a hand-edited file may name a note twice
                *it = std::move(n);
        } else {
            book.mNotes.insert(it, std::move(n));
        }
    }
    const QJsonValue round = json.value("round");
    if (!round.isUndefined()) {
        if (!round.isObject() || !round.toObject().value("points").isArray())
            damaged(source, QStringLiteral("the measurement round is no list"));
        const QJsonObject r = round.toObject();
        book.mRoundModified = stamp(r, source);
        for (const QJsonValue& v : r.value("points").toArray()) {
            // A point that is not an object becomes an empty object, which targetOf then rejects.
            const QJsonObject o = v.toObject();
            RoundPoint p;
            p.target = targetOf(o, source);
            p.name = nameOf(o, source);
            // kindFromText accepts the short forms here too.
            const std::optional<MeasureKind> kind = kindFromText(o.value("kind").toString());
            if (!kind)
                damaged(source, QStringLiteral("a point of the round has no kind"));
            p.kind = *kind;
            book.mRound.push_back(p);
        }
    }
    return book;
}

bool operator==(const Measurement& a, const Measurement& b) {
    return a.value == b.value && a.expected == b.expected && a.tolerance == b.tolerance &&
           a.percent == b.percent;
}

// Compares the stamp and deletion flag as well, so an identical note put again compares unequal
// once put has stamped it anew.
bool operator==(const Note& a, const Note& b) {
    return a.target == b.target && a.name == b.name && a.text == b.text && a.values == b.values &&
           a.stateSet == b.stateSet && a.modified == b.modified && a.deleted == b.deleted;
}

bool operator==(const RoundPoint& a, const RoundPoint& b) {
    return a.target == b.target && a.name == b.name && a.kind == b.kind;
}

bool NoteBook::operator==(const NoteBook& other) const {
    return mNotes == other.mNotes && mRound == other.mRound &&
           mRoundModified == other.mRoundModified;
}

} // namespace parvix
