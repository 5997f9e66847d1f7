#include "wiringreader.h"

#include "../errors.h"
#include "../interaction.h"
#include "../io/blockpipeline.h"
#include "../io/linesplitter.h"
#include "../io/table.h"
#include "../io/tablelimits.h"
#include "extracttable.h"
#include "previousname.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>

namespace parvix {

namespace {

enum Column : std::size_t {
    kA,
    kSymType,
    kSymName,
    kRefdesSort,
    kRefdes,
    kSymX,
    kSymY,
    kSymRotate,
    kSymMirror,
    kNetNameSort,
    kNetName,
    kClass,
    kSubclass,
    kRecordTag,
    kGraphicDataName,
    kGraphicDataNumber,
    kGd1,
    kGd2,
    kGd3,
    kGd4,
    kGd5,
    kGd6,
    kGd7,
    kGd8,
    kGd9,
    kGd10,
    kCompDeviceType,
    kCompPackage,
    kCompPartNumber,
    kCompValue,
    kValue
};

const std::vector<const char*>& wiringColumns() {
    static const std::vector<const char*> names = {"A",
                                                   "SYM_TYPE",
                                                   "SYM_NAME",
                                                   "REFDES_SORT",
                                                   "REFDES",
                                                   "SYM_X",
                                                   "SYM_Y",
                                                   "SYM_ROTATE",
                                                   "SYM_MIRROR",
                                                   "NET_NAME_SORT",
                                                   "NET_NAME",
                                                   "CLASS",
                                                   "SUBCLASS",
                                                   "RECORD_TAG",
                                                   "GRAPHIC_DATA_NAME",
                                                   "GRAPHIC_DATA_NUMBER",
                                                   "GRAPHIC_DATA_1",
                                                   "GRAPHIC_DATA_2",
                                                   "GRAPHIC_DATA_3",
                                                   "GRAPHIC_DATA_4",
                                                   "GRAPHIC_DATA_5",
                                                   "GRAPHIC_DATA_6",
                                                   "GRAPHIC_DATA_7",
                                                   "GRAPHIC_DATA_8",
                                                   "GRAPHIC_DATA_9",
                                                   "GRAPHIC_DATA_10",
                                                   "COMP_DEVICE_TYPE",
                                                   "COMP_PACKAGE",
                                                   "COMP_PART_NUMBER",
                                                   "COMP_VALUE",
                                                   "VALUE"};
    return names;
}

/// "pan..." subclasses never count; any other board-geometry subclass containing "out" does.
bool isOutlineSubclass(std::string_view subclass) {
    const std::string lower = foldCase(subclass);
    return lower.compare(0, 3, "pan") != 0 && lower.find("out") != std::string::npos;
}

/// Labels the layer list after reading: conductor layers, the board outline, the order.
void closingPass(Board& board) {
    board.Loading = false;
    bool matched = false;
    for (LayerPanelItem& item : board.LayerPanel) {
        TLayerInfo& info = board.LayerList[item.Layer];
        info.CopperLayer = 0;
        for (Index n = 0; n < board.LayerNameList.size(); ++n) {
            // Layer names are compared ignoring case, like every other name of the board.
            if (sameText(item.Text, "ETCH-" + board.LayerNameList[n])) {
                info.CopperLayer = n + 1;
                item.Text = "* Layer " + std::to_string(n + 1) + " = " + item.Text;
                matched = true;
                break;
            }
        }
        if (item.Text.find("BOARD GEOMETRY") != std::string::npos &&
            item.Text.find("OUTLINE") != std::string::npos) {
            item.Text = "* " + item.Text;
            info.Shown = 1;
        }
    }
    std::stable_sort(board.LayerPanel.begin(), board.LayerPanel.end(),
                     [](const LayerPanelItem& a, const LayerPanelItem& b) {
                         return compareText(a.Text, b.Text) < 0;
                     });
    board.WiringMatched = matched;
}

/// A graphic layer as one block names it (views into the block's bytes), and its position in
/// LayerList once the join met it.
struct BlockLayer {
    std::string_view cls;
    std::string_view subclass;
    Index layer = kNone;
};

/// What a part outline row gives the part it creates, when it is the part's first row.
struct PartRow {
    std::string_view refdes;
    std::string_view partNumber;
    std::string_view value;
    std::string_view value2;
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t rotation = 0;
    bool bottom = false;
};

/// One line or arc record as read. A row that did not read says how far it got, for what the
/// record had already done to the board when it stopped (its layer, the outline extents).
struct Row {
    enum class Stage : std::uint8_t { Started, Layer, StartPoint, Whole };
    TLinePoint element;           ///< LayerIndex: set by the join
    std::int32_t blockLayer = -1; ///< position in the block's layers
    Stage stage = Stage::Started;
    bool widensOutline = false;
    Index net = kNone;      ///< set from netName once the row was read
    std::int32_t part = -1; ///< position in the block's part rows, -1: not a part outline
    /// The net's name as the row gives it (a view into the block's bytes); empty: no net.
    std::string_view netName;
};

/// The records of one block of the table, read apart from the board.
struct WiringBlock {
    std::vector<Row> rows;
    /// Positions of the rows that name a net, in row order.
    std::vector<std::uint32_t> netRows;
    std::vector<BlockLayer> layers;
    std::vector<PartRow> parts;
    long long nonEmptyLines = 0;
    int lineBreaks = 0;
    /// A record did not read: the join reads the block again line by line, and stops there.
    bool failed = false;
    /// The last header of the block (numbered within the block), if it has one.
    std::optional<ColumnMap> lastHeader;

