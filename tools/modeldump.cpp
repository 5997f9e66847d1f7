#include "modeldump.h"

#include <bit>
#include <cstdio>

namespace parvix::tools {

Dump& Dump::operator<<(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(v));
    return *this << text;
}

void dumpBoard(Dump& d, const Board& b) {
    (d << "names " << b.NeuFileName << " | " << b.NeuContainerPath << " | " << b.BomFileName
       << " | " << b.BomContainerPath)
        .end();
    (d << "scalars layers " << b.LayerCount << " values-hidden " << b.ValuesHidden
       << " neutral-read " << b.NeutralFileRead << " wiring-matched " << b.WiringMatched
       << " loading " << b.Loading << " free " << b.FreeLines)
        .end();
    (d << "extents board " << b.BoardMin << " " << b.BoardMax << " outline " << b.OutlineMin << " "
       << b.OutlineMax)
        .end();

    (d << "nets " << b.NetList.size()).end();
    for (const TNetPoint& n : b.NetList)
        (d << "net " << n.Name << " pins " << n.Pins << " vias " << n.Vias << " lines " << n.Lines
           << " tag " << n.Tag)
            .end();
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
           << " name " << c.PartName << " value " << c.Value << " value2 " << c.Value2
           << " outline " << c.Outline << " side " << c.Side << " rot " << c.Rotation << " match "
           << c.BomMatch)
            .end();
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
    for (Index i = 0; i < b.LayerList.size(); ++i) {
        const TLayerInfo& info = b.LayerList[i];
        (d << "layer " << b.LayerList.name(i) << " shown " << info.Shown << " color " << info.Color
           << " copper " << info.CopperLayer << " index " << info.Index)
            .end();
    }
    for (const LayerPanelItem& item : b.LayerPanel)
        (d << "panel " << item.Text << " -> " << item.Layer).end();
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
    for (const TLinePoint& e : b.LineStore)
        (d << "line " << e.Kind << " cw " << e.Clockwise << " " << e.X1 << " " << e.Y1 << " "
           << e.X2 << " " << e.Y2 << " w " << e.Width << " layer " << e.LayerIndex << " next "
           << e.Next << " arc " << e.CenterX << " " << e.CenterY << " " << e.Radius)
            .end();
}

std::string dumpBoard(const Board& b) {
    std::string text;
    Dump d([&](std::string_view line) { text.append(line); });
    dumpBoard(d, b);
    return text;
}

} // namespace parvix::tools
