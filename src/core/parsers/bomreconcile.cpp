#include "bomreconcile.h"

#include "../errors.h"
#include "../interaction.h"
#include "../io/linereader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <future>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace parvix {

namespace {

const std::string kNotPlaced = "NOTPLACED";
const std::string kNotFoundInBom = "NOT FOUND IN BOM";
// A named string: assigning the one-character literal trips a false -Wrestrict of GCC 12 at -O3.
const std::string kBlank = " ";

/// The bill's entries in file order, with a look-up of the first entry of a designator (ignoring
/// letter case) that stays right when an entry is renamed.
class BomEntryList {
public:
    explicit BomEntryList(std::vector<BomEntry> entries) : mEntries(std::move(entries)) {
        for (std::size_t i = 0; i < mEntries.size(); ++i)
            mByName[mEntries[i].designator].push_back(static_cast<Index>(i));
    }

    Index size() const noexcept { return static_cast<Index>(mEntries.size()); }
    BomEntry& operator[](Index i) { return mEntries[static_cast<std::size_t>(i)]; }

    /// Position of the first entry with this designator, or kNone.
    Index find(std::string_view designator) const {
        const auto it = mByName.find(designator);
        return it == mByName.end() || it->second.empty() ? kNone : it->second.front();
    }
    /// The first entry's value; empty when there is none.
    std::string_view valueOf(std::string_view designator) const {
        const Index i = find(designator);
        return i == kNone ? std::string_view() : mEntries[static_cast<std::size_t>(i)].value;
    }

    void rename(Index i, std::string designator) {
        std::string& current = mEntries[static_cast<std::size_t>(i)].designator;
        auto old = mByName.find(current);
        if (old != mByName.end())
            std::erase(old->second, i);
        auto& positions = mByName[designator];
        positions.insert(std::lower_bound(positions.begin(), positions.end(), i), i);
        current = std::move(designator);
    }

