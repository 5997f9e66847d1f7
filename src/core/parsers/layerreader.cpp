/*
 * Collects the distinct LAYER_SUBCLASS names of "S!" rows in order of first appearance, so a
 * name's position is its layer number. LayerCount is then set to how many names the list holds.
 */
#include "layerreader.h"

#include "../errors.h"
#include "extracttable.h"

#include <QFileInfo>

namespace parvix {

namespace {
enum Column : std::size_t { kA, kLayerSort, kLayerSubclass };
}

void readLayerList(Board& board, const TableInput& input) {
    if (!QFileInfo::exists(input.path)) {
        // Set before throwing, so the board keeps a two-layer count when the table is missing.
        board.LayerCount = 2;
        throw FileError(QStringLiteral("No layer file found"), input.path);
    }
    ColumnMap columns({"A", "LAYER_SORT", "LAYER_SUBCLASS"});
    readExtractTable(input.stream, input.fileName, columns,
                     [&](std::string_view line, const Record& rec) {
                         if (line.size() < 2 || line[0] != 'S' || line[1] != '!')
                             return;
                         const std::string_view name = rec.field(kLayerSubclass);
                         if (!name.empty() && !board.LayerNameList.contains(name))
                             board.LayerNameList.add(std::string(name));
                     });
    board.LayerCount = board.LayerNameList.size();
}

} // namespace parvix
