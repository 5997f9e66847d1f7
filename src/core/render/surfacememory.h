#pragma once

/// @brief The pixels of a board window's whole zoomed picture as reserved address space, of which
/// only the parts being drawn are backed by memory.
///
/// A picture at 600 % on a large screen runs to billions of bytes, but a window shows a small
/// part of it. The reservation costs no memory; a region of it is backed when it is first
/// written (committed, on systems that want that said) and gives its memory back when
/// decommitted. Rows start on page boundaries, so a region whose columns begin on a multiple of
/// pageWidth() and end on one (or at the row's end) maps onto whole pages.
///
/// Pixels are 32 bits. Plain C++ with the operating system's calls: no Qt.

#include <cstddef>
#include <cstdint>

namespace parvix {

class SurfaceMemory {
public:
    SurfaceMemory() = default;
    ~SurfaceMemory();
    SurfaceMemory(const SurfaceMemory&) = delete;
    SurfaceMemory& operator=(const SurfaceMemory&) = delete;
    SurfaceMemory(SurfaceMemory&& other) noexcept;
    SurfaceMemory& operator=(SurfaceMemory&& other) noexcept;

    /// Reserves `width` by `height` pixels (both at least 1), giving up what was reserved before.
    /// False, holding nothing, when the address space cannot be had.
    bool reserve(std::int32_t width, std::int32_t height);
    /// Gives up the reservation and every pixel in it.
    void release() noexcept;

    /// Backs columns [left, right) of rows [top, bottom) with memory before they are written.
    /// False when the system has no memory to give; the region must then not be written.
    bool commit(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    /// Gives the memory of columns [left, right) of rows [top, bottom) back: their pixels are lost
    /// and read as 0 until written again. `left` must be a multiple of pageWidth(); `right` one
    /// too, or the row's width.
    void decommit(std::int32_t left, std::int32_t top, std::int32_t right,
                  std::int32_t bottom) noexcept;

    std::uint32_t* pixels() const noexcept { return mPixels; }
    /// Pixels from one row to the next (a whole number of pages).
    std::ptrdiff_t stride() const noexcept { return mStride; }
    std::int32_t width() const noexcept { return mWidth; }
    std::int32_t height() const noexcept { return mHeight; }
    bool reserved() const noexcept { return mPixels != nullptr; }

    /// Pixels in one page of memory: the columns that share their memory.
    static std::int32_t pageWidth() noexcept;

private:
    std::uint32_t* mPixels = nullptr;
    std::size_t mBytes = 0;
    std::ptrdiff_t mStride = 0;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
};

} // namespace parvix
