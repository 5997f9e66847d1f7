#pragma once

/// @brief Tables list their rows in runs of one net, part or pad stack: a reader tries the name
/// of the previous row before its look-up.

#include "../model/namelist.h"

#include <string>
#include <string_view>

namespace parvix {

class PreviousName {
public:
    /// The index of `name`: the previous row's when the name is the same (byte for byte and
    /// found), else lookup(name).
    template <class F> Index find(std::string_view name, F&& lookup) {
        if (mIndex == kNone || name != mName) {
            mIndex = lookup(name);
            mName.assign(name);
        }
        return mIndex;
    }

private:
    Index mIndex = kNone;
    std::string mName;
};

} // namespace parvix
