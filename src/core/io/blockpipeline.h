#pragma once

/// @brief Reads a byte stream in blocks of whole lines, parses the blocks on every processor and
/// hands their results back on the calling thread in stream order.
///
/// A big table is read block by block (about `blockSize` bytes, cut after a line break so that
/// every block begins a line); each block goes to `parse` on whichever thread is free, the
/// calling thread included, while later blocks are read; `join` then takes the blocks one after
/// the other in stream order, always on the calling thread. So a reader splits its work into
/// what depends only on a block's bytes (splitting, number conversion: `parse`) and what builds
/// the model in file order (`join`), and the model sees its records in the order of a plain
/// sequential read. A block's bytes and result stay valid from its `parse` to the end of its
/// `join`; then both are reused for a later block. A stream that holds its bytes in memory (an
/// archive member) is not copied: its blocks are views of that memory.
///
/// Errors: whatever `parse` throws is kept and thrown again by the join of that block, after every
/// block before it was joined; so is a read error of the stream, at the block it would have
/// started, and LineTooLong for a line longer than the options allow, at the block it begins
/// (a block never holds more than that line of it: its reading stops there). Whatever `join` throws
/// ends the run at once: the helper threads finish their block and stop before the exception
/// leaves.

#include "bytestream.h"
#include "tablelimits.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace parvix {

/// Which bytes end a line, for where a block may be cut.
enum class LineBreaks {
    Lf,      ///< a line feed ends a line (carriage returns are the reader's business)
    AnyOfCr, ///< CR, LF and CR LF each end one line
};

struct PipelineOptions {
    std::int64_t blockSize = 1 << 18;
    /// Threads that parse, the calling thread included; 0: one per processor.
    int threads = 0;
    /// The longest line; a longer one ends the run with LineTooLong. Never less than the block
    /// size: so a line too long always begins its block, where its number is known.
    std::int64_t maxLineBytes = kMaxLineBytes;
};

