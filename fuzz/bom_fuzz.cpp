// libFuzzer target: the bill-of-materials reader and the reconciliation behind it. The input is
// the bill's bytes; the board is a small fixed one with parts that the bill may name, rename or
// mark "DNP". Afterwards the model's links must still hold.

#include "core/errors.h"
#include "core/export/partlist.h"
#include "core/interaction.h"
#include "core/io/bytestream.h"
#include "core/model/board.h"
#include "core/parsers/bomreconcile.h"

#include <cstdint>
#include <cstdlib>

namespace {

class Silent : public parvix::Interaction {
public:
    bool confirm(const QString&) override { return true; }
    void information(const QString&) override {}
};

void fillBoard(parvix::Board& board) {
    board.LayerCount = 4;
    const char* parts[] = {"C1", "C7", "DNP_C7", "DNP_R12", "DNPR12", "U-1", "r3", "X"};
    for (const char* d : parts) {
        parvix::TComPoint c;
        c.PartNumber = "PN-4711";
        c.Value = "1uF";
        board.CompList.add(d, c);
    }
    const parvix::Index net = board.addNet("N");
    const char* pins[] = {"C1-1",  "c7-2", "DNP_C7-1", "DNP_R12-1", "DNPR12-2",
                          "U-1-1", "R3-1", "Q9-1",     "-1"};
    std::int32_t side = 0;
    for (const char* name : pins) {
        parvix::TPinPoint p;
        p.Net = net;
        p.PinName = name;
        p.FirstLayer = p.LastLayer = side;
        side = side == 0 ? 1 : side == 1 ? 999 : 0;
        board.addPin(p);
    }
}

/// The board, built once; each input starts from a copy of it.
const parvix::Board& filledBoard() {
    static const parvix::Board board = [] {
        parvix::Board b;
        fillBoard(b);
        return b;
    }();
    return board;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parvix::Board board = filledBoard();
    parvix::MemoryStream stream(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    Silent ui;
    parvix::BomWarningState warnings;
    parvix::BomResult result;
    try {
        result = parvix::reconcileBom(board, "fuzz.BOM", &stream, ui, warnings);
    } catch (const parvix::LoadAbort&) {
        if (size != 0)
            std::abort(); // only an empty bill stops the load
        return 0;
    } catch (const parvix::FormatError& e) {
        // Only a bill in a wide encoding is refused.
        if (!e.message().contains(QStringLiteral(" is encoded as UTF-")))
            std::abort();
        return 0;
    }
    const parvix::Index parts = board.CompList.size();
    if (result.rows.size() < static_cast<std::size_t>(parts) ||
        result.designators.size() != static_cast<std::size_t>(parts))
        std::abort();
    board.forEachPin([&](const parvix::TPinPoint& pin) {
        if (pin.PartIndex < parvix::kNone || pin.PartIndex >= parts)
            std::abort();
        if (pin.PartIndex != parvix::kNone &&
            parvix::designatorOf(pin.PinName) != board.CompList.name(pin.PartIndex))
            std::abort();
    });
    static const QCollator collator = parvix::bomCollator(QLocale::c());
    parvix::sortBomRows(result.rows, static_cast<int>(size % 12), collator);
    (void)parvix::partListText(result.rows, "board_rte.txt", "01.01.24 00:00:00");
    return 0;
}
