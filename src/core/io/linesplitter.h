#pragma once

/// @brief Block reader for the big wiring and graphics table: splits a byte stream into lines at
/// CR, LF or CR LF whatever the block borders, and hands every non-empty line on in file order.

#include "bytescan.h"
#include "bytestream.h"

#include <string>
#include <string_view>
#include <vector>

namespace parvix {

class LineSplitter {
public:
    static constexpr std::int64_t kBlockSize = 1 << 20;

    explicit LineSplitter(ByteStream& stream) : mStream(stream), mBlock(kBlockSize) {}

    /// Calls f(line, lineNumber) for every non-empty line; lineNumber counts every line break
    /// (CR LF as one), so it is the number an editor shows.
    template <class F> void forEachLine(F&& f);

private:
    ByteStream& mStream;
    std::vector<char> mBlock;
    std::string mPending;
};

template <class F> void LineSplitter::forEachLine(F&& f) {
    int lineNumber = 1;
    bool afterCr = false; // the previous byte was a CR ending a line
    for (;;) {
        const std::int64_t n = mStream.read(mBlock.data(), kBlockSize);
        if (n <= 0)
            break;
        const char* p = mBlock.data();
        const char* end = p + n;
        while (p < end) {
            if (afterCr && *p == '\n') { // second half of a CR LF
                afterCr = false;
                ++p;
                continue;
            }
            afterCr = false;
            const char* start = p;
            p = scan::findLineBreak(p, end);
            if (p == end) {
                mPending.append(start, static_cast<std::size_t>(p - start));
                break;
            }
            afterCr = *p == '\r';
            if (mPending.empty()) {
                if (p > start)
                    f(std::string_view(start, static_cast<std::size_t>(p - start)), lineNumber);
            } else {
                mPending.append(start, static_cast<std::size_t>(p - start));
                f(std::string_view(mPending), lineNumber);
                mPending.clear();
            }
            ++lineNumber;
            ++p;
        }
    }
    if (!mPending.empty()) {
        f(std::string_view(mPending), lineNumber);
        mPending.clear();
    }
}

} // namespace parvix
