/*
 * Writes the board's CSV exports (bill of materials, placement, netlist by pin) and routes
 * IPC-D-356A to its own writer, all through writeExport's switch on the format. Each writer puts
 * its rows through a CsvWriter, steps an ExportProgress once per row or group and returns
 * Cancelled as soon as a step says stop, flushing only after the last row. exportToFile wraps
 * writeExport in a QSaveFile so that only a whole export replaces the target. The small tables
 * here map units and formats to their CLI names and millimetre factors, and the helpers
 * (partPlaces, sideName, pinSpan, isDoNotPlace) give the values the rows show.
 */
#include "boardexport.h"

#include "../errors.h"
#include "../io/inputnames.h"
#include "../model/text.h"
#include "../model/valuetext.h"
#include "csvwriter.h"
#include "exportprogress.h"
#include "ipc356.h"
#include "naturalorder.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace parvix {

namespace {

struct UnitInfo {
    BoardUnit unit;
    std::string_view name;
    double mm;
};

// Millimetres per unit for each unit; unitName, unitOfName and millimetresPer all read this table,
// so a unit missing here gets an empty name, no match by name and a factor of 1.0.
constexpr std::array<UnitInfo, 4> kUnits = {{{BoardUnit::Mil, "mil", 0.0254},
                                             {BoardUnit::Inch, "inch", 25.4},
                                             {BoardUnit::Millimetre, "mm", 1.0},
                                             {BoardUnit::Micrometre, "um", 0.001}}};

struct FormatInfo {
    ExportFormat format;
    std::string_view name;
};

constexpr std::array<FormatInfo, 4> kFormats = {{{ExportFormat::Bom, "bom"},
                                                 {ExportFormat::Placement, "placement"},
                                                 {ExportFormat::Netlist, "netlist"},
                                                 {ExportFormat::Ipc356, "ipc356"}}};

/// Millimetres are written to 0.1 micrometre.
constexpr int kMmDecimals = 4;

/// The coordinate columns: board units, then millimetres when the unit is known.
class Coordinates {
public:
    // A factor of 0 stands for an unknown unit and turns the millimetre columns off both in the
    // header and in every row, so the two always agree.
    explicit Coordinates(const std::optional<BoardUnit>& units)
        : mMm(units ? millimetresPer(*units) : 0.0) {}

