/*
 * Draws find and net-highlight results over an existing board picture through a BoardPainter,
 * reading the painter's board, options and current layer. drawFindResult marks found parts or pins
 * in the emphasised style and greys what was marked before. drawNetHighlight draws each net's
 * lines, then the pins, pads and vias that the current layer shows. Neither function clears or
 * redraws the picture, so marks from earlier calls stay under the new ones.
 */
#include "findnetdraw.h"

namespace parvix {

void drawFindResult(BoardPainter& painter, const FindResult& found, Index selectedPinBefore,
                    Index foundPartBefore) {
    const Board& board = painter.board();
    const std::int32_t layer = painter.pcb().Layer;
    if (!found.PinSearch) {
        for (const Index part : found.Parts) {
            // The previously found part is greyed again before every match; a negative index means
            // no part was found before.
            if (foundPartBefore >= 0)
                painter.DrawComponent(foundPartBefore, kStyleFound);
            painter.DrawComponent(part, kStyleEmphasised);
        }
        return;
    }
    // Returns null for a negative or out-of-range index, so an unset selected pin draws nothing.
    const auto pinAt = [&](Index i) -> const TPinPoint* {
        return i >= 0 && static_cast<std::size_t>(i) < board.PinStore.size()
                   ? &board.PinStore[static_cast<std::size_t>(i)]
                   : nullptr;
    };
    Index selected = selectedPinBefore;
    for (const Index i : found.Pins) {
        // Greys the pin emphasised by the step before, so only the latest match stays emphasised:
        // matches 4 then 9 leave 4 grey and 9 emphasised, where both are on this layer.
        if (const TPinPoint* before = pinAt(selected); before && before->FirstLayer == layer)
            painter.DrawPinMark(*before, kStyleFound);
        if (const TPinPoint* pin = pinAt(i); pin && pin->FirstLayer == layer)
            painter.DrawPinMark(*pin, kStyleEmphasised);
        selected = i;
    }
}

bool drawNetHighlight(BoardPainter& painter, const NetHighlight& highlight) {
    const Board& board = painter.board();
    const DrawOptions& view = painter.options();
    const std::int32_t layer = painter.pcb().Layer;
    // Layer 1 and LayerCount are the outer layers; pads are drawn only there.
    const bool outerLayer = layer == 1 || layer == board.LayerCount;
    bool savedShown = false;
    for (const Index n : highlight.Nets) {
        if (n < 0 || static_cast<std::size_t>(n) >= board.NetList.size())
            continue;
        const TNetPoint& net = board.NetList[static_cast<std::size_t>(n)];
        if (highlight.LookThrough)
            painter.DrawLayerLines(net.Lines, kStyleNetGraphic, -1);
        painter.DrawCopperLines(net.Lines, kStyleNetEtch);
        if (highlight.PinsTicked && view.ShowPins) {
            for (const TPinPoint& pin : board.pinsOf(net)) {
                if (!(pin.FirstLayer <= layer && layer <= pin.LastLayer))
                    continue;
                // A pin named SavedPin takes the emphasised style, and the return value reports
                // whether any such pin was drawn.
                const bool saved = pin.PinName == highlight.SavedPin;
                savedShown = savedShown || saved;
                painter.DrawPinMark(pin, saved ? kStyleEmphasised : kStyleHighlighted);
                if (highlight.PadsTicked && view.ShowPads && outerLayer)
                    painter.DrawPad(pin, kStyleHighlighted);
            }
        }
        const bool circles = view.ShowWires && layer <= board.LayerNameList.size();
        const bool marks = highlight.ViasTicked && view.ShowVias;
        // With neither via circles nor via marks wanted, the via pass for this net is skipped.
        if (!circles && !marks)
            continue;
        for (const TViaPoint& via : board.viasOf(net)) {
            // Vias whose pad-stack index is outside PadStackList are skipped, and so are those
            // whose stack does not span the current layer.
            if (via.PadStackIndex < 0 || via.PadStackIndex >= board.PadStackList.size())
                continue;
            const TPadStackInfo& stack = board.PadStackList[via.PadStackIndex];
            if (!(stack.FirstLayer <= layer && layer <= stack.LastLayer))
                continue;
            if (circles)
                painter.DrawViaCircle(via, kStyleHighlighted, layer);
            if (marks)
                painter.DrawViaMark(via, kStyleEmphasised);
        }
    }
    return savedShown;
}

} // namespace parvix
