#pragma once

/// @brief The board's exports for assembly and test: the bill of materials grouped by value and
/// part number (or one row per part), the placement of the parts, the netlist by pin (all CSV),
/// and the IPC-D-356A test netlist (ipc356.h). They read the loaded model only and write to a
/// device the caller opened, so that the viewer can write through a QSaveFile of the user's
/// choosing with a progress bar and a cancel button, and the CLI to a file or standard output.
///
/// Units: the model holds coordinates in the layout's own units, which the tables do not name.
/// The caller says which they are (BoardUnit); guessUnits() offers a guess from the board's
/// extent. The CSV exports write board units, and millimetres beside them when the unit is known.

#include "../model/board.h"

#include <QIODevice>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace parvix {

enum class BoardUnit { Mil, Inch, Millimetre, Micrometre };

/// The unit's short name as the CLI takes it: "mil", "inch", "mm", "um".
std::string_view unitName(BoardUnit unit) noexcept;
/// The unit of a short name, or nullopt.
std::optional<BoardUnit> unitOfName(std::string_view name) noexcept;
/// Millimetres per board unit.
double millimetresPer(BoardUnit unit) noexcept;

/// A guess of the board's unit from the extent of its pins (BoardMin..BoardMax): the larger side
/// read as a board between 10 mm and 1 m, trying inches, millimetres, mils and micrometres in
/// this order. Nullopt for a board without extent.
std::optional<BoardUnit> guessUnits(const Board& board);

enum class ExportFormat { Bom, Placement, Netlist, Ipc356 };

/// The format's short name as the CLI takes it: "bom", "placement", "netlist", "ipc356".
std::string_view formatName(ExportFormat format) noexcept;
std::optional<ExportFormat> formatOfName(std::string_view name) noexcept;

struct ExportOptions {
    ExportFormat format = ExportFormat::Bom;
    /// The board's unit; nullopt when unknown (the CSV exports then write board units only; the
    /// IPC-D-356A export needs it).
    std::optional<BoardUnit> units;
    /// Bill of materials: one row per part instead of one per group.
    bool perPart = false;
    /// IPC-D-356A: the job name of the header (the layout's file name).
    QString jobName;
};

/// @brief What a long export tells and asks while it runs. Both are optional.
struct ExportControl {
    /// Called now and then with the rows done and the rows in all (the viewer's progress bar).
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    /// Read now and then; when it is true the export stops and says so.
    const std::atomic<bool>* cancel = nullptr;
};

enum class ExportOutcome { Written, Cancelled };

/// Writes one export of `board` to `out` (open for writing). Returns Cancelled when the cancel
/// flag stopped it (what was written by then is incomplete: the caller throws it away, as a
/// QSaveFile does when it is not committed). Throws parvix::Error when writing fails or the
/// IPC-D-356A export is asked for without units. The board must have been loaded (reconciled).
ExportOutcome writeExport(const Board& board, const ExportOptions& options, QIODevice& out,
                          const ExportControl& control = {});

/// Writes one export to `path` through a QSaveFile: the file appears (or is replaced) only when
/// the export was written whole; a failure or a cancel leaves what was there before. Throws
/// FileError naming the file when it cannot be written.
ExportOutcome exportToFile(const Board& board, const ExportOptions& options, const QString& path,
                           const ExportControl& control = {});

/// Whether `path` names a file the loaded layout is read from: its archive or neutral file, the
/// bill of materials' file, or, beside a loose neutral file, one of its companion tables (names
/// compared ignoring case, as the load finds them). No export is written over one.
bool isLayoutFile(const Board& board, const QString& path);

/// Where a part sits: the position the model holds, or, for a part the layout placed nowhere
/// (exactly at 0, 0) while it has pins, the centre of its pins' bounding box.
struct PartPlace {
    PointF at;
    bool fromPins = false;
};

/// The places of all parts, indexed like CompList (one walk over the pins).
std::vector<PartPlace> partPlaces(const Board& board);

/// "top" for a part on layer 1, "bottom" otherwise (a part is on the top or the bottom layer).
std::string_view sideName(const Board& board, const TComPoint& part) noexcept;

/// A pin's side or layer span: "top", "bottom", or "1-4" for a pin that spans layers.
std::string pinSpan(const Board& board, const TPinPoint& pin);

/// True for a part that is not to be placed: its part number says so (isUnfittedPart), which
/// covers the parts that the reconciliation marked "NOTPLACED".
bool isDoNotPlace(const TComPoint& part) noexcept;

} // namespace parvix
