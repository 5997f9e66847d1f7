/*
 * Asks Linux, when built with the huge-page advice, to back the whole 2 MiB pages inside a block
 * with large pages; blocks under 8 MiB and other systems are left alone.
 */
#include "largepages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace parvix {

void adviseLargePages([[maybe_unused]] void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    if (bytes < 4 * kLargePage)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    // Rounds the start up and the end down to 2 MiB boundaries, so only whole large pages inside
    // the block are named.
    const std::uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > begin)
        // A hint: whatever the answer, the memory is the same.
        static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
#endif
}

} // namespace parvix
