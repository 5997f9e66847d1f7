#pragma once

/// @brief A hint to the operating system for the model's biggest block of memory.

#include <cstddef>

namespace parvix {

/// Asks for the block [p, p + bytes) to be backed by large pages where the system offers them on
/// request (Linux's transparent huge pages in "madvise" mode): a big board's line store is
/// written once from start to end, and taking it 4 KiB at a time costs one page fault each, on
/// the thread that builds the model. Only the whole large pages inside the block are asked for;
/// small blocks, other systems and a refusal change nothing.
void adviseLargePages(void* p, std::size_t bytes) noexcept;

} // namespace parvix
