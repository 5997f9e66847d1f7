/*
 * Builds a seed-determined random board layout and writes it out as the text tables of a board
 * export: the pin and via table, the layer table, the pad stack table, the wiring and graphics
 * table, and, depending on the options, symbol, component and bill tables. makeLayout draws
 * layers, nets and shelf-placed parts from one Rng. The table writers read that Layout, and
 * neutralTable, wiringTable and bomTable keep drawing from the same Rng in the order generate
 * calls them, so any change to a draw or to that order alters every later value. Rows go through
 * Row, with '!' after each field and CR LF after each line, and numbers go through to_chars so the
 * output does not depend on the locale.
 */
#include "boardgen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace parvix::gen {
namespace {

/// splitmix64: small, fast and the same everywhere (std distributions are not).
class Rng {
public:
    // Each next() adds a fixed constant to the state and mixes the sum, so a seed fixes the whole
    // sequence on every platform.
    explicit Rng(std::uint64_t seed) : mState(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// 0 <= result < n
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    /// uniform in [a, b)
    double range(double a, double b) {
        // next() >> 11 keeps 53 bits, which a double holds exactly, and the factor turns them into
        // a fraction in [0, 1) that is stretched over [a, b).
        return a + (b - a) * static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
    }
    bool chance(double p) { return range(0.0, 1.0) < p; }

private:
    std::uint64_t mState;
};

/// Appends a number with three decimals, independent of the C locale.
void num(std::string& out, double v) {
    // Fixed notation with exactly three decimals: 12.5 is written as 12.500 and -3 as -3.000,
    // whatever the C locale's decimal point.
    std::array<char, 48> buf{};
    const auto r =
        std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 3);
    out.append(buf.data(), r.ptr);
}

void integer(std::string& out, long long v) {
    std::array<char, 24> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    out.append(buf.data(), r.ptr);
}

/// Row builder: fields joined by "!", every record ending in "!" and CR LF as the exports do.
class Row {
public:
    // Writes straight into the caller's string, so several Rows can append to one table in turn;
    // every field, empty ones too, is followed by '!', and blanks(3) adds three empty fields.
    explicit Row(std::string& out) : mOut(out) {}
    Row& s(std::string_view v) {
        mOut.append(v);
        mOut += '!';
        return *this;
    }
    Row& n(double v) {
        num(mOut, v);
        mOut += '!';
        return *this;
    }
    Row& i(long long v) {
        integer(mOut, v);
        mOut += '!';
        return *this;
    }
    Row& blanks(int count) {
        mOut.append(static_cast<std::size_t>(count), '!');
        return *this;
    }
    void end() { mOut += "\r\n"; }

private:
    std::string& mOut;
};

struct PadStack {
    std::string name;
    std::string shape; // CIRCLE or RECTANGLE
    double w, h;
    bool through; // pad on every copper layer, else on the part's side only
};

struct Pin {
    std::string number;
    double x, y;
    int net;
    int stack;
    int rotation;
};

struct Part {
    std::string refdes;
    std::string symName;
    double x, y; // placement point
    double halfW, halfH;
    int rotation;
    bool bottom;
    std::string partNumber, value, partName;
    std::vector<Pin> pins;
};

struct Layout {
    std::vector<std::string> layers;
    std::vector<std::string> nets;
    std::vector<PadStack> stacks;
    std::vector<Part> parts;
    double width = 0, height = 0;
};

// Each header fixes the column count its rows must reach: 27 fields for neutral rows, 27 for pad
// rows and 31 for wiring rows, which the writers below fill out with blanks and empty fields.
const char* const kNeutralHeader =
    "A!NET_NAME!PIN_NUMBER_SORT!CLASS!REFDES!SYM_TYPE!SYM_NAME!SYM_X!SYM_Y!SYM_ROTATE!SYM_MIRROR!"
    "PIN_NAME!PIN_NUMBER!PIN_X!PIN_Y!PIN_EDITED!PAD_STACK_NAME!VIA_X!VIA_Y!PIN_ROTATION!TEST_POINT!"
    "NET_PROBE_NUMBER!GRAPHIC_DATA_NAME!GRAPHIC_DATA_1!GRAPHIC_DATA_2!GRAPHIC_DATA_3!"
    "GRAPHIC_DATA_4!\r\n";
const char* const kPadHeader =
    "A!PAD_NAME!REC_NUMBER!LAYER!FIXFLAG!VIAFLAG!PADSHAPE1!PADWIDTH!PADHGHT!PADXOFF!PADYOFF!"
    "PADFLASH!PADSHAPENAME!TRELSHAPE1!TRELWIDTH!TRELHGHT!TRELXOFF!TRELYOFF!TRELFLASH!"
    "TRELSHAPENAME!APADSHAPE1!APADWIDTH!APADHGHT!APADXOFF!APADYOFF!APADFLASH!APADSHAPENAME!\r\n";
const char* const kSymHeader =
    "A!SYM_TYPE!SYM_NAME!REFDES_SORT!REFDES!SYM_X!SYM_Y!SYM_ROTATE!SYM_MIRROR!NET_NAME_SORT!"
    "NET_NAME!CLASS!SUBCLASS!RECORD_TAG!GRAPHIC_DATA_NAME!GRAPHIC_DATA_NUMBER!GRAPHIC_DATA_1!"
    "GRAPHIC_DATA_2!GRAPHIC_DATA_3!GRAPHIC_DATA_4!GRAPHIC_DATA_5!GRAPHIC_DATA_6!GRAPHIC_DATA_7!"
    "GRAPHIC_DATA_8!GRAPHIC_DATA_9!GRAPHIC_DATA_10!COMP_DEVICE_TYPE!COMP_PACKAGE!"
    "COMP_PART_NUMBER!COMP_VALUE!VALUE!\r\n";

// Pins below parts would leave a part without pins. With 6 layers the names are TOP, IN2 to IN5
// and BOTTOM.
Layout makeLayout(const Options& o, Rng& rng) {
    if (o.layers < 1 || o.layers > 99 || o.parts < 1 || o.pins < o.parts || o.vias < 0 ||
        o.lines < 0)
        throw std::invalid_argument("board generator: options out of range");
    Layout L;
    if (o.layers == 1) {
        L.layers = {"TOP"};
    } else {
        L.layers.push_back("TOP");
        for (int i = 2; i < o.layers; ++i)
            L.layers.push_back("IN" + std::to_string(i));
        L.layers.push_back("BOTTOM");
    }

    // One net for every three pins, with at least two; GND and VCC take indexes 0 and 1, and the
    // rest are named by index, so 900 pins give N2 to N299.
    const int netCount = std::max(2, o.pins / 3);
    L.nets = {"GND", "VCC"};
    for (int i = static_cast<int>(L.nets.size()); i < netCount; ++i)
        L.nets.push_back("N" + std::to_string(i));

    L.stacks = {{"SMD20X40", "RECTANGLE", 20, 40, false}, {"SMD40X20", "RECTANGLE", 40, 20, false},
                {"SMD24", "CIRCLE", 24, 24, false},       {"TH60", "CIRCLE", 60, 60, true},
                {"VIA20", "CIRCLE", 20, 20, true},        {"SQ60", "SQUARE", 60, 60, true}};

    // Place parts in shelves, left to right, bottom to top.
    const double targetWidth = std::max(1000.0, std::sqrt(static_cast<double>(o.pins)) * 180.0);
    // Parts go left to right from (100, 100) with 60 between them; one that would pass the target
    // width starts a new shelf 60 above the tallest part of the current one. With 900 pins the
    // target width is 30 × 180 = 5400.
    double cx = 100, cy = 100, shelf = 0;
    static const std::array<const char*, 6> twoPin = {"C", "R", "L", "C", "R", "D"};
    static const std::array<const char*, 4> multiPin = {"U", "J", "Q", "U"};
    static const std::array<const char*, 6> capValues = {"100nF", "4.7uF", "1000pF",
                                                         "10uF",  "22pF",  ".01uF"};
    static const std::array<const char*, 6> resValues = {"10K", "4.7k", "100", "1.0k", "22", "2.2"};
    static const std::array<const char*, 3> indValues = {"10uH", "4.7uH", "1uH"};
    // Indexed by the prefix's first letter, so each letter counts on its own: C1, C2 and R1 are
    // numbered independently, and both U entries share one count.
    std::array<int, 128> counters{};
    for (int p = 0; p < o.parts; ++p) {
        Part part;
        // The remainder goes to the first parts: 900 pins on 200 parts give 100 parts with 5 pins
        // and 100 with 4.
        const int pinCount = o.pins / o.parts + (p < o.pins % o.parts ? 1 : 0);
        const std::string prefix = pinCount <= 2 ? twoPin[static_cast<std::size_t>(rng.below(6))]
                                                 : multiPin[static_cast<std::size_t>(rng.below(4))];
        part.refdes = prefix + std::to_string(++counters[static_cast<unsigned char>(prefix[0])]);
        part.bottom = rng.chance(0.3);
        part.rotation = 90 * rng.below(4);
        // Pins sit in two rows of perRow, 50 apart; with perRow at least 2, halfW = perRow × 25
        // puts the first and last pin 25 in from the sides. For example, 5 pins give rows of 3 and
        // 2.
        const int perRow = (pinCount + 1) / 2;
        part.halfW = std::max(30.0, perRow * 25.0);
        part.halfH = pinCount <= 2 ? 25.0 : 60.0;
        if (cx + 2 * part.halfW > targetWidth) {
            cx = 100;
            cy += shelf + 60;
            shelf = 0;
        }
        part.x = cx + part.halfW;
        part.y = cy + part.halfH;
        cx += 2 * part.halfW + 60;
        shelf = std::max(shelf, 2 * part.halfH);

        const bool through = prefix == "J";
        // J parts take TH60 without a draw, two-pin parts one of the three surface stacks, and
        // other parts stack 0 or 1; because only non-J parts use a random value here, the prefix
        // drawn changes how far the generator advances.
        const int stack = through ? 3 : (pinCount <= 2 ? rng.below(3) : (rng.chance(0.5) ? 0 : 1));
        for (int k = 0; k < pinCount; ++k) {
            Pin pin;
            pin.number = std::to_string(k + 1);
            if (pinCount == 1) {
                pin.x = part.x;
                pin.y = part.y;
            } else {
                const int row = k / perRow, col = k % perRow;
                pin.x = part.x - part.halfW + 25.0 + col * 50.0;
                pin.y = part.y + (row == 0 ? -part.halfH + 20.0 : part.halfH - 20.0);
            }
            // Big nets get many pins, like ground and supply.
            pin.net = rng.chance(0.15) ? rng.below(2) : rng.below(netCount);
            pin.stack = stack;
            pin.rotation = part.rotation;
            part.pins.push_back(pin);
        }
        part.symName = prefix + "_PKG" + std::to_string(pinCount);
        if (prefix == "C") {
            part.value = capValues[static_cast<std::size_t>(rng.below(6))];
            part.partName = "CAP";
        } else if (prefix == "R") {
            part.value = resValues[static_cast<std::size_t>(rng.below(6))];
            part.partName = "RES";
        } else if (prefix == "L") {
            part.value = indValues[static_cast<std::size_t>(rng.below(3))];
            part.partName = "IND";
        } else {
            part.partName = prefix == "U" ? "IC" : (prefix == "J" ? "CONNECTOR" : "TRANSISTOR");
        }
        part.partNumber = "PN-" + std::to_string(100000 + rng.below(900000));
        L.parts.push_back(std::move(part));
    }
    // The board is 100 wider than the target width and reaches 100 past the top of the last shelf.
    L.width = targetWidth + 100;
    L.height = cy + shelf + 100;
    return L;
}

// One PIN row per pin in part order, then the vias, each on GND or VCC three times in ten and
// otherwise on any net, at a random point at least 50 from the edge. These draws come before the
// etch draws, so o.vias changes the etch too.
std::string neutralTable(const Layout& L, const Options& o, Rng& rng) {
    std::string out = kNeutralHeader;
    for (const Part& part : L.parts)
        for (const Pin& pin : part.pins) {
            Row(out)
                .s("S")
                .s(L.nets[static_cast<std::size_t>(pin.net)])
                .s("")
                .s("PIN")
                .s(part.refdes)
                .s("PACKAGE")
                .s(part.symName)
                .n(part.x)
                .n(part.y)
                .n(part.rotation)
                .s(part.bottom ? "YES" : "NO")
                .s(pin.number)
                .s(pin.number)
                .n(pin.x)
                .n(pin.y)
                .s("")
                .s(L.stacks[static_cast<std::size_t>(pin.stack)].name)
                .s("")
                .s("")
                .n(pin.rotation)
                .blanks(7)
                .end();
        }
    for (int v = 0; v < o.vias; ++v) {
        const auto& net = L.nets[static_cast<std::size_t>(
            rng.chance(0.3) ? rng.below(2) : rng.below(static_cast<int>(L.nets.size())))];
        Row(out)
            .s("S")
            .s(net)
            .s("")
            .s("VIA CLASS")
            .blanks(12)
            .s("VIA20")
            .n(rng.range(50, L.width - 50))
            .n(rng.range(50, L.height - 50))
            .blanks(8)
            .end();
    }
    return out;
}

std::string layerTable(const Layout& L) {
    std::string out = "A!LAYER_SORT!LAYER_SUBCLASS!\r\n";
    for (std::size_t i = 0; i < L.layers.size(); ++i)
        Row(out).s("S").i(static_cast<long long>(i + 1)).s(L.layers[i]).end();
    return out;
}

// Each stack gets one row per copper layer, then SOLDERMASK_TOP and internal_pad_def, with
// REC_NUMBER counting on across stacks: 6 layers and 6 stacks make rows 1 to 48. Outer layers
// always carry the pad and inner layers only for through stacks; a row without a pad has an empty
// shape and zero sizes.
std::string padTable(const Layout& L) {
    std::string out = kPadHeader;
    int rec = 0;
    for (const PadStack& st : L.stacks) {
        auto row = [&](std::string_view layer, bool pad) {
            Row r(out);
            r.s("S").s(st.name).i(++rec).s(layer).s("").s(st.name.rfind("VIA", 0) == 0 ? "v" : "");
            if (pad)
                r.s(st.shape).n(st.w).n(st.h).n(0).n(0);
            else
                r.s("").n(0).n(0).n(0).n(0);
            r.blanks(16).end();
        };
        for (std::size_t i = 0; i < L.layers.size(); ++i) {
            const bool outer = i == 0 || i + 1 == L.layers.size();
            row(L.layers[i], st.through || outer);
        }
        row("SOLDERMASK_TOP", true);
        row("internal_pad_def", false);
    }
    return out;
}

/// One wiring/graphics row; fields given by the caller, the rest blank.
struct SymRow {
    std::string_view refdes = {};
    std::string_view netName = {};
    std::string_view cls = {};
    std::string_view subclass = {};
    std::string_view kind = {};
    double d[8] = {};
    int dCount = 0;
    std::string_view d9 = {};
    const Part* part = nullptr;
};

// Fills the 31 columns of kSymHeader: package, symbol name, placement and mirror only when part is
// set, then net, class, subclass and kind, GRAPHIC_DATA_1 to 8 from d, d9 in GRAPHIC_DATA_9, and
// the part number with the value twice at the end.
void symRow(std::string& out, const SymRow& r) {
    Row row(out);
    row.s("S")
        .s(r.part ? "PACKAGE" : "")
        .s(r.part ? std::string_view(r.part->symName) : "")
        .s("")
        .s(r.refdes);
    if (r.part)
        row.n(r.part->x).n(r.part->y).n(r.part->rotation).s(r.part->bottom ? "YES" : "NO");
    else
        row.blanks(4);
    row.s("").s(r.netName).s(r.cls).s(r.subclass).s("").s(r.kind).s("");
    for (int k = 0; k < 8; ++k) {
        if (k < r.dCount)
            row.n(r.d[k]);
        else
            row.s("");
    }
    row.s(r.d9).s("").s("").s("");
    if (r.part)
        row.s(r.part->partNumber).s(r.part->value).s(r.part->value);
    else
        row.blanks(3);
    row.end();
}

/// Puts the rows (each ending in CR LF) from byte `from` to the end of `table` in an order
/// shuffled for the seed. Its own generator: the tables written after it stay as they were.
void shuffleRows(std::string& table, std::size_t from, std::uint64_t seed) {
    struct Span {
        std::size_t begin, size;
    };
    std::vector<Span> rows;
    for (std::size_t at = from; at < table.size();) {
        const std::size_t end = table.find("\r\n", at) + 2;
        rows.push_back({at, end - at});
        at = end;
    }
    // A generator of its own leaves rng's sequence the same whether the rows are shuffled or not.
    Rng rng(seed ^ 0x5EED1E4A5EED1E4Aull);
    for (std::size_t i = rows.size(); i > 1; --i)
        std::swap(rows[i - 1], rows[rng.next() % i]);
    std::string shuffled;
    shuffled.reserve(table.size());
    shuffled.append(table, 0, from);
    for (const Span& r : rows)
        shuffled.append(table, r.begin, r.size);
    table = std::move(shuffled);
}

// Replaces out's contents; before the etch come 4 outline rows, 2 dimension rows and 4 outline
// rows per part, so 200 parts give 806.
void wiringTable(const Layout& L, const Options& o, Rng& rng, std::string& out) {
    out = kSymHeader;
    // Board outline and a dimension layer.
    const double x0 = 0, y0 = 0, x1 = L.width, y1 = L.height;
    const double corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int k = 0; k < 4; ++k) {
        SymRow r{.cls = "BOARD GEOMETRY", .subclass = "OUTLINE", .kind = "LINE"};
        r.d[0] = corners[k][0], r.d[1] = corners[k][1], r.d[2] = corners[k + 1][0],
        r.d[3] = corners[k + 1][1];
        r.d[4] = 0;
        r.dCount = 5;
        symRow(out, r);
    }
    {
        SymRow r{.cls = "BOARD GEOMETRY", .subclass = "DIMENSION", .kind = "LINE"};
        r.d[0] = x0, r.d[1] = y0 - 50, r.d[2] = x1, r.d[3] = y0 - 50, r.d[4] = 2, r.dCount = 5;
        symRow(out, r);
        SymRow t{.cls = "BOARD GEOMETRY", .subclass = "DIMENSION", .kind = "TEXT"};
        symRow(out, t);
    }
    // Part outlines.
    for (const Part& p : L.parts) {
        const char* sub = p.bottom ? "ASSEMBLY_BOTTOM" : "ASSEMBLY_TOP";
        const double c[5][2] = {{p.x - p.halfW, p.y - p.halfH},
                                {p.x + p.halfW, p.y - p.halfH},
                                {p.x + p.halfW, p.y + p.halfH},
                                {p.x - p.halfW, p.y + p.halfH},
                                {p.x - p.halfW, p.y - p.halfH}};
        for (int k = 0; k < 4; ++k) {
            SymRow r{
                .refdes = p.refdes, .cls = "PACKAGE GEOMETRY", .subclass = sub, .kind = "LINE"};
            r.d[0] = c[k][0], r.d[1] = c[k][1], r.d[2] = c[k + 1][0], r.d[3] = c[k + 1][1],
            r.d[4] = 0;
            r.dCount = 5;
            r.part = &p;
            symRow(out, r);
        }
    }
    // Etch: tracks and arcs on every copper layer. As exported, a net's rows come together, in
    // runs of one layer.
    const std::size_t etchStart = out.size();
    std::size_t layerIx = 0;
    std::size_t previousNet = 0;
    for (std::int64_t e = 0; e < o.lines; ++e) {
        // Nets follow one another in index order, each over an equal share of rows: with 12000
        // rows and 300 nets, net 0 takes rows 0 to 39 and net 1 rows 40 to 79. With fewer rows
        // than nets, some nets get none.
        const auto netIx =
            static_cast<std::size_t>(e * static_cast<std::int64_t>(L.nets.size()) / o.lines);
        // A layer is drawn on the first row, on each net change, and otherwise in one row of ten;
        // short-circuiting skips the chance draw in the first two cases, so the number of values a
        // row uses depends on them.
        if (e == 0 || netIx != previousNet || rng.chance(0.1))
            layerIx = static_cast<std::size_t>(rng.below(static_cast<int>(L.layers.size())));
        previousNet = netIx;
        const auto& layer = L.layers[layerIx];
        const auto& net = L.nets[netIx];
        const double x = rng.range(20, L.width - 20), y = rng.range(20, L.height - 20);
        // One row in ten is an arc: both ends lie on a circle around (x, y), at angle a0 and at a0
        // plus 0.3 to 3.0, with the centre and radius in d[4] to d[6].
        if (rng.chance(0.1)) {
            const double radius = rng.range(5, 40);
            const double a0 = rng.range(0, 6.283), a1 = a0 + rng.range(0.3, 3.0);
            SymRow r{.netName = net, .cls = "ETCH", .subclass = layer, .kind = "ARC"};
            r.d[0] = x + radius * std::cos(a0), r.d[1] = y + radius * std::sin(a0);
            r.d[2] = x + radius * std::cos(a1), r.d[3] = y + radius * std::sin(a1);
            r.d[4] = x, r.d[5] = y, r.d[6] = radius, r.d[7] = rng.range(4, 12);
            r.dCount = 8;
            r.d9 = rng.chance(0.5) ? "CLOCKWISE" : "COUNTERCLOCKWISE";
            symRow(out, r);
        } else {
            const bool horizontal = rng.chance(0.5);
            const double len = rng.range(20, 200);
            SymRow r{.netName = net, .cls = "ETCH", .subclass = layer, .kind = "LINE"};
            r.d[0] = x, r.d[1] = y;
            // Lines run horizontally or vertically from their start, 20 to 200 long, and stop 10
            // before the board edge.
            r.d[2] = horizontal ? std::min(x + len, L.width - 10) : x;
            r.d[3] = horizontal ? y : std::min(y + len, L.height - 10);
            r.d[4] = rng.range(4, 12);
            r.dCount = 5;
            symRow(out, r);
        }
    }
    // Shuffling only after every row is drawn keeps the rng draws, and so each row's content, the
    // same as in the grouped order.
    if (o.interleave)
        shuffleRows(out, etchStart, o.seed);
}

