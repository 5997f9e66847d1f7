#pragma once

// Helpers of the input-source tests: archives and folders built at test time.

#include "boardgen.h"
#include "core/io/archivesettings.h"
#include "core/io/bytestream.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

namespace parvix::test {

/// A temporary folder for one test.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(mDir.isValid()); }
    QString path(const QString& name) const { return mDir.filePath(name); }
    QString root() const { return mDir.path(); }

private:
    QTemporaryDir mDir;
};

/// Writes an archive with these members; encrypted with `password` when it is not empty.
inline QString makeZip(const QString& path, const std::vector<gen::File>& members,
                       const std::string& password = {}, bool store = false) {
    gen::ZipOptions zo;
    zo.password = password;
    zo.store = store;
    gen::writeZip(path.toStdString(), members, zo);
    return path;
}

/// Writes an archive whose member names are taken byte for byte as given (the generator takes
/// only names that are valid UTF-8 without control characters).
inline QString makeZipWithRawNames(const QString& path, const std::vector<gen::File>& members) {
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(z, nullptr) << code;
    if (!z)
        return path;
    for (const gen::File& f : members) {
        zip_source_t* src = zip_source_buffer(z, f.bytes.data(), f.bytes.size(), 0);
        EXPECT_GE(zip_file_add(z, f.name.c_str(), src, ZIP_FL_ENC_RAW), 0) << f.name;
    }
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

/// The little-endian number of `size` bytes at `at`.
inline qint64 numberAt(const QByteArray& bytes, qsizetype at, int size) {
    qint64 n = 0;
    for (int i = size - 1; i >= 0; --i)
        n = n << 8 | quint8(bytes[at + i]);
    return n;
}

/// Offsets of a member's central directory entry and local header in an archive's bytes.
struct MemberHeaders {
    qsizetype central = -1;
    qsizetype local = -1;
};

inline MemberHeaders headersOf(const QByteArray& bytes, int member) {
    MemberHeaders h;
    h.central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    for (int i = 0; i < member && h.central >= 0; ++i)
        h.central += 46 + numberAt(bytes, h.central + 28, 2) + numberAt(bytes, h.central + 30, 2) +
                     numberAt(bytes, h.central + 32, 2);
    EXPECT_EQ(bytes.mid(h.central, 4), QByteArray("PK\x01\x02", 4)) << member;
    h.local = numberAt(bytes, h.central + 42, 4);
    EXPECT_EQ(bytes.mid(h.local, 4), QByteArray("PK\x03\x04", 4)) << member;
    return h;
}

/// Offset of a member's data as stored: after its local header, name and extra field.
inline qint64 memberData(const QString& path, int member) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const qsizetype local = headersOf(bytes, member).local;
    return local + 30 + numberAt(bytes, local + 26, 2) + numberAt(bytes, local + 28, 2);
}

/// Sets the general-purpose flag "the name is UTF-8" (bit 11) of one member, in its central
/// directory entry and in its local header, whatever its name holds.
inline void flagNameAsUtf8(const QString& path, int member) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QByteArray bytes = f.readAll();
    const MemberHeaders h = headersOf(bytes, member);
    for (const qsizetype flags : {h.central + 8, h.local + 6}) {
        const char high = static_cast<char>(bytes[flags + 1] | 0x08);
        ASSERT_TRUE(f.seek(flags + 1));
        f.write(&high, 1);
    }
}

/// The built-in archive password as bytes for the generator.
inline std::string builtInPassword() {
    return ArchiveSettings().password.toStdString();
}

/// Everything left in a stream.
inline std::string drain(ByteStream& s) {
    std::string out;
    char buf[4096];
    for (std::int64_t n; (n = s.read(buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    return out;
}

/// A text of `n` bytes that does not repeat quickly (so deflate keeps it long).
inline std::string textOf(std::size_t n, unsigned seed = 1) {
    std::string s(n, ' ');
    unsigned x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>('!' + (x >> 16) % 90);
    }
    return s;
}

/// Changes bytes of a file in place.
inline void patchFile(const QString& path, qint64 offset, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

/// Cuts a file to its first `size` bytes.
inline void truncateFile(const QString& path, qint64 size) {
    QFile f(path);
    ASSERT_TRUE(f.resize(size));
}

} // namespace parvix::test
