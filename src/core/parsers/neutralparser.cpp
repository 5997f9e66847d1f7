#include "neutralparser.h"

#include "../errors.h"
#include "../interaction.h"
#include "../io/blockpipeline.h"
#include "../io/linereader.h"
#include "../io/linesplitter.h"
#include "../io/table.h"
#include "../io/tablelimits.h"
#include "previousname.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace parvix {

const std::vector<const char*>& neutralColumnNames() {
    static const std::vector<const char*> names = {"A",
                                                   "NET_NAME",
                                                   "PIN_NUMBER_SORT",
                                                   "CLASS",
                                                   "REFDES",
                                                   "SYM_TYPE",
                                                   "SYM_NAME",
                                                   "SYM_X",
                                                   "SYM_Y",
                                                   "SYM_ROTATE",
                                                   "SYM_MIRROR",
                                                   "PIN_NAME",
                                                   "PIN_NUMBER",
                                                   "PIN_X",
                                                   "PIN_Y",
                                                   "PIN_EDITED",
                                                   "PAD_STACK_NAME",
                                                   "VIA_X",
                                                   "VIA_Y",
                                                   "PIN_ROTATION",
                                                   "TEST_POINT",
                                                   "NET_PROBE_NUMBER",
                                                   "GRAPHIC_DATA_NAME",
                                                   "GRAPHIC_DATA_1",
                                                   "GRAPHIC_DATA_2",
                                                   "GRAPHIC_DATA_3",
                                                   "GRAPHIC_DATA_4"};
    return names;
}

namespace {

const QString kValuesQuestion =
    QStringLiteral("Component values and part numbers are most probably not valid. Show them?");

/// One pin or via record as read, apart from the board.
struct NeutralRow {
    enum class Kind : std::uint8_t { Via, Pin };
    Kind kind = Kind::Pin;
    std::string_view net;
    std::size_t netHash = 0;   ///< of `net`: worked out by the block's reader, not by the join
    Index knownNet = kNone;    ///< the net of `net` when the join found it ahead
    std::string_view padStack; ///< a via's
    TViaPoint via;
    TPinPoint pin;
};

/// The records of one block of the table.
struct NeutralBlock {
    std::vector<NeutralRow> rows;
    int lines = 0;
    /// A record did not read, or a line holds a CR before its end: the join reads the block
    /// again line by line.
    bool lineByLine = false;
};

/// Reads one record; false when the line is no pin or via. Throws FormatError before anything
/// of the record reaches the board.
class RecordReader {
public:
    explicit RecordReader(const ColumnMap& columns)
        : mHasPinRotation(columns.present(kNeuPinRotation)),
          mHasSymRotate(columns.present(kNeuSymRotate)),
          mHasSymMirror(columns.present(kNeuSymMirror)) {}

    bool read(const Record& rec, NeutralRow& row) {
        if (rec.field(kNeuA) != "S")
            return false;
        const std::string_view cls = rec.field(kNeuClass);

        if (cls == "VIA CLASS") {
            row.kind = NeutralRow::Kind::Via;
            row.padStack = rec.field(kNeuPadStackName);
            row.via.X = rec.single(kNeuViaX);
            row.via.Y = rec.single(kNeuViaY);
            setNet(row, rec.field(kNeuNetName));
            return true;
        }

        if (cls == "PIN" && !rec.field(kNeuPinNumber).empty()) {
            row.kind = NeutralRow::Kind::Pin;
            TPinPoint& pin = row.pin;
            // The fields in the order of their columns: a line's first error is its leftmost.
            const std::string_view refdes = rec.field(kNeuRefdes);
            const std::string_view number = rec.field(kNeuPinNumber);
            pin.X = rec.single(kNeuPinX);
            pin.Y = rec.single(kNeuPinY);
            const std::int32_t side =
                !mHasSymMirror ? 0 : (rec.field(kNeuSymMirror) == "YES" ? 999 : 1);
            pin.SymRotation = mHasSymRotate ? rec.whole(kNeuSymRotate) : 0;
            if (mHasPinRotation) {
                pin.PadAngle = rec.whole(kNeuPinRotation);
            } else if (rec.field(kNeuGraphicDataName) == "FIG_RECTANGLE") {
                const double d3 = rec.number(kNeuGraphicData3);
                const double d4 = rec.number(kNeuGraphicData4);
                pin.PadAngle = d4 > d3 ? -90 : -180;
            } else {
                pin.PadAngle = -180;
            }
            setTexts(pin, refdes, number, rec.field(kNeuPadStackName), side);
            setNet(row, rec.field(kNeuNetName));
            return true;
        }
        return false;
    }