    const std::vector<BomEntry>& entries() const { return mEntries; }

private:
    std::vector<BomEntry> mEntries;
    /// Positions per designator, ascending.
    std::unordered_map<std::string, std::vector<Index>, detail::FoldHash, detail::FoldEqual>
        mByName;
};

/// Removes the first occurrence of `what`; true when there was one.
bool eraseFirst(std::string& s, std::string_view what) {
    const auto at = s.find(what);
    if (at == std::string::npos)
        return false;
    s.erase(at, what.size());
    return true;
}

/// Runs f(first, last) over [0, count) in two halves at once, the first on a helper thread and
/// the second on this one, when there are enough items to pay for a thread; in one go otherwise,
/// or when no thread is to be had. f must be safe to run on both halves at the same time.
template <class F> void inTwoHalves(std::size_t count, F&& f) {
    constexpr std::size_t kWorthAThread = 4096;
    if (count < kWorthAThread || std::thread::hardware_concurrency() < 2) {
        f(std::size_t{0}, count);
        return;
    }
    const std::size_t half = count / 2;
    std::future<void> first;
    try {
        first = std::async(std::launch::async, [&f, half] { f(std::size_t{0}, half); });
    } catch (const std::system_error&) {
        f(std::size_t{0}, count);
        return;
    }
    try {
        f(half, count);
    } catch (...) {
        first.wait(); // f's captures must outlive the helper
        throw;
    }
    first.get();
}

// Pins to parts: PartIndex, rotation and the side placeholders of the neutral file. Finding a
// pin's part reads only the parts list: both halves of the pin store do it at once. A part's
// rotation is the largest of its pins', so the pins are then taken in store order (the walk net
// by net jumps about the store, a cache miss a pin on a big board).
void linkPins(Board& board) {
    std::vector<TPinPoint>& pins = board.PinStore;
    const ComponentList& comps = board.CompList;
    inTwoHalves(pins.size(), [&pins, &comps](std::size_t first, std::size_t last) {
        // Pins come part by part: the pin before mostly names the same part, byte for byte.
        std::string_view previous;
        Index part = kNone;
        for (std::size_t i = first; i < last; ++i) {
            const std::string_view designator = designatorOf(pins[i].PinName);
            if (i == first || designator != previous) {
                part = comps.find(designator);
                previous = designator;
            }
            pins[i].PartIndex = part;
        }
    });
    for (TPinPoint& pin : pins) {
        const Index part = pin.PartIndex;
        if (part == kNone)
            continue;
        TComPoint& comp = board.CompList[part];
        comp.Rotation = std::max(comp.Rotation, pin.SymRotation);
        if (pin.FirstLayer == 999) {
            pin.FirstLayer = board.LayerCount;
        } else if (pin.FirstLayer == 0) {
            pin.FirstLayer = comp.Side;
            pin.LastLayer = comp.Side;
        }
    }
}

// Parts whose designator contains "DNP" are not placed; they lose the marker from their name
// unless that would collide with another part.
void markNotPlaced(ComponentList& comps) {
    for (Index i = 0; i < comps.size(); ++i) {
        if (comps.name(i).find("DNP") == std::string::npos)
            continue;
        TComPoint& comp = comps[i];
        comp.PartNumber = kNotPlaced;
        comp.Value = kBlank;
        comp.Value2 = kBlank;
        std::string plain = comps.name(i);
        eraseFirst(plain, "DNP_");
        eraseFirst(plain, "DNP");
        if (comps.find(plain) == kNone)
            comps.rename(i, std::move(plain));
    }
}

// Pin names follow their part's (possibly new) designator; pins in store order, as above.
void renamePins(Board& board) {
    std::for_each(board.PinStore.begin(), board.PinStore.end(), [&](TPinPoint& pin) {
        if (pin.PartIndex == kNone)
            return;
        const std::string& designator = board.CompList.name(pin.PartIndex);
        const std::string_view own = designatorOf(pin.PinName);
        if (own != designator)
            pin.PinName = designator + pin.PinName.substr(own.size());
    });
}

std::vector<BomEntry> readEntries(const QString& bomName, ByteStream* stream, Interaction& ui) {
    TaaReadTextFilter reader(stream);
    reader.setFileName(bomName);
    if (reader.AtEnd()) {
        // Nothing can be compared: stop the load, but say why rather than end in silence.
        ui.information(QStringLiteral("The bill of materials %1 is empty.").arg(bomName));
        throw LoadAbort();
    }
    std::vector<BomEntry> entries;
    while (!reader.AtEnd()) {
        if (auto entry = bomEntryOf(normaliseBomLine(reader.ReadLine())))
            entries.push_back(std::move(*entry));
    }
    const auto neutral = std::find_if(entries.begin(), entries.end(), [](const BomEntry& e) {
        return sameText(e.designator, "neutralfile");
    });
    if (neutral != entries.end())
        entries.erase(neutral);
    return entries;
}

// Entries marked "DNP" stand for parts that are not placed; an entry without a value does too.
void normaliseEntries(BomEntryList& entries) {
    for (Index i = 0; i < entries.size(); ++i) {
        std::string designator = entries[i].designator;
        const auto underscored = designator.find("DNP_");
        if (underscored != std::string::npos)
            designator.erase(underscored + 3, 1);
        if (eraseFirst(designator, "DNP"))
            entries[i].value = kNotPlaced;
        if (entries.valueOf(designator).empty()) {
            entries[i].value = kNotPlaced;
            entries.rename(i, std::move(designator));
        }
    }
}

void compareParts(ComponentList& comps, const BomEntryList& entries) {
    for (Index i = 0; i < comps.size(); ++i) {
        TComPoint& comp = comps[i];
        const Index e = entries.find(comps.name(i));
        if (e == kNone) {
            comp.PartNumber = kNotFoundInBom;
            comp.PartName.clear();
            comp.Value.clear();
            comp.Value2.clear();
            continue;
        }
        const std::string& value = entries.entries()[static_cast<std::size_t>(e)].value;
        const auto blank = value.find(' ');
        const std::string_view whole(value);
        const std::string_view partNumber = unquoteBomWord(whole.substr(0, blank));
        const std::string_view rest =
            blank == std::string::npos ? std::string_view() : whole.substr(blank + 1);
        if (comp.PartNumber != partNumber) {
            comp.PartNumber.assign(partNumber);
            comp.PartName.clear();
            comp.Value.clear();
            comp.Value2.clear();
        } else {
            comp.BomMatch = 1;
        }
        if (!rest.empty())
            comp.Value = "BOM: " + std::string(rest);
    }
}

/// Makes the parts list's rows of the board's parts. Parts have many texts in common (types,
/// values, sides, angles, coordinates on a grid): each such text is made once and the rows that
/// show it share it (a copied QString shares its characters), which saves most of the list's
/// allocations and memory on a big board. Designators and part numbers are nearly always a
/// part's own and are made for each row.
class PartRows {
public:
    explicit PartRows(bool bomRead) : mBomRead(bomRead) {}

    BomRow row(const std::string& designator, const TComPoint& comp) {
        const QString remark = !mBomRead       ? QStringLiteral(" ")
                               : comp.BomMatch ? QStringLiteral("=")
                                               : QStringLiteral("NOT EQAL");
        return BomRow{toQString(designator),
                      {toQString(comp.PartNumber), remark, text(comp.PartName),
                       QStringLiteral("No Geo???"), text(comp.Value), text(comp.Value2),
                       coordinate(comp.X), coordinate(comp.Y), number(comp.Side),
                       number(comp.Rotation)}};
    }

private:
    /// Keys are views of the parts' own strings, which outlive this object.
    const QString& text(std::string_view s) {
        auto [at, added] = mTexts.try_emplace(s);
        if (added)
            at->second = toQString(s);
        return at->second;
    }
    /// By the float's bits: -0 and 0 have different texts.
    const QString& coordinate(float value) {
        auto [at, added] = mCoordinates.try_emplace(std::bit_cast<std::uint32_t>(value));
        if (added)
            at->second = coordinateText(value);
        return at->second;
    }
    const QString& number(std::int32_t value) {
        auto [at, added] = mNumbers.try_emplace(value);
        if (added)
            at->second = QString::number(value);
        return at->second;
    }