    void clear() {
        rows.clear();
        netRows.clear();
        layers.clear();
        parts.clear();
        nonEmptyLines = 0;
        lineBreaks = 0;
        failed = false;
        lastHeader.reset();
    }
};

/// Reads the records of one block into rows; needs nothing of the board. A row's net is left as
/// its name, for the caller to find.
class RowReader {
public:
    /// Reads a record line; false when it makes no element. Throws FormatError, with `row.stage`
    /// telling how far the record got.
    bool read(const Record& rec, WiringBlock& block, Row& row) {
        if (rec.field(kA) != "S")
            return false;
        const std::string_view kind = rec.field(kGraphicDataName);
        const bool isArc = kind == "ARC";
        if (!isArc && kind != "LINE")
            return false;

        const std::string_view cls = rec.field(kClass);
        const std::string_view subclass = rec.field(kSubclass);
        TLinePoint& element = row.element;
        row.blockLayer = layerOf(block, cls, subclass);
        row.stage = Row::Stage::Layer;
        element.Kind = isArc ? 1 : 0;
        element.X1 = rec.single(kGd1);
        element.Y1 = rec.single(kGd2);
        row.widensOutline = !isArc && cls == "BOARD GEOMETRY" && isOutlineSubclass(subclass);
        row.stage = Row::Stage::StartPoint;
        element.X2 = rec.single(kGd3);
        element.Y2 = rec.single(kGd4);
        if (isArc) {
            element.CenterX = rec.single(kGd5);
            element.CenterY = rec.single(kGd6);
            element.Radius = rec.single(kGd7);
            element.Width = rec.single(kGd8);
            element.Clockwise = rec.field(kGd9) == "CLOCKWISE" ? 1 : 0;
        } else {
            element.Width = rec.single(kGd5);
        }

        if (isPartOutline(cls, subclass)) {
            const std::string_view refdes = rec.field(kRefdes);
            const std::int32_t before = previousPart(block, refdes);
            row.part = before >= 0 ? before : addPart(block, refdes, subclass, [&rec](Column c) {
                return rec.fieldOr(c);
            });
        } else {
            row.netName = rec.fieldOr(kNetName);
        }
        row.stage = Row::Stage::Whole;
        return true;
    }

