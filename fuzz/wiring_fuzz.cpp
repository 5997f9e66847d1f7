// Fuzz target: the wiring table reader on arbitrary bytes.

#include "core/parsers/wiringreader.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return parvix::fuzz::readTable(
        data, size, [](parvix::Board& b, const parvix::TableInput& in, parvix::Interaction& ui) {
            parvix::WiringOptions o;
            o.random = [](int n) { return n / 2; };
            parvix::parseWIR(b, in, ui, o);
        });
}