    bool mBomRead;
    std::unordered_map<std::string_view, QString> mTexts;
    std::unordered_map<std::uint32_t, QString> mCoordinates;
    std::unordered_map<std::int32_t, QString> mNumbers;
};

} // namespace

const QStringList& bomColumnCaptions() {
    static const QStringList captions = {
        QStringLiteral("Designator"),  QStringLiteral("NFPartNo"), QStringLiteral("Rem"),
        QStringLiteral("Type"),        QStringLiteral("Housing"),  QStringLiteral("Parameter 1"),
        QStringLiteral("Parameter 2"), QStringLiteral("X-Coord"),  QStringLiteral("Y-Coord"),
        QStringLiteral("Layer"),       QStringLiteral("Angle")};
    return captions;
}

std::string normaliseBomLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\t')
            c = ' ';
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue; // a leading blank, or a blank after a blank
        out.push_back(c);
    }
    while (!out.empty() && static_cast<unsigned char>(out.back()) <= 32)
        out.pop_back();
    return out;
}

std::string_view unquoteBomWord(std::string_view word) noexcept {
    if (word.size() > 2 && word.front() == '\'')
        return word.substr(1, word.size() - 2);
    return word;
}

std::optional<BomEntry> bomEntryOf(std::string_view line) {
    if (line.size() < 10 || line.front() == '#')
        return std::nullopt;
    if (const auto eq = line.find('='); eq != std::string_view::npos)
        return BomEntry{std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))};

    // Words are single-blank separated after normalising. Missing words are empty.
    std::string_view rest = line;
    const auto nextWord = [&rest] {
        const auto blank = rest.find(' ');
        const std::string_view word = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        return word;
    };
    nextWord(); // the first word (a position number) is not used
    const std::string_view partNumber = unquoteBomWord(nextWord());
    const std::string_view designator = unquoteBomWord(nextWord());
    BomEntry entry{std::string(designator), std::string(partNumber)};
    if (!rest.empty()) {
        entry.value += ' ';
        entry.value += rest;
    }
    return entry;
}

QString coordinateText(float value) {
    // The list has always shown Qt's QString::number(value, 'g', 15), which costs microseconds a
    // number (two per part) and rounds a tie at the 15th digit away from zero. The standard
    // conversion is ten times faster and gives the same text but on such a tie, where it rounds
    // to even, and on -0: a number whose 16th significant digit may be the 5 of a tie, and zero,
    // are left to Qt.
    const double d = static_cast<double>(value);
    char text[48];
    const auto sixteen =
        std::to_chars(text, text + sizeof text, d, std::chars_format::scientific, 15);
    const char* exponent = std::find(text, sixteen.ptr, 'e');
    if (d == 0.0 || exponent[-1] == '5')
        return QString::number(d, 'g', 15);
    const auto general = std::to_chars(text, text + sizeof text, d, std::chars_format::general, 15);
    return QString::fromLatin1(text, static_cast<qsizetype>(general.ptr - text));
}

BomResult reconcileBom(Board& board, const QString& bomName, ByteStream* bomStream, Interaction& ui,
                       BomWarningState& warnings) {
    ComponentList& comps = board.CompList;
    // The sorted order becomes the positions, so PartIndex values set below stay valid.
    comps.makeUnsorted();

    if (!comps.empty())
        linkPins(board);
    markNotPlaced(comps);
    if (!comps.empty())
        renamePins(board);

    BomResult result;
    std::optional<BomEntryList> entries;
    if (!bomName.isEmpty()) {
        entries.emplace(readEntries(bomName, bomStream, ui));
        normaliseEntries(*entries);
        compareParts(comps, *entries);
        result.bomRead = true;
    }

    // The parts' rows in two halves at once, each sharing the texts it makes among its rows.
    const auto parts = static_cast<std::size_t>(comps.size());
    result.designators.resize(parts);
    result.rows.resize(parts);
    inTwoHalves(parts, [&result, &comps](std::size_t first, std::size_t last) {
        PartRows rows(result.bomRead);
        for (std::size_t i = first; i < last; ++i) {
            const std::string& designator = comps.name(static_cast<Index>(i));
            result.designators[i] = designator;
            result.rows[i] = rows.row(designator, comps[static_cast<Index>(i)]);
        }
    });

    if (entries) {
        for (const BomEntry& entry : entries->entries()) {
            if (comps.find(entry.designator) != kNone)
                continue;
            result.rows.push_back(
                BomRow{toQString(entry.designator),
                       {toQString(entry.value),
                        QStringLiteral("* Found in BOM, but not in neutral file*")}});
            if (!warnings.notInNeutralShown) {
                warnings.notInNeutralShown = true;
                ui.information(QStringLiteral("Found parts in BOM, which are not found in "
                                              "neutral file\rSee details under Tools/BOM"));
            }
        }
    }
    return result;
}

} // namespace parvix
