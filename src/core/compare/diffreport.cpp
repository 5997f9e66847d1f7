/*
 * Turns a BoardDiff into output for people and tools. diffRows flattens the diff into one DiffRow
 * per single change, in the diff's own order: parts, pins, nets, copper, tracks, vias, outline.
 * diffSummary and diffCsv format those rows. diffJson reads the diff directly, and diffHtml builds
 * the rows itself and adds partSvg drawings. The diff's indices are read straight into both
 * boards' stores, so ob and nb must be the very boards the diff was computed from, older first.
 */
#include "diffreport.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

namespace parvix {

namespace {

// Formats with three decimals, then trims trailing zeros and a bare point: 1.5 gives "1.500" then
// "1.5", and 2.0 gives "2.000", "2." and then "2". A tiny negative such as -0.0001 gives "-0.000",
// which trims to "-0", and is shown as "0".
QString num(double v) {
    QString s = QString::number(v, 'f', 3);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// A position as "(x, y)", for example "(12.5, -3)".
QString at(float x, float y) {
    return QStringLiteral("(%1, %2)").arg(num(x), num(y));
}

QString text(std::string_view s) {
    return toQString(s);
}

// Side 1 is the top; every other value is reported as the bottom.
QString sideName(const TComPoint& c) {
    return c.Side == 1 ? QStringLiteral("top") : QStringLiteral("bottom");
}

// An index outside NetList gives an empty name. It is returned from a function-local static, so
// the reference stays valid after the call.
const std::string& netName(const Board& b, Index n) {
    static const std::string none;
    return n >= 0 && static_cast<std::size_t>(n) < b.NetList.size()
               ? b.NetList[static_cast<std::size_t>(n)].Name
               : none;
}

/// The name of a line's layer: the copper layer's where it is one, else "CLASS-SUBCLASS".
QString layerOf(const Board& b, const TLinePoint& l) {
    // A line without a valid layer gets an empty layer name rather than an out-of-range read.
    if (l.LayerIndex < 0 || l.LayerIndex >= b.LayerList.size())
        return {};
    const TLayerInfo& info = b.LayerList[l.LayerIndex];
    // CopperLayer counts from 1 into LayerNameList. A value of 0, or one past the list's end,
    // falls back to the LayerList entry's own name.
    if (info.CopperLayer >= 1 && info.CopperLayer <= b.LayerNameList.size())
        return text(b.LayerNameList[info.CopperLayer - 1]);
    return text(b.LayerList.name(l.LayerIndex));
}

// Gives, for example, "(0, 0) - (10, 0) width 0.2". An arc (Kind 1) also gets its centre inserted
// before the width.
QString trackText(const TLinePoint& l) {
    QString s = at(l.X1, l.Y1) + QStringLiteral(" - ") + at(l.X2, l.Y2);
    if (l.Kind == 1)
        s += QStringLiteral(" arc about ") + at(l.CenterX, l.CenterY);
    return s + QStringLiteral(" width ") + num(l.Width);
}

// An empty string when the via's pad stack index is outside PadStackList.
QString stackOf(const Board& b, const TViaPoint& v) {
    return v.PadStackIndex >= 0 && v.PadStackIndex < b.PadStackList.size()
               ? text(b.PadStackList.name(v.PadStackIndex))
               : QString();
}

// One change bit and its name in the reports.
struct PartKind {
    std::uint32_t bit;
    const char* name;
};
// The order of this table sets the order of a part's rows in diffRows, and of its change names in
// JSON and HTML. A bit missing from the table would never be reported.
constexpr PartKind kPartKinds[] = {
    {PartChange::Added, "added"},        {PartChange::Removed, "removed"},
    {PartChange::Renamed, "renamed"},    {PartChange::Moved, "moved"},
    {PartChange::Rotated, "rotated"},    {PartChange::SideChanged, "side"},
    {PartChange::ValueChanged, "value"}, {PartChange::PartNumberChanged, "part_number"}};

// NetChanged and any value not listed both come out as "net".
const char* pinKindName(PinChangeKind k) {
    switch (k) {
    case PinChangeKind::Added:
        return "added";
    case PinChangeKind::Removed:
        return "removed";
    case PinChangeKind::NetChanged:
        break;
    }
    return "net";
}

// Renamed and any value not listed both come out as "renamed".
const char* netKindName(NetChangeKind k) {
    switch (k) {
    case NetChangeKind::Added:
        return "added";
    case NetChangeKind::Removed:
        return "removed";
    case NetChangeKind::Renamed:
        break;
    }
    return "renamed";
}

// A field is quoted only when it holds a comma, a quote or a line break; inner quotes are doubled.
// For example, a,"b becomes "a,""b".
QString csvField(const QString& s) {
    if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) &&
        !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// A part's full state in one revision, so that a JSON reader can compare the old and new objects
// field by field.
QJsonObject partJson(const Board& b, Index i) {
    const TComPoint& c = b.CompList[i];
    return QJsonObject{{"designator", text(b.CompList.name(i))},
                       {"x", double(c.X)},
                       {"y", double(c.Y)},
                       {"rotation", c.Rotation},
                       {"side", sideName(c)},
                       {"value", text(c.Value)},
                       {"part_number", text(c.PartNumber)}};
}

// --- the report's drawings -------------------------------------------------------------------

struct Box {
    // Starts inverted, min above max, so empty() is true until the first add and the first point
    // sets all four bounds.
    double x0 = std::numeric_limits<double>::max(), y0 = std::numeric_limits<double>::max();
    double x1 = std::numeric_limits<double>::lowest(), y1 = std::numeric_limits<double>::lowest();
    void add(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool empty() const { return x0 > x1; }
};

/// A small drawing of one part as inline SVG: its outline and its pads (pins whose net changed in
/// amber), the board's y axis pointing up.
QString partSvg(const Board& b, Index part, const std::unordered_set<Index>& marked,
                const char* stroke) {
    const TComPoint& c = b.CompList[part];
    Box box;
    QString body;
    // The outline's lines and arcs go into a stroked group. Their ends and, for arcs, the circle's
    // bounding square grow the box.
    for (const TLinePoint& l : b.lines(c.Outline)) {
        box.add(l.X1, l.Y1);
        box.add(l.X2, l.Y2);
        // Anything other than Kind 1 is drawn as a straight segment.
        if (l.Kind != 1) {
            body += QStringLiteral("<line x1='%1' y1='%2' x2='%3' y2='%4'/>")
                        .arg(num(l.X1), num(l.Y1), num(l.X2), num(l.Y2));
            continue;
        }
        // The whole circle's square is added, so the box may be larger than the arc alone needs.
        box.add(l.CenterX - l.Radius, l.CenterY - l.Radius);
        box.add(l.CenterX + l.Radius, l.CenterY + l.Radius);
        // Sweep in radians is the arc length over the radius. The radius is floored at 1e-9 so
        // that a zero radius cannot divide by zero.
        const double sweep = lengthOf(l) / std::max(double(l.Radius), 1e-9);
        // A sweep within 1e-6 of a full turn is drawn as a circle, since an SVG arc whose ends
        // meet draws nothing.
        if (sweep >= 2 * std::numbers::pi - 1e-6) {
            body += QStringLiteral("<circle cx='%1' cy='%2' r='%3'/>")
                        .arg(num(l.CenterX), num(l.CenterY), num(l.Radius));
            continue;
        }
        // Drawn with y up, SVG's positive sense is the board's counter-clockwise one.
        body += QStringLiteral("<path d='M %1 %2 A %3 %3 0 %4 %5 %6 %7'/>")
                    .arg(num(l.X1), num(l.Y1), num(l.Radius))
                    .arg(sweep > std::numbers::pi ? 1 : 0)
                    .arg(l.Clockwise ? 0 : 1)
                    .arg(num(l.X2), num(l.Y2));
    }
    // Pads are drawn after the outline, so they sit on top of it.
    QString pads;
    // Every pin of the board is scanned for each drawn part, so the cost of the drawings grows
    // with the number of parts drawn times the number of pins.
    for (std::size_t k = 0; k < b.PinStore.size(); ++k) {
        const TPinPoint& p = b.PinStore[k];
        if (p.PartIndex != part)
            continue;
        // Pads are drawn at least 1 unit wide and high, so a pad of zero size still shows.
        const double w = std::max(p.PadWidth, 1.0f), h = std::max(p.PadHeight, 1.0f);
        const double x = double(p.X) + p.PadOffsetX, y = double(p.Y) + p.PadOffsetY;
        box.add(x - w / 2, y - h / 2);
        box.add(x + w / 2, y + h / 2);
        // Marked holds PinStore positions of this same board, taken from the PinDiff Old or New
        // side.
        const QString fill = marked.count(static_cast<Index>(k)) ? QStringLiteral("#f0a000")
                                                                 : QStringLiteral("#b0b0b0");
        // "CIRCLE" pads use only the width, as a diameter. Every other shape is drawn as a
        // rectangle centred on the pad.
        if (p.PadShape == "CIRCLE")
            pads += QStringLiteral("<circle cx='%1' cy='%2' r='%3' fill='%4'/>")
                        .arg(num(x), num(y), num(w / 2), fill);
        else
            pads += QStringLiteral("<rect x='%1' y='%2' width='%3' height='%4' fill='%5'/>")
                        .arg(num(x - w / 2), num(y - h / 2), num(w), num(h), fill);
    }
    // The part's origin is in the box even when it lies off its outline and pads.
    box.add(c.X, c.Y);
    // The margin is 8% of the box's longer side, and at least 0.08. For a part 100 by 40 this is
    // 8, which gives a view of 116 by 56.
    const double margin = std::max({box.x1 - box.x0, box.y1 - box.y0, 1.0}) * 0.08;
    const double x0 = box.x0 - margin, y0 = box.y0 - margin;
    // These are the viewBox's origin and size, margins included.
    const double w = box.x1 - box.x0 + 2 * margin, h = box.y1 - box.y0 + 2 * margin;
    // Flipped about the box's middle so that y points up, as on the board.
    return QStringLiteral("<svg width='180' height='140' "
                          "viewBox='%1 %2 %3 %4'><g transform='translate(0 %5) scale(1 -1)'>"
                          "<g stroke='%6' fill='none' stroke-width='1.5' "
                          "vector-effect='non-scaling-stroke'>%7</g>%8"
                          "<circle cx='%9' cy='%10' r='%11' fill='%6'/></g></svg>")
        .arg(num(x0), num(y0), num(w), num(h), num(2 * y0 + h), QLatin1String(stroke), body, pads)
        .arg(num(c.X), num(c.Y), num(std::max(w, h) * 0.015));
}

} // namespace

// Each part gives one row per set change bit, and each pin, net, track and via gives one row. Each
// copper entry gives zero, one or two rows. The outline adds a row only when it changed.
std::vector<DiffRow> diffRows(const Board& ob, const Board& nb, const BoardDiff& d) {
    std::vector<DiffRow> rows;
    for (const PartDiff& p : d.Parts) {
        // Added parts have only the new side and removed parts only the old one. Every other bit
        // reads both a and c, so the diff must set Old and New for them.
        const TComPoint* a = p.Old != kNone ? &ob.CompList[p.Old] : nullptr;
        const TComPoint* c = p.New != kNone ? &nb.CompList[p.New] : nullptr;
        DiffRow base;
        base.Category = QStringLiteral("part");
        // The item and place come from the newer revision when it has the part, so a renamed part
        // is listed by its new designator.
        base.Item = text(c ? nb.CompList.name(p.New) : ob.CompList.name(p.Old));
        base.HasPlace = true;
        // Only a removed part is placed in the older board.
        base.PlaceInOlder = c == nullptr;
        base.Place = c ? PointF{c->X, c->Y} : PointF{a->X, a->Y};
        base.Part = c ? p.New : p.Old;
        for (const PartKind& k : kPartKinds) {
            if (!(p.Changes & k.bit))
                continue;
            DiffRow r = base;
            r.Kind = QLatin1String(k.name);
            // Old and New are left empty where a revision has no value. Added shows only the new
            // place and Removed only the old one.
            switch (k.bit) {
            case PartChange::Added:
                r.New = at(c->X, c->Y);
                break;
            case PartChange::Removed:
                r.Old = at(a->X, a->Y);
                break;
            case PartChange::Renamed:
                r.Old = text(ob.CompList.name(p.Old));
                r.New = text(nb.CompList.name(p.New));
                break;
            case PartChange::Moved:
                r.Old = at(a->X, a->Y);
                r.New = at(c->X, c->Y);
                break;
            case PartChange::Rotated:
                r.Old = QString::number(a->Rotation);
                r.New = QString::number(c->Rotation);
                break;
            case PartChange::SideChanged:
                r.Old = sideName(*a);
                r.New = sideName(*c);
                break;
            case PartChange::ValueChanged:
                r.Old = text(a->Value);
                r.New = text(c->Value);
                break;
            // PartNumberChanged is the only table bit left for this branch.
            default:
                r.Old = text(a->PartNumber);
                r.New = text(c->PartNumber);
                break;
            }
            rows.push_back(std::move(r));
        }
    }
    // The pin's name, place and part come from the newer pin when it exists. Each side's net is
    // shown only for the side that has the pin.
    for (const PinDiff& p : d.Pins) {
        const TPinPoint* a =
            p.Old != kNone ? &ob.PinStore[static_cast<std::size_t>(p.Old)] : nullptr;
        const TPinPoint* c =
            p.New != kNone ? &nb.PinStore[static_cast<std::size_t>(p.New)] : nullptr;
        DiffRow r;
        r.Category = QStringLiteral("pin");
        r.Kind = QLatin1String(pinKindName(p.Kind));
        r.Item = text(c ? c->PinName : a->PinName);
        if (a)
            r.Old = text(netName(ob, a->Net));
        if (c)
            r.New = text(netName(nb, c->Net));
        r.HasPlace = true;
        r.PlaceInOlder = c == nullptr;
        r.Place = c ? PointF{c->X, c->Y} : PointF{a->X, a->Y};
        r.Part = c ? c->PartIndex : a->PartIndex;
        rows.push_back(std::move(r));
    }
    // Nets have no place. The item is the newer name, and for a removed net the older name.
    for (const NetDiff& n : d.Nets) {
        DiffRow r;
        r.Category = QStringLiteral("net");
        r.Kind = QLatin1String(netKindName(n.Kind));
        r.Item = text(n.New != kNone ? netName(nb, n.New) : netName(ob, n.Old));
        if (n.Old != kNone)
            r.Old = text(netName(ob, n.Old));
        if (n.New != kNone)
            r.New = text(netName(nb, n.New));
        rows.push_back(std::move(r));
    }
    // A copper entry whose length differs by no more than the tolerance, and whose via counts
    // match, adds no row at all. For example, lengths 10 and 10.0004 at tolerance 0.0005 with vias
    // 2 and 3 give only a vias row.
    for (const CopperDiff& c : d.Copper) {
        DiffRow r;
        r.Category = QStringLiteral("copper");
        r.Item = text(c.Net);
        r.Layer = text(c.Layer);
        if (std::abs(c.OldLength - c.NewLength) > d.Tolerance) {
            r.Kind = QStringLiteral("length");
            r.Old = num(c.OldLength);
            r.New = num(c.NewLength);
            // The row is pushed as a copy because r is reused for the vias row.
            rows.push_back(r);
        }
        if (c.OldVias != c.NewVias) {
            r.Kind = QStringLiteral("vias");
            r.Old = QString::number(c.OldVias);
            r.New = QString::number(c.NewVias);
            rows.push_back(r);
        }
    }
    // Tracks are looked up in the board that holds them: the newer one for added tracks, else the
    // older.
    for (const CopperItemDiff& t : d.Tracks) {
        const Board& b = t.Added ? nb : ob;
        const TLinePoint& l = b.LineStore[static_cast<std::size_t>(t.Item)];
        DiffRow r;
        r.Category = QStringLiteral("track");
        r.Kind = t.Added ? QStringLiteral("added") : QStringLiteral("removed");
        r.Item = text(netName(b, t.Net));
        r.Layer = layerOf(b, l);
        (t.Added ? r.New : r.Old) = trackText(l);
        r.HasPlace = true;
        r.PlaceInOlder = !t.Added;
        // The place is the midpoint of the two ends; for an arc this lies on its chord, not on the
        // arc.
        r.Place = {(l.X1 + l.X2) / 2, (l.Y1 + l.Y2) / 2};
        rows.push_back(std::move(r));
    }
    for (const CopperItemDiff& v : d.Vias) {
        const Board& b = v.Added ? nb : ob;
        const TViaPoint& via = b.ViaStore[static_cast<std::size_t>(v.Item)];
        DiffRow r;
        r.Category = QStringLiteral("via");
        r.Kind = v.Added ? QStringLiteral("added") : QStringLiteral("removed");
        r.Item = text(netName(b, v.Net));
        (v.Added ? r.New : r.Old) = at(via.X, via.Y) + QLatin1Char(' ') + stackOf(b, via);
        r.HasPlace = true;
        r.PlaceInOlder = !v.Added;
        r.Place = {via.X, via.Y};
        rows.push_back(std::move(r));
    }
    // The outline row has no place, so HasPlace keeps its default.
    if (d.OutlineChanged) {
        DiffRow r;
        r.Category = QStringLiteral("outline");
        r.Kind = QStringLiteral("changed");
        r.Item = QStringLiteral("board outline");
        rows.push_back(std::move(r));
    }
    return rows;
}

// The counts are taken from the diff's lists, not from the rows. A copper entry that gave no rows
// is still counted.
QString diffSummary(const std::vector<DiffRow>& rows, const BoardDiff& d) {
    if (rows.empty())
        return QStringLiteral("The layouts are the same (tolerance %1).\n").arg(num(d.Tolerance));
    QString out =
        QStringLiteral("%1 parts, %2 pins, %3 nets, %4 copper, %5 tracks and %6 vias "
                       "differ; the outline is %7 (tolerance %8).\n")
            .arg(d.Parts.size())
            .arg(d.Pins.size())
            .arg(d.Nets.size())
            .arg(d.Copper.size())
            .arg(d.Tracks.size())
            .arg(d.Vias.size())
            .arg(d.OutlineChanged ? QStringLiteral("changed") : QStringLiteral("unchanged"))
            .arg(num(d.Tolerance));
    for (const DiffRow& r : rows) {
        QString line = QStringLiteral("%1 %2: %3").arg(r.Category, r.Kind, r.Item);
        if (!r.Layer.isEmpty())
            line += QStringLiteral(" on ") + r.Layer;
        // Gives "old -> new" when both sides are set, and the one value after a space when only
        // one is. Net rows with no values end at the item.
        if (!r.Old.isEmpty() && !r.New.isEmpty())
            line += QStringLiteral(": ") + r.Old + QStringLiteral(" -> ") + r.New;
        else if (!r.Old.isEmpty() || !r.New.isEmpty())
            line += QStringLiteral(" ") + r.Old + r.New;
        out += line + QLatin1Char('\n');
    }
    return out;
}

// One header line, then one line per row with the same six fields in the same order.
QString diffCsv(const std::vector<DiffRow>& rows) {
    QString out = QStringLiteral("category,kind,item,layer,old,new\n");
    for (const DiffRow& r : rows)
        out += QStringList{csvField(r.Category), csvField(r.Kind), csvField(r.Item),
                           csvField(r.Layer),    csvField(r.Old),  csvField(r.New)}
                   .join(QLatin1Char(',')) +
               QLatin1Char('\n');
    return out;
}

// Built from the diff itself, so every copper entry appears with its raw numbers, even those that
// diffRows leaves out. A missing side becomes JSON null.
QJsonObject diffJson(const Board& ob, const Board& nb, const BoardDiff& d) {
    QJsonArray parts;
    for (const PartDiff& p : d.Parts) {
        QJsonArray changes;
        for (const PartKind& k : kPartKinds)
            if (p.Changes & k.bit)
                changes.append(QLatin1String(k.name));
        // The designator follows the same rule as the rows: newer when present, else older.
        parts.append(
            QJsonObject{{"designator",
                         text(p.New != kNone ? nb.CompList.name(p.New) : ob.CompList.name(p.Old))},
                        {"changes", changes},
                        {"old", p.Old != kNone ? QJsonValue(partJson(ob, p.Old)) : QJsonValue()},
                        {"new", p.New != kNone ? QJsonValue(partJson(nb, p.New)) : QJsonValue()}});
    }
    QJsonArray pins;
    for (const PinDiff& p : d.Pins) {
        const TPinPoint* a =
            p.Old != kNone ? &ob.PinStore[static_cast<std::size_t>(p.Old)] : nullptr;
        const TPinPoint* c =
            p.New != kNone ? &nb.PinStore[static_cast<std::size_t>(p.New)] : nullptr;
        pins.append(
            QJsonObject{{"pin", text(c ? c->PinName : a->PinName)},
                        {"change", QLatin1String(pinKindName(p.Kind))},
                        {"old_net", a ? QJsonValue(text(netName(ob, a->Net))) : QJsonValue()},
                        {"new_net", c ? QJsonValue(text(netName(nb, c->Net))) : QJsonValue()}});
    }
    QJsonArray nets;
    for (const NetDiff& n : d.Nets)
        nets.append(QJsonObject{
            {"change", QLatin1String(netKindName(n.Kind))},
            {"old_name", n.Old != kNone ? QJsonValue(text(netName(ob, n.Old))) : QJsonValue()},
            {"new_name", n.New != kNone ? QJsonValue(text(netName(nb, n.New))) : QJsonValue()}});
    QJsonArray copper;
    for (const CopperDiff& c : d.Copper)
        copper.append(QJsonObject{{"net", text(c.Net)},
                                  {"layer", text(c.Layer)},
                                  {"old_length", c.OldLength},
                                  {"new_length", c.NewLength},
                                  {"old_vias", c.OldVias},
                                  {"new_vias", c.NewVias}});
    QJsonArray tracks;
    for (const CopperItemDiff& t : d.Tracks) {
        const Board& b = t.Added ? nb : ob;
        const TLinePoint& l = b.LineStore[static_cast<std::size_t>(t.Item)];
        // The coordinates and width are given as numbers, in board units.
        QJsonObject o{{"change", t.Added ? "added" : "removed"},
                      {"net", text(netName(b, t.Net))},
                      {"layer", layerOf(b, l)},
                      {"kind", l.Kind == 1 ? "arc" : "line"},
                      {"x1", double(l.X1)},
                      {"y1", double(l.Y1)},
                      {"x2", double(l.X2)},
                      {"y2", double(l.Y2)},
                      {"width", double(l.Width)}};
        // Arc fields appear only for Kind 1; Clockwise becomes true for any value other than 0.
        if (l.Kind == 1) {
            o["center_x"] = double(l.CenterX);
            o["center_y"] = double(l.CenterY);
            o["radius"] = double(l.Radius);
            o["clockwise"] = l.Clockwise != 0;
        }
        tracks.append(o);
    }
    QJsonArray vias;
    for (const CopperItemDiff& v : d.Vias) {
        const Board& b = v.Added ? nb : ob;
        const TViaPoint& via = b.ViaStore[static_cast<std::size_t>(v.Item)];
        vias.append(QJsonObject{{"change", v.Added ? "added" : "removed"},
                                {"net", text(netName(b, v.Net))},
                                {"x", double(via.X)},
                                {"y", double(via.Y)},
                                {"pad_stack", stackOf(b, via)}});
    }
    // The counts are the lengths of the arrays written, which match the diff's list sizes.
    const QJsonObject counts{{"parts", parts.size()},   {"pins", pins.size()},
                             {"nets", nets.size()},     {"copper", copper.size()},
                             {"tracks", tracks.size()}, {"vias", vias.size()}};
    // "equal" follows BoardDiff::empty(), so the outline flag also counts.
    return QJsonObject{{"equal", d.empty()}, {"tolerance", double(d.Tolerance)},
                       {"counts", counts},   {"parts", parts},
                       {"pins", pins},       {"nets", nets},
                       {"copper", copper},   {"tracks", tracks},
                       {"vias", vias},       {"outline_changed", d.OutlineChanged}};
}

QString diffHtml(const Board& ob, const Board& nb, const BoardDiff& d, const QString& olderTitle,
                 const QString& newerTitle, int pictureLimit) {
    // The tables use the same rows as the text and CSV; the drawings read the diff directly.
    const std::vector<DiffRow> rows = diffRows(ob, nb, d);
    // Every text taken from the boards or the caller is HTML-escaped before it is placed in the
    // page.
    const auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    QString h;
    h += QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset='utf-8'><title>Layout changes</title>\n"
        "<style>\n"
        "body{font-family:sans-serif;margin:1.5em;color:#222;background:#fff}\n"
        "h1{font-size:1.4em}h2{font-size:1.15em;margin-top:1.6em;border-bottom:1px solid #ccc}\n"
        "table{border-collapse:collapse;font-size:.9em}\n"
        "td,th{border:1px solid #ccc;padding:.2em .6em;text-align:left}\n"
        "th{background:#eee}tr.added td{background:#e8f6e8}tr.removed td{background:#fbe9e9}\n"
        ".pair{display:inline-block;margin:.4em 1em .8em 0;vertical-align:top}\n"
        ".pair figure{display:inline-block;margin:0 .3em;text-align:center;font-size:.8em}\n"
        ".pair svg{border:1px solid #ccc;background:#fafafa}\n"
        ".same{color:#070;font-weight:bold}\n"
        "</style></head><body>\n");
    h += QStringLiteral("<h1>Layout changes</h1>\n<p>Older: <b>%1</b><br>Newer: <b>%2</b><br>"
                        "Tolerance: %3</p>\n")
             .arg(esc(olderTitle), esc(newerTitle), num(d.Tolerance));
    if (rows.empty())
        h += QStringLiteral("<p class='same'>The layouts are the same.</p>\n");
    // The count table is always written, even when the layouts are the same.
    h += QStringLiteral("<table><tr><th>Parts</th><th>Pins</th><th>Nets</th><th>Copper</th>"
                        "<th>Tracks</th><th>Vias</th><th>Outline</th></tr><tr>");
    for (const std::size_t n : {d.Parts.size(), d.Pins.size(), d.Nets.size(), d.Copper.size(),
                                d.Tracks.size(), d.Vias.size()})
        h += QStringLiteral("<td>%1</td>").arg(n);
    h += QStringLiteral("<td>%1</td></tr></table>\n")
             .arg(d.OutlineChanged ? QStringLiteral("changed") : QStringLiteral("unchanged"));

    // Headings appear in this order. Each section scans all the rows for its category, and a
    // section with no rows is left out.
    const struct {
        const char* category;
        const char* title;
    } sections[] = {{"part", "Parts"},     {"pin", "Pins"},     {"net", "Nets"},
                    {"copper", "Copper"},  {"track", "Tracks"}, {"via", "Vias"},
                    {"outline", "Outline"}};
    for (const auto& s : sections) {
        const QLatin1String category(s.category);
        // Only copper and track rows have a layer, so only their tables get a Layer column.
        const bool layered =
            category == QLatin1String("copper") || category == QLatin1String("track");
        QString body;
        for (const DiffRow& r : rows) {
            if (r.Category != category)
                continue;
            // Kind is also the row's class, so the stylesheet tints "added" rows green and
            // "removed" rows red.
            body += QStringLiteral("<tr class='%1'><td>%1</td><td>%2</td>")
                        .arg(esc(r.Kind), esc(r.Item));
            if (layered)
                body += QStringLiteral("<td>%1</td>").arg(esc(r.Layer));
            body += QStringLiteral("<td>%1</td><td>%2</td></tr>\n").arg(esc(r.Old), esc(r.New));
        }
        if (body.isEmpty())
            continue;
        h += QStringLiteral("<h2 id='%1'>%2</h2>\n<table><tr><th>Change</th><th>Item</th>%3"
                            "<th>Before</th><th>After</th></tr>\n")
                 .arg(category, QLatin1String(s.title),
                      layered ? QStringLiteral("<th>Layer</th>") : QString()) +
             body + QStringLiteral("</table>\n");
    }

    // Drawings are made only when parts changed. Pins whose net changed are marked in each board
    // by their PinStore position.
    if (!d.Parts.empty()) {
        std::unordered_set<Index> oldMarked, newMarked;
        for (const PinDiff& p : d.Pins)
            if (p.Kind == PinChangeKind::NetChanged) {
                oldMarked.insert(p.Old);
                newMarked.insert(p.New);
            }
        h += QStringLiteral("<h2 id='pictures'>Changed parts</h2>\n");
        int drawn = 0;
        for (const PartDiff& p : d.Parts) {
            // After pictureLimit drawings a note gives the rest. For example, 25 parts with a
            // limit of 20 draw 20 and report 5 more.
            if (drawn++ >= pictureLimit) {
                h += QStringLiteral("<p>%1 more parts changed; their drawings are left out.</p>\n")
                         .arg(static_cast<qsizetype>(d.Parts.size()) - pictureLimit);
                break;
            }
            const QString name =
                text(p.New != kNone ? nb.CompList.name(p.New) : ob.CompList.name(p.Old));
            QStringList kinds;
            for (const PartKind& k : kPartKinds)
                if (p.Changes & k.bit)
                    kinds << QLatin1String(k.name);
            h += QStringLiteral("<div class='pair'><div><b>%1</b> %2</div>")
                     .arg(esc(name), esc(kinds.join(QStringLiteral(", "))));
            // A revision without the part gets an empty frame captioned "none", so the before and
            // after frames stay side by side.
            const auto figure = [&](const Board& b, Index i, const QString& caption,
                                    const std::unordered_set<Index>& marked, const char* stroke) {
                if (i == kNone)
                    return QStringLiteral("<figure><svg "
                                          "width='180' height='140'></svg><figcaption>%1: "
                                          "none</figcaption></figure>")
                        .arg(caption);
                const TComPoint& c = b.CompList[i];
                return QStringLiteral("<figure>%1<figcaption>%2: %3 %4 %5&deg; %6</figcaption>"
                                      "</figure>")
                    .arg(partSvg(b, i, marked, stroke), caption, esc(text(b.CompList.name(i))),
                         at(c.X, c.Y), QString::number(c.Rotation), sideName(c));
            };
            // The older drawing is stroked red and the newer one green.
            h += figure(ob, p.Old, QStringLiteral("before"), oldMarked, "#c03030");
            h += figure(nb, p.New, QStringLiteral("after"), newMarked, "#208020");
            h += QStringLiteral("</div>\n");
        }
    }
    h += QStringLiteral("</body></html>\n");
    return h;
}

} // namespace parvix