namespace detail {
/// The length of the longest prefix of [data, data + size) that ends with a whole line, such that
/// the rest does not begin with the second half of a CR LF; 0 when there is none.
inline std::size_t wholeLines(const char* data, std::size_t size, LineBreaks breaks) {
    for (std::size_t i = size; i > 0; --i) {
        const char c = data[i - 1];
        if (c == '\n')
            return i;
        // A CR at the very end may be the first half of a CR LF that the next read brings.
        if (c == '\r' && breaks == LineBreaks::AnyOfCr && i < size)
            return i;
    }
    return 0;
}

/// True when the first line of [data, data + size) is longer than `limit` bytes.
inline bool firstLineLonger(const char* data, std::size_t size, std::size_t limit,
                            LineBreaks breaks) {
    if (size <= limit)
        return false;
    const std::size_t n = limit + 1;
    if (std::memchr(data, '\n', n))
        return false;
    return breaks == LineBreaks::Lf || !std::memchr(data, '\r', n);
}

inline int threadsFor(const PipelineOptions& options) {
    if (options.threads > 0)
        return options.threads;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
} // namespace detail

/// Runs the pipeline over what is left of `stream`, after the bytes `pending` (the unread part of
/// a reader's buffer, taken as the first bytes of the data).
///   first(std::string_view block): once, on the calling thread, before any block is parsed.
///   parse(std::string_view block, std::size_t index, Result& result): on any thread.
///   join(std::string_view block, std::size_t index, Result& result): on the calling thread, in
///   order.
/// `Result` objects are made once per slot and reused: `parse` starts by resetting its one.
template <class Result, class First, class Parse, class Join>
void runBlocks(ByteStream& stream, std::string_view pending, LineBreaks breaks,
               const PipelineOptions& options, First&& first, Parse&& parse, Join&& join) {
    struct Slot {
        enum class State { Free, Ready, Busy, Done };
        std::vector<char> bytes;
        const char* inMemory = nullptr; ///< the block in the stream's own memory, or in `bytes`
        std::size_t size = 0;
        std::size_t index = 0;
        State state = State::Free;
        std::exception_ptr error;
        Result result{};
        std::string_view view() const { return {inMemory ? inMemory : bytes.data(), size}; }
    };

    const int threads = detail::threadsFor(options);
    const std::int64_t blockSize = std::max<std::int64_t>(options.blockSize, 1);
    const auto maxLine = static_cast<std::size_t>(std::max(options.maxLineBytes, blockSize));
    // Two blocks per thread: one being parsed, one read ahead.
    std::vector<Slot> ring(static_cast<std::size_t>(threads) * 2);
    std::mutex mutex;
    std::condition_variable ready; // a block waits to be parsed, or stop
    std::condition_variable done;  // a block was parsed
    bool stop = false;
    std::size_t nextJoin = 0;
    std::size_t nextRead = 0;

    const auto parseSlot = [&](Slot& s) {
        try {
            parse(s.view(), s.index, s.result);
        } catch (...) {
            s.error = std::current_exception();
        }
    };
    // The first block waiting to be parsed, in stream order (the join needs it soonest), marked
    // busy; null when none waits. Called with the mutex held.
    const auto claim = [&]() -> Slot* {
        for (std::size_t i = nextJoin; i < nextRead; ++i) {
            Slot& s = ring[i % ring.size()];
            if (s.state == Slot::State::Ready) {
                s.state = Slot::State::Busy;
                return &s;
            }
        }
        return nullptr;
    };

    // Helpers start once there is a second block: a small table is read on one thread.
    std::vector<std::thread> helpers;
    struct Stopper {
        std::vector<std::thread>& helpers;
        std::mutex& mutex;
        std::condition_variable& ready;
        bool& stop;
        ~Stopper() {
            {
                std::lock_guard lock(mutex);
                stop = true;
            }
            ready.notify_all();
            for (std::thread& t : helpers)
                t.join();
        }
    } stopper{helpers, mutex, ready, stop};
    const auto helper = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            Slot* s = nullptr;
            ready.wait(lock, [&] { return stop || (s = claim()) != nullptr; });
            if (stop) {
                if (s)
                    s->state = Slot::State::Ready;
                return;
            }
            lock.unlock();
            parseSlot(*s);
            lock.lock();
            s->state = Slot::State::Done;
            done.notify_all();
        }
    };

    // A stream that holds its bytes in memory (an archive member) is cut into blocks where it
    // stands, without copying them, when the pending bytes are the ones just before its position.
    std::string_view memory;
    bool cutInMemory = false;
    if (const std::optional<std::string_view> all = stream.memory()) {
        const auto at = static_cast<std::size_t>(std::max<std::int64_t>(stream.position(), 0));
        if (at <= all->size() && at >= pending.size() &&
            all->substr(at - pending.size(), pending.size()) == pending) {
            memory = all->substr(at - pending.size());
            stream.skip(static_cast<std::int64_t>(all->size() - at));
            cutInMemory = true;
        }
    }

    std::vector<char> carry;
    if (!cutInMemory)
        carry.assign(pending.begin(), pending.end());
    bool atEnd = false;
    // The next block of the bytes in memory: up to the last line break within about `blockSize`
    // bytes (further for a longer line), or the rest.
    const auto cutBlock = [&](Slot& s) {
        const std::size_t left = memory.size();
        std::size_t cut = left;
        for (auto window = static_cast<std::size_t>(blockSize); window < left; window *= 2) {
            // One byte past the window: a CR at its end shows whether an LF follows.
            cut = detail::wholeLines(memory.data(), window + 1, breaks);
            if (cut > 0)
                break;
            cut = left;
        }
        // A block longer than a line may be begins with a line that long when none of the
        // line's bytes is a break (a long line always begins its block: a block ends before it).
        if (cut > maxLine && detail::firstLineLonger(memory.data(), cut, maxLine, breaks)) {
            s.error = std::make_exception_ptr(LineTooLong(static_cast<std::int64_t>(maxLine)));
            s.size = 0;
            atEnd = true;
            return true;
        }
        s.inMemory = memory.data();
        s.size = cut;
        memory.remove_prefix(cut);
        atEnd = memory.empty();
        return cut > 0;
    };
    // Reads the next block into s: the carried bytes, then whole lines; the bytes after the last
    // line break are carried to the next block. False when nothing was left.
    const auto readBlock = [&](Slot& s) {
        if (cutInMemory)
            return cutBlock(s);
        if (s.bytes.size() < carry.size())
            s.bytes.resize(carry.size());
        if (!carry.empty())
            std::memcpy(s.bytes.data(), carry.data(), carry.size());
        std::size_t filled = carry.size();
        carry.clear();
        std::size_t cut = 0;
        std::size_t scanned = 0;
        try {
            for (;;) {
                // One byte more than the stream has left shows its end by a short read.
                const std::int64_t want = std::min(
                    blockSize, std::max<std::int64_t>(stream.size() - stream.position(), 0) + 1);
                if (s.bytes.size() < filled + static_cast<std::size_t>(want))
                    s.bytes.resize(filled + static_cast<std::size_t>(want));
                const std::int64_t n = stream.read(s.bytes.data() + filled, want);
                filled += static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
                if (n < want) {
                    atEnd = true;
                    cut = filled;
                    break;
                }
                // The bytes scanned before hold no cut, but their last one may be a CR whose
                // follower decides.
                cut = detail::wholeLines(s.bytes.data() + scanned, filled - scanned, breaks);
                if (cut > 0) {
                    cut += scanned;
                    break;
                }
                // All the bytes so far are one line.
                if (filled > maxLine + 1)
                    throw LineTooLong(static_cast<std::int64_t>(maxLine));
                scanned = filled - 1;
            }
            // The last block, read whole, may begin with a long line too.
            if (cut > maxLine && detail::firstLineLonger(s.bytes.data(), cut, maxLine, breaks))
                throw LineTooLong(static_cast<std::int64_t>(maxLine));
        } catch (...) {
            s.error = std::current_exception();
            atEnd = true;
            cut = filled;
        }
        carry.assign(s.bytes.data() + cut, s.bytes.data() + filled);
        s.size = cut;
        return cut > 0 || s.error;
    };

    std::unique_lock lock(mutex);
    for (;;) {
        // Keep every free slot filled with the next block.
        while (!atEnd && ring[nextRead % ring.size()].state == Slot::State::Free) {
            Slot& s = ring[nextRead % ring.size()];
            lock.unlock();
            s.error = nullptr;
            const bool got = readBlock(s);
            if (got) {
                s.index = nextRead;
                if (nextRead == 0)
                    first(s.view());
                else if (helpers.empty())
                    for (int t = 1; t < threads; ++t)
                        helpers.emplace_back(helper);
            }
            lock.lock();
            if (!got)
                break;
            s.state = s.error ? Slot::State::Done : Slot::State::Ready;
            ++nextRead;
            ready.notify_one();
        }
        if (nextJoin == nextRead)
            break;
        Slot& next = ring[nextJoin % ring.size()];
        if (next.state == Slot::State::Done) {
            lock.unlock();
            if (next.error)
                std::rethrow_exception(next.error);
            join(next.view(), next.index, next.result);
            lock.lock();
            next.state = Slot::State::Free;
            ++nextJoin;
            continue;
        }
        if (Slot* s = claim()) {
            lock.unlock();
            parseSlot(*s);
            lock.lock();
            s->state = Slot::State::Done;
            continue;
        }
        done.wait(lock, [&] { return next.state == Slot::State::Done; });
    }
}

} // namespace parvix
