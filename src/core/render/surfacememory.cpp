/*
 * Manages a large pixel surface whose address space is reserved up front and whose pages are
 * backed only where asked. reserve sizes it with each row padded to whole pages. commit and
 * decommit take a pixel rectangle and turn it into page ranges per row, and release returns
 * everything. On Windows commit makes pages usable and must come before writing; elsewhere pages
 * appear on first write and commit does nothing. Moves hand the mapping over and leave the source
 * empty.
 */
#include "surfacememory.h"

#include <algorithm>
#include <utility>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace parvix {

namespace {

std::size_t pageBytes() noexcept {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    const long size = sysconf(_SC_PAGESIZE);
    // Falls back to 4096 bytes when sysconf reports no page size.
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
#endif
}

void* reserveBytes(std::size_t bytes) noexcept {
#ifdef _WIN32
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_READWRITE);
#else
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_NORESERVE
    // Address space only: pages are made when first written, and are not counted against the
    // system's commit limit before.
    flags |= MAP_NORESERVE;
#endif
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
#ifdef MADV_NOHUGEPAGE
    // A huge page would back two megabytes for the first pixel written in it.
    madvise(p, bytes, MADV_NOHUGEPAGE);
#endif
    return p;
#endif
}

void releaseBytes(void* p, std::size_t bytes) noexcept {
#ifdef _WIN32
    (void)bytes;
    // MEM_RELEASE takes a size of zero and frees the whole reservation, so bytes is not used here.
    VirtualFree(p, 0, MEM_RELEASE);
#else
    munmap(p, bytes);
#endif
}

bool commitBytes(void* p, std::size_t bytes) noexcept {
#ifdef _WIN32
    return VirtualAlloc(p, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
#else
    (void)p;
    (void)bytes;
    return true; // made when first written
#endif
}

void decommitBytes(void* p, std::size_t bytes) noexcept {
#ifdef _WIN32
    VirtualFree(p, bytes, MEM_DECOMMIT);
#else
    // Drops the pages' contents; private anonymous pages read back as zero on their next access.
    madvise(p, bytes, MADV_DONTNEED);
#endif
}

} // namespace

SurfaceMemory::~SurfaceMemory() {
    release();
}

SurfaceMemory::SurfaceMemory(SurfaceMemory&& other) noexcept
    : mPixels(std::exchange(other.mPixels, nullptr)), mBytes(std::exchange(other.mBytes, 0)),
      mStride(std::exchange(other.mStride, 0)), mWidth(std::exchange(other.mWidth, 0)),
      mHeight(std::exchange(other.mHeight, 0)) {}

SurfaceMemory& SurfaceMemory::operator=(SurfaceMemory&& other) noexcept {
    if (this != &other) {
        // Any surface this one holds is released before it takes the other's.
        release();
        mPixels = std::exchange(other.mPixels, nullptr);
        mBytes = std::exchange(other.mBytes, 0);
        mStride = std::exchange(other.mStride, 0);
        mWidth = std::exchange(other.mWidth, 0);
        mHeight = std::exchange(other.mHeight, 0);
    }
    return *this;
}

std::int32_t SurfaceMemory::pageWidth() noexcept {
    // Pixels per page: 4096-byte pages give 1024, the width at which one row fills one page
    // exactly.
    return static_cast<std::int32_t>(std::max<std::size_t>(1, pageBytes() / sizeof(std::uint32_t)));
}

