/*
 * Serves the hover and pick commands. Each parser collects view options through takeViewOption,
 * then its own switches and the points to query. Each answer fits one view to the board and runs
 * one query per point. Hover builds a HoverIndex once, searches either through it or by walking,
 * and times only the search loop; pick treats every point as a separate press. Both answers share
 * the frame from answerFor, and pinName and netName turn a missing item into a JSON null.
 */
#include "pointercommand.h"

#include "core/errors.h"
#include "core/model/text.h"
#include "core/query/hover.h"
#include "core/query/pick.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <optional>

namespace parvix::cli {

const char* const kPointerUsage =
    "       parvix-cli hover PATH [load options] [--layer N] [--rotation 0|90|180|270|optimal]\n"
    "                  [--zoom PERCENT] [--size WxH] [--no-flip] [--detached] [--linear]\n"
    "                  [--timing] (--at X,Y)... [--points FILE]\n"
    "       parvix-cli pick PATH [load options] [view options] [--no-pins] [--vias]\n"
    "                  (--at X,Y)...\n";

namespace {

/// "X,Y" or "X Y", whole numbers; nothing when the text is no point.
std::optional<QPoint> pointOf(const QString& text) {
    // Takes a comma or whitespace between the numbers, with spaces around them, so "12,34", "12
    // 34" and " -5 , 7" all match; the trailing \s* also absorbs the line end that readLine
    // leaves.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(-?\\d+)\\s*(?:,|\\s)\\s*(-?\\d+)\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool okX = false;
    bool okY = false;
    const int x = m.captured(1).toInt(&okX);
    const int y = m.captured(2).toInt(&okY);
    // The digits can still overflow int, for example 99999999999, and then the text counts as no
    // point.
    if (!okX || !okY)
        return std::nullopt;
    return QPoint(x, y);
}

QPoint atOption(const QString& value) {
    const std::optional<QPoint> p = pointOf(value);
    if (!p)
        throw UsageError(("--at wants X,Y in whole pixels, not \"" + value + "\"").toStdString());
    return *p;
}

/// The points of a file, one "X Y" or "X,Y" a line; blank lines are left out.
std::vector<QPoint> readPoints(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()), path);
    std::vector<QPoint> points;
    int line = 0;
    while (!file.atEnd()) {
        const QString text = QString::fromLocal8Bit(file.readLine());
        // Counted before blank lines are skipped, so the number in an error is the file's own line
        // number.
        ++line;
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<QPoint> p = pointOf(text);
        if (!p)
            throw Error(
                QStringLiteral("%1 line %2: \"%3\" is no point (X Y or X,Y in whole pixels)")
                    .arg(path)
                    .arg(line)
                    .arg(text.trimmed()),
                path, line);
        points.push_back(*p);
    }
    return points;
}

/// A name of the board, or null for none.
QJsonValue nameOrNull(const std::string* name) {
    return name ? QJsonValue(toQString(*name)) : QJsonValue(QJsonValue::Null);
}

// Bounds-checked: any index outside NetList gives nullptr, so a missing net appears as null in the
// answer.
const std::string* netName(const Board& board, Index net) {
    return net >= 0 && static_cast<std::size_t>(net) < board.NetList.size()
               ? &board.NetList[static_cast<std::size_t>(net)].Name
               : nullptr;
}

const std::string* pinName(const Board& board, Index pin) {
    // Only kNone is screened here, so any other index must be a valid PinStore position.
    return pin != kNone ? &board.PinStore[static_cast<std::size_t>(pin)].PinName : nullptr;
}

/// The answer's frame: the view's surface and scale, and an empty list of results.
QJsonObject answerFor(const TPcb& pcb) {
    return QJsonObject{{"surface", QJsonArray{pcb.Width, pcb.Height}},
                       {"scale", static_cast<double>(pcb.Scale)}};
}

QJsonArray at(QPoint p) {
    return QJsonArray{p.x(), p.y()};
}

} // namespace

