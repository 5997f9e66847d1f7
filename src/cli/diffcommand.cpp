/*
 * Parses the arguments of `diff` and runs it. parseDiffArgs takes the format and tolerance options
 * out first, then hands what is left to takeLoadFlags, whose PATH becomes the older layout; the
 * one bare argument still left becomes the newer layout. runDiffCommand loads both layouts with
 * the same load options, compares them with compareBoards and writes the chosen format. The exit
 * status comes only from whether the comparison is empty.
 */
#include "diffcommand.h"

#include "core/compare/boarddiff.h"
#include "core/compare/diffreport.h"
#include "core/errors.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <memory>

namespace parvix::cli {

const char* const kDiffUsage =
    "       parvix-cli diff OLD NEW [load options] [--tolerance T] [--json | --csv | --html "
    "REPORT.html]\n"
    "                  (exit status 0: the same, 1: different, 2: an error)\n";

namespace {

// Summary is the unset value, so the first format option always passes; naming the same format
// again passes too, but switching to another, as in `--json --csv`, is refused.
void setFormat(DiffArgs& a, DiffFormat f, const QString& option) {
    if (a.format != DiffFormat::Summary && a.format != f)
        throw UsageError(
            ("only one of --json, --csv and --html, not also " + option).toStdString());
    a.format = f;
}

void print(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

} // namespace

DiffArgs parseDiffArgs(QStringList args) {
    DiffArgs a;
    // The command's own options first, with their values, so that a value is never taken for a
    // path.
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--tolerance")) {
            const QString value = optionValue(args, i);
            bool ok = false;
            const float t = value.toFloat(&ok);
            // `!(t > 0.0f)` refuses zero, negatives and NaN, which fails every comparison;
            // isfinite also refuses an infinite value.
            if (!ok || !(t > 0.0f) || !std::isfinite(t))
                throw UsageError(
                    ("--tolerance wants a positive number, not \"" + value + "\"").toStdString());
            a.tolerance = t;
        } else if (arg == QLatin1String("--json")) {
            setFormat(a, DiffFormat::Json, arg);
        } else if (arg == QLatin1String("--csv")) {
            setFormat(a, DiffFormat::Csv, arg);
        } else if (arg == QLatin1String("--html")) {
            setFormat(a, DiffFormat::Html, arg);
            // The value after --html is taken here as the report path, so it never reaches the
            // path list below.
            a.htmlPath = optionValue(args, i);
        } else {
            rest << arg;
        }
    }
    // takeLoadFlags keeps the first argument not starting with "-" as the older layout's path and
    // leaves any later one in `rest`.
    a.older = takeLoadFlags(rest);
    for (const QString& arg : rest) {
        // Only one argument may remain, and it must be the newer path: `diff a b c` fails on c,
        // and any leftover option fails too.
        if (arg.startsWith(QLatin1String("-")) || !a.newerPath.isEmpty())
            throw UsageError(("unexpected argument " + arg).toStdString());
        a.newerPath = arg;
    }
    if (a.newerPath.isEmpty())
        throw UsageError("missing NEW");
    return a;
}

int runDiffCommand(const DiffArgs& args) {
    const auto load = [](const LoadFlags& flags) {
        CliInteraction ui;
        auto board = std::make_unique<Board>();
        loadLayout(*board, flags, ui);
        return board;
    };
    // The newer layout is loaded with every load option of the older, so --neutral, --bom and
    // --password-file answer both loads alike.
    LoadFlags newer = args.older;
    newer.path = args.newerPath;
    const std::unique_ptr<Board> ob = load(args.older);
    const std::unique_ptr<Board> nb = load(newer);

    DiffOptions options;
    options.Tolerance = args.tolerance;
    const BoardDiff diff = compareBoards(*ob, *nb, options);
    switch (args.format) {
    case DiffFormat::Json:
        print(QJsonDocument(diffJson(*ob, *nb, diff)).toJson(QJsonDocument::Indented));
        break;
    case DiffFormat::Csv:
        print(diffCsv(diffRows(*ob, *nb, diff)).toUtf8());
        break;
    case DiffFormat::Html: {
        // QSaveFile writes to a temporary file and replaces the report only on commit, so a failed
        // write leaves an earlier report as it was.
        QSaveFile file(args.htmlPath);
        if (!file.open(QIODevice::WriteOnly))
            throw FileError(
                QStringLiteral("Cannot write %1: %2").arg(args.htmlPath, file.errorString()),
                args.htmlPath);
        file.write(diffHtml(*ob, *nb, diff, QFileInfo(args.older.path).absoluteFilePath(),
                            QFileInfo(args.newerPath).absoluteFilePath())
                       .toUtf8());
        if (!file.commit())
            throw FileError(
                QStringLiteral("Cannot write %1: %2").arg(args.htmlPath, file.errorString()),
                args.htmlPath);
        // After the report is written, the same summary as without a format option still goes to
        // standard output.
        print(diffSummary(diffRows(*ob, *nb, diff), diff).toUtf8());
        break;
    }
    case DiffFormat::Summary:
        print(diffSummary(diffRows(*ob, *nb, diff), diff).toUtf8());
        break;
    }
    // 1 means "different", not a failure; errors leave by exception before this line.
    return diff.empty() ? 0 : 1;
}

} // namespace parvix::cli
