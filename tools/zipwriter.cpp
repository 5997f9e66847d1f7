// ZIP output of the board generator (kept apart so that only this file needs the ZIP library).

#include "boardgen.h"

#include <filesystem>
#include <stdexcept>

#include <zip.h>

namespace parvix::gen {

// Writes each file as one entry of a new archive at path, replacing any archive already there. Any
// failure throws runtime_error, and once the archive is open the half-built archive is discarded
// first.
void writeZip(const std::string& path, const std::vector<File>& files, const ZipOptions& zo) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    int code = ZIP_ER_OK;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        throw std::runtime_error("board generator: cannot create " + path);
    // The error text is read before zip_discard, because the discard frees z along with its error
    // state.
    auto fail = [&](const std::string& what) {
        const std::string why = zip_strerror(z);
        zip_discard(z);
        throw std::runtime_error("board generator: " + what + " in " + path + ": " + why);
    };
    for (const File& f : files) {
        // The bytes stay owned by `files` until zip_close has written them.
        zip_source_t* src = zip_source_buffer(z, f.bytes.data(), f.bytes.size(), 0);
        if (!src)
            fail("cannot add " + f.name);
        const zip_int64_t index = zip_file_add(z, f.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        // When the add fails the archive has not taken ownership of the source, so it is freed
        // here.
        if (index < 0) {
            zip_source_free(src);
            fail("cannot add " + f.name);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // With store set, entries are written uncompressed; a non-empty password adds traditional
        // PKWARE encryption to each entry.
        if (zo.store && zip_set_file_compression(z, at, ZIP_CM_STORE, 0) != 0)
            fail("cannot store " + f.name);
        if (!zo.password.empty() &&
            zip_file_set_encryption(z, at, ZIP_EM_TRAD_PKWARE, zo.password.c_str()) != 0)
            fail("cannot encrypt " + f.name);
    }
    // Entry data is read and compressed only at close, so errors in it show up here.
    if (zip_close(z) != 0)
        fail("cannot write the archive");
}

// Returns neutralName(o), not path.
std::string writeArchive(const Options& o, const std::string& path, const ZipOptions& zo) {
    writeZip(path, generate(o), zo);
    return neutralName(o);
}

} // namespace parvix::gen