    /// Reads a record line of a table whose columns stand in their standard order, from the
    /// positions of its fields: the etch and graphics rows that are nearly every line of the
    /// table, and the part outline rows. A missing field or a number that is not a plain decimal
    /// is left to the general read: this read changes nothing before it knows the line reads.
    QuickRead readQuick(std::string_view line, WiringBlock& block, Row& row) {
        const LeadingFields<kGd9 + 1> fields(line);
        std::string_view a;
        std::string_view kind;
        std::string_view cls;
        std::string_view subclass;
        if (!fields.get(kA, a))
            return QuickRead::Otherwise;
        if (a != "S")
            return QuickRead::None;
        if (!fields.get(kGraphicDataName, kind))
            return QuickRead::Otherwise;
        const bool isArc = kind == "ARC";
        if (!isArc && kind != "LINE")
            return QuickRead::None;
        if (!fields.get(kClass, cls) || !fields.get(kSubclass, subclass))
            return QuickRead::Otherwise;

        TLinePoint& element = row.element;
        if (!fields.single(kGd1, element.X1) || !fields.single(kGd2, element.Y1) ||
            !fields.single(kGd3, element.X2) || !fields.single(kGd4, element.Y2))
            return QuickRead::Otherwise;
        if (isArc) {
            std::string_view direction;
            if (!fields.single(kGd5, element.CenterX) || !fields.single(kGd6, element.CenterY) ||
                !fields.single(kGd7, element.Radius) || !fields.single(kGd8, element.Width) ||
                !fields.get(kGd9, direction))
                return QuickRead::Otherwise;
            element.Clockwise = direction == "CLOCKWISE" ? 1 : 0;
        } else if (!fields.single(kGd5, element.Width)) {
            return QuickRead::Otherwise;
        }
        element.Kind = isArc ? 1 : 0;
        // The class and the subclass stand side by side: one comparison of both with the
        // previous line's.
        const std::string_view classes(
            cls.data(), static_cast<std::size_t>(subclass.data() + subclass.size() - cls.data()));
        if (classes.size() == mLastClasses.size() &&
            std::memcmp(classes.data(), mLastClasses.data(), classes.size()) == 0) {
            row.blockLayer = mLastLayer;
        } else {
            row.blockLayer = layerOf(block, cls, subclass);
            mLastClasses = classes;
        }
        row.widensOutline = !isArc && cls == "BOARD GEOMETRY" && isOutlineSubclass(subclass);
        // The class stands after the reference designator and the net's name: the line has both.
        if (isPartOutline(cls, subclass)) {
            std::string_view refdes;
            fields.get(kRefdes, refdes);
            if (const std::int32_t before = previousPart(block, refdes); before >= 0) {
                row.part = before;
            } else {
                // The part's texts stand at the end of the line.
                const LeadingFields<kValue + 1> all(line);
                row.part = addPart(block, refdes, subclass, [&all](Column column) {
                    std::string_view field;
                    all.get(column, field);
                    return field;
                });
            }
        } else {
            fields.get(kNetName, row.netName);
        }
        row.stage = Row::Stage::Whole;
        return QuickRead::Record;
    }

private:
    static bool isPartOutline(std::string_view cls, std::string_view subclass) {
        return cls == "PACKAGE GEOMETRY" &&
               (subclass == "ASSEMBLY_TOP" || subclass == "ASSEMBLY_BOTTOM");
    }

    /// The block's last part row when it names the same part, byte for byte, or -1. A part's
    /// outline rows come one after another, and the join takes a part's texts and position from
    /// its first row only (the rows after it find the part): they share that row's part row.
    static std::int32_t previousPart(const WiringBlock& block, std::string_view refdes) {
        return !block.parts.empty() && block.parts.back().refdes == refdes
                   ? static_cast<std::int32_t>(block.parts.size() - 1)
                   : -1;
    }

    /// Adds what a part outline row gives its part (a row that previousPart does not give);
    /// `fieldOr(column)` is the field or empty.
    template <class FieldOr>
    static std::int32_t addPart(WiringBlock& block, std::string_view refdes,
                                std::string_view subclass, FieldOr&& fieldOr) {
        PartRow part;
        part.refdes = refdes;
        part.partNumber = fieldOr(kCompPartNumber);
        part.value = fieldOr(kCompValue);
        part.value2 = fieldOr(kValue);
        part.x = parseSingle(fieldOr(kSymX)).value_or(0.0f);
        part.y = parseSingle(fieldOr(kSymY)).value_or(0.0f);
        part.rotation = parseWhole(fieldOr(kSymRotate)).value_or(0);
        part.bottom = subclass == "ASSEMBLY_BOTTOM";
        block.parts.push_back(part);
        return static_cast<std::int32_t>(block.parts.size() - 1);
    }

