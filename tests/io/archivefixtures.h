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
