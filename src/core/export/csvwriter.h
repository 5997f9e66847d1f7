#pragma once

/// @brief Writes CSV as RFC 4180 has it: fields separated by commas, a field holding a comma, a
/// quote or a line break quoted with its quotes doubled, every record ended by CR LF. The text is
/// UTF-8: the model's 8-bit names (Latin-1) are converted on the way out. Numbers always have "."
/// as their decimal separator, whatever the locale.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>

class QIODevice;

namespace parvix {

class CsvWriter {
public:
    /// Writes to `out`, which must be open for writing; text is gathered and written in blocks.
    explicit CsvWriter(QIODevice& out);
    /// Writes what is still gathered; errors there are lost (call finish() to see them).
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    /// A field of model bytes (Latin-1).
    CsvWriter& field(std::string_view latin1);
    /// A field of program text.
    CsvWriter& text(const QString& text);
    /// A whole number.
    CsvWriter& integer(std::int64_t value);
    /// A coordinate as the model holds it: the shortest text that reads back as the same float.
    CsvWriter& single(float value);
    /// A number with `decimals` digits after the point (trailing zeros removed, "-0" made "0").
    CsvWriter& fixed(double value, int decimals);
    /// An empty field.
    CsvWriter& empty();
    /// Ends the record.
    void endRow();

    /// Writes what is gathered; throws parvix::Error naming the device's error when it fails.
    void flush();

private:
    void separate();
    void maybeFlush();

    QIODevice& mOut;
    QByteArray mBuffer;
    bool mRowStarted = false;
};

} // namespace parvix