    /// Reads a record line of a table whose columns stand in their standard order (every column
    /// present), from the positions of its fields. A missing field or a number that is not a
    /// plain decimal is left to the general read, on a fresh row.
    static QuickRead readQuick(std::string_view line, NeutralRow& row) {
        const LeadingFields<kNeuPinRotation + 1> fields(line);
        std::string_view a;
        std::string_view cls;
        std::string_view net;
        if (!fields.get(kNeuA, a))
            return QuickRead::Otherwise;
        if (a != "S")
            return QuickRead::None;
        if (!fields.get(kNeuClass, cls))
            return QuickRead::Otherwise;

        if (cls == "VIA CLASS") {
            row.kind = NeutralRow::Kind::Via;
            if (!fields.get(kNeuPadStackName, row.padStack) ||
                !fields.single(kNeuViaX, row.via.X) || !fields.single(kNeuViaY, row.via.Y) ||
                !fields.get(kNeuNetName, net))
                return QuickRead::Otherwise;
            setNet(row, net);
            return QuickRead::Record;
        }
        if (cls != "PIN")
            return QuickRead::None;
        std::string_view number;
        if (!fields.get(kNeuPinNumber, number))
            return QuickRead::Otherwise;
        if (number.empty())
            return QuickRead::None;
        row.kind = NeutralRow::Kind::Pin;
        TPinPoint& pin = row.pin;
        std::string_view refdes;
        std::string_view mirror;
        std::string_view padStack;
        // The class stands after the net's name, the pin's number after the part's reference.
        fields.get(kNeuNetName, net);
        fields.get(kNeuRefdes, refdes);
        if (!fields.single(kNeuPinX, pin.X) || !fields.single(kNeuPinY, pin.Y) ||
            !fields.get(kNeuSymMirror, mirror) || !fields.whole(kNeuSymRotate, pin.SymRotation) ||
            !fields.whole(kNeuPinRotation, pin.PadAngle) || !fields.get(kNeuPadStackName, padStack))
            return QuickRead::Otherwise;
        setTexts(pin, refdes, number, padStack, mirror == "YES" ? 999 : 1);
        setNet(row, net);
        return QuickRead::Record;
    }

private:
    /// The pin's name (the part's reference, "-", the pin's number), its pad stack and its side.
    static void setTexts(TPinPoint& pin, std::string_view refdes, std::string_view number,
                         std::string_view padStack, std::int32_t side) {
        pin.PinName.reserve(refdes.size() + 1 + number.size());
        pin.PinName.assign(refdes);
        pin.PinName += '-';
        pin.PinName += number;
        pin.PadStackName.assign(padStack);
        pin.FirstLayer = side;
        pin.LastLayer = side;
    }

    static void setNet(NeutralRow& row, std::string_view net) {
        row.net = net;
        row.netHash = detail::FoldHash{}(net);
    }

    bool mHasPinRotation;
    bool mHasSymRotate;
    bool mHasSymMirror;
};

/// Links the records into the board in file order, on the calling thread.
class NeutralJoiner {
public:
    NeutralJoiner(Board& board, const QString& file, const ColumnMap& columns)
        : mBoard(board), mFile(file), mColumns(columns) {}

    /// The number of the line the next block begins with.
    int nextLine() const noexcept { return mFirstLine; }

