/*
 * Runs the load of one layout in a fixed order. It opens the inputs and parses the neutral table
 * while taking its content key. It then reads the companion layer, pad and wiring tables found
 * beside that table, and for a pins-named file the symbol and component tables. Last it reconciles
 * the bill of materials and prepares the view. Every exception from these steps becomes a
 * LoadOutcome with an optional message in the returned LoadResult. readWiringAgain repeats only
 * the wiring step. Both hold the busy pointer through a scope guard and work on a copy of the
 * context's archive settings.
 */
#include "loadsequence.h"

#include "../errors.h"
#include "../interaction.h"
#include "../io/inputnames.h"
#include "../io/tstreams.h"
#include "../io/twstream.h"
#include "../model/text.h"
#include "../notes/contentkey.h"
#include "../parsers/componentreaders.h"
#include "../parsers/layerreader.h"
#include "../parsers/neutralparser.h"
#include "../parsers/padreader.h"

#include <QScopeGuard>

#include <algorithm>
#include <new>

namespace parvix {

const QString kNoWiringWarning = QStringLiteral(
    "Warning W1: No wiring information found.\rSee details under \"?\"/\"Warnings\"");

namespace {

/// A companion locator whose table was found, or a quiet stop (its message was shown).
twstream locate(const Board& board, const char* kind, Interaction& ui, ArchiveSettings& archive) {
    twstream table = twstream::Create(board.NeuContainerPath, QString::fromLatin1(kind),
                                      board.NeuFileName, ui, archive);
    // A null stream means Create has already shown its message, so LoadAbort ends the load as
    // Stopped without a second box.
    if (!table.Stream())
        throw LoadAbort();
    return table;
}

// The TableInput holds the twstream's stream, so each caller keeps the twstream alive in its own
// block while a reader uses it.
TableInput inputOf(const twstream& table) {
    return TableInput{table.Path(), table.Name(), table.Stream()};
}

/// The designators sorted as the drop-down lists them. The parts were in this order before the
/// reconciliation; a part not to be placed may have lost the mark in its name since.
std::vector<std::string> sortedDesignators(std::vector<std::string> names) {
    // A stable sort keeps names that compareText ranks equal in their incoming order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return compareText(a, b) < 0;
    });
    return names;
}

} // namespace