bool SurfaceMemory::reserve(std::int32_t width, std::int32_t height) {
    // Any earlier surface is released first, so a failed reserve leaves the object empty.
    release();
    if (width < 1 || height < 1)
        return false;
    const std::size_t page = pageBytes();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
    // Rows are padded to whole pages so that each row starts on a page boundary: width 1500 gives
    // 6000 bytes, padded to 8192 with 4096-byte pages, a stride of 2048 pixels.
    const std::size_t strideBytes = (rowBytes + page - 1) / page * page;
    const std::size_t limit = static_cast<std::size_t>(PTRDIFF_MAX) / 2;
    // Comparing against the limit divided by the height rejects a total beyond half of PTRDIFF_MAX
    // without overflowing the multiplication.
    if (strideBytes > limit / static_cast<std::size_t>(height))
        return false;
    const std::size_t bytes = strideBytes * static_cast<std::size_t>(height);
    void* p = reserveBytes(bytes);
    if (!p)
        return false;
    mPixels = static_cast<std::uint32_t*>(p);
    mBytes = bytes;
    mStride = static_cast<std::ptrdiff_t>(strideBytes / sizeof(std::uint32_t));
    mWidth = width;
    mHeight = height;
    return true;
}

void SurfaceMemory::release() noexcept {
    if (mPixels)
        releaseBytes(mPixels, mBytes);
    mPixels = nullptr;
    mBytes = 0;
    mStride = 0;
    mWidth = 0;
    mHeight = 0;
}

namespace {

/// The byte range of columns [left, right) of one row, widened to whole pages.
struct PageSpan {
    std::size_t Offset;
    std::size_t Bytes;
};

PageSpan pageSpan(std::int32_t left, std::int32_t right, std::ptrdiff_t stride) noexcept {
    const std::size_t page = pageBytes();
    // Begin rounds down and end rounds up to pages, capped at the stride: with 4096-byte pages,
    // columns 1000..1100 cover bytes 0..8192.
    const std::size_t begin = static_cast<std::size_t>(left) * sizeof(std::uint32_t) / page * page;
    std::size_t end = static_cast<std::size_t>(right) * sizeof(std::uint32_t);
    end = std::min((end + page - 1) / page * page,
                   static_cast<std::size_t>(stride) * sizeof(std::uint32_t));
    return {begin, end > begin ? end - begin : 0};
}

} // namespace

bool SurfaceMemory::commit(std::int32_t left, std::int32_t top, std::int32_t right,
                           std::int32_t bottom) {
    // The rectangle is clipped to the surface; an empty result, or no surface at all, counts as
    // success.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth);
    bottom = std::min(bottom, mHeight);
    if (!mPixels || left >= right || top >= bottom)
        return true;
    const PageSpan span = pageSpan(left, right, mStride);
    auto* base = reinterpret_cast<unsigned char*>(mPixels);
    const std::size_t strideBytes = static_cast<std::size_t>(mStride) * sizeof(std::uint32_t);
    // When the span covers the whole stride the rows are contiguous, so one call covers all of
    // them.
    if (span.Bytes == strideBytes) // whole rows: one range
        return commitBytes(base + static_cast<std::size_t>(top) * strideBytes,
                           strideBytes * static_cast<std::size_t>(bottom - top));
    // Otherwise each row's span is committed separately; the first failure returns false and
    // leaves the earlier rows committed.
    for (std::int32_t y = top; y < bottom; ++y)
        if (!commitBytes(base + static_cast<std::size_t>(y) * strideBytes + span.Offset,
                         span.Bytes))
            return false;
    return true;
}

void SurfaceMemory::decommit(std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom) noexcept {
    // Clipped the same way as in commit, so any rectangle may be passed.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth);
    bottom = std::min(bottom, mHeight);
    if (!mPixels || left >= right || top >= bottom)
        return;
    const PageSpan span = pageSpan(left, right, mStride);
    auto* base = reinterpret_cast<unsigned char*>(mPixels);
    const std::size_t strideBytes = static_cast<std::size_t>(mStride) * sizeof(std::uint32_t);
    // Whole rows are decommitted in one call, as in commit.
    if (span.Bytes == strideBytes) {
        decommitBytes(base + static_cast<std::size_t>(top) * strideBytes,
                      strideBytes * static_cast<std::size_t>(bottom - top));
        return;
    }
    for (std::int32_t y = top; y < bottom; ++y)
        decommitBytes(base + static_cast<std::size_t>(y) * strideBytes + span.Offset, span.Bytes);
}

} // namespace parvix