    /// Where layerOf looks first for a layer that is not the previous row's: a few bits of the
    /// class's and the subclass's lengths and of the subclass's last two bytes, which tell the
    /// layers of a block apart nearly always ("TOP", "IN2", "IN12", "BOTTOM").
    static std::size_t guessSlot(std::string_view cls, std::string_view subclass) {
        std::size_t h = subclass.size() * 8 + cls.size();
        if (!subclass.empty())
            h = h * 33 + static_cast<unsigned char>(subclass.back());
        if (subclass.size() > 1)
            h = h * 33 + static_cast<unsigned char>(subclass[subclass.size() - 2]);
        return h % kGuesses;
    }

    /// The block's position of the layer (class and subclass compared byte for byte; the join
    /// finds layers ignoring case). Rows mostly come in runs of one layer; where they do not (a
    /// table sorted by net, say), the guess finds the layer without a walk over the block's.
    std::int32_t layerOf(WiringBlock& block, std::string_view cls, std::string_view subclass) {
        mLastClasses = {};
        // A block holds a few dozen layers, most of one class ("ETCH"), their subclasses of a
        // few lengths ("L2", "L3"): the subclass is compared first, its last byte before all.
        const auto same = [&](const BlockLayer& l) {
            return l.subclass.size() == subclass.size() &&
                   (subclass.empty() || l.subclass.back() == subclass.back()) &&
                   l.subclass == subclass && l.cls == cls;
        };
        if (mLastLayer >= 0 && same(block.layers[static_cast<std::size_t>(mLastLayer)]))
            return mLastLayer;
        std::int32_t& guess = mGuesses[guessSlot(cls, subclass)];
        if (guess >= 0 && same(block.layers[static_cast<std::size_t>(guess)])) {
            mLastLayer = guess;
            return mLastLayer;
        }
        std::size_t i = 0;
        while (i < block.layers.size() && !same(block.layers[i]))
            ++i;
        if (i == block.layers.size())
            block.layers.push_back(BlockLayer{cls, subclass});
        mLastLayer = static_cast<std::int32_t>(i);
        guess = mLastLayer;
        return mLastLayer;
    }

    static constexpr std::size_t kGuesses = 128;
    std::array<std::int32_t, kGuesses> mGuesses = [] {
        std::array<std::int32_t, kGuesses> empty;
        empty.fill(-1);
        return empty;
    }();
    std::int32_t mLastLayer = -1;
    /// The class and subclass of the last line read by position, as one text ("ETCH!TOP"), when
    /// mLastLayer is theirs; empty otherwise.
    std::string_view mLastClasses;
};

/// Builds the model from the blocks' rows, in file order, on the calling thread.
class Joiner {
public:
    Joiner(Board& board, Interaction& ui, std::function<int(int)> random, const QString& file)
        : mBoard(board), mUi(ui), mRandom(std::move(random)), mFile(file),
          mColumns(wiringColumns()) {}

    /// The number of the line the next block begins with.
    int nextLine() const noexcept { return mFirstLine; }