LoadResult GlobFileOpen(Board& board, const QString& path, Interaction& ui, LoadContext& context,
                        const LoadOptions& options) {
    LoadResult result;
    ui.loadStarting();
    ui.setBusy(true);
    // The guard clears the busy pointer on every exit, including each catch below.
    const auto normalPointer = qScopeGuard([&ui] { ui.setBusy(false); });
    // Resetting first means a failed load leaves only what this load read in the board.
    board.reset();
    ui.clearPinReferences();

    // Tells a LoadAbort before the neutral stream opened (Cancelled, nothing shown) from one after
    // it (Stopped, a message was seen).
    bool neutralOpened = false;
    // A password typed for this layout serves the rest of its load, not the next layout.
    ArchiveSettings archive = context.archive;
    try {
        tstreams inputs = tstreams::Create(path, ui, archive);
        board.NeuFileName = inputs.neutralName();
        board.NeuContainerPath = inputs.neutralContainer();
        board.BomFileName = inputs.bomName();
        board.BomContainerPath = inputs.bomContainer();
        // Only a choice that listed neutral files replaces the context's, so a cancelled or empty
        // choice keeps the earlier hints.
        if (!inputs.choice().NListBox().empty())
            context.choice = inputs.choice();

        ByteStream& neutral = inputs.openNeutralStream();
        neutralOpened = true;
        // The notes' key is the neutral table's bytes, hashed as the parser reads them.
        if (const std::optional<std::string_view> bytes = neutral.memory()) {
            // With the bytes already in memory, the parser reads them as is and the key is taken
            // from the whole buffer.
            parseNeutral(board, inputs.neutralInput(), ui);
            result.neutralKey = contentKey(*bytes);
        } else {
            // Otherwise the hashing wrapper takes the key during the parser's single pass, so the
            // table is not read twice.
            HashingStream hashing(neutral);
            NeutralInput input = inputs.neutralInput();
            input.stream = &hashing;
            parseNeutral(board, input, ui);
            // Called after parsing, so the key covers the bytes the parser consumed.
            result.neutralKey = hashing.finish();
        }
        inputs.closeNeutralStream();
        // Opened now but consumed only at reconciliation, after the companion tables.
        ByteStream* bomStream = inputs.openBomStream();

        {
            // Each block closes its companion table as soon as its reader returns.
            twstream layers = locate(board, "brd", ui, archive);
            readLayerList(board, inputOf(layers));
        }
        {
            twstream pads = locate(board, "pad", ui, archive);
            readPadStacks(board, inputOf(pads));
        }
        // With an unfinished neutral table no wiring is read, WiringMatched keeps reset's false
        // and the W1 warning follows.
        if (board.NeutralFileRead) {
            twstream wiring = locate(board, "sym", ui, archive);
            parseWIR(board, inputOf(wiring), ui, options.wiring);
        }
        if (!board.WiringMatched)
            ui.information(kNoWiringWarning);
        ui.showLayerPanel();

        if (isPinsName(board.NeuFileName)) {
            // Unlike locate, a missing symbol or component table is skipped without stopping the
            // load.
            twstream symbols = twstream::Create(board.NeuContainerPath, QStringLiteral("Comp"),
                                                board.NeuFileName, ui, archive);
            if (symbols.Stream())
                readSymbolTable(board, inputOf(symbols));
            twstream components = twstream::Create(board.NeuContainerPath, QStringLiteral("Props"),
                                                   board.NeuFileName, ui, archive);
            if (components.Stream())
                readComponentTable(board, inputOf(components));
        }

        result.bom = reconcileBom(board, board.BomFileName, bomStream, ui, context.bomWarnings);
        // Built from the designators after reconciliation, so renamed parts appear under their new
        // names.
        result.pinComboItems = sortedDesignators(result.bom.designators);
        result.view = prepareVisualization(board, options.extendedArea);
        result.outcome = LoadOutcome::Loaded;
    } catch (const LoadAbort&) {
        result.outcome = neutralOpened ? LoadOutcome::Stopped : LoadOutcome::Cancelled;
    } catch (const Error& e) {
        result.outcome = LoadOutcome::Failed;
        result.error = e.message();
    } catch (const std::bad_alloc&) {
        result.outcome = LoadOutcome::Failed;
        // The layout may have come from the open dialog: name what was chosen.
        const QString& chosen = board.NeuContainerPath.isEmpty() ? path : board.NeuContainerPath;
        result.error = QStringLiteral("Not enough memory to load %1").arg(chosen);
    } catch (const std::exception& e) {
        result.outcome = LoadOutcome::Failed;
        result.error = QString::fromLocal8Bit(e.what());
    }
    // Copied on every outcome, including the failures caught above.
    result.choice = context.choice;
    return result;
}

LoadResult readWiringAgain(Board& board, Interaction& ui, LoadContext& context,
                           const WiringOptions& options) {
    LoadResult result;
    // Starting as Cancelled lets the early return report nothing.
    result.outcome = LoadOutcome::Cancelled;
    // Without a fully read neutral table there is no wiring to replace.
    if (!board.NeutralFileRead)
        return result;
    ui.setBusy(true);
    const auto normalPointer = qScopeGuard([&ui] { ui.setBusy(false); });
    ArchiveSettings archive = context.archive;
    try {
        twstream wiring = locate(board, "sym", ui, archive);
        parseWIR(board, inputOf(wiring), ui, options);
        result.outcome = LoadOutcome::Loaded;
    } catch (const LoadAbort&) {
        // The neutral table was read already, so an abort here always comes after a message.
        result.outcome = LoadOutcome::Stopped;
    } catch (const Error& e) {
        result.outcome = LoadOutcome::Failed;
        result.error = e.message();
    } catch (const std::bad_alloc&) {
        result.outcome = LoadOutcome::Failed;
        result.error = QStringLiteral("Not enough memory to load %1").arg(board.NeuContainerPath);
    } catch (const std::exception& e) {
        result.outcome = LoadOutcome::Failed;
        result.error = QString::fromLocal8Bit(e.what());
    }
    return result;
}

} // namespace parvix
