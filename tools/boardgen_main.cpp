// parvix-gen: writes a synthetic layout into a folder or a ZIP archive.
//
//   parvix-gen OUT [--seed N] [--layers N] [--parts N] [--pins N] [--vias N] [--lines N]
//                  [--naming rte|rtetxt|pins] [--base NAME] [--no-bom] [--interleave]
//                  [--encrypt | --no-encrypt] [--store]
//
// OUT is a folder, or an archive when its extension begins with ".zip". Members of ".zips",
// ".zip-px" and other non-".zip" archives are encrypted with the archive password setting (the
// built-in one, or PARVIX_ARCHIVE_PASSWORD); --encrypt / --no-encrypt decide otherwise. --store
// keeps the members uncompressed. --interleave writes the wiring table's etch rows of all nets
// and layers in a shuffled order (the same board).

#include "boardgen.h"

#include "core/io/archivesettings.h"
#include "core/io/inputnames.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    using namespace parvix::gen;
    Options o;
    std::string out;
    int encrypt = -1; // -1: decided by the extension
    bool store = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc)
                    throw std::invalid_argument("missing value for " + a);
                return argv[++i];
            };
            if (a == "--seed")
                o.seed = std::stoull(value());
            else if (a == "--layers")
                o.layers = std::stoi(value());
            else if (a == "--parts")
                o.parts = std::stoi(value());
            else if (a == "--pins")
                o.pins = std::stoi(value());
            else if (a == "--vias")
                o.vias = std::stoi(value());
            else if (a == "--lines")
                o.lines = std::stoll(value());
            else if (a == "--base")
                o.base = value();
            else if (a == "--no-bom")
                o.bom = false;
            else if (a == "--interleave")
                o.interleave = true;
            else if (a == "--encrypt")
                encrypt = 1;
            else if (a == "--no-encrypt")
                encrypt = 0;
            else if (a == "--store")
                store = true;
            else if (a == "--naming") {
                const std::string v = value();
                if (v == "rte")
                    o.naming = Naming::Rte;
                else if (v == "rtetxt")
                    o.naming = Naming::RteTxt;
                else if (v == "pins")
                    o.naming = Naming::Pins;
                else
                    throw std::invalid_argument("unknown naming " + v);
            } else if (!a.empty() && a[0] != '-' && out.empty())
                out = a;
            else
                throw std::invalid_argument("unexpected argument " + a);
        }
        if (out.empty())
            throw std::invalid_argument("missing OUT");
        const QString outPath = QString::fromLocal8Bit(out.c_str());
        if (!parvix::isArchivePath(outPath)) {
            std::puts(writeFolder(o, out).c_str());
            return 0;
        }
        if (encrypt < 0)
            encrypt = QFileInfo(outPath).suffix().compare(QStringLiteral("zip"),
                                                          Qt::CaseInsensitive) != 0;
        ZipOptions zo;
        zo.store = store;
        if (encrypt)
            zo.password = parvix::ArchiveSettings::fromEnvironment().password.toStdString();
        const std::string member = writeArchive(o, out, zo);
        std::printf("%s:%s\n", out.c_str(), member.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "error: %s\nusage: parvix-gen OUT [--seed N] [--layers N] [--parts N] "
                     "[--pins N] [--vias N] [--lines N] [--naming rte|rtetxt|pins] [--base NAME] "
                     "[--no-bom] [--interleave] [--encrypt|--no-encrypt] [--store]\n",
                     e.what());
        return 2;
    }
}
