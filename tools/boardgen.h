#pragma once

/// @brief Synthetic board generator: writes a layout of any size as the exported "!"-tables the
/// viewer reads (neutral, layer, pad, wiring and graphics, symbol, component, bill of materials).
/// Deterministic for a seed; coordinates in mils; CR LF line ends like real exports.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace parvix::gen {

/// The three ways a layout's neutral table is named; the companions follow its name.
enum class Naming {
    Rte,    ///< board.RTE with board.brd, board.pad, board.sym
    RteTxt, ///< board_rte.txt with board_brd.txt, board_pad.txt, board_sym.txt
    Pins,   ///< pins.txt with layers.txt, pads.txt, geoms.txt, comps.txt, props.txt
};

struct Options {
    std::uint64_t seed = 1;
    int layers = 4; ///< copper layers, 1..99
    int parts = 40;
    int pins = 160; ///< total pins over all parts (at least one per part)
    int vias = 60;
    std::int64_t lines = 600; ///< etch lines and arcs over all copper layers
    Naming naming = Naming::RteTxt;
    std::string base = "board"; ///< file stem for the Rte and RteTxt forms
    bool bom = true;            ///< also write "<base>.BOM"
    /// The wiring table's etch rows of all nets and layers in an order shuffled for the seed
    /// (the header and the outline rows stay in front), instead of net by net in runs of one
    /// layer as exports mostly write them. The board is the same; the other tables are the same
    /// bytes.
    bool interleave = false;
};

/// The big board the benchmarks and the memory tool load: 20 copper layers, 30,000 parts, 120,000
/// pins, 60,000 vias and 1,500,000 etch elements (about 210 MB of tables).
inline Options bigBoard() {
    Options o;
    o.layers = 20;
    o.parts = 30000;
    o.pins = 120000;
    o.vias = 60000;
    o.lines = 1500000;
    return o;
}

/// One generated table: its file or member name and its bytes.
struct File {
    std::string name;
    std::string bytes;
};

/// Name of the neutral table for the options' naming form.
std::string neutralName(const Options& o);

/// Generates every table of the layout in memory.
std::vector<File> generate(const Options& o);

/// Generates every table and hands each one to `sink` as it is finished (keeps at most one table
/// in memory).
void generate(const Options& o, const std::function<void(const File&)>& sink);

/// Writes the layout's tables into a folder (created when missing). Returns the neutral file's
/// path.
std::string writeFolder(const Options& o, const std::string& folder);

/// How writeZip stores its members.
struct ZipOptions {
    std::string password; ///< not empty: every member uses the traditional ZIP password encryption
    bool store = false;   ///< store the bytes as they are instead of deflating them
};

/// Writes files as the members of a new ZIP archive, in the given order (an existing file is
/// replaced, missing folders are created). Throws std::runtime_error when it cannot be written.
void writeZip(const std::string& path, const std::vector<File>& files, const ZipOptions& zip = {});

/// Writes the layout's tables into a new ZIP archive. Returns the neutral member's name.
std::string writeArchive(const Options& o, const std::string& path, const ZipOptions& zip = {});

} // namespace parvix::gen
