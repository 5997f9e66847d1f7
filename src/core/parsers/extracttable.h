#pragma once

/// @brief The loop shared by the small extract-table readers: every line beginning "A!" is a
/// header that maps the columns anew; lines before the first header are skipped; every other line
/// is handed on split, with its line number, for the reader's own record test.

#include "../io/linereader.h"
#include "../io/table.h"
#include "../io/tablelimits.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace parvix {

inline bool isHeaderLine(std::string_view line) {
    return line.size() >= 2 && line[0] == 'A' && line[1] == '!';
}

/// f(std::string_view line, const Record& record) for each non-header line after a header.
template <class F>
void readExtractTable(ByteStream* stream, const QString& file, ColumnMap& columns, F&& f) {
    TaaReadTextFilter reader(stream);
    reader.setFileName(file);
    std::vector<std::string_view> fields;
    while (!reader.AtEnd()) {
        const std::string_view line = reader.ReadLineView();
        if (!splitFields(line, fields))
            tooManyFields(file, reader.lineNumber());
        if (isHeaderLine(line)) {
            columns.mapHeader(fields, reader.lineNumber());
            continue;
        }
        if (!columns.hasHeader())
            continue;
        f(line, Record(file, reader.lineNumber(), fields, columns));
    }
}

} // namespace parvix