    void join(std::string_view bytes, NeutralBlock& block) {
        if (block.lineByLine) {
            readLineByLine(bytes);
            return;
        }
        // This join is the reading's narrow part, and its net look-ups jump about memory (a big
        // board lists its pins part by part, each pin on another net): the rows ahead are looked
        // up in stages, each asking for the memory the next stage reads, so that a row's
        // look-up and its net find their memory in cache. A net found ahead is the row's net (a
        // name keeps its net once added); one not found yet is looked up by the row itself, as
        // a row before it may add it.
        std::vector<NeutralRow>& rows = block.rows;
        const NetNameIndex& nets = mBoard.NetIndex;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i + 8 < rows.size())
                nets.prefetchSlot(rows[i + 8].netHash);
            if (i + 4 < rows.size())
                nets.prefetchEntry(rows[i + 4].netHash);
            if (i + 2 < rows.size()) {
                NeutralRow& ahead = rows[i + 2];
                // Rows mostly come in runs of one net: the row before has the same one.
                const NeutralRow& before = rows[i + 1];
                ahead.knownNet = before.knownNet != kNone && ahead.net == before.net
                                     ? before.knownNet
                                     : nets.find(ahead.net, ahead.netHash);
                if (ahead.knownNet != kNone)
                    detail::prefetchMemory(
                        &mBoard.NetList[static_cast<std::size_t>(ahead.knownNet)]);
            }
            apply(rows[i]);
        }
        mFirstLine += block.lines;
    }

    /// The sequential read of the records of `bytes`, numbered from the next line; the first one
    /// that does not read stops the table there.
    void readLineByLine(std::string_view bytes) {
        std::string cleaned;
        forEachLfLine(bytes, [&](std::string_view line, int n, bool clean) {
            if (!clean) {
                cleaned.clear();
                for (char c : line)
                    if (c != '\r')
                        cleaned.push_back(c);
                line = cleaned;
            }
            readLine(line, mFirstLine + n - 1);
            return true;
        });
    }

    /// One line read on its own (after the header of a table that has nothing more: the empty
    /// record past its end).
    void readLine(std::string_view line, int lineNumber) {
        if (!splitFields(line, mFields))
            tooManyFields(mFile, lineNumber);
        NeutralRow row;
        if (mReader.read(Record(mFile, lineNumber, mFields, mColumns), row))
            apply(row);
    }

private:
    // The row's net, found ahead or looked up now; a new name appends a net.
    Index netOf(const NeutralRow& row) {
        if (row.knownNet != kNone)
            return row.knownNet;
        return mPreviousNet.find(row.net, [&](std::string_view n) {
            const Index net = mBoard.NetIndex.find(n, row.netHash);
            return net != kNone ? net : mBoard.addNet(std::string(n));
        });
    }

    void apply(NeutralRow& row) {
        if (row.kind == NeutralRow::Kind::Via) {
            row.via.PadStackIndex = mPreviousPadStack.find(row.padStack, [&](std::string_view n) {
                const Index stack = mBoard.PadStackList.indexOf(n);
                return stack != kNone ? stack
                                      : mBoard.PadStackList.add(std::string(n), TPadStackInfo{});
            });
            row.via.Net = netOf(row);
            mBoard.addVia(row.via);
            return;
        }
        TPinPoint& pin = row.pin;
        mBoard.BoardMax.x = std::max(mBoard.BoardMax.x, pin.X);
        mBoard.BoardMin.x = std::min(mBoard.BoardMin.x, pin.X);
        mBoard.BoardMax.y = std::max(mBoard.BoardMax.y, pin.Y);
        mBoard.BoardMin.y = std::min(mBoard.BoardMin.y, pin.Y);
        pin.Net = netOf(row);
        mBoard.addPin(std::move(pin));
    }

    Board& mBoard;
    const QString& mFile;
    const ColumnMap& mColumns;
    RecordReader mReader{mColumns};
    std::vector<std::string_view> mFields;
    int mFirstLine = 2; ///< the line number of the next block's first line (the header is 1)
    PreviousName mPreviousNet;
    PreviousName mPreviousPadStack;
};

