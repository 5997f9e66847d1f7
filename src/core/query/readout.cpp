/*
 * Builds the texts shown for a hovered pin: its name with its net and, when the pin has a valid
 * part and values are not hidden, the part's number, name and value and the pin's coordinates.
 * infoLines gives the same facts as plain lines, and diagText turns a pixel offset into a board
 * distance.
 */
#include "readout.h"

#include <cmath>

namespace parvix {

namespace {

const TPinPoint& pinAt(const Board& board, Index pin) {
    return board.PinStore[static_cast<std::size_t>(pin)];
}

// A net index outside NetList gives an empty name, so the text reads like "U1-3 ()".
QString netNameOf(const Board& board, const TPinPoint& pin) {
    if (pin.Net < 0 || static_cast<std::size_t>(pin.Net) >= board.NetList.size())
        return QString();
    return toQString(board.NetList[static_cast<std::size_t>(pin.Net)].Name);
}

/// A text with its suffix, or nothing when the text is empty.
QString suffixed(const std::string& text, const char* suffix) {
    return text.empty() ? QString() : toQString(text) + QLatin1String(suffix);
}

} // namespace

Index partOf(const Board& board, Index pin) noexcept {
    // Pin references of the program state may be kNone.
    if (pin < 0 || static_cast<std::size_t>(pin) >= board.PinStore.size())
        return kNone;
    const Index part = pinAt(board, pin).PartIndex;
    // A pin whose PartIndex is negative or beyond CompList counts as having no part.
    return part >= 0 && part < board.CompList.size() ? part : kNone;
}

QString pinAndNet(const Board& board, Index pin) {
    const TPinPoint& p = pinAt(board, pin);
    return toQString(p.PinName) + QStringLiteral(" (") + netNameOf(board, p) + QLatin1Char(')');
}

HoverTexts hoverTexts(const Board& board, Index pin, const QLocale& locale) {
    HoverTexts t;
    t.PinNet = pinAndNet(board, pin) + QStringLiteral(" <-pin(net)");
    const Index part = partOf(board, pin);
    if (part == kNone || board.ValuesHidden)
        return t;
    const TComPoint& c = board.CompList[part];
    const TPinPoint& p = pinAt(board, pin);
    t.PartShown = true;
    t.PartNumber = suffixed(c.PartNumber, "<-nrvno.");
    t.PartName = suffixed(c.PartName, "<-bez.");
    t.Value = suffixed(c.Value, "<-value");
    t.Coordinates = generalNumber(p.X, locale) + QLatin1Char(' ') + generalNumber(p.Y, locale);
    return t;
}

QStringList infoLines(const Board& board, Index pin) {
    QStringList lines{pinAndNet(board, pin)};
    const Index part = partOf(board, pin);
    if (part != kNone && !board.ValuesHidden) {
        const TComPoint& c = board.CompList[part];
        lines << toQString(c.PartNumber) << toQString(c.PartName) << toQString(c.Value);
    }
    return lines;
}

QString generalNumber(double value, const QLocale& locale) {
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    // Uses seven significant digits in 'g' form with no group separators, so 12345.678 shows as
    // 12345.68 and 0.00000001 is written with an exponent.
    return l.toString(value, 'g', 7);
}

QString diagText(int dx, int dy, float scale, const QLocale& locale) {
    const double x = dx;
    const double y = dy;
    // Divides the Euclidean length of the offset by scale: dx 3, dy 4 and scale 2 give 5 / 2 =
    // 2.5.
    return QStringLiteral("Diag: ") + generalNumber(std::sqrt(x * x + y * y) / scale, locale);
}

} // namespace parvix