std::string symbolTable(const Layout& L) {
    std::string out = "A!REFDES!SYM_ROTATE!\r\n";
    for (const Part& p : L.parts)
        Row(out).s("S").s(p.refdes).n(p.rotation).end();
    return out;
}

std::string componentTable(const Layout& L) {
    std::string out = "A!REFDES!PART_NUMBER!VALUE!PART_NAME!\r\n";
    for (const Part& p : L.parts)
        Row(out).s("S").s(p.refdes).s(p.partNumber).s(p.value).s(p.partName).end();
    return out;
}

// About one part in twenty is left out, and about one in twenty is listed with PN-999999 instead
// of its number; each line reads refdes=number, with the value after a space when the part has
// one. The last line names X900, a refdes no part here gets.
std::string bomTable(const Layout& L, Rng& rng) {
    std::string out = "# bill of materials, generated\r\n";
    for (const Part& p : L.parts) {
        if (rng.chance(0.05))
            continue; // not listed
        const bool differs = rng.chance(0.05);
        out += p.refdes + "=" + (differs ? "PN-999999" : p.partNumber);
        if (!p.value.empty())
            out += " " + p.value;
        out += "\r\n";
    }
    out += "X900=PN-123456 only in the bill\r\n";
    return out;
}

// Names a companion table for the naming form: with base "board", the layer table is layers.txt,
// board_brd.txt or board.brd. Rte, like any unlisted value, reaches the last return.
std::string companion(const Options& o, const char* pinsName, const char* suffix) {
    switch (o.naming) {
    case Naming::Pins:
        return std::string(pinsName) + ".txt";
    case Naming::RteTxt:
        return o.base + "_" + suffix + ".txt";
    case Naming::Rte:
        break;
    }
    return o.base + "." + suffix;
}

} // namespace

