/*
 * Parses the options of `export` and writes the chosen export of a board that is already loaded.
 * parseExportArgs takes every argument after PATH and the load options and refuses anything it
 * does not know. runExportCommand turns the result into ExportOptions, guessing the units from the
 * board when none were given. It then writes to standard output for "-", or to a file once the
 * file is known not to be the layout.
 */
#include "exportcommand.h"

#include "core/errors.h"
#include "usage.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace parvix::cli {

const char* const kExportUsage =
    "       parvix-cli export PATH [load options] --format bom|placement|netlist|ipc356\n"
    "                  [--units mil|inch|mm|um] [--per-part] -o FILE|-\n"
    "                  (--units: the board's unit, guessed from its extent when not given;\n"
    "                  --per-part: a bill of materials with one row per part)\n";

ExportArgs parseExportArgs(const QStringList& args) {
    ExportArgs e;
    // ExportArgs starts as Bom, so this flag is the only way to tell a missing --format from
    // `--format bom`.
    bool formatGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--format")) {
            const QString value = optionValue(args, i);
            const auto format = formatOfName(value.toStdString());
            if (!format)
                throw UsageError(("--format wants bom, placement, netlist or ipc356, not \"" +
                                  value + "\"")
                                     .toStdString());
            e.format = *format;
            formatGiven = true;
        } else if (a == QLatin1String("--units")) {
            const QString value = optionValue(args, i);
            e.units = unitOfName(value.toStdString());
            // An unknown unit name leaves `units` empty and is refused here; an absent --units
            // leaves it empty without error.
            if (!e.units)
                throw UsageError(
                    ("--units wants mil, inch, mm or um, not \"" + value + "\"").toStdString());
        } else if (a == QLatin1String("--per-part")) {
            e.perPart = true;
        } else if (a == QLatin1String("-o")) {
            e.output = optionValue(args, i);
            // An empty value, as in `-o ""`, is refused, so that an empty `output` can stand for a
            // missing -o below.
            if (e.output.isEmpty())
                throw UsageError("-o wants a file name, or - for standard output");
        } else {
            throw UsageError(("unexpected argument " + a).toStdString());
        }
    }
    if (!formatGiven)
        throw UsageError("missing --format");
    if (e.output.isEmpty())
        throw UsageError("missing -o FILE (or -o - for standard output)");
    // Checked after the loop, so the order of --per-part and --format does not matter.
    if (e.perPart && e.format != ExportFormat::Bom)
        throw UsageError("--per-part is for --format bom only");
    return e;
}

void runExportCommand(const Board& board, const QString& layoutPath, const ExportArgs& args) {
    ExportOptions options;
    options.format = args.format;
    options.perPart = args.perPart;
    // The job name is only the layout's file name, without its folder.
    options.jobName = QFileInfo(layoutPath).fileName();
    options.units = args.units;
    if (!options.units) {
        // The extent printed is BoardMax minus BoardMin on each axis: a board from (0,0) to
        // (4000,3000) prints "4000 x 3000".
        options.units = guessUnits(board);
        if (options.units)
            std::fprintf(stderr,
                         "export: the board's units taken to be %s (a guess from its extent, "
                         "%g x %g); --units says otherwise\n",
                         std::string(unitName(*options.units)).c_str(),
                         double(board.BoardMax.x) - double(board.BoardMin.x),
                         double(board.BoardMax.y) - double(board.BoardMin.y));
        else
            std::fprintf(stderr, "export: the board has no extent to guess its units from\n");
    }
    // Only the test netlist needs units; the other formats are written without them when the guess
    // fails.
    if (args.format == ExportFormat::Ipc356 && !options.units)
        throw Error(QStringLiteral("The test netlist needs the board's units: give --units"));

    if (args.output == QLatin1String("-")) {
        // A QFile opened on the stdout handle lets writeExport write to standard output as it
        // writes to a file; flush surfaces a failed write as an Error.
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            throw Error(QStringLiteral("Cannot write to standard output: %1")
                            .arg(out.errorString()));
        writeExport(board, options, out);
        if (!out.flush())
            throw Error(QStringLiteral("Cannot write to standard output: %1")
                            .arg(out.errorString()));
        return;
    }
    // An export goes only where it was asked to, and never over the layout it was made from (nor
    // any of its tables).
    const QFileInfo target(args.output);
    const QFileInfo layout(layoutPath);
    // The canonical paths are compared only when both files exist, since canonicalFilePath is
    // empty for a missing file and two missing files would otherwise match. isLayoutFile covers
    // the tables the board was loaded from.
    if ((target.exists() && layout.exists() &&
         target.canonicalFilePath() == layout.canonicalFilePath()) ||
        isLayoutFile(board, args.output))
        throw Error(
            QStringLiteral("%1 is the layout itself or one of its tables: the export is not "
                           "written over it")
                .arg(args.output));
    exportToFile(board, options, args.output);
}

} // namespace parvix::cli
