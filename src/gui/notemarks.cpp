/*
 * Draws note marks over a board window's surface. It takes the marks that the window's notes
 * controller reports, keeps those whose layer range holds the window's layer, and maps each board
 * point to surface pixels. Each mark that lands near the painted area is stroked twice: first
 * white and wide, then thinner in its state's colour. Pins get a ring and parts get a square.
 */
#include "notemarks.h"

#include "mdichild.h"
#include "notespanel.h"

#include "core/render/viewgeometry.h"

#include <QPainter>

namespace parvix {

namespace {

/// A pin's ring and a part's square, in surface pixels.
constexpr int kPinMarkRadius = 7;
constexpr int kPartMarkHalf = 9;

} // namespace

// The switch covers every state; Bad, and any value outside the enum, falls through to the red
// after it.
QColor noteMarkColour(NoteState state) {
    switch (state) {
    case NoteState::NotMeasured:
        return QColor(0x20, 0x70, 0xff);
    case NoteState::Good:
        return QColor(0x00, 0xb0, 0x30);
    case NoteState::Bad:
        break;
    }
    return QColor(0xe0, 0x10, 0x10);
}

void paintNoteMarks(QPainter& painter, TMDIChild& window, QRect area) {
    const NotesController* notes = window.host().notes();
    if (!notes || notes->book().empty())
        return;
    const std::int32_t layer = window.Pcb.Layer;
    // The area grows by the square's half size plus 2 pixels on each side, 11 in all, so a mark
    // centred up to 11 pixels outside the area, whose outline still reaches into it, gets drawn
    // too.
    const QRect near =
        area.adjusted(-kPartMarkHalf - 2, -kPartMarkHalf - 2, kPartMarkHalf + 2, kPartMarkHalf + 2);
    // The painter's pen, brush and antialiasing go back to what they were at restore, so the
    // caller's later painting is unaffected.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const NoteMark& m : notes->marks()) {
        // A pin mark spans the pin's first to last layer; a part mark spans only its side.
        if (layer < m.firstLayer || layer > m.lastLayer)
            continue;
        const QPoint at(BoardToPixelX(window.Pcb, m.at), BoardToPixelY(window.Pcb, m.at));
        if (!near.contains(at))
            continue;
        // A white rim keeps the mark readable on dark copper and on white paper alike.
        for (const auto& [colour, width] :
             {std::pair{QColor(Qt::white), 4.0}, std::pair{noteMarkColour(m.state), 2.0}}) {
            painter.setPen(QPen(colour, width));
            if (m.part)
                painter.drawRect(QRect(at.x() - kPartMarkHalf, at.y() - kPartMarkHalf,
                                       2 * kPartMarkHalf, 2 * kPartMarkHalf));
            else
                painter.drawEllipse(at, kPinMarkRadius, kPinMarkRadius);
        }
    }
    painter.restore();
}

} // namespace parvix
