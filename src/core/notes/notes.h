#pragma once

/// @brief Notes and measured values on pins, parts and nets: the records, the reading and
/// writing of measured values in their units, the state a note is in, and the book of all notes
/// of one layout with the merge that lets two viewers write the same notes file.
///
/// A note is keyed by what it is on: a pin by its name (designator, "-", pin number), a part by
/// its designator, a net by its name. Keys compare ignoring letter case, as the model's names do.
/// Values are kept in their base unit: volts for a voltage and a diode drop, ohms for a
/// resistance.

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace parvix {

enum class NoteTarget { Pin, Part, Net };
enum class MeasureKind { Voltage, Diode, Resistance };
enum class NoteState { NotMeasured, Good, Bad };

inline constexpr std::array<MeasureKind, 3> kMeasureKinds = {
    MeasureKind::Voltage, MeasureKind::Diode, MeasureKind::Resistance};

/// "pin", "part", "net".
QString targetName(NoteTarget target);
std::optional<NoteTarget> targetFromName(const QString& name);
/// "voltage", "diode", "resistance".
QString kindName(MeasureKind kind);
/// A kind as written by hand: its name, or "V", "D"/"diode drop", "R"/"ohm" (any case).
std::optional<MeasureKind> kindFromText(const QString& text);
/// "not measured", "good", "bad".
QString stateName(NoteState state);
std::optional<NoteState> stateFromName(const QString& name);

/// Reads a value as typed: a decimal number (point or comma), an optional SI prefix "m", "u"
/// (or "µ"), "k" or "M", an optional unit ("V", "ohm", "Ω", "R"), blanks anywhere between.
/// "4k7" is 4700. Returns the value in the base unit, or nothing for anything else.
std::optional<double> parseValue(const QString& text);
/// A value for people: at most 4 significant digits, a prefix that keeps it between 1 and 1000
/// for resistances ("4.7 kΩ"), "V" for voltages and diode drops ("0.652 V").
QString formatValue(double value, MeasureKind kind);

/// @brief What is expected of one kind of measurement and what was measured.
struct Measurement {
    std::optional<double> value;
    std::optional<double> expected;
    /// The allowed difference from `expected`: in the base unit, or, when `percent` is set, in
    /// per cent of `expected`.
    std::optional<double> tolerance;
    bool percent = false;

    bool empty() const { return !value && !expected && !tolerance; }
    /// Good or bad when both a value and an expected value are known, else NotMeasured. Without
    /// a tolerance the value must lie within 10 % of the expected one.
    NoteState state() const;
    /// The tolerance as typed back: "5%" or "0.1".
    QString toleranceText() const;
    /// Reads a tolerance: "5%" or a value as parseValue() reads it. False for anything else;
    /// an empty text clears it.
    bool setTolerance(const QString& text);
};

/// @brief One note: free text and up to one measurement of each kind.
struct Note {
    NoteTarget target = NoteTarget::Pin;
    QString name; ///< the pin's, part's or net's name as it was entered
    QString text;
    std::array<Measurement, 3> values{}; ///< in the order of kMeasureKinds
    /// Set by hand; otherwise the state follows from the measurements.
    std::optional<NoteState> stateSet;
    /// Milliseconds since the epoch of the last change; the later of two copies wins a merge.
    std::int64_t modified = 0;
    /// A note that was deleted: kept (without content) so that a merge does not bring it back.
    bool deleted = false;

    Measurement& value(MeasureKind kind) { return values[static_cast<std::size_t>(kind)]; }
    const Measurement& value(MeasureKind kind) const {
        return values[static_cast<std::size_t>(kind)];
    }
    /// The state set by hand, else Bad when any measurement is bad, else Good when any is good,
    /// else NotMeasured.
    NoteState state() const;
    /// The first line of the text.
    QString firstLine() const;
    /// The measured values as one line: "voltage 3.3 V, diode 0.652 V" (only those measured).
    QString valuesLine() const;
    /// True when the note holds nothing worth keeping (no text, no value, no expectation, no
    /// state set by hand).
    bool blank() const;
};

/// The identity of a note: its target and name without regard to letter case.
QString noteId(NoteTarget target, const QString& name);

/// @brief One point of a measurement round: what to measure where.
struct RoundPoint {
    NoteTarget target = NoteTarget::Pin;
    QString name;
    MeasureKind kind = MeasureKind::Voltage;
};

/// @brief All notes of one layout, and the measurement round imported last.
class NoteBook {
public:
    /// Live notes in the order of their ids (deleted ones left out).
    std::vector<const Note*> notes() const;
    /// All records, deleted ones included, in the order of their ids.
    const std::vector<Note>& records() const { return mNotes; }
    /// The live note on `name` of `target`, or null.
    const Note* find(NoteTarget target, const QString& name) const;
    /// Puts `note` in place of the one with its identity (or adds it), stamped `now`. A blank
    /// note deletes the one it replaces.
    void put(Note note, std::int64_t now);
    /// Deletes the note; false when there was none.
    bool remove(NoteTarget target, const QString& name, std::int64_t now);
    bool empty() const { return notes().empty(); }

    const std::vector<RoundPoint>& round() const { return mRound; }
    std::int64_t roundModified() const { return mRoundModified; }
    void setRound(std::vector<RoundPoint> round, std::int64_t now);

    /// Takes from `other` every note that is newer there (or missing here), and its round when
    /// that is newer. Notes changed in both keep the later change.
    void merge(const NoteBook& other);

    /// The notes file's content: {"format": 1, "notes": [...], "round": {...}}.
    QJsonObject toJson() const;
    /// Reads a notes file's content. Throws Error with `source` for anything that is not one.
    static NoteBook fromJson(const QJsonObject& json, const QString& source);

    bool operator==(const NoteBook& other) const;

private:
    std::vector<Note> mNotes; // sorted by noteId
    std::vector<RoundPoint> mRound;
    std::int64_t mRoundModified = 0;
};

bool operator==(const Measurement& a, const Measurement& b);
bool operator==(const Note& a, const Note& b);
bool operator==(const RoundPoint& a, const RoundPoint& b);

} // namespace parvix
