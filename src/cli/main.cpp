// parvix-cli: the scripting face of the viewer.
//
//   parvix-cli info PATH [--neutral NAME] [--bom NAME] [--hide-values] [--list-nets]
//   parvix-cli render PATH [options] -o OUT.png|OUT.pdf|OUT.svg   (see rendercommand.h)
//
// info loads what a layout holds and prints one JSON object on standard output; render draws one
// layer as a board window shows it. Errors go to standard error as "error: <message>" with a
// non-zero exit status.

#include "cliinteraction.h"
#include "rendercommand.h"
#include "core/errors.h"
#include "core/io/bytestream.h"
#include "core/model/board.h"
#include "core/parsers/neutralparser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

using namespace parvix;

namespace {

constexpr const char* kUsage =
    "usage: parvix-cli info PATH [--neutral NAME] [--bom NAME] [--hide-values] [--list-nets]\n";

void printUsage(std::FILE* to) {
    std::fputs(kUsage, to);
    std::fputs(cli::kRenderUsage, to);
}

struct InfoOptions {
    QString path;
    QString neutral;
    QString bom;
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
    Board board;

    const QFileInfo info(opt.path);
    if (!info.isFile())
        throw FileError(QStringLiteral("File not found: ") + opt.path, opt.path);
    FileStream stream(opt.path);
    NeutralInput in;
    in.containerPath = info.absoluteFilePath();
    in.fileName = info.fileName();
    in.stream = &stream;
    in.bomName = opt.bom;
    board.NeuFileName = in.fileName;
    board.NeuContainerPath = in.containerPath;
    board.BomFileName = opt.bom;
    parseNeutral(board, in, ui);

    QJsonObject out;
    out["neutral_file"] = board.NeuFileName;
    out["bom_file"] = board.BomFileName;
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

int runRender(const QStringList& args) {
    const cli::RenderArgs opt = cli::parseRenderArgs(args);
    cli::CliInteraction ui;
    Board board;
    // The board is loaded with the neutral reader only for now.
    const QFileInfo info(opt.path);
    if (!info.isFile())
        throw FileError(QStringLiteral("File not found: ") + opt.path, opt.path);
    FileStream stream(opt.path);
    NeutralInput in;
    in.containerPath = info.absoluteFilePath();
    in.fileName = info.fileName();
    in.stream = &stream;
    board.NeuFileName = in.fileName;
    board.NeuContainerPath = in.containerPath;
    parseNeutral(board, in, ui);
    cli::writeRender(board, opt);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Drawing text needs a GUI application; without a screen it draws offscreen.
    const bool render = argc > 1 && std::string_view(argv[1]) == "render";
    if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        render ? std::make_unique<QGuiApplication>(argc, argv)
               : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
            printUsage(args.isEmpty() ? stderr : stdout);
            return args.isEmpty() ? 2 : 0;
        }
        const QString command = args.takeFirst();
        if (command == "info")
            return runInfo(parseInfo(args));
        if (command == "render")
            return runRender(args);
        throw UsageError(("unknown command " + command).toStdString());
    } catch (const UsageError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        printUsage(stderr);
        return 2;
    } catch (const cli::RenderUsageError& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        printUsage(stderr);
        return 2;
    } catch (const Error& e) {
        std::fprintf(stderr, "error: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
