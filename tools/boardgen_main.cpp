// parvix-gen: writes a synthetic layout into a folder.
//
//   parvix-gen OUTDIR [--seed N] [--layers N] [--parts N] [--pins N] [--vias N] [--lines N]
//                     [--naming rte|rtetxt|pins] [--base NAME] [--no-bom]

#include "boardgen.h"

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
            throw std::invalid_argument("missing OUTDIR");
        std::puts(writeFolder(o, out).c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\nusage: parvix-gen OUTDIR [--seed N] [--layers N] [--parts N] "
                             "[--pins N] [--vias N] [--lines N] [--naming rte|rtetxt|pins] [--base NAME] "
                             "[--no-bom]\n",
                     e.what());
        return 2;
    }
}
