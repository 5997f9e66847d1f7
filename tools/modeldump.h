#pragma once

/// @brief A board model as text, one line per record in store order with every link and list
/// head, every name list in its order and every float as its bits: two models are the same
/// exactly when their dumps are. For comparing two builds' loads, and two ways of reading.

#include "core/model/board.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace parvix::tools {

/// @brief Builds the dump line by line and hands each finished line (with its line feed) to a
/// sink.
class Dump {
public:
    explicit Dump(std::function<void(std::string_view)> sink) : mSink(std::move(sink)) {}

    Dump& operator<<(std::string_view s) {
        mLine.append(s);
        return *this;
    }
    Dump& operator<<(const std::string& s) { return *this << std::string_view(s); }
    Dump& operator<<(const char* s) { return *this << std::string_view(s); }
    Dump& operator<<(const QString& s) { return *this << s.toStdString(); }
    Dump& operator<<(std::int64_t v) { return *this << std::to_string(v); }
    Dump& operator<<(std::int32_t v) { return *this << static_cast<std::int64_t>(v); }
    Dump& operator<<(std::uint32_t v) { return *this << static_cast<std::int64_t>(v); }
    Dump& operator<<(std::size_t v) { return *this << static_cast<std::int64_t>(v); }
    Dump& operator<<(std::uint8_t v) { return *this << static_cast<std::int64_t>(v); }
    Dump& operator<<(bool v) { return *this << (v ? "1" : "0"); }
    Dump& operator<<(float v);
    Dump& operator<<(PointF p) { return *this << p.x << "," << p.y; }
    /// Ends the line.
    void end() {
        mLine.push_back('\n');
        mSink(mLine);
        mLine.clear();
    }

private:
    std::function<void(std::string_view)> mSink;
    std::string mLine;
};

/// What the dump keeps of the order in which the tables listed their rows.
enum class RowOrder {
    Kept,    ///< every store in store order, with its links and list heads
    Ignored, ///< each line list (a net's etch, a part's outline, the free lines) as its records
             ///< sorted, the graphic layers by name, a line's layer by its name, no line store
             ///< positions: two loads of a table whose rows came in other orders dump alike
};

/// Every table of the board.
void dumpBoard(Dump& d, const Board& b, RowOrder order = RowOrder::Kept);

/// The dump of a board as one string.
std::string dumpBoard(const Board& b, RowOrder order = RowOrder::Kept);

} // namespace parvix::tools
