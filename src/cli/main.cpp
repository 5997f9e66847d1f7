// parvix-cli: the scripting face of the viewer.
//
//   parvix-cli info PATH [--neutral NAME] [--bom NAME] [--password-file FILE] [--hide-values]
//                        [--list-nets]
//
// Loads what a layout holds and prints one JSON object on standard output. PATH is a file in the
// layout's folder or its archive; --neutral and --bom answer the choice of neutral file and bill
// of materials. Encrypted archives use PARVIX_ARCHIVE_PASSWORD, else the built-in password, or
// the first line of FILE. Errors go to standard error as "error: <message>" with a non-zero exit
// status.

#include "cliinteraction.h"
#include "inputopen.h"
#include "core/errors.h"
#include "core/io/bytestream.h"
#include "core/model/board.h"
#include "core/parsers/neutralparser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <optional>

using namespace parvix;

namespace {

constexpr const char* kUsage =
    "usage: parvix-cli info PATH [--neutral NAME] [--bom NAME] [--password-file FILE]\n"
    "                            [--hide-values] [--list-nets]\n";

struct InfoOptions {
    QString path;
    QString neutral;
    QString bom;
    QString passwordFile;
    bool hideValues = false;
    bool listNets = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

InfoOptions parseInfo(const QStringList& args) {
    InfoOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError(("missing value for " + a).toStdString());
            return args[++i];
        };
        if (a == "--neutral")
            o.neutral = value();
        else if (a == "--bom")
            o.bom = value();
        else if (a == "--password-file")
            o.passwordFile = value();
        else if (a == "--hide-values")
            o.hideValues = true;
        else if (a == "--list-nets")
            o.listNets = true;
        else if (a.startsWith("--"))
            throw UsageError(("unknown option " + a).toStdString());
        else if (o.path.isEmpty())
            o.path = a;
        else
            throw UsageError(("unexpected argument " + a).toStdString());
    }
    if (o.path.isEmpty())
        throw UsageError("missing PATH");
    return o;
}

QJsonValue text(const std::string& s) {
    return QJsonValue(toQString(s));
}

int runInfo(const InfoOptions& opt) {
    cli::CliInteraction ui;
    ui.showValues = !opt.hideValues;
    ui.neutralChoice = opt.neutral;
    ui.bomChoice = opt.bom;
    Board board;

    ArchiveSettings archive = cli::archiveSettings(opt.passwordFile);
    tstreams input = cli::openInput(opt.path, ui, archive);
    board.NeuFileName = input.neutralName();
    board.NeuContainerPath = input.neutralContainer();
    board.BomFileName = input.bomName();
    board.BomContainerPath = input.bomContainer();
    parseNeutral(board, input.neutralInput(), ui);

    QJsonObject out;
    out["neutral_file"] = board.NeuFileName;
    out["bom_file"] = board.BomFileName;
    out["neutral_container"] = board.NeuContainerPath;
    out["bom_container"] = board.BomContainerPath;
    out["values_hidden"] = board.ValuesHidden;
    out["nets"] = static_cast<qint64>(board.NetList.size());
    out["pins"] = static_cast<qint64>(board.PinStore.size());
    out["vias"] = static_cast<qint64>(board.ViaStore.size());
    out["pad_stacks"] = static_cast<qint64>(board.PadStackList.size());
    if (opt.listNets) {
        QJsonArray names;
        for (const std::string& n : ui.netNames)
            names.append(text(n));
        out["net_names"] = names;
    }
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    try {
        if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
            std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
            return args.isEmpty() ? 2 : 0;
        }
        const QString command = args.takeFirst();
        if (command == "info")
            return runInfo(parseInfo(args));
        throw UsageError(("unknown command " + command).toStdString());
    } catch (const UsageError& e) {
        std::fprintf(stderr, "error: %s\n%s", e.what(), kUsage);
        return 2;
    } catch (const Error& e) {
        std::fprintf(stderr, "error: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
