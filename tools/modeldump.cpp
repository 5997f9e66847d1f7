/*
 * Writes a Board as text lines through Dump, table by table in a fixed order: file names, scalars,
 * extents, nets, net index, parts, pad stacks, copper names, graphic layers, panel, outline, pins,
 * vias, then lines. With RowOrder::Kept each store is written in store order with its links and
 * list heads. With RowOrder::Ignored, list heads and line links are left out, layers are sorted by
 * name, and each line list is written as its sorted records. Floats are written as their bit
 * patterns, so equal text means equal values. The string overload collects the same lines into one
 * string.
 */
#include "modeldump.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

namespace parvix::tools {

namespace {

/// The records of one line list, each as text with its layer named, sorted.
std::vector<std::string> sortedLines(const Board& b, Index head) {
    std::vector<std::string> rows;
    for (Index i = head; i != kNone; i = b.LineStore[static_cast<std::size_t>(i)].Next) {
        const TLinePoint& e = b.LineStore[static_cast<std::size_t>(i)];
        std::string row;
        // end() appends a line feed and calls the sink once per record; the sink drops that line
        // feed and keeps the single line.
        Dump d([&row](std::string_view line) { row.assign(line.substr(0, line.size() - 1)); });
        (d << "line " << e.Kind << " cw " << e.Clockwise << " " << e.X1 << " " << e.Y1 << " "
           << e.X2 << " " << e.Y2 << " w " << e.Width << " layer "
           << (e.LayerIndex >= 0 && e.LayerIndex < b.LayerList.size()
                   ? b.LayerList.name(e.LayerIndex)
                   : std::to_string(e.LayerIndex))
           << " arc " << e.CenterX << " " << e.CenterY << " " << e.Radius)
            .end();
        rows.push_back(std::move(row));
    }
    // Byte-wise string order, so rows sort by their text and not by their numbers.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

Dump& Dump::operator<<(float v) {
    char text[16];
    // Eight hex digits of the IEEE bits: 1.0f gives "3f800000", and 0.0f and -0.0f dump
    // differently. 16 bytes hold the 8 digits and the terminator.
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(v));
    return *this << text;
}

void dumpBoard(Dump& d, const Board& b, RowOrder order) {
    const bool kept = order == RowOrder::Kept;
    (d << "names " << b.NeuFileName << " | " << b.NeuContainerPath << " | " << b.BomFileName
       << " | " << b.BomContainerPath)
        .end();
    (d << "scalars layers " << b.LayerCount << " values-hidden " << b.ValuesHidden
       << " neutral-read " << b.NeutralFileRead << " wiring-matched " << b.WiringMatched
       << " loading " << b.Loading);
    // The free-lines head is a store position, so it is written only when order is kept; the same
    // holds for the net and part heads below.
    if (kept)
        d << " free " << b.FreeLines;
    d.end();
    (d << "extents board " << b.BoardMin << " " << b.BoardMax << " outline " << b.OutlineMin << " "
       << b.OutlineMax)
        .end();

    (d << "nets " << b.NetList.size()).end();
    for (const TNetPoint& n : b.NetList) {
        d << "net " << n.Name << " pins " << n.Pins << " vias " << n.Vias;
        if (kept)
            d << " lines " << n.Lines;
        (d << " tag " << n.Tag).end();
    }
    d << "net-index";
    for (Index n : b.NetIndex.sortedNets())
        d << " " << n;
    d.end();

    (d << "parts " << b.CompList.size() << " sorted " << b.CompList.sorted()).end();
    d << "part-order";
    for (Index i : b.CompList.order())
        d << " " << i;
    d.end();
    for (Index i = 0; i < b.CompList.size(); ++i) {
        const TComPoint& c = b.CompList[i];
        (d << "part " << b.CompList.name(i) << " at " << c.X << "," << c.Y << " pn " << c.PartNumber
           << " name " << c.PartName << " value " << c.Value << " value2 " << c.Value2);
        if (kept)
            d << " outline " << c.Outline;
        (d << " side " << c.Side << " rot " << c.Rotation << " match " << c.BomMatch).end();
    }

    for (Index i = 0; i < b.PadStackList.size(); ++i) {
        const TPadStackInfo& s = b.PadStackList[i];
        d << "padstack " << b.PadStackList.name(i) << " " << s.FirstLayer << ".." << s.LastLayer;
        for (float w : s.Diameters)
            d << " " << w;
        d.end();
    }
    for (const std::string& name : b.LayerNameList)
        (d << "copper " << name).end();
    // Starts in store order; Ignored sorts by name, so a layer's place in the store does not show.
    std::vector<Index> layers(static_cast<std::size_t>(b.LayerList.size()));
    for (Index i = 0; i < b.LayerList.size(); ++i)
        layers[static_cast<std::size_t>(i)] = i;
    if (!kept)
        std::sort(layers.begin(), layers.end(),
                  [&b](Index x, Index y) { return b.LayerList.name(x) < b.LayerList.name(y); });
    for (Index i : layers) {
        const TLayerInfo& info = b.LayerList[i];
        d << "layer " << b.LayerList.name(i) << " shown " << info.Shown << " color " << info.Color
          << " copper " << info.CopperLayer;
        // In Ignored mode Index appears only when it differs from the layer's position, as
        // "misplaced".
        if (kept)
            d << " index " << info.Index;
        else if (info.Index != i)
            d << " misplaced " << info.Index;
        d.end();
    }
    for (const LayerPanelItem& item : b.LayerPanel) {
        d << "panel " << item.Text << " -> ";
        // A panel item's layer is written as its index when order is kept, and by name otherwise.
        if (kept)
            d << item.Layer;
        else
            d << b.LayerList.name(item.Layer);
        d.end();
    }
    for (const TOutlinePoint& p : b.BoardOutline)
        (d << "outline " << p.X << "," << p.Y).end();

    (d << "pin-store " << b.PinStore.size()).end();
    for (const TPinPoint& p : b.PinStore)
        (d << "pin " << p.PinName << " net " << p.Net << " at " << p.X << "," << p.Y << " angle "
           << p.PadAngle << " next " << p.Next << " stack " << p.PadStackName << " symrot "
           << p.SymRotation << " layers " << p.FirstLayer << ".." << p.LastLayer << " pad "
           << p.PadShape << " " << p.PadWidth << " " << p.PadHeight << " " << p.PadOffsetX << " "
           << p.PadOffsetY << " part " << p.PartIndex)
            .end();
    (d << "via-store " << b.ViaStore.size()).end();
    for (const TViaPoint& v : b.ViaStore)
        (d << "via net " << v.Net << " at " << v.X << "," << v.Y << " next " << v.Next << " stack "
           << v.PadStackIndex)
            .end();
    (d << "line-store " << b.LineStore.size()).end();
    // The line store is not listed here: each net's etch, each part's outline, then the free
    // lines, each with its count and sorted rows. Records reached from none of these heads do not
    // appear.
    if (!kept) {
        const auto lines = [&](const std::string& list, Index head) {
            const std::vector<std::string> rows = sortedLines(b, head);
            (d << list << " " << rows.size()).end();
            for (const std::string& row : rows)
                (d << row).end();
        };
        for (const TNetPoint& n : b.NetList)
            lines("net-lines " + n.Name, n.Lines);
        for (Index i = 0; i < b.CompList.size(); ++i)
            lines("part-outline " + b.CompList.name(i), b.CompList[i].Outline);
        lines("free-lines", b.FreeLines);
        return;
    }
    // Every record in store order, with its Next link and its raw layer index.
    for (const TLinePoint& e : b.LineStore)
        (d << "line " << e.Kind << " cw " << e.Clockwise << " " << e.X1 << " " << e.Y1 << " "
           << e.X2 << " " << e.Y2 << " w " << e.Width << " layer " << e.LayerIndex << " next "
           << e.Next << " arc " << e.CenterX << " " << e.CenterY << " " << e.Radius)
            .end();
}

// Collects every line, line feeds included, into one string.
std::string dumpBoard(const Board& b, RowOrder order) {
    std::string text;
    Dump d([&](std::string_view line) { text.append(line); });
    dumpBoard(d, b, order);
    return text;
}

} // namespace parvix::tools
