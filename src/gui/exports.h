#pragma once

/// @brief File › "Export": the bill of materials, placement, netlist and IPC-D-356A test netlist
/// of the loaded layout written to a file the user chooses. Each asks for the board's unit (and,
/// for the bill of materials, whether it has a row per part) in ExportOptionsDialog, then for the
/// file in the standard save dialog; both come from GuiInteraction::chooseExport, which tests
/// answer. The file is written whole or not at all (the core's exportToFile), with a progress
/// dialog on long exports whose Cancel stops the export.

#include "core/export/boardexport.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QWidget;

namespace parvix {

class BoardHost;
class GuiInteraction;

/// What the export's dialogs are asked: the format, the unit guessed from the board's extent (none
/// for a board without one) and the file suggested (the layout's folder and name).
struct ExportRequest {
    ExportFormat format = ExportFormat::Bom;
    std::optional<BoardUnit> guessedUnits;
    QString suggestedPath;
};

/// The user's answers: the file to write and the options to write it with.
struct ExportChoice {
    QString path;
    BoardUnit units = BoardUnit::Mil;
    bool perPart = false;
};

/// The file name an export of `format` is suggested under for a layout named `layoutPath`:
/// the layout's base name with the format's ending ("board-bom.csv", "board.ipc").
QString suggestedExportName(const QString& layoutPath, ExportFormat format);
/// The save dialog's filter of a format.
QString exportFilter(ExportFormat format);
/// The menu item's text of a format, without the ellipsis ("Bill of materials (CSV)").
QString exportTitle(ExportFormat format);

/// @brief The options of one export: the board's unit (the guess preselected) and, for the bill
/// of materials, "One row per part".
class ExportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    ExportOptionsDialog(const ExportRequest& request, QWidget* parent = nullptr);

    BoardUnit units() const;
    bool perPart() const;

    QComboBox* UnitCombo = nullptr;
    QCheckBox* PerPartCheckBox = nullptr;
};

/// @brief Runs the exports of the File menu on the host's board.
class Exports {
public:
    /// `ui` asks for the options and the file and shows errors; `parent` owns the progress dialog.
    Exports(BoardHost& host, GuiInteraction& ui, QWidget& parent);

    /// One export: the dialogs, then the file written; an error box naming the file when it
    /// cannot be, and the status bar saying what became of it.
    void run(ExportFormat format);

    /// How long an export runs before its progress dialog shows, in milliseconds.
    int progressDelay = 500;

private:
    BoardHost& mHost;
    GuiInteraction& mUi;
    QWidget& mParent;
};

} // namespace parvix