    /// Takes one block: its rows as read, or (after a failed read, or when the block was read
    /// with other columns than those in force at its start) the block read again line by line.
    void join(std::string_view bytes, WiringBlock& block, const ColumnMap& assumed, bool first) {
        // A block that might bring the board's graphic layers past their number is read line
        // by line too, for the line that does.
        if (block.failed || (!first && !mColumns.sameColumns(assumed)) ||
            mBoard.LayerList.size() + static_cast<Index>(block.layers.size()) > kMaxGraphicLayers) {
            readLineByLine(bytes);
            return;
        }
        for (long long n = mCounted / 1000 + 1; n * 1000 <= mCounted + block.nonEmptyLines; ++n)
            progress(n * 1000);
        mCounted += block.nonEmptyLines;
        // A row's net is asked for a few rows ahead: in a table whose rows change net from one
        // to the next, each would otherwise wait for its net's list head.
        constexpr std::size_t kAhead = 8;
        std::vector<Row>& rows = block.rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i + kAhead < rows.size() && rows[i + kAhead].net != kNone)
                detail::prefetchMemory(
                    &mBoard.NetList[static_cast<std::size_t>(rows[i + kAhead].net)].Lines);
            apply(block, rows[i]);
        }
        if (block.lastHeader) {
            mColumns = *block.lastHeader;
            mColumns.renumberHeader(mFirstLine);
        }
        mFirstLine += block.lineBreaks;
    }

private:
    void progress(long long count) {
        mUi.showProgress(QStringLiteral("Analyzed %1 geometrical elements").arg(count));
    }

    /// The sequential read of one block, with the board's own line numbers; the first record
    /// that does not read stops the table here, after what it had already done.
    void readLineByLine(std::string_view bytes) {
        WiringBlock block;
        RowReader reader;
        std::vector<std::string_view> fields;
        const int breaks = forEachCrLfLine(bytes, [&](std::string_view line, int n) {
            const int lineNumber = mFirstLine + n - 1;
            mLine = lineNumber;
            if (++mCounted % 1000 == 0)
                progress(mCounted);
            if (!splitFields(line, fields))
                tooManyFields(mFile, lineNumber);
            if (isHeaderLine(line)) {
                mColumns.mapHeader(fields, lineNumber);
                return true;
            }
            if (!mColumns.hasHeader())
                return true;
            const Record rec(mFile, lineNumber, fields, mColumns);
            Row row;
            try {
                if (!reader.read(rec, block, row))
                    return true;
            } catch (const FormatError&) {
                applyPartly(block, row);
                throw;
            }
            row.net = netOf(row.netName);
            apply(block, row);
            return true;
        });
        mFirstLine += breaks;
    }

    /// The net of a row read line by line. Etch rows mostly come grouped by net: the previous
    /// row's net is tried first.
    Index netOf(std::string_view name) {
        return name.empty() ? kNone : mPreviousNet.find(name, [this](std::string_view n) {
            return mBoard.findNet(n);
        });
    }

    Index layerOf(BlockLayer& l) {
        if (l.layer != kNone)
            return l.layer;
        mKey.assign(l.cls);
        mKey += '-';
        mKey += l.subclass;
        l.layer = mBoard.LayerList.indexOf(mKey);
        if (l.layer == kNone) {
            if (mBoard.LayerList.size() == kMaxGraphicLayers)
                throw FormatError(QStringLiteral("%1, line %2: more than %3 graphic layers "
                                                 "(class and subclass pairs)")
                                      .arg(mFile)
                                      .arg(mLine)
                                      .arg(kMaxGraphicLayers),
                                  mFile, mLine);
            TLayerInfo info;
            if (l.cls == "ETCH") {
                const int g = mRandom(31);
                const int r = mRandom(96);
                info.Color = etchColor(g, r);
            }
            info.Index = mBoard.LayerList.size();
            l.layer = mBoard.LayerList.add(mKey, info);
            mBoard.LayerPanel.push_back(LayerPanelItem{mKey, l.layer});
        }
        return l.layer;
    }

    void widenOutline(const TLinePoint& e) {
        mBoard.OutlineMax.x = std::max(mBoard.OutlineMax.x, e.X1);
        mBoard.OutlineMin.x = std::min(mBoard.OutlineMin.x, e.X1);
        mBoard.OutlineMax.y = std::max(mBoard.OutlineMax.y, e.Y1);
        mBoard.OutlineMin.y = std::min(mBoard.OutlineMin.y, e.Y1);
    }

