#include "ipc356.h"

#include "../errors.h"
#include "../model/text.h"
#include "exportprogress.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace parvix {

// The records are 80-column card images. Columns, counted from 1, of the test records written
// here (317: a through-hole pin or via, 327: a surface pin):
//
//    1-3    record code                     "317", "327"
//    4-17   net name, left-justified         the name, or its alias "NNAMEn" when longer than 14
//   18-20   blank
//   21-26   reference designator             "VIA" for a via; longer designators are cut to 6
//   27      "-"                              also for a via, whose pin number stays blank
//   28-31   pin number                       cut to 4
//   32      mid-point flag                   blank: every record is a net end point
//   33      "D"                              33-38 blank when the hole is not known
//   34-37   hole diameter                    4 digits
//   38      "P" plated / "U" unplated
//   39      "A"
//   40-41   access side                      00 both sides, 01 top, nn the layer (bottom: the
//                                            layer count)
//   42      "X"
//   43      sign                             "+" or "-"
//   44-49   x                                6 digits
//   50      "Y"
//   51      sign
//   52-57   y                                6 digits
//   58      "X"
//   59-62   feature width                    4 digits (a round feature: its diameter)
//   63      "Y"
//   64-67   feature height                   4 digits, 0 for a round feature
//   68      "R"
//   69-71   rotation in degrees              3 digits
//   72      blank
//   73      "S"
//   74      solder mask                      0: no mask information (the model has none)
//   75-80   blank                            not written
//
// Parameter records: "P" in column 1, the parameter's name in 4-9, its value from column 10
// ("P  UNITS CUST 0"). An alias of a long net name: "P" in column 1, the alias in 4-14, the
// whole name from column 15 (to column 80, so names beyond 66 characters are cut). Comment
// records have "C" in column 1. The file ends with the record "999".
//
// Units: a board in mils or inches is written in inches (UNITS CUST 0), numbers in units of
// 0.0001 inch; a board in millimetres or micrometres in millimetres (UNITS CUST 1), numbers in
// units of 0.001 mm. Names are written as the model's bytes.

namespace {

constexpr std::size_t kRecordLength = 80;
constexpr std::size_t kAliasLength = 11;

/// One record being laid out, blank-filled; columns counted from 1.
class Record {
public:
    Record() { std::memset(mText, ' ', sizeof mText); }

    void put(std::size_t column, std::string_view text, std::size_t width) {
        const std::size_t n = std::min(text.size(), width);
        if (n > 0) // an empty view may have no storage at all
            std::memcpy(mText + column - 1, text.data(), n);
        mUsed = std::max(mUsed, column - 1 + n);
    }
    void put(std::size_t column, std::string_view text) { put(column, text, text.size()); }
    /// A number right-justified with leading zeros in `width` columns.
    void digits(std::size_t column, std::int64_t value, std::size_t width) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%0*lld", static_cast<int>(width),
                      static_cast<long long>(value));
        put(column, std::string_view(buf, width));
    }
    void appendTo(QByteArray& out) const {
        out.append(mText, static_cast<qsizetype>(mUsed));
        out.append('\n');
    }

private:
    char mText[kRecordLength];
    std::size_t mUsed = 0;
};

class Ipc356Writer {
public:
    Ipc356Writer(const Board& board, const ExportOptions& options, QIODevice& out)
        : mBoard(board), mOut(out) {
        const BoardUnit unit = *options.units;
        mMetric = unit == BoardUnit::Millimetre || unit == BoardUnit::Micrometre;
        // Board units to the file's units (0.0001 inch or 0.001 mm).
        switch (unit) {
        case BoardUnit::Mil:
            mScale = 10.0;
            break;
        case BoardUnit::Inch:
            mScale = 10000.0;
            break;
        case BoardUnit::Millimetre:
            mScale = 1000.0;
            break;
        case BoardUnit::Micrometre:
            mScale = 1.0;
            break;
        }
        mBuffer.reserve(1 << 17);
    }

    ExportOutcome write(const ExportOptions& options, const ExportControl& control) {
        header(options.jobName);
        aliases();
        detail::ExportProgress progress(control, mBoard.PinStore.size() + mBoard.ViaStore.size());
        for (const TNetPoint& net : mBoard.NetList) {
            const std::string_view name = netField(net);
            for (const TPinPoint& pin : mBoard.pinsOf(net)) {
                this->pin(name, pin);
                if (!progress.step())
                    return ExportOutcome::Cancelled;
            }
            for (const TViaPoint& via : mBoard.viasOf(net)) {
                this->via(name, via);
                if (!progress.step())
                    return ExportOutcome::Cancelled;
            }
            maybeFlush();
        }
        Record end;
        end.put(1, "999");
        end.appendTo(mBuffer);
        flush();
        progress.done();
        return ExportOutcome::Written;
    }

private:
    void parameter(std::string_view name, std::string_view value) {
        Record r;
        r.put(1, "P");
        r.put(4, name, 6);
        r.put(10, value, kRecordLength - 9);
        r.appendTo(mBuffer);
    }

    void header(const QString& jobName) {
        Record c;
        c.put(1, "C  IPC-D-356A test netlist written by Parvix");
        c.appendTo(mBuffer);
        const QByteArray job = jobName.toLatin1();
        parameter("JOB", std::string_view(job.constData(), static_cast<std::size_t>(job.size())));
        parameter("CODE", "00");
        parameter("UNITS", mMetric ? "CUST 1" : "CUST 0");
        parameter("DIM", "N");
        parameter("VER", "IPC-D-356A");
        parameter("IMAGE", "PRIMARY");
    }

