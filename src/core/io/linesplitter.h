#pragma once

/// @brief Line splitting of a block of whole lines held in memory (see blockpipeline.h), by the
/// two rules the tables are read with.

#include "bytescan.h"

#include <cstring>
#include <string_view>

namespace parvix {

/// The wiring table's rule: a line ends at CR, LF or CR LF; empty lines are skipped. Calls
/// f(line, lineNumber) for every non-empty line of `block` in order, lineNumber counting every
/// line from 1, empty ones included (the number an editor shows); stops early when f returns
/// false. Returns the number of line breaks in the block. A block must not end between the CR
/// and the LF of one line break.
template <class F> int forEachCrLfLine(std::string_view block, F&& f) {
    const char* p = block.data();
    const char* const end = p + block.size();
    int lineNumber = 1;
    while (p < end) {
        const char* start = p;
        p = scan::findLineBreak(p, end);
        if (p > start &&
            !f(std::string_view(start, static_cast<std::size_t>(p - start)), lineNumber))
            break;
        if (p == end)
            break;
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
        ++lineNumber;
    }
    return lineNumber - 1;
}

/// The line reader's rule (linereader.h): a line ends at a line feed, and the last line of the
/// data needs none. Calls f(line, lineNumber) for every line of `block` in order, lineNumber
/// counting from 1, and stops early when f returns false. A line whose only CR is its last byte
/// is handed on without it; a line with a CR elsewhere is handed on as it stands, with
/// `clean` false (the caller drops the CRs itself).
template <class F> void forEachLfLine(std::string_view block, F&& f) {
    const char* p = block.data();
    const char* const end = p + block.size();
    int lineNumber = 1;
    while (p < end) {
        const char* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf ? lf : end;
        std::size_t length = static_cast<std::size_t>(stop - p);
        bool clean = true;
        if (const char* cr = static_cast<const char*>(std::memchr(p, '\r', length))) {
            if (cr + 1 == stop)
                --length;
            else
                clean = false;
        }
        if (!f(std::string_view(p, length), lineNumber, clean))
            return;
        if (!lf)
            return;
        p = lf + 1;
        ++lineNumber;
    }
}

} // namespace parvix