    /// What a record that stopped had done: its layer exists, its start point counted.
    void applyPartly(WiringBlock& block, const Row& row) {
        if (row.stage >= Row::Stage::Layer)
            layerOf(block.layers[static_cast<std::size_t>(row.blockLayer)]);
        if (row.stage >= Row::Stage::StartPoint && row.widensOutline)
            widenOutline(row.element);
    }

    void apply(WiringBlock& block, Row& row) {
        TLinePoint& element = row.element;
        element.LayerIndex = static_cast<std::int16_t>(
            layerOf(block.layers[static_cast<std::size_t>(row.blockLayer)]));
        if (row.widensOutline)
            widenOutline(element);
        if (row.part >= 0) {
            const PartRow& p = block.parts[static_cast<std::size_t>(row.part)];
            // Outline rows come part by part.
            Index part = mLastPart != kNone && p.refdes == mLastRefdes
                             ? mLastPart
                             : mBoard.CompList.find(p.refdes);
            if (part == kNone) {
                TComPoint comp;
                comp.BomMatch = 0;
                const char first = p.refdes.empty() ? '\0' : p.refdes[0];
                comp.PartName = first == 'C'   ? "CAP"
                                : first == 'L' ? "IND"
                                : first == 'R' ? "RES"
                                               : "";
                comp.PartNumber.assign(p.partNumber);
                comp.Value.assign(p.value);
                comp.Value2.assign(p.value2);
                comp.X = p.x;
                comp.Y = p.y;
                comp.Side = p.bottom ? mBoard.LayerCount : 1;
                comp.Rotation = p.rotation;
                part = mBoard.CompList.add(std::string(p.refdes), std::move(comp));
            }
            mLastPart = part;
            mLastRefdes.assign(p.refdes);
            mBoard.addLine(mBoard.CompList[part].Outline, element);
            return;
        }
        if (row.net != kNone)
            mBoard.addLine(mBoard.NetList[static_cast<std::size_t>(row.net)].Lines, element);
        else
            mBoard.addLine(mBoard.FreeLines, element);
    }

    Board& mBoard;
    Interaction& mUi;
    std::function<int(int)> mRandom;
    const QString& mFile;
    ColumnMap mColumns; ///< the columns in force where the next block begins
    int mFirstLine = 1; ///< the line number of the next block's first line
    int mLine = 0;      ///< the line read line by line, for an error of the join
    long long mCounted = 0;
    std::string mKey;
    Index mLastPart = kNone;
    std::string mLastRefdes;
    PreviousName mPreviousNet;
};

/// Finds the nets of the block's rows, all in one pass over the net index: in a table whose rows
/// change net from one to the next, the look-ups of the rows ahead are under way while one row's
/// is found, instead of each row waiting for its own (the net index is complete before this table
/// is read).
void findNets(WiringBlock& block, const Board& board) {
    std::vector<Row>& rows = block.rows;
    const std::vector<std::uint32_t>& named = block.netRows;
    board.NetIndex.findBatch(
        named.size(), [&](std::size_t i) { return rows[named[i]].netName; },
        [&](std::size_t i, Index net) { rows[named[i]].net = net; });
}

/// Reads one block into `block`: with `columns` at its start, numbering its lines from 1. Stops
/// at the first record that does not read.
void readBlock(std::string_view bytes, const Board& board, const QString& file, ColumnMap columns,
               WiringBlock& block) {
    block.clear();
    RowReader reader;
    const auto kept = [&block] {
        if (!block.rows.back().netName.empty())
            block.netRows.push_back(static_cast<std::uint32_t>(block.rows.size() - 1));
    };
    std::vector<std::string_view> fields;
    // Lines of the standard columns are read by position first.
    bool inOrder = columns.inOrder();
    block.lineBreaks = forEachCrLfLine(bytes, [&](std::string_view line, int n) {
        ++block.nonEmptyLines;
        if (inOrder && !isHeaderLine(line)) {
            // The row is read where it stays: a row built apart and then copied in costs a stall
            // per line (the copy reads in wide words what was just written field by field).
            Row& row = block.rows.emplace_back();
            const QuickRead read = reader.readQuick(line, block, row);
            if (read == QuickRead::Record) {
                kept();
                return true;
            }
            block.rows.pop_back();
            if (read == QuickRead::None)
                return true;
        }
        if (!splitFields(line, fields)) {
            // Read again line by line, where the error gets its line number.
            block.failed = true;
            return false;
        }
        if (isHeaderLine(line)) {
            columns.mapHeader(fields, n);
            block.lastHeader = columns;
            inOrder = columns.inOrder();
            return true;
        }
        if (!columns.hasHeader())
            return true;
        Row row;
        try {
            if (reader.read(Record(file, n, fields, columns), block, row)) {
                block.rows.push_back(row);
                kept();
            }
        } catch (const FormatError&) {
            block.failed = true;
            return false;
        }
        return true;
    });
    if (!block.failed)
        findNets(block, board);
}

} // namespace

