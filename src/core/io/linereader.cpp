/*
 * Read filters over a ByteStream. The base filter passes reads through and allows only the seeks
 * that ask for the size. The buffered filter reads through a fixed buffer, and the text filter
 * splits the buffered bytes into lines. A text filter skips a start marker once before the first
 * line, then hands out lines as views into its buffer where it can and assembles them in its own
 * string otherwise. A pending size query blocks every read until it ends.
 */
#include "linereader.h"

#include "../errors.h"
#include "tablelimits.h"

#include <algorithm>
#include <cstring>

namespace parvix {

TaaReadFilter::TaaReadFilter(ByteStream* stream, std::int64_t size) : mStream(stream), mSize(size) {
    if (!mStream)
        throw ReaderError(QStringLiteral("TaaReadFilter.Create: the stream cannot be nil"),
                          __LINE__);
    // A size of -1 means the stream's own size.
    if (mSize == -1)
        mSize = mStream->size();
}

void TaaReadFilter::checkReadable() const {
    if (mGettingSize)
        throw ReaderError(QStringLiteral("TaaReadFilter.Read: cannot read whilst getting size"),
                          __LINE__);
}

std::int64_t TaaReadFilter::Read(char* buffer, std::int64_t count) {
    checkReadable();
    return mStream->read(buffer, count);
}

std::int64_t TaaReadFilter::Write(const char*, std::int64_t) {
    throw ReaderError(QStringLiteral("TaaReadFilter.Write: a read-only filter cannot write"),
                      __LINE__);
}

// Seeking allows only asking for the size and coming back. Seek(0, End) gives the size and enters
// the size state, and Seek(position, Beginning) with the stream's current position leaves it;
// reads throw in between. Seek(0, Current) reports the position outside that state, and any other
// call throws.
std::int64_t TaaReadFilter::Seek(std::int64_t offset, int origin) {
    const auto cannotSeek = [] {
        return ReaderError(QStringLiteral("TaaReadFilter.Seek: a read-only filter cannot seek"),
                           __LINE__);
    };
    switch (origin) {
    case static_cast<int>(SeekOrigin::Current):
        if (offset != 0 || mGettingSize)
            throw cannotSeek();
        return logicalPosition();
    case static_cast<int>(SeekOrigin::End):
        if (offset != 0 || mGettingSize)
            throw cannotSeek();
        mGettingSize = true;
        return mSize;
    case static_cast<int>(SeekOrigin::Beginning):
        if (!mGettingSize || offset != mStream->position())
            throw cannotSeek();
        mGettingSize = false;
        return offset;
    default:
        throw ReaderError(QStringLiteral("TaaReadFilter.Seek: invalid origin "), __LINE__);
    }
}

bool TaaReadBufferFilter::fill() {
    // One read of up to kBufferSize bytes replaces the buffer's content; false means the stream
    // gave nothing.
    mBufEnd = mStream->read(mBuffer.data(), kBufferSize);
    mBufPos = 0;
    return mBufEnd > 0;
}

std::int64_t TaaReadBufferFilter::Read(char* buffer, std::int64_t count) {
    checkReadable();
    std::int64_t done = 0;
    // Copies from the buffer and refills it when it runs dry, so fewer than count bytes come back
    // only when the stream ends.
    while (done < count) {
        if (mBufPos == mBufEnd && !fill())
            break;
        const std::int64_t n = std::min(count - done, mBufEnd - mBufPos);
        std::memcpy(buffer + done, mBuffer.data() + mBufPos, static_cast<std::size_t>(n));
        mBufPos += n;
        done += n;
    }
    return done;
}

void TaaReadTextFilter::readStart() {
    mStarted = true;
    // An empty stream reads no marker, and every line read from it afterwards comes back empty.
    if (mBufPos == mBufEnd && !fill())
        return;
    // At most the first four bytes are handed to textStart, and the buffer position moves past as
    // many bytes as textStart reports.
    const std::string_view head = unread().substr(0, 4);
    mBufPos += static_cast<std::int64_t>(
        textStart(head, mFile.isEmpty() ? QStringLiteral("The table") : mFile));
}

std::string_view TaaReadTextFilter::ReadLineView() {
    checkReadable();
    if (!mStarted) [[unlikely]]
        readStart();
    ++mLineNumber;
    // A line that lies whole in the buffer, with at most the CR of a CR LF, is handed out where it
    // stands.
    if (mBufPos < mBufEnd) {
        const char* begin = mBuffer.data() + mBufPos;
        const std::size_t left = static_cast<std::size_t>(mBufEnd - mBufPos);
        if (const char* lf = static_cast<const char*>(std::memchr(begin, '\n', left))) {
            const std::size_t length = static_cast<std::size_t>(lf - begin);
            const char* cr = static_cast<const char*>(std::memchr(begin, '\r', length));
            // The fast path needs the only CR, if any, to sit right before the LF. "ab\r\n" gives
            // the view "ab", while "a\rb\n" goes to assembleLine, which removes the CR and gives
            // "ab". The view points into the buffer and lasts only until the next read refills it.
            if (!cr || cr + 1 == lf) {
                mBufPos += static_cast<std::int64_t>(length) + 1;
                return {begin, cr ? length - 1 : length};
            }
        }
    }
    // A line that crosses the buffer's end, or a last line without an LF, also goes here.
    return assembleLine();
}

const std::string& TaaReadTextFilter::ReadLine() {
    const std::string_view line = ReadLineView();
    // When assembleLine built the line, the view already points into mLine, so it is not copied
    // onto itself.
    if (line.data() != mLine.data())
        mLine.assign(line);
    return mLine;
}

const std::string& TaaReadTextFilter::assembleLine() {
    mLine.clear();
    // Same result as taking one byte at a time, but scans the buffer in runs.
    for (;;) {
        // At the end of the stream, the bytes gathered so far are the line: a last line without an
        // LF, or an empty line once everything has been read.
        if (mBufPos == mBufEnd && !fill())
            return mLine;
        const char* begin = mBuffer.data() + mBufPos;
        const char* end = mBuffer.data() + mBufEnd;
        const char* lf = static_cast<const char*>(
            std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        const char* stop = lf ? lf : end;
        // Every CR is dropped wherever it stands in the line, so a lone CR joins its neighbours
        // rather than ending a line.
        for (const char* p = begin; p < stop;) {
            const char* cr =
                static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)));
            const char* runEnd = cr ? cr : stop;
            mLine.append(p, static_cast<std::size_t>(runEnd - p));
            p = cr ? cr + 1 : stop;
        }
        // The length is checked after each buffer's run, so an overlong line is reported before
        // the whole of it is gathered.
        if (static_cast<std::int64_t>(mLine.size()) > kMaxLineBytes)
            lineTooLong(mFile.isEmpty() ? QStringLiteral("The table") : mFile, mLineNumber);
        if (lf) {
            mBufPos = (lf - mBuffer.data()) + 1;
            return mLine;
        }
        mBufPos = mBufEnd;
    }
}

} // namespace parvix
