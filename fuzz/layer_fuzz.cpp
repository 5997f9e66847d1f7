// Fuzz target: the layer table reader on arbitrary bytes.

#include "core/parsers/layerreader.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return parvix::fuzz::readTable(data, size,
                                   [](parvix::Board& b, const parvix::TableInput& in,
                                      parvix::Interaction&) { parvix::readLayerList(b, in); });
}
