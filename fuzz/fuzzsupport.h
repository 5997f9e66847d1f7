#pragma once

// Shared bits of the reader fuzz targets: a silent interaction, and a board with a few copper
// layers, nets, pins and pad stacks for the companion readers to work on.

#include "core/errors.h"
#include "core/interaction.h"
#include "core/io/bytestream.h"
#include "core/io/choicemodel.h"
#include "core/model/board.h"
#include "core/parsers/tableinput.h"

#include <cstddef>
#include <cstdint>

namespace parvix::fuzz {

class Silent : public Interaction {
public:
    bool confirm(const QString&) override { return true; }
    void information(const QString&) override {}
};

inline void seedBoard(Board& b) {
    for (const char* layer : {"TOP", "IN2", "BOTTOM"})
        b.LayerNameList.add(layer);
    b.LayerCount = 3;
    const Index gnd = b.addNet("GND");
    for (const char* name : {"U1-1", "C1-1", "R1-2"}) {
        TPinPoint p;
        p.Net = gnd;
        p.PinName = name;
        p.PadStackName = "SMD";
        b.addPin(p);
    }
    b.PadStackList.add("VIA", {});
    b.CompList.add("U1", {});
    b.CompList.add("C1", {});
}

/// The seeded board, built once: each input starts from a copy, which costs a fraction of
/// building it again (no growing tables, no rehashing), where most of a short input's time went.
inline const Board& seededBoard() {
    static const Board board = [] {
        Board b;
        seedBoard(b);
        return b;
    }();
    return board;
}

/// Runs one table reader over the fuzzer's bytes on a seeded board. Errors are expected;
/// crashes, sanitizer reports and hangs are not.
template <class Read> int readTable(const std::uint8_t* data, std::size_t size, Read read) {
    Board board = seededBoard();
    Silent ui;
    MemoryStream stream(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const TableInput in{QStringLiteral("/"), QStringLiteral("fuzz.txt"), &stream};
    try {
        read(board, in, ui);
    } catch (const Error&) {
    }
    return 0;
}

} // namespace parvix::fuzz
