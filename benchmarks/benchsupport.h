#pragma once

// Helpers shared by the benchmarks.

#include "core/interaction.h"
#include "core/io/choicemodel.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace parvix::bench {

/// Answers every question with Yes and shows nothing.
class Silent : public parvix::Interaction {
public:
    bool confirm(const QString&) override { return true; }
    void information(const QString&) override {}
};

/// The baseline every reader is measured against: count the line feeds of the same bytes.
inline long long countLines(std::string_view bytes) {
    long long n = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (
        (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

} // namespace parvix::bench
