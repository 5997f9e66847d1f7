#pragma once

/// @brief Forward-readable byte streams the table readers sit on: a file opened from a folder, or
/// a member extracted from an archive into memory.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace parvix {

class ByteStream {
public:
    virtual ~ByteStream() = default;
    /// Copies up to `count` bytes; fewer only at the end of the stream.
    virtual std::int64_t read(char* buffer, std::int64_t count) = 0;
    /// Current position (bytes consumed).
    virtual std::int64_t position() const = 0;
    /// Total size in bytes.
    virtual std::int64_t size() const = 0;
    /// Every byte of the stream, when it holds them in memory (valid as long as the stream);
    /// none for a stream that reads them from elsewhere.
    virtual std::optional<std::string_view> memory() const { return std::nullopt; }
    /// Moves on by up to `count` bytes without handing them out; returns how many.
    virtual std::int64_t skip(std::int64_t count);
};

/// @brief A stream over bytes held in memory (an extracted archive member, or a test's string).
class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(QByteArray data) : mData(std::move(data)) {}
    std::int64_t read(char* buffer, std::int64_t count) override;
    std::int64_t position() const override { return mPos; }
    std::int64_t size() const override { return mData.size(); }
    std::optional<std::string_view> memory() const override {
        return std::string_view(mData.constData(), static_cast<std::size_t>(mData.size()));
    }
    std::int64_t skip(std::int64_t count) override;
    const QByteArray& data() const { return mData; }

private:
    QByteArray mData;
    std::int64_t mPos = 0;
};

/// @brief A regular file opened for reading, as long as it was when opened: bytes a writer adds
/// afterwards are not read. Construction throws FileError when the file cannot be opened or is
/// no regular file (a folder, a device, a pipe, a socket: nothing a table can be read from, and a
/// device or a pipe may never end or never answer).
class FileStream final : public ByteStream {
public:
    explicit FileStream(const QString& path);
    std::int64_t read(char* buffer, std::int64_t count) override;
    std::int64_t position() const override { return mFile.pos(); }
    std::int64_t size() const override { return mSize; }
    const QString& path() const { return mPath; }

private:
    QString mPath;
    QFile mFile;
    std::int64_t mSize = 0;
};

/// Throws FileError when `path` names no regular file: "File not found" when nothing is there,
/// "... is not a regular file" for a folder, a device, a pipe or a socket (also behind a symbolic
/// link). Asked before a file is opened, since opening a pipe waits for a writer.
void requireRegularFile(const QString& path);

} // namespace parvix
