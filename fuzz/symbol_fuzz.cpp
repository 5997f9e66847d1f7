// Fuzz target: the symbol table reader on arbitrary bytes. Errors are expected; crashes,
// sanitizer reports and hangs are not.

#include "core/parsers/componentreaders.h"
#include "core/errors.h"
#include "fuzzsupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parvix::Board board;
    parvix::fuzz::seedBoard(board);
    parvix::fuzz::Silent ui;
    (void)ui;
    parvix::MemoryStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const parvix::TableInput in{QStringLiteral("/"), QStringLiteral("fuzz.txt"), &stream};
    try {
        parvix::readSymbolTable(board, in);
    } catch (const parvix::Error&) {
    }
    return 0;
}
