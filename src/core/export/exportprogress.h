#pragma once

/// @brief The exports' own helper: counts rows, tells the progress callback now and then and
/// reads the cancel flag.

#include "boardexport.h"

namespace parvix::detail {

class ExportProgress {
public:
    ExportProgress(const ExportControl& control, std::uint64_t total)
        : mControl(control), mTotal(total) {
        if (mControl.progress)
            mControl.progress(0, mTotal);
    }

    /// One row done; false when the export is to stop.
    bool step() {
        ++mDone;
        if ((mDone & (kEvery - 1)) != 0)
            return true;
        if (mControl.progress)
            mControl.progress(mDone, mTotal);
        return !cancelled();
    }

    bool cancelled() const {
        return mControl.cancel != nullptr && mControl.cancel->load(std::memory_order_relaxed);
    }

    void done() const {
        if (mControl.progress)
            mControl.progress(mTotal, mTotal);
    }

private:
    static constexpr std::uint64_t kEvery = 4096;
    const ExportControl& mControl;
    std::uint64_t mTotal;
    std::uint64_t mDone = 0;
};

} // namespace parvix::detail