    void header(CsvWriter& csv) const {
        csv.text(QStringLiteral("X")).text(QStringLiteral("Y"));
        if (mMm > 0)
            csv.text(QStringLiteral("X (mm)")).text(QStringLiteral("Y (mm)"));
    }
    // The board values go out as floats exactly as held; the millimetre columns are computed in
    // double, e.g. 100 mil times 0.0254 gives 2.54, written as "2.54" after trailing zeros are
    // trimmed.
    void write(CsvWriter& csv, PointF p) const {
        csv.single(p.x).single(p.y);
        if (mMm > 0)
            csv.fixed(double(p.x) * mMm, kMmDecimals).fixed(double(p.y) * mMm, kMmDecimals);
    }

private:
    double mMm;
};

const char* yesNo(bool v) {
    return v ? "yes" : "no";
}

/// Parts in natural order of their designators.
std::vector<Index> partsInNaturalOrder(const ComponentList& comps) {
    // Indices 0..n-1 sorted by compareNatural on the designators, so that R2 comes before R10 when
    // compareNatural orders digits by value.
    std::vector<Index> order(static_cast<std::size_t>(comps.size()));
    std::iota(order.begin(), order.end(), Index{0});
    std::sort(order.begin(), order.end(), [&](Index a, Index b) {
        return compareNatural(comps.name(a), comps.name(b)) < 0;
    });
    return order;
}

ExportOutcome writeBom(const Board& board, const ExportOptions& options, QIODevice& out,
                       const ExportControl& control) {
    const ComponentList& comps = board.CompList;
    const std::vector<Index> parts = partsInNaturalOrder(comps);
    CsvWriter csv(out);

    // One row per part, with progress counted in parts; the grouped form below counts groups
    // instead.
    if (options.perPart) {
        detail::ExportProgress progress(control, parts.size());
        csv.field("Designator").field("Value").field("Part number").field("Type")
            .field("Do not place").endRow();
        for (const Index i : parts) {
            const TComPoint& c = comps[i];
            csv.field(comps.name(i)).field(c.Value).field(c.PartNumber).field(c.PartName)
                .field(yesNo(isDoNotPlace(c))).endRow();
            if (!progress.step())
                return ExportOutcome::Cancelled;
        }
        csv.flush();
        progress.done();
        return ExportOutcome::Written;
    }

    // Groups of equal value and part number (byte for byte), each in the natural order of its
    // designators because the parts are taken in that order; the groups follow their first
    // designators.
    std::vector<Index> byKey = parts;
    // The sort is stable and its input is in natural order, so within each group of equal Value
    // and PartNumber the designators stay in natural order, and the first one of each group is its
    // naturally smallest.
    std::stable_sort(byKey.begin(), byKey.end(), [&](Index a, Index b) {
        const TComPoint& x = comps[a];
        const TComPoint& y = comps[b];
        if (const int c = x.Value.compare(y.Value); c != 0)
            return c < 0;
        return x.PartNumber < y.PartNumber;
    });
    struct Group {
        std::size_t begin;
        std::size_t end; // into byKey
        std::size_t first; // natural rank of its first designator
    };
    // rank maps a CompList index to its position in natural order; a group is later ordered by the
    // rank of its first member.
    std::vector<std::size_t> rank(static_cast<std::size_t>(comps.size()));
    for (std::size_t r = 0; r < parts.size(); ++r)
        rank[static_cast<std::size_t>(parts[r])] = r;
    std::vector<Group> groups;
    // Scans runs of equal Value and PartNumber in byKey; each run, the half-open range [i, j),
    // becomes one group.
    for (std::size_t i = 0; i < byKey.size();) {
        std::size_t j = i + 1;
        const TComPoint& head = comps[byKey[i]];
        while (j < byKey.size() && comps[byKey[j]].Value == head.Value &&
               comps[byKey[j]].PartNumber == head.PartNumber)
            ++j;
        groups.push_back({i, j, rank[static_cast<std::size_t>(byKey[i])]});
        i = j;
    }
    // Example: C1 10n, R1 10k, R2 10k give the ranks C1=0, R1=1, R2=2 and the groups {C1} first 0
    // and {R1, R2} first 1, so C1's row comes first.
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.first < b.first; });

    detail::ExportProgress progress(control, groups.size());
    csv.field("Quantity").field("Designators").field("Value").field("Part number").field("Type")
        .field("Do not place").endRow();
    // Reused for each group; the joined list holds ", ", so CsvWriter quotes the field.
    std::string designators;
    for (const Group& g : groups) {
        const TComPoint& head = comps[byKey[g.begin]];
        designators.clear();
        for (std::size_t k = g.begin; k < g.end; ++k) {
            if (k != g.begin)
                designators += ", ";
            designators += comps.name(byKey[k]);
        }
        // Quantity is the length of the run; the columns after the designators are taken from the
        // group's first part, which by the grouping key shares Value and PartNumber with the rest.
        csv.integer(static_cast<std::int64_t>(g.end - g.begin)).field(designators)
            .field(head.Value).field(head.PartNumber).field(head.PartName)
            .field(yesNo(isDoNotPlace(head))).endRow();
        if (!progress.step())
            return ExportOutcome::Cancelled;
    }
    csv.flush();
    progress.done();
    return ExportOutcome::Written;
}

ExportOutcome writePlacement(const Board& board, const ExportOptions& options, QIODevice& out,
                             const ExportControl& control) {
    const ComponentList& comps = board.CompList;
    // stable_partition keeps the natural order inside each side while moving the top parts ahead
    // of the bottom ones.
    std::vector<Index> parts = partsInNaturalOrder(comps);
    // Top first, each side in natural order.
    std::stable_partition(parts.begin(), parts.end(),
                          [&](Index i) { return sideName(board, comps[i]) == "top"; });
    // Indexed by CompList position, hence the lookup by i and not by position in the sorted list.
    const std::vector<PartPlace> places = partPlaces(board);
    const Coordinates coordinates(options.units);

    CsvWriter csv(out);
    detail::ExportProgress progress(control, parts.size());
    csv.field("Designator").field("Value").field("Part number").field("Type");
    coordinates.header(csv);
    csv.field("Rotation").field("Side").field("Position").endRow();
    for (const Index i : parts) {
        const TComPoint& c = comps[i];
        const PartPlace& place = places[static_cast<std::size_t>(i)];
        csv.field(comps.name(i)).field(c.Value).field(c.PartNumber).field(c.PartName);
        coordinates.write(csv, place.at);
        // The Position column says whether the coordinates come from the model ("part") or from
        // the centre of the part's pins ("pins"), as partPlaces decided.
        csv.integer(c.Rotation).field(sideName(board, c))
            .field(place.fromPins ? "pins" : "part").endRow();
        if (!progress.step())
            return ExportOutcome::Cancelled;
    }
    csv.flush();
    progress.done();
    return ExportOutcome::Written;
}

