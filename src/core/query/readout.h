#pragma once

/// @brief What the pointer readout writes: the status bar's pin, part and coordinate texts of a
/// hovered pin, the lines of the information panel, and the measured diagonal.
///
/// Numbers are written in the general format with at most 7 significant digits, with the
/// locale's decimal separator and no digit grouping.

#include "core/model/board.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace parvix {

/// The texts of status panels 2 to 5 while no pin is under the pointer (also their first texts).
namespace readout {
inline const QString kPinNet = QStringLiteral("Pin (Net)");
inline const QString kPartNumber = QStringLiteral("nrv no.");
inline const QString kPartName = QStringLiteral("bez.");
inline const QString kValue = QStringLiteral("value");
} // namespace readout

/// The status texts of a hovered pin.
struct HoverTexts {
    QString PinNet; ///< panel 2: "PinName (Net) <-pin(net)"
    /// Panels 3 to 6 are written only when the pin has a part and values are shown; otherwise
    /// they keep what they showed.
    bool PartShown = false;
    QString PartNumber;  ///< panel 3: "<part number><-nrvno.", or empty
    QString PartName;    ///< panel 4: "<part name><-bez.", or empty
    QString Value;       ///< panel 5: "<value><-value", or empty
    QString Coordinates; ///< panel 6: the pin's X and Y
};

/// The status texts of pin `pin` (a PinStore position).
HoverTexts hoverTexts(const Board& board, Index pin, const QLocale& locale = QLocale());

/// "PinName (Net)": the first line of the information panel, and what its width starts from.
QString pinAndNet(const Board& board, Index pin);

/// The information panel's lines: "PinName (Net)", then, when the pin has a part and values are
/// shown, its part number, part name and value, one line each, also when empty.
QStringList infoLines(const Board& board, Index pin);

/// The part of a pin (a CompList position), or kNone when it has none or `pin` names no pin of
/// the board (kNone among them).
Index partOf(const Board& board, Index pin) noexcept;

/// A number in the general format with at most 7 significant digits.
QString generalNumber(double value, const QLocale& locale = QLocale());

/// Status panel 0 while measuring: "Diag: " and the length of the diagonal from (0, 0) to
/// (dx, dy) pixels in board units (pixels divided by the view's scale).
QString diagText(int dx, int dy, float scale, const QLocale& locale = QLocale());

} // namespace parvix
