#pragma once

/// @brief The loading sequence: from a path (or the open dialog) to a board that is read,
/// reconciled with its bill of materials and prepared for display, in the program's fixed order.
/// UI-free: every question, message and dialog goes through the Interaction.

#include "../io/archivesettings.h"
#include "../io/choicemodel.h"
#include "../model/board.h"
#include "../parsers/bomreconcile.h"
#include "../parsers/preparation.h"
#include "../parsers/wiringreader.h"

#include <QString>

namespace parvix {

class Interaction;

/// What lives from one load to the next for the whole program run.
struct LoadContext {
    ArchiveSettings archive = ArchiveSettings::fromEnvironment();
    BomWarningState bomWarnings;
    /// The choice dialog as the last load that listed a neutral file in it left it. A load that
    /// ends before (the open dialog cancelled, nothing to choose) leaves it, hints included.
    ChoiceModel choice;
};

struct LoadOptions {
    /// "Extended Display Area (on next file open)".
    bool extendedArea = false;
    WiringOptions wiring;
};

enum class LoadOutcome {
    Loaded,    ///< the board is ready; open the windows of `view`
    Cancelled, ///< the user cancelled a dialog (or there was nothing to choose): no message
    Stopped,   ///< stopped after a message the user has seen (e.g. a missing companion table)
    Failed,    ///< an error; show `error` in an error box
};

struct LoadResult {
    LoadOutcome outcome = LoadOutcome::Failed;
    QString error;
    ViewSetup view;
    BomResult bom;
    /// The pin/part drop-down: every designator (model bytes) sorted ignoring letter case, as
    /// they are after the bill-of-materials reconciliation renamed the parts not to be placed.
    std::vector<std::string> pinComboItems;
    /// The choice dialog as the user left it (hints for "Show Neutral File Header" and
    /// "Show BOM Header"): the context's, whatever the outcome.
    ChoiceModel choice;
    /// The key of the neutral table's bytes (contentKey()) once it was read; the layout's notes
    /// are kept under it.
    QString neutralKey;
};

/// Runs the whole sequence on `board`, which it resets first. `path` is empty, a folder (the open
/// dialog starts there) or an existing file. Tables read before a stop or an error stay in the
/// board until the next reset. Never throws for a bad layout.
LoadResult GlobFileOpen(Board& board, const QString& path, Interaction& ui, LoadContext& context,
                        const LoadOptions& options = {});

/// "Open *.&wir file": reads the wiring and graphics table of the loaded layout again, found as
/// the load finds it (from NeuFileName and NeuContainerPath), in place of what the last reading
/// put into the board. The rest of the load (components, bill of materials, display area) is not
/// run again. Cancelled, doing nothing, while no neutral file was read; Stopped after the
/// missing-table message; Failed with the error. Never throws for a bad table.
LoadResult readWiringAgain(Board& board, Interaction& ui, LoadContext& context,
                           const WiringOptions& options = {});

/// The W1 warning shown when no wiring matched a copper layer.
extern const QString kNoWiringWarning;

} // namespace parvix
