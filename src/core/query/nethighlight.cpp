#include "nethighlight.h"

namespace parvix {

std::vector<Index> netsNamed(const Board& board, std::string_view name) {
    return board.NetIndex.findAll(name);
}

bool drawNetHighlight(BoardPainter& painter, const NetHighlight& highlight) {
    const Board& board = painter.board();
    const DrawOptions& view = painter.options();
    const std::int32_t layer = painter.pcb().Layer;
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
                const bool saved = pin.PinName == highlight.SavedPin;
                savedShown = savedShown || saved;
                painter.DrawPinMark(pin, saved ? kStyleEmphasised : kStyleHighlighted);
                if (highlight.PadsTicked && view.ShowPads && outerLayer)
                    painter.DrawPad(pin, kStyleHighlighted);
            }
        }
        const bool circles = view.ShowWires && layer <= board.LayerNameList.size();
        const bool marks = highlight.ViasTicked && view.ShowVias;
        if (!circles && !marks)
            continue;
        for (const TViaPoint& via : board.viasOf(net)) {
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