ExportOutcome writeNetlist(const Board& board, const ExportOptions& options, QIODevice& out,
                           const ExportControl& control) {
    const Coordinates coordinates(options.units);
    CsvWriter csv(out);
    // The progress total is the size of the whole pin store, while steps are taken per pin reached
    // through the nets.
    detail::ExportProgress progress(control, board.PinStore.size());
    csv.field("Net").field("Designator").field("Pin");
    coordinates.header(csv);
    csv.field("Side").endRow();
    for (const TNetPoint& net : board.NetList) {
        for (const TPinPoint& pin : board.pinsOf(net)) {
            // The pin's own name is what follows the designator and one separator character; the
            // min keeps substr in range when the pin name is the designator alone, which leaves
            // the name empty.
            const std::string_view designator = designatorOf(pin.PinName);
            const std::string_view name = std::string_view(pin.PinName).substr(
                std::min(pin.PinName.size(), designator.size() + 1));
            csv.field(net.Name).field(designator).field(name);
            coordinates.write(csv, {pin.X, pin.Y});
            csv.field(pinSpan(board, pin)).endRow();
            if (!progress.step())
                return ExportOutcome::Cancelled;
        }
    }
    csv.flush();
    progress.done();
    return ExportOutcome::Written;
}

} // namespace

// Linear search over four entries; an unlisted unit yields an empty view.
std::string_view unitName(BoardUnit unit) noexcept {
    for (const UnitInfo& u : kUnits)
        if (u.unit == unit)
            return u.name;
    return {};
}

std::optional<BoardUnit> unitOfName(std::string_view name) noexcept {
    for (const UnitInfo& u : kUnits)
        if (u.name == name)
            return u.unit;
    return std::nullopt;
}

double millimetresPer(BoardUnit unit) noexcept {
    for (const UnitInfo& u : kUnits)
        if (u.unit == unit)
            return u.mm;
    // A unit outside the table falls back to a factor of 1, as if it were millimetres.
    return 1.0;
}

std::optional<BoardUnit> guessUnits(const Board& board) {
    // The extent is taken in double, so a float extent that is infinite or NaN is caught by the
    // isfinite test below.
    const double w = double(board.BoardMax.x) - double(board.BoardMin.x);
    const double h = double(board.BoardMax.y) - double(board.BoardMin.y);
    const double side = std::max(w, h);
    if (!(side > 0) || !std::isfinite(side))
        return std::nullopt;
    // Boards are between about 10 mm and 1 m across; the first unit that makes this board such a
    // board wins, smaller units last (a 3000-unit board is 3 mm in micrometres, but 76 mm in mils).
    for (const BoardUnit unit :
         {BoardUnit::Inch, BoardUnit::Millimetre, BoardUnit::Mil, BoardUnit::Micrometre}) {
        // Example: side 3000 gives 76200 mm in inches and 3000 mm in millimetres, both too large,
        // then 76.2 mm in mils, so Mil wins.
        const double mm = side * millimetresPer(unit);
        if (mm >= 10.0 && mm <= 1000.0)
            return unit;
    }
    // Tiny or huge: the nearest fit.
    return side * millimetresPer(BoardUnit::Micrometre) > 1000.0 ? BoardUnit::Micrometre
                                                                  : BoardUnit::Inch;
}

std::string_view formatName(ExportFormat format) noexcept {
    for (const FormatInfo& f : kFormats)
        if (f.format == format)
            return f.name;
    return {};
}

std::optional<ExportFormat> formatOfName(std::string_view name) noexcept {
    for (const FormatInfo& f : kFormats)
        if (f.name == name)
            return f.format;
    return std::nullopt;
}

std::vector<PartPlace> partPlaces(const Board& board) {
    const auto n = static_cast<std::size_t>(board.CompList.size());
    // Every place starts at the model's own coordinates; only parts at exactly (0, 0) are later
    // moved to the centre of their pins.
    std::vector<PartPlace> places(n);
    struct Box {
        float minX = std::numeric_limits<float>::infinity();
        float minY = std::numeric_limits<float>::infinity();
        float maxX = -std::numeric_limits<float>::infinity();
        float maxY = -std::numeric_limits<float>::infinity();
    };
    // The boxes are allocated only once some part sits at (0, 0), so a board without such parts
    // skips the walk over the pins entirely.
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < n; ++i) {
        const TComPoint& c = board.CompList[static_cast<Index>(i)];
        places[i].at = {c.X, c.Y};
        if (c.X == 0.0f && c.Y == 0.0f) {
            if (boxes.empty())
                boxes.resize(n);
            places[i].fromPins = true; // until it turns out to have no pins
        }
    }
    if (boxes.empty())
        return places;
    for (const TPinPoint& pin : board.PinStore) {
        // Pins without a part, and pins of parts that already have a position, leave the boxes
        // alone.
        if (pin.PartIndex == kNone || !places[static_cast<std::size_t>(pin.PartIndex)].fromPins)
            continue;
        Box& b = boxes[static_cast<std::size_t>(pin.PartIndex)];
        b.minX = std::min(b.minX, pin.X);
        b.minY = std::min(b.minY, pin.Y);
        b.maxX = std::max(b.maxX, pin.X);
        b.maxY = std::max(b.maxY, pin.Y);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!places[i].fromPins)
            continue;
        const Box& b = boxes[i];
        // A box that no pin touched still holds +inf as its minimum and -inf as its maximum, so
        // min > max marks a part without pins.
        if (b.minX > b.maxX) {
            places[i].fromPins = false; // no pins: (0, 0) is all there is
            continue;
        }
        // The midpoint is taken in double before narrowing to float; pins at x 10 and 20 give x
        // 15.
        places[i].at = {static_cast<float>((double(b.minX) + b.maxX) / 2),
                        static_cast<float>((double(b.minY) + b.maxY) / 2)};
    }
    return places;
}

