/*
 * Fills in parts that the board's component list already holds, from two extract tables: rotations
 * from the symbol table, and part numbers, values and part names from the component table. Each
 * reader first requires the table's file to exist. It then lets readExtractTable map the named
 * columns and call back once per line. Only "S!" lines whose REFDES finds a listed part change
 * anything.
 */
#include "componentreaders.h"

#include "../errors.h"
#include "extracttable.h"

#include <QFileInfo>

namespace parvix {

namespace {

bool isDataLine(std::string_view line) {
    return line.size() >= 2 && line[0] == 'S' && line[1] == '!';
}

void requireFile(const TableInput& input) {
    if (!QFileInfo::exists(input.path))
        throw FileError(QStringLiteral("No file found"), input.path);
}

} // namespace

void readSymbolTable(Board& board, const TableInput& input) {
    requireFile(input);
    // The enumerators index the ColumnMap names below in the same order: kA is 0, kRefdes 1,
    // kSymRotate 2.
    enum : std::size_t { kA, kRefdes, kSymRotate };
    ColumnMap columns({"A", "REFDES", "SYM_ROTATE"});
    readExtractTable(input.stream, input.fileName, columns,
                     [&](std::string_view line, const Record& rec) {
                         if (!isDataLine(line))
                             return;
                         const std::string_view refdes = rec.field(kRefdes);
                         // A blank designator is skipped before any look-up.
                         if (refdes.empty())
                             return;
                         const Index part = board.CompList.find(refdes);
                         if (part != kNone)
                             board.CompList[part].Rotation = rec.whole(kSymRotate);
                     });
}

void readComponentTable(Board& board, const TableInput& input) {
    requireFile(input);
    enum : std::size_t { kA, kRefdes, kPartNumber, kValue, kPartName };
    ColumnMap columns({"A", "REFDES", "PART_NUMBER", "VALUE", "PART_NAME"});
    readExtractTable(input.stream, input.fileName, columns,
                     [&](std::string_view line, const Record& rec) {
                         if (!isDataLine(line))
                             return;
                         const Index part = board.CompList.find(rec.field(kRefdes));
                         if (part == kNone)
                             return;
                         TComPoint& comp = board.CompList[part];
                         // Every row that finds its part overwrites all three fields, so a later
                         // row for the same designator wins.
                         comp.PartNumber.assign(rec.fieldOr(kPartNumber));
                         comp.Value.assign(rec.fieldOr(kValue));
                         comp.PartName.assign(rec.fieldOr(kPartName));
                     });
}

} // namespace parvix
