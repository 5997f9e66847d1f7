/*
 * Collects the load options every layout command shares and runs the load with them. takeLoadFlags
 * strips those options and the first bare argument, the PATH, from the argument list and leaves
 * the rest to the command. loadLayout copies the flags into the CliInteraction that answers the
 * loader's questions and turns a folder into its neutral file. It loads through GlobFileOpen and
 * turns any outcome other than Loaded into an Error. Afterwards it checks that the neutral file
 * and bill of materials named on the command line were the ones used.
 */
#include "loadcommand.h"

#include "core/errors.h"
#include "core/io/bytestream.h"
#include "core/io/inputnames.h"
#include "inputopen.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace parvix::cli {

LoadFlags takeLoadFlags(QStringList& args) {
    LoadFlags f;
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&] { return optionValue(args, i); };
        if (a == QLatin1String("--neutral"))
            f.neutral = value();
        else if (a == QLatin1String("--bom"))
            f.bom = value();
        else if (a == QLatin1String("--password-file"))
            f.passwordFile = value();
        else if (a == QLatin1String("--hide-values"))
            f.hideValues = true;
        else if (a == QLatin1String("--extended-area"))
            f.extendedArea = true;
        else if (!a.startsWith(QLatin1String("-")) && f.path.isEmpty())
            f.path = a;
        else
            rest << a;
    }
    if (f.path.isEmpty())
        throw UsageError("missing PATH");
    // `args` is replaced by what the load did not take, which is how the caller's own parser sees
    // only its options.
    args = rest;
    return f;
}

LoadResult loadLayout(Board& board, const LoadFlags& flags, CliInteraction& ui) {
    ui.showValues = !flags.hideValues;
    ui.neutralChoice = flags.neutral;
    ui.bomChoice = flags.bom;
    // isatty is nonzero only when standard error is a terminal, so redirecting it turns
    // progressOnTerminal off.
    ui.progressOnTerminal = isatty(fileno(stderr)) != 0;

    // A layout's folder opens through its first neutral file, as the viewer opens it.
    QString path = flags.path;
    if (QFileInfo(path).isDir()) {
        path = neutralFileInFolder(flags.path);
        if (path.isEmpty())
            throw FileError(QStringLiteral("No neutral file found in folder \"%1\"")
                                .arg(displayName(QDir::toNativeSeparators(flags.path))),
                            flags.path);
    }
    requireRegularFile(path);
    const QFileInfo info(path);

    LoadContext context;
    context.archive = archiveSettings(flags.passwordFile);
    LoadOptions options;
    options.extendedArea = flags.extendedArea;
    // The absolute path is passed, whatever relative path or folder was given.
    LoadResult result = GlobFileOpen(board, info.absoluteFilePath(), ui, context, options);

    // The messages use "\r" as a line break, and each is printed with "\n" in its place.
    const auto shownMessages = [&] {
        for (const QString& m : ui.messages)
            std::fprintf(
                stderr, "%s\n",
                QString(m).replace(QLatin1Char('\r'), QLatin1Char('\n')).toLocal8Bit().constData());
    };
    switch (result.outcome) {
    case LoadOutcome::Loaded:
        break;
    case LoadOutcome::Failed:
        shownMessages();
        throw Error(result.error);
    // Cancelled and Stopped give one error that quotes the last message, with its "\r" turned to
    // spaces so that it stays on one line.
    case LoadOutcome::Cancelled:
    case LoadOutcome::Stopped:
        shownMessages();
        throw Error(
            ui.messages.isEmpty()
                ? QStringLiteral("The load stopped: no neutral file was chosen")
                : QStringLiteral("The load stopped after: ") +
                      QString(ui.messages.last()).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    }
    // Without a question (one candidate, no bill of materials) the flags were not looked at.
    if (!flags.neutral.isEmpty() &&
        board.NeuFileName.compare(flags.neutral, Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("No neutral file \"%1\" to choose; the candidate is: %2")
                        .arg(flags.neutral, board.NeuFileName));
    // A --bom naming a file fails when the load used no bill of materials; ChoiceModel::kNoBom
    // asks for none, so it passes.
    if (!flags.bom.isEmpty() && flags.bom != ChoiceModel::kNoBom && board.BomFileName.isEmpty())
        throw Error(
            QStringLiteral("No bill of materials \"%1\" to choose; there is none").arg(flags.bom));
    // Reached only for a Loaded outcome whose neutral file and bill of materials match the flags.
    return result;
}

} // namespace parvix::cli