std::string_view sideName(const Board& /*board*/, const TComPoint& part) noexcept {
    // Side 0 or 1 is top and any larger code is bottom; the board argument is not read.
    return part.Side <= 1 ? "top" : "bottom";
}

std::string pinSpan(const Board& board, const TPinPoint& pin) {
    const std::int32_t first = pin.FirstLayer;
    // A bottom pin keeps LastLayer at its side code (999): it spans the bottom layer only.
    const std::int32_t last = std::min(pin.LastLayer, board.LayerCount);
    // An empty span for a first layer below 1 or after the last, so the Side column stays blank
    // instead of showing a range that does not exist.
    if (first > last || first < 1)
        return {};
    if (first == last)
        return first == 1 ? "top" : first == board.LayerCount ? "bottom" : std::to_string(first);
    return std::to_string(first) + '-' + std::to_string(last);
}

bool isDoNotPlace(const TComPoint& part) noexcept {
    return isUnfittedPart(part.PartNumber);
}

ExportOutcome writeExport(const Board& board, const ExportOptions& options, QIODevice& out,
                          const ExportControl& control) {
    switch (options.format) {
    case ExportFormat::Bom:
        return writeBom(board, options, out, control);
    case ExportFormat::Placement:
        return writePlacement(board, options, out, control);
    case ExportFormat::Netlist:
        return writeNetlist(board, options, out, control);
    case ExportFormat::Ipc356:
        return writeIpc356(board, options, out, control);
    }
    // Reached only with a value outside the enum; it is treated like a cancel, so exportToFile
    // writes nothing.
    return ExportOutcome::Cancelled;
}

ExportOutcome exportToFile(const Board& board, const ExportOptions& options, const QString& path,
                           const ExportControl& control) {
    // Checked before the QSaveFile is opened, so a missing unit leaves the target untouched.
    if (options.format == ExportFormat::Ipc356 && !options.units)
        throw Error(QStringLiteral("The test netlist needs the board's units"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()), path);
    ExportOutcome outcome = ExportOutcome::Cancelled;
    try {
        outcome = writeExport(board, options, file, control);
    } catch (const FileError&) {
        file.cancelWriting();
        throw;
    } catch (const Error& e) {
        file.cancelWriting();
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, e.message()), path);
    }
    // A cancelled export is discarded the same way: the target keeps its previous contents.
    if (outcome == ExportOutcome::Cancelled) {
        file.cancelWriting();
        return outcome;
    }
    // Only commit replaces the target; a commit failure is reported as a FileError with the
    // device's error text.
    if (!file.commit())
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()), path);
    return outcome;
}

namespace {

/// The path as the file system resolves it where it exists (links followed), else made absolute
/// and clean.
QString resolved(const QFileInfo& info) {
    // Resolving both sides the same way lets a link, a relative path or "a/../b" match the
    // layout's own file.
    return info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
}

} // namespace

bool isLayoutFile(const Board& board, const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    const QString targetPath = resolved(target);
    // The archive or neutral file, and the bill of materials' file, match by their resolved paths.
    for (const QString& own : {board.NeuContainerPath, board.BomContainerPath})
        if (!own.isEmpty() && resolved(QFileInfo(own)) == targetPath)
            return true;
    // With no neutral file, or one that is an archive, only the two direct matches above count.
    if (board.NeuContainerPath.isEmpty() || isArchivePath(board.NeuContainerPath))
        return false;
    const QFileInfo neutral(board.NeuContainerPath);
    // Companion tables are looked for only in the neutral file's own directory.
    if (QFileInfo(resolved(neutral)).absolutePath() != QFileInfo(targetPath).absolutePath())
        return false;
    const QString name = target.fileName();
    if (name.compare(neutral.fileName(), Qt::CaseInsensitive) == 0)
        return true;
    for (const char* kind : {"brd", "pad", "sym", "comp", "props"}) {
        // Every companion kind is tried against the target's name, ignoring case; an empty
        // companion name matches nothing.
        const QString companion = companionName(neutral.fileName(), QString::fromLatin1(kind));
        if (!companion.isEmpty() && companion.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace parvix