void parseWIR(Board& board, const TableInput& input, Interaction& ui,
              const WiringOptions& options) {
    std::function<int(int)> random = options.random;
    if (!random) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        random = [engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*engine); };
    }

    // Start from nothing: the etch of every net, the graphic layers, the free lines and the
    // outlines of parts already created (a second reading re-adds them).
    for (TNetPoint& net : board.NetList)
        net.Lines = kNone;
    for (Index i = 0; i < board.CompList.size(); ++i)
        board.CompList[i].Outline = kNone;
    std::vector<TLinePoint>().swap(board.LineStore);
    board.LayerList.clear();
    board.LayerPanel.clear();
    board.FreeLines = kNone;
    board.OutlineMax = {-1e9f, -1e9f};
    board.OutlineMin = {1e9f, 1e9f};
    board.Loading = true;

    const auto finish = qScopeGuard([&board] { closingPass(board); });
    const auto progressHidden = qScopeGuard([&ui] { ui.hideProgress(); });

    if (!QFileInfo::exists(input.path))
        throw FileError(QStringLiteral("No file found"), input.path);
    if (!input.stream)
        throw ReaderError(QStringLiteral("TaaReadFilter.Create: the stream cannot be nil"),
                          __LINE__);

    // Exported rows are 100 to 130 bytes long: reserving for 95-byte rows covers a whole table
    // in one block almost always, at a few percent of waste.
    // A file bigger than any real board's reserves no more than its first rows' worth: what it
    // really holds is read before any more memory is taken for it.
    board.reserveLines(static_cast<std::size_t>(
        std::clamp<std::int64_t>(input.stream->size() / 95, 0, kMostRowsReserved)));

    // Blocks are read on every processor. Every block but the first starts out with the columns
    // of the table's first header (nearly always its only one); the join reads a block again
    // when other columns were in force where it begins.
    const QString& file = input.fileName;
    ColumnMap assumed(wiringColumns());
    Joiner joiner(board, ui, random, file);
    const auto firstHeader = [&](std::string_view bytes) {
        std::vector<std::string_view> fields;
        forEachCrLfLine(bytes, [&](std::string_view line, int n) {
            if (!isHeaderLine(line))
                return true;
            // A header of too many fields is reported where the join reads it.
            if (splitFields(line, fields))
                assumed.mapHeader(fields, n);
            return false;
        });
    };
    const ColumnMap noHeader(wiringColumns());
    // The first bytes tell a byte-order mark (passed over) or a wide encoding (refused).
    char head[4];
    std::string_view start(head, static_cast<std::size_t>(std::max<std::int64_t>(
                                     input.stream->read(head, sizeof head), 0)));
    start.remove_prefix(textStart(start, file));
    try {
        runBlocks<WiringBlock>(
            *input.stream, start, LineBreaks::AnyOfCr, options.pipeline, firstHeader,
            [&](std::string_view bytes, std::size_t index, WiringBlock& block) {
                readBlock(bytes, board, file, index == 0 ? noHeader : assumed, block);
            },
            [&](std::string_view bytes, std::size_t index, WiringBlock& block) {
                joiner.join(bytes, block, assumed, index == 0);
            });
    } catch (const LineTooLong& e) {
        lineTooLong(file, joiner.nextLine(), e.limit);
    }
}

} // namespace parvix