// The same forms for the pin table: pins.txt, board_rte.txt or board.RTE.
std::string neutralName(const Options& o) {
    switch (o.naming) {
    case Naming::Pins:
        return "pins.txt";
    case Naming::RteTxt:
        return o.base + "_rte.txt";
    case Naming::Rte:
        break;
    }
    return o.base + ".RTE";
}

// Produces the files in a fixed order, handing each to sink as a temporary; the order of the rng
// draws across neutralTable, wiringTable and bomTable shapes the output, so reordering the calls
// changes later tables. Only Pins naming adds comps.txt and props.txt, and the bill is always
// named base.BOM.
void generate(const Options& o, const std::function<void(const File&)>& sink) {
    Rng rng(o.seed);
    const Layout L = makeLayout(o, rng);
    sink({neutralName(o), neutralTable(L, o, rng)});
    sink({companion(o, "layers", "brd"), layerTable(L)});
    sink({companion(o, "pads", "pad"), padTable(L)});
    {
        File sym{companion(o, "geoms", "sym"), {}};
        sym.bytes.reserve(static_cast<std::size_t>(o.lines) * 150 + 4096);
        wiringTable(L, o, rng, sym.bytes);
        sink(sym);
    }
    if (o.naming == Naming::Pins) {
        sink({"comps.txt", symbolTable(L)});
        sink({"props.txt", componentTable(L)});
    }
    if (o.bom)
        sink({o.base + ".BOM", bomTable(L, rng)});
}

std::vector<File> generate(const Options& o) {
    std::vector<File> files;
    generate(o, [&](const File& f) { files.push_back(f); });
    return files;
}

// Writes each file in binary, replacing any file of that name, so CR LF stays as generated. A
// failed write throws at that file and leaves the earlier files written; the returned path is the
// pin table's, the one to open.
std::string writeFolder(const Options& o, const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    generate(o, [&](const File& f) {
        std::ofstream os(fs::path(folder) / f.name, std::ios::binary | std::ios::trunc);
        os.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
        if (!os)
            throw std::runtime_error("board generator: cannot write " + f.name);
    });
    return (fs::path(folder) / neutralName(o)).string();
}

} // namespace parvix::gen
