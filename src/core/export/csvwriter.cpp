/*
 * Buffers CSV output in a QByteArray and writes it to the device in blocks of about 64 KiB. Each
 * field call goes through separate(), which puts a comma before every field but the first of a
 * row; endRow ends the row with CRLF and flushes once the buffer reaches a block. Fields holding a
 * comma, quote, CR or LF are quoted with inner quotes doubled. flush throws Error when the device
 * refuses the data; the destructor writes any remainder without reporting failures, so writers
 * call flush before they finish.
 */
#include "csvwriter.h"

#include "../errors.h"

#include <QIODevice>

#include <charconv>
#include <cmath>

namespace parvix {

namespace {

constexpr qsizetype kBlock = 1 << 16;

bool needsQuotes(std::string_view s) noexcept {
    return s.find_first_of(",\"\r\n") != std::string_view::npos;
}

// Latin-1 to UTF-8: a byte of 0x80 or above becomes two bytes, e.g. 0xB5 becomes 0xC2 0xB5.
void appendLatin1(QByteArray& out, std::string_view s) {
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.append(c);
        } else {
            out.append(static_cast<char>(0xC0 | (b >> 6)));
            out.append(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
}

} // namespace

CsvWriter::CsvWriter(QIODevice& out) : mOut(out) {
    // Room for a block plus a row that crosses it, so the buffer rarely grows before a flush.
    mBuffer.reserve(kBlock + 4096);
}

CsvWriter::~CsvWriter() {
    if (!mBuffer.isEmpty())
        mOut.write(mBuffer);
}

void CsvWriter::separate() {
    if (mRowStarted)
        mBuffer.append(',');
    mRowStarted = true;
}

CsvWriter& CsvWriter::field(std::string_view latin1) {
    separate();
    if (!needsQuotes(latin1)) {
        appendLatin1(mBuffer, latin1);
        return *this;
    }
    mBuffer.append('"');
    std::size_t from = 0;
    // Each piece is copied up to and including a quote, then a second quote is appended, so a"b is
    // written as "a""b".
    for (std::size_t q = latin1.find('"'); q != std::string_view::npos;
         q = latin1.find('"', from)) {
        appendLatin1(mBuffer, latin1.substr(from, q + 1 - from));
        mBuffer.append('"');
        from = q + 1;
    }
    appendLatin1(mBuffer, latin1.substr(from));
    mBuffer.append('"');
    return *this;
}

CsvWriter& CsvWriter::text(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    separate();
    const std::string_view s(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (!needsQuotes(s)) {
        mBuffer.append(utf8);
        return *this;
    }
    mBuffer.append('"');
    for (const char c : s) {
        mBuffer.append(c);
        if (c == '"')
            mBuffer.append('"');
    }
    mBuffer.append('"');
    return *this;
}

CsvWriter& CsvWriter::integer(std::int64_t value) {
    separate();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    mBuffer.append(buf, r.ptr - buf);
    return *this;
}

CsvWriter& CsvWriter::single(float value) {
    separate();
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    mBuffer.append(buf, r.ptr - buf);
    return *this;
}

CsvWriter& CsvWriter::fixed(double value, int decimals) {
    separate();
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) // beyond any board; the general form still reads back
        r = std::to_chars(buf, buf + sizeof buf, value);
    char* end = r.ptr;
    // Trailing zeros are trimmed only when a point is present, so 2.5400 becomes 2.54 and 3.0000
    // becomes 3 while 100 keeps its zeros.
    if (std::string_view(buf, static_cast<std::size_t>(end - buf)).find('.') !=
        std::string_view::npos) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
    // A tiny negative value such as -0.00001 prints as -0.0000, which trims to "-0" and is written
    // as "0".
    if (s == "-0")
        s = "0";
    mBuffer.append(s.data(), static_cast<qsizetype>(s.size()));
    return *this;
}

CsvWriter& CsvWriter::empty() {
    separate();
    return *this;
}

void CsvWriter::endRow() {
    mBuffer.append("\r\n");
    mRowStarted = false;
    maybeFlush();
}

void CsvWriter::maybeFlush() {
    if (mBuffer.size() >= kBlock)
        flush();
}

void CsvWriter::flush() {
    if (mBuffer.isEmpty())
        return;
    const qint64 written = mOut.write(mBuffer);
    mBuffer.resize(0); // keeps its room for the next block
    if (written < 0)
        throw Error(QStringLiteral("Cannot write the export: %1").arg(mOut.errorString()));
}

} // namespace parvix