void readBlock(std::string_view bytes, const QString& file, const ColumnMap& columns,
               NeutralBlock& block) {
    block.rows.clear();
    block.lines = 0;
    block.lineByLine = false;
    RecordReader reader(columns);
    std::vector<std::string_view> fields;
    // Lines of the standard columns are read by position first.
    const bool inOrder = columns.inOrder();
    forEachLfLine(bytes, [&](std::string_view line, int n, bool clean) {
        block.lines = n;
        if (!clean) {
            block.lineByLine = true;
            return false;
        }
        // Read in place: a row is big (a pin with its texts).
        NeutralRow& row = block.rows.emplace_back();
        if (inOrder) {
            switch (RecordReader::readQuick(line, row)) {
            case QuickRead::None:
                block.rows.pop_back();
                return true;
            case QuickRead::Record:
                return true;
            case QuickRead::Otherwise:
                row = NeutralRow{};
                break;
            }
        }
        if (!splitFields(line, fields)) {
            // Read again line by line, where the error gets its line number.
            block.rows.pop_back();
            block.lineByLine = true;
            return false;
        }
        try {
            if (!reader.read(Record(file, n, fields, columns), row))
                block.rows.pop_back();
        } catch (const FormatError&) {
            block.rows.pop_back();
            block.lineByLine = true;
            return false;
        }
        return true;
    });
}

} // namespace

void parseNeutral(Board& board, const NeutralInput& input, Interaction& ui,
                  const PipelineOptions& pipeline) {
    const auto normalPointerAtEnd = qScopeGuard([&ui] { ui.setBusy(false); });
    board.NeutralFileRead = false;
    ui.clearPinReferences();
    ui.setMainCaption(QStringLiteral("Kestrin Layout Viewer"));

    if (!QFileInfo::exists(input.containerPath))
        throw FileError(QStringLiteral("File not found: ") + input.containerPath,
                        input.containerPath);

    const QString& file = input.fileName.isEmpty() ? input.containerPath : input.fileName;
    TaaReadTextFilter reader(input.stream);
    reader.setFileName(file);
    // Pin and via rows are about 90 bytes long. Each may bring a net: the net list is reserved
    // for as many, so that it never moves its names while it grows (the pages it does not use
    // are never touched). A file bigger than any real board's reserves no more than its first
    // rows' worth: what it really holds is read before any more memory is taken for it.
    const auto rowsAtMost = static_cast<std::size_t>(
        std::clamp<std::int64_t>(reader.dataSize() / 90, 0, kMostRowsReserved));
    board.PinStore.reserve(rowsAtMost);
    board.NetList.reserve(rowsAtMost);

    board.ValuesHidden = false;
    if (input.bomName.isEmpty() && !ui.confirm(kValuesQuestion))
        board.ValuesHidden = true;
    ui.setViewBomEnabled(!board.ValuesHidden);

    ColumnMap columns(neutralColumnNames());
    std::vector<std::string_view> fields;
    if (!splitFields(reader.ReadLine(), fields))
        tooManyFields(file, reader.lineNumber());
    columns.mapHeader(fields, reader.lineNumber());

    board.BoardMax = {-1e9f, -1e9f};
    board.BoardMin = {1e9f, 1e9f};

    NeutralJoiner joiner(board, file, columns);
    if (reader.AtEnd()) {
        // The record loop runs at least once: on the empty record past the end.
        joiner.readLine({}, 2);
    } else {
        // The records are read in blocks on every processor and linked in file order.
        try {
            runBlocks<NeutralBlock>(
                *input.stream, reader.unread(), LineBreaks::Lf, pipeline, [](std::string_view) {},
                [&](std::string_view bytes, std::size_t, NeutralBlock& block) {
                    readBlock(bytes, file, columns, block);
                },
                [&](std::string_view bytes, std::size_t, NeutralBlock& block) {
                    joiner.join(bytes, block);
                });
        } catch (const LineTooLong& e) {
            lineTooLong(file, joiner.nextLine(), e.limit);
        }
    }

    board.NeutralFileRead = true;

    std::vector<std::string> names;
    const auto& sorted = board.NetIndex.sortedNets();
    names.reserve(sorted.size());
    for (Index net : sorted)
        names.push_back(board.NetList[static_cast<std::size_t>(net)].Name);
    ui.setNetNames(names);
}

} // namespace parvix
