#pragma once

/// @brief The ZIP library, loaded when the first archive is opened instead of with the program:
/// a program that reads loose files, or only answers --help, never maps it nor the compression
/// and crypto libraries it brings. Holds the library's functions the archive wrapper calls.

#include <QString>

#include <optional>

#include <zip.h>

namespace parvix {

/// The ZIP library's functions, named after them without the "zip_" prefix.
struct ZipLibrary {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_open_from_source) open_from_source = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_get_num_entries) get_num_entries = nullptr;
    decltype(&::zip_get_name) get_name = nullptr;
    decltype(&::zip_get_error) get_error = nullptr;
    decltype(&::zip_error_clear) error_clear = nullptr;
    decltype(&::zip_stat_init) stat_init = nullptr;
    decltype(&::zip_stat_index) stat_index = nullptr;
    decltype(&::zip_fopen_index_encrypted) fopen_index_encrypted = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;
    decltype(&::zip_file_get_error) file_get_error = nullptr;
    decltype(&::zip_error_init) error_init = nullptr;
    decltype(&::zip_error_init_with_code) error_init_with_code = nullptr;
    decltype(&::zip_error_fini) error_fini = nullptr;
    decltype(&::zip_error_set) error_set = nullptr;
    decltype(&::zip_error_code_zip) error_code_zip = nullptr;
    decltype(&::zip_error_code_system) error_code_system = nullptr;
    decltype(&::zip_error_strerror) error_strerror = nullptr;
    decltype(&::zip_error_to_data) error_to_data = nullptr;
    decltype(&::zip_source_function_create) source_function_create = nullptr;
    decltype(&::zip_source_free) source_free = nullptr;
    decltype(&::zip_source_seek_compute_offset) source_seek_compute_offset = nullptr;
};

/// The ZIP library the program was built with, loaded and resolved on the first call (from any
/// thread; later calls return the same). Null when it cannot be loaded or lacks a function, with
/// the reason, naming the library, in `problem` (when given).
const ZipLibrary* zipLibrary(QString* problem = nullptr);

/// Loads the library `name` as QLibrary takes a name and a major version (-1: none; "zip" and 4 is
/// libzip.so.4 on Linux; a path is taken as it is) and resolves every function. Nothing, with the
/// reason in `problem`, when the library cannot be loaded or lacks one of them. The library stays
/// loaded.
std::optional<ZipLibrary> loadZipLibrary(const QString& name, int version, QString& problem);

} // namespace parvix
