/*
 * Forwards a net name to the board's net index, which returns every match.
 */
#include "nethighlight.h"

namespace parvix {

std::vector<Index> netsNamed(const Board& board, std::string_view name) {
    return board.NetIndex.findAll(name);
}

} // namespace parvix
