/*
 * Turns the map command's options into two views that share one window size, plus a list of
 * surface points. It then carries each point from the first view's surface to the second view's
 * surface through board coordinates. parseMapArgs checks everything up front, reusing
 * takeViewOption for each view value and for --size. mapAnswer fits both views to the loaded board
 * and asks mapViewPoint about each point in turn. The answer also repeats each fitted view's
 * layer, rotation, surface and scale, so the points can be read against those views.
 */
#include "mapcommand.h"

#include "core/query/viewmap.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace parvix::cli {

const char* const kMapUsage =
    "       parvix-cli map PATH [load options] --from \"LAYER[,ROTATION[,ZOOM]]\"\n"
    "                  --to \"LAYER[,ROTATION[,ZOOM]]\" [--size WxH] (--at X,Y)...\n";

namespace {

/// "LAYER[,ROTATION[,ZOOM]]" into a view; the size is set apart.
ViewArgs viewOption(const QString& option, const QString& text) {
    // An empty text still yields one empty part, so "" fails below instead of giving a default
    // view; "4,90" gives two parts and leaves the zoom at its default.
    const QStringList parts = text.split(QLatin1Char(','));
    const auto wrong = [&] {
        return UsageError(
            (option + " wants LAYER[,ROTATION[,ZOOM]], for example 4,90,300, not \"" + text + "\"")
                .toStdString());
    };
    if (parts.size() > 3)
        throw wrong();
    ViewArgs view;
    // The view options' own checks, value by value.
    const QStringList names{"--layer", "--rotation", "--zoom"};
    // Position decides meaning: part k goes to takeViewOption as if it followed names[k], so
    // "4,90,300" is checked as --layer 4, --rotation 90 and --zoom 300, each with its own range.
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString value = parts[k].trimmed();
        if (value.isEmpty())
            throw wrong();
        const QStringList one{names[k], value};
        qsizetype i = 0;
        try {
            takeViewOption(one, i, view);
        } catch (const UsageError& e) {
            // The inner message is kept but prefixed with --from or --to, so the user can see
            // which view was wrong.
            throw UsageError(option.toStdString() + ": " + e.what());
        }
    }
    return view;
}

QPoint atOption(const QString& value) {
    static const QRegularExpression form(QStringLiteral("^\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*$"));
    const QRegularExpressionMatch m = form.match(value);
    bool okX = false;
    bool okY = false;
    // Without a match both flags stay false. With a match, toInt still fails on a value too large
    // for int, such as 99999999999, and that case throws too.
    const int x = m.hasMatch() ? m.captured(1).toInt(&okX) : 0;
    const int y = m.hasMatch() ? m.captured(2).toInt(&okY) : 0;
    if (!okX || !okY)
        throw UsageError(("--at wants X,Y in whole pixels, not \"" + value + "\"").toStdString());
    return QPoint(x, y);
}

QJsonObject viewJson(const TPcb& pcb) {
    return QJsonObject{{"layer", pcb.Layer},
                       {"rotation", pcb.Rotation},
                       {"surface", QJsonArray{pcb.Width, pcb.Height}},
                       {"scale", static_cast<double>(pcb.Scale)}};
}

} // namespace

MapArgs parseMapArgs(const QStringList& args) {
    MapArgs m;
    bool from = false;
    bool to = false;
    QSize size = ViewArgs{}.windowSize;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--from") {
            m.from = viewOption(a, optionValue(args, i));
            from = true;
        } else if (a == "--to") {
            m.to = viewOption(a, optionValue(args, i));
            to = true;
        } else if (a == "--size") {
            ViewArgs sized;
            // Only the size of this scratch view is kept, and the last --size given wins.
            takeViewOption(args, i, sized);
            size = sized.windowSize;
        } else if (a == "--at") {
            m.points.push_back(atOption(optionValue(args, i)));
        } else {
            throw UsageError(("unexpected argument " + a).toStdString());
        }
    }
    if (!from || !to)
        throw UsageError("map wants both views: --from and --to");
    if (m.points.empty())
        throw UsageError("no points: give --at X,Y");
    // The size is copied into both views after the loop, so --size may come before or after --from
    // and --to.
    m.from.windowSize = size;
    m.to.windowSize = size;
    return m;
}

QJsonObject mapAnswer(const Board& board, const MapArgs& args) {
    const TPcb from = fittedView(board, args.from);
    const TPcb to = fittedView(board, args.to);
    QJsonArray results;
    for (const QPoint p : args.points) {
        const ViewPoint v = mapViewPoint(from, to, p);
        results.append(QJsonObject{
            {"at", QJsonArray{p.x(), p.y()}},
            {"board", QJsonArray{static_cast<double>(v.Board.x), static_cast<double>(v.Board.y)}},
            {"to", QJsonArray{v.To.x(), v.To.y()}},
            {"inside", v.Inside}});
    }
    return QJsonObject{{"from", viewJson(from)}, {"to", viewJson(to)}, {"results", results}};
}

} // namespace parvix::cli