HoverArgs parseHoverArgs(const QStringList& args) {
    HoverArgs h;
    // Set by --points even when the file holds only blank lines, so hover, unlike pick, may run
    // with no points at all.
    bool pointsGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // View options are tried first; a true return means takeViewOption has taken the option
        // and its value.
        if (takeViewOption(args, i, h.view))
            continue;
        if (a == "--detached") {
            h.detached = true;
        } else if (a == "--linear") {
            h.linear = true;
        } else if (a == "--timing") {
            h.timing = true;
        } else if (a == "--at") {
            h.points.push_back(atOption(optionValue(args, i)));
            pointsGiven = true;
        } else if (a == "--points") {
            const std::vector<QPoint> more = readPoints(optionValue(args, i));
            // File points are appended where --points appears, so mixing --at and --points keeps
            // the command-line order in the results.
            h.points.insert(h.points.end(), more.begin(), more.end());
            pointsGiven = true;
        } else {
            throw UsageError(("unexpected argument " + a).toStdString());
        }
    }
    if (!pointsGiven)
        throw UsageError("no points: give --at X,Y or --points FILE");
    return h;
}

PickArgs parsePickArgs(const QStringList& args) {
    PickArgs p;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (takeViewOption(args, i, p.view))
            continue;
        if (a == "--no-pins")
            p.pins = false;
        else if (a == "--vias")
            p.vias = true;
        else if (a == "--at")
            p.points.push_back(atOption(optionValue(args, i)));
        else
            throw UsageError(("unexpected argument " + a).toStdString());
    }
    if (p.points.empty())
        throw UsageError("no points: give --at X,Y");
    return p;
}

QJsonObject hoverAnswer(const Board& board, const HoverArgs& args, QString* timing) {
    const TPcb pcb = fittedView(board, args.view);
    const HoverIndex index(board);
    const HoverSearch how = args.linear ? HoverSearch::Walk : HoverSearch::Indexed;
    std::vector<HoverResult> found;
    found.reserve(args.points.size());
    // The clock covers only the findHoverPin calls; fitting the view and building the index above
    // are left out.
    QElapsedTimer clock;
    clock.start();
    for (const QPoint p : args.points)
        found.push_back(findHoverPin(board, index, pcb, p.x(), p.y(), how));
    const qint64 nanoseconds = clock.nsecsElapsed();
    // Needs both --timing and a non-null pointer; for example, 3 queries taking 1234567 ns report
    // "hover: 3 queries in 1.235 ms".
    if (args.timing && timing)
        *timing = QStringLiteral("hover: %1 queries in %2 ms")
                      .arg(args.points.size())
                      .arg(static_cast<double>(nanoseconds) / 1e6, 0, 'f', 3);

    QJsonArray results;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const HoverResult& r = found[k];
        const bool pin = r.Pin != kNone;
        // The net is the found pin's own net; without a pin, kNone is what goes to netName.
        const Index net = pin ? board.PinStore[static_cast<std::size_t>(r.Pin)].Net : kNone;
        results.append(
            QJsonObject{{"at", at(args.points[k])},
                        {"pin", nameOrNull(pinName(board, r.Pin))},
                        {"net", nameOrNull(netName(board, net))},
                        {"distance", pin ? QJsonValue(r.Distance) : QJsonValue(QJsonValue::Null)},
                        {"hit", hoverHit(r, args.detached)}});
    }
    QJsonObject answer = answerFor(pcb);
    answer["results"] = results;
    return answer;
}

QJsonObject pickAnswer(const Board& board, const PickArgs& args) {
    const TPcb pcb = fittedView(board, args.view);
    QJsonArray results;
    for (const QPoint p : args.points) {
        // A fresh pickAt runs for each point, so earlier points never affect later ones; the pins
        // and vias switches become its PickOptions.
        const PickResult r = pickAt(board, pcb, p.x(), p.y(), PickOptions{args.pins, args.vias});
        const Index pin = r.lastPin();
        const Index via = r.lastVia();
        QJsonValue viaAt(QJsonValue::Null);
        // The via is reported by its board position, cast to double for JSON.
        if (via != kNone) {
            const TViaPoint& v = board.ViaStore[static_cast<std::size_t>(via)];
            viaAt = QJsonArray{static_cast<double>(v.X), static_cast<double>(v.Y)};
        }
        results.append(QJsonObject{{"at", at(p)},
                                   {"pin", nameOrNull(pinName(board, pin))},
                                   {"via", viaAt},
                                   {"net", nameOrNull(netName(board, r.lastNet(board)))}});
    }
    QJsonObject answer = answerFor(pcb);
    answer["results"] = results;
    return answer;
}

} // namespace parvix::cli