    /// Aliases for the long net names, in net order.
    void aliases() {
        mAliases.resize(mBoard.NetList.size());
        std::size_t next = 1;
        for (std::size_t i = 0; i < mBoard.NetList.size(); ++i) {
            const std::string& name = mBoard.NetList[i].Name;
            if (name.size() <= kIpcNetNameLength)
                continue;
            mAliases[i] = "NNAME" + std::to_string(next++);
            Record r;
            r.put(1, "P");
            r.put(4, mAliases[i], kAliasLength);
            r.put(15, name, kRecordLength - 14);
            r.appendTo(mBuffer);
        }
    }

    std::string_view netField(const TNetPoint& net) const {
        const auto i = static_cast<std::size_t>(&net - mBoard.NetList.data());
        if (!mAliases[i].empty())
            return mAliases[i];
        return net.Name.empty() ? std::string_view("N/C") : std::string_view(net.Name);
    }

    std::int64_t scaled(float value) const { return std::llround(double(value) * mScale); }

    void coordinate(Record& r, std::size_t column, char axis, float value) const {
        const std::int64_t v = scaled(value);
        if (std::llabs(v) > 999999)
            throw Error(QStringLiteral("A coordinate (%1) does not fit the test netlist's "
                                       "six digits in these units")
                            .arg(double(value)));
        r.put(column, std::string_view(&axis, 1));
        r.put(column + 1, v < 0 ? "-" : "+");
        r.digits(column + 2, std::llabs(v), 6);
    }

    /// A size in four digits; bigger features are given as the biggest the field holds.
    void size(Record& r, std::size_t column, char axis, float value) const {
        r.put(column, std::string_view(&axis, 1));
        r.digits(column + 1, std::clamp<std::int64_t>(scaled(value), 0, 9999), 4);
    }

    void access(Record& r, std::int32_t side) const {
        r.put(39, "A");
        r.digits(40, std::clamp(side, 0, 99), 2);
    }

    /// The layers of a pad stack that spans from layer 1 to the bottom.
    bool throughAll(const TPadStackInfo& stack) const {
        return stack.FirstLayer <= 1 && stack.LastLayer >= mBoard.LayerCount;
    }

    void common(Record& r, std::string_view code, std::string_view net, std::string_view refdes,
                std::string_view pinNumber, float x, float y) const {
        r.put(1, code);
        r.put(4, net, kIpcNetNameLength);
        r.put(21, refdes, 6);
        r.put(27, "-");
        r.put(28, pinNumber, 4);
        coordinate(r, 42, 'X', x);
        coordinate(r, 50, 'Y', y);
    }

    void pin(std::string_view net, const TPinPoint& pin) {
        const std::string_view refdes = designatorOf(pin.PinName);
        const std::string_view number =
            std::string_view(pin.PinName).substr(std::min(pin.PinName.size(), refdes.size() + 1));
        const Index stack = mBoard.PadStackList.indexOf(pin.PadStackName);
        const bool through = stack != kNone && throughAll(mBoard.PadStackList[stack]);
        Record r;
        common(r, through ? "317" : "327", net, refdes, number, pin.X, pin.Y);
        if (through)
            access(r, 0);
        else
            access(r, pin.FirstLayer <= 1 ? 1 : mBoard.LayerCount);
        const bool round = pin.PadShape == "CIRCLE";
        size(r, 58, 'X', pin.PadWidth);
        size(r, 63, 'Y', round ? 0.0f : pin.PadHeight);
        std::int32_t rotation = 0;
        if (pin.PartIndex != kNone)
            rotation = mBoard.CompList[pin.PartIndex].Rotation;
        if (pin.PadAngle >= 0)
            rotation += pin.PadAngle;
        r.put(68, "R");
        r.digits(69, ((rotation % 360) + 360) % 360, 3);
        r.put(73, "S0");
        r.appendTo(mBuffer);
    }

    void via(std::string_view net, const TViaPoint& via) {
        Record r;
        common(r, "317", net, "VIA", {}, via.X, via.Y);
        float diameter = 0.0f;
        std::int32_t side = 0;
        if (via.PadStackIndex != kNone) {
            const TPadStackInfo& stack = mBoard.PadStackList[via.PadStackIndex];
            for (const float d : stack.Diameters)
                if (d > 0) {
                    diameter = d;
                    break;
                }
            // A blind via is tested from the outer layer it reaches; a through via from either.
            if (stack.FirstLayer <= stack.LastLayer && !throughAll(stack))
                side = stack.FirstLayer <= 1 ? 1
                       : stack.LastLayer >= mBoard.LayerCount ? mBoard.LayerCount
                                                              : stack.FirstLayer;
        }
        access(r, side);
        size(r, 58, 'X', diameter);
        size(r, 63, 'Y', 0.0f);
        r.put(68, "R000");
        r.put(73, "S0");
        r.appendTo(mBuffer);
    }

    void maybeFlush() {
        if (mBuffer.size() >= (1 << 16))
            flush();
    }

    void flush() {
        if (mBuffer.isEmpty())
            return;
        const qint64 written = mOut.write(mBuffer);
        mBuffer.resize(0);
        if (written < 0)
            throw Error(QStringLiteral("Cannot write the export: %1").arg(mOut.errorString()));
    }

    const Board& mBoard;
    QIODevice& mOut;
    QByteArray mBuffer;
    bool mMetric = false;
    double mScale = 1.0;
    std::vector<std::string> mAliases; ///< per net; empty for a name that fits
};

} // namespace

ExportOutcome writeIpc356(const Board& board, const ExportOptions& options, QIODevice& out,
                          const ExportControl& control) {
    if (!options.units)
        throw Error(QStringLiteral("The test netlist needs the board's units"));
    Ipc356Writer writer(board, options, out);
    return writer.write(options, control);
}

} // namespace parvix
