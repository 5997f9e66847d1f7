#pragma once

/// @brief Reconciles a loaded board with its bill of materials: ties pins to their parts, renames
/// parts marked "DNP", reads the bill of materials, compares its part numbers with the board's,
/// and produces the rows of the parts list and the designators of the pin/part drop-down.

#include "../io/bytestream.h"
#include "../model/board.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvix {

class Interaction;

/// @brief One row of the parts list: the designator as caption and the sub-items after it.
///
/// A part of the board has 10 sub-items in the order of `bomColumnCaptions()` after
/// "Designator"; an entry found only in the bill of materials has 2 (its value and the remark).
struct BomRow {
    QString caption;
    QStringList subItems;
    friend bool operator==(const BomRow&, const BomRow&) = default;
};

/// The parts list's column captions, in column order ("Designator" first).
const QStringList& bomColumnCaptions();

/// @brief Remembers for the whole program run whether the user was already warned about entries
/// of a bill of materials that the board does not have. The owner keeps one per program.
struct BomWarningState {
    bool notInNeutralShown = false;
};

/// What a reconciliation hands to the windows.
struct BomResult {
    /// The parts in CompList order, then the bill's entries that name no part, in file order.
    std::vector<BomRow> rows;
    /// Every designator in CompList order (model bytes), for the pin/part drop-down.
    std::vector<std::string> designators;
    /// True when a bill of materials was read and compared.
    bool bomRead = false;
};

/// One entry of a bill of materials: designator = value (a part number, optionally followed by a
/// blank and more text).
struct BomEntry {
    std::string designator;
    std::string value;
    friend bool operator==(const BomEntry&, const BomEntry&) = default;
};

/// Reconciles `board` (every table read, CompList still sorted) with the bill of materials
/// `bomName` read from `bomStream`; `bomName` empty means there is none. Afterwards CompList is
/// unsorted for good and every pin's PartIndex points into it.
///
/// Throws ReaderError when a bill is named but `bomStream` is null. An empty bill shows
/// "The bill of materials <name> is empty." and throws LoadAbort. The warning about entries
/// without a part is shown through `ui` at most once per `warnings`.
BomResult reconcileBom(Board& board, const QString& bomName, ByteStream* bomStream, Interaction& ui,
                       BomWarningState& warnings);

/// A line of a bill of materials with tabs made blanks, runs of blanks made one, leading blanks
/// removed and trailing bytes 0..32 removed.
std::string normaliseBomLine(std::string_view line);

/// The entry a normalised line gives, or nullopt for a line that is skipped (shorter than 10
/// bytes or a "#" comment).
std::optional<BomEntry> bomEntryOf(std::string_view normalisedLine);

/// A word with more than two bytes that begins with "'" loses its first and last byte.
std::string_view unquoteBomWord(std::string_view word) noexcept;

/// A coordinate as the parts list shows it: the float widened to double in the general format
/// with up to 15 significant digits, "." as decimal point whatever the locale.
QString coordinateText(float value);

} // namespace parvix
