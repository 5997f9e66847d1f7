/*
 * Loads the ZIP library at run time and fills a table of its function pointers once per process.
 * loadZipLibrary loads the library by name and major version, resolves each function through the
 * helper, and reports either the load error or the first absent function in `problem`. zipLibrary
 * runs it once and hands every caller the same table or the same reason.
 */
#include "ziplibrary.h"

#include <QLibrary>

namespace parvix {

namespace {

/// Resolves `name` into `function`; the first name the library lacks goes to `missing`.
template <typename Function>
void resolve(QLibrary& library, const char* name, Function& function, QString& missing) {
    // QLibrary gives a generic function pointer, cast to the member's exact type; it is null when
    // the symbol is absent.
    function = reinterpret_cast<Function>(library.resolve(name));
    // Only the first missing name is kept, so the message names one function even when several are
    // absent; the remaining names are still resolved.
    if (!function && missing.isEmpty())
        missing = QString::fromLatin1(name);
}

} // namespace

std::optional<ZipLibrary> loadZipLibrary(const QString& name, int version, QString& problem) {
    QLibrary library(name, version);
    if (!library.load()) {
        problem =
            QStringLiteral("the ZIP library cannot be loaded (%1)").arg(library.errorString());
        return std::nullopt;
    }
    // Never unloaded: the functions are kept for the rest of the process.
    ZipLibrary z;
    QString missing;
    resolve(library, "zip_open", z.open, missing);
    resolve(library, "zip_open_from_source", z.open_from_source, missing);
    resolve(library, "zip_discard", z.discard, missing);
    resolve(library, "zip_get_num_entries", z.get_num_entries, missing);
    resolve(library, "zip_get_name", z.get_name, missing);
    resolve(library, "zip_get_error", z.get_error, missing);
    resolve(library, "zip_error_clear", z.error_clear, missing);
    resolve(library, "zip_stat_init", z.stat_init, missing);
    resolve(library, "zip_stat_index", z.stat_index, missing);
    resolve(library, "zip_fopen_index_encrypted", z.fopen_index_encrypted, missing);
    resolve(library, "zip_fread", z.fread, missing);
    resolve(library, "zip_fclose", z.fclose, missing);
    resolve(library, "zip_file_get_error", z.file_get_error, missing);
    resolve(library, "zip_error_init", z.error_init, missing);
    resolve(library, "zip_error_init_with_code", z.error_init_with_code, missing);
    resolve(library, "zip_error_fini", z.error_fini, missing);
    resolve(library, "zip_error_set", z.error_set, missing);
    resolve(library, "zip_error_code_zip", z.error_code_zip, missing);
    resolve(library, "zip_error_code_system", z.error_code_system, missing);
    resolve(library, "zip_error_strerror", z.error_strerror, missing);
    resolve(library, "zip_error_to_data", z.error_to_data, missing);
    resolve(library, "zip_source_function_create", z.source_function_create, missing);
    resolve(library, "zip_source_free", z.source_free, missing);
    resolve(library, "zip_source_seek_compute_offset", z.source_seek_compute_offset, missing);
    // Any null pointer makes the whole table unusable, so nothing is returned rather than a partly
    // resolved table.
    if (!missing.isEmpty()) {
        problem = QStringLiteral("the ZIP library %1 has no function %2")
                      .arg(library.fileName(), missing);
        return std::nullopt;
    }
    return z;
}

const ZipLibrary* zipLibrary(QString* problem) {
    struct Loaded {
        std::optional<ZipLibrary> library;
        QString problem;
    };
    // A function-local static is initialised once, and thread-safely, so concurrent first calls
    // load the library once; a failed load is cached as well and never retried.
    static const Loaded loaded = [] {
        Loaded l;
        l.library = loadZipLibrary(QStringLiteral(PARVIX_ZIP_LIBRARY_NAME),
                                   PARVIX_ZIP_LIBRARY_VERSION, l.problem);
        return l;
    }();
    // `problem` is written only on failure; on success the caller's string is left untouched.
    if (!loaded.library && problem)
        *problem = loaded.problem;
    return loaded.library ? &*loaded.library : nullptr;
}

} // namespace parvix
