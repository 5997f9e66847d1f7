#pragma once

/// @brief The buffered text line reader every table but the wiring file is read through.
///
/// Forward only, over any `ByteStream` (not owned), through one 16,384-byte buffer. A line ends at
/// a line feed; carriage returns are dropped wherever they stand; the last line needs no line
/// end. Bytes are taken as they are. The end of the data is the size fixed at creation.

#include "bytestream.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace parvix {

/// Seek origins of the stream interface the reader answers.
enum class SeekOrigin { Beginning = 0, Current = 1, End = 2 };

/// @brief Read-only pass-through filter. It answers only the three queries that reading a
/// stream's position and size makes; everything else is misuse and throws ReaderError.
class TaaReadFilter {
public:
    /// `size` -1: the stream's own size, asked once now.
    TaaReadFilter(ByteStream* stream, std::int64_t size = -1);
    virtual ~TaaReadFilter() = default;
    TaaReadFilter(const TaaReadFilter&) = delete;
    TaaReadFilter& operator=(const TaaReadFilter&) = delete;

    virtual std::int64_t Read(char* buffer, std::int64_t count);
    std::int64_t Write(const char* buffer, std::int64_t count);
    /// origin is passed as a number so that an invalid one can be reported.
    virtual std::int64_t Seek(std::int64_t offset, int origin);

    std::int64_t dataSize() const noexcept { return mSize; }

protected:
    virtual std::int64_t logicalPosition() const { return mStream->position(); }
    void checkReadable() const;

    ByteStream* mStream;
    std::int64_t mSize;
    bool mGettingSize = false;
};

/// @brief Adds the 16 KB read buffer.
class TaaReadBufferFilter : public TaaReadFilter {
public:
    static constexpr std::int64_t kBufferSize = 0x4000;

    using TaaReadFilter::TaaReadFilter;
    std::int64_t Read(char* buffer, std::int64_t count) override;
    /// The bytes read into the buffer and not handed out yet: what comes before the rest of the
    /// underlying stream.
    std::string_view unread() const noexcept {
        return {mBuffer.data() + mBufPos, static_cast<std::size_t>(mBufEnd - mBufPos)};
    }

protected:
    std::int64_t logicalPosition() const override {
        return mStream->position() - mBufEnd + mBufPos;
    }
    /// Refills when empty; false when the stream has nothing more.
    bool fill();

    std::array<char, kBufferSize> mBuffer{};
    std::int64_t mBufEnd = 0;
    std::int64_t mBufPos = 0;
};

/// @brief Adds `ReadLine` and `AtEnd`, and counts the lines it returned. A UTF-8 byte-order
/// mark at the start is passed over; a table in UTF-16 or UTF-32, a line longer than
/// kMaxLineBytes, are refused with a FormatError naming the file (setFileName) and the line.
class TaaReadTextFilter : public TaaReadBufferFilter {
public:
    using TaaReadBufferFilter::TaaReadBufferFilter;

    /// The file its errors name.
    void setFileName(const QString& file) { mFile = file; }

    /// The next line without its line end; empty past the end. Valid until the next call.
    const std::string& ReadLine();
    /// As ReadLine, without copying a line that lies whole in the buffer. Valid until the next
    /// call.
    std::string_view ReadLineView();
    /// True once the position has reached the size given at creation.
    bool AtEnd() const { return logicalPosition() >= mSize; }
    /// 1-based number of the line ReadLine returned last (0 before the first).
    int lineNumber() const noexcept { return mLineNumber; }

private:
    /// The next line gathered into mLine, across buffer refills, dropping every CR.
    const std::string& assembleLine();
    /// Reads the first bytes and passes over a byte-order mark, or refuses a wide encoding.
    void readStart();

    std::string mLine;
    int mLineNumber = 0;
    bool mStarted = false;
    QString mFile;
};

} // namespace parvix
