/*
 * Parses the schematic-find arguments and answers them through the schematic module; a password
 * named by --password-file is read here into a copy of the request before the module searches the
 * PDF.
 */
#include "schematicfindcommand.h"

#include "core/errors.h"
#include "inputopen.h"
#include "usage.h"

namespace parvix::cli {

const char* const kSchematicFindUsage =
    "       parvix-cli schematic-find PDF TEXT [--whole-word] [--match-case] "
    "[--password-file FILE]\n";

SchematicFindArgs parseSchematicFindArgs(const QStringList& args) {
    SchematicFindArgs s;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--whole-word"))
            s.request.wholeWord = true;
        else if (a == QLatin1String("--match-case"))
            s.request.matchCase = true;
        else if (a == QLatin1String("--password-file"))
            s.passwordFile = optionValue(args, i);
        else if (a.startsWith(QLatin1String("--")) || positional.size() == 2)
            throw UsageError(("unexpected argument " + a).toStdString());
        else
            positional.append(a);
    }
    if (positional.isEmpty())
        throw UsageError("missing PDF");
    // TEXT made only of white space counts as missing, though a valid TEXT is kept untrimmed.
    if (positional.size() < 2 || positional[1].trimmed().isEmpty())
        throw UsageError("missing TEXT");
    s.request.pdf = positional[0];
    s.request.text = positional[1];
    return s;
}

QJsonObject schematicFindAnswer(const SchematicFindArgs& args) {
    SchematicFindRequest request = args.request;
    if (!args.passwordFile.isEmpty())
        request.password = QString::fromUtf8(passwordFromFile(args.passwordFile));
    QJsonObject answer;
    QString error;
    // The module's false becomes a FileError naming the PDF, carrying the module's message.
    if (!schematicModule().find(request, &answer, &error))
        throw FileError(error, request.pdf);
    return answer;
}

} // namespace parvix::cli
