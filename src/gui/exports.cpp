/*
 * Builds the export of the loaded layout: the suggested file name, save filter and title of each
 * format, the options dialog that asks for the board's unit and the per-part choice, and
 * Exports::run. Run gathers a request, asks GuiInteraction for the choice, refuses to write over
 * the layout's own file, then calls the core's exportToFile under a window-modal progress dialog.
 * The progress callback turns the core's done and total counts into thousandths and copies the
 * dialog's Cancel into the atomic flag handed to the core through ExportControl. The status bar
 * then reports the file as written, cancelled or failed.
 */
#include "exports.h"

#include "boardhost.h"
#include "guiinteraction.h"
#include "texts.h"

#include "core/errors.h"
#include "core/io/inputnames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <utility>

namespace parvix {

// completeBaseName keeps everything before the last dot, so "rev.2.zip" gives "rev.2" and then
// "rev.2-bom.csv"; an empty path has no base name and falls back to "board".
QString suggestedExportName(const QString& layoutPath, ExportFormat format) {
    QString base = QFileInfo(layoutPath).completeBaseName();
    if (base.isEmpty())
        base = QStringLiteral("board");
    switch (format) {
    case ExportFormat::Bom:
        return base + QStringLiteral("-bom.csv");
    case ExportFormat::Placement:
        return base + QStringLiteral("-placement.csv");
    case ExportFormat::Netlist:
        return base + QStringLiteral("-netlist.csv");
    case ExportFormat::Ipc356:
        return base + QStringLiteral(".ipc");
    }
    // Reached only for a value outside the four listed formats, which gets the bare base name.
    return base;
}

QString exportFilter(ExportFormat format) {
    if (format == ExportFormat::Ipc356)
        return QStringLiteral("IPC-D-356A netlists (*.ipc *.356);;All files (*)");
    return QStringLiteral("CSV files (*.csv);;All files (*)");
}

QString exportTitle(ExportFormat format) {
    switch (format) {
    case ExportFormat::Bom:
        return QStringLiteral("Bill of materials (CSV)");
    case ExportFormat::Placement:
        return QStringLiteral("Placement (CSV)");
    case ExportFormat::Netlist:
        return QStringLiteral("Netlist (CSV)");
    case ExportFormat::Ipc356:
        return QStringLiteral("Test netlist (IPC-D-356A)");
    }
    return {};
}

ExportOptionsDialog::ExportOptionsDialog(const ExportRequest& request, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ExportOptionsDialog"));
    setWindowTitle(QStringLiteral("Export %1").arg(exportTitle(request.format)));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    UnitCombo = new QComboBox(this);
    UnitCombo->setObjectName(QStringLiteral("UnitCombo"));
    // Each unit is stored as its item's data, so units() reads it back and findData can preselect
    // it by value.
    const std::pair<BoardUnit, const char*> units[] = {{BoardUnit::Mil, "mils"},
                                                       {BoardUnit::Inch, "inches"},
                                                       {BoardUnit::Millimetre, "millimetres"},
                                                       {BoardUnit::Micrometre, "micrometres"}};
    for (const auto& [unit, name] : units)
        UnitCombo->addItem(QString::fromLatin1(name), static_cast<int>(unit));
    // Without a guess, as for a board with no extent, mils are preselected.
    const BoardUnit preselected = request.guessedUnits.value_or(BoardUnit::Mil);
    UnitCombo->setCurrentIndex(UnitCombo->findData(static_cast<int>(preselected)));
    form->addRow(QStringLiteral("The layout's &coordinates are in:"), UnitCombo);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(request.guessedUnits
                       ? QStringLiteral("(The tables do not say; this is a guess from the board's "
                                        "size.)")
                       : QStringLiteral("(The tables do not say, and the board has no extent to "
                                        "guess from.)"),
                   this));
    PerPartCheckBox = new QCheckBox(QStringLiteral("&One row per part"), this);
    PerPartCheckBox->setObjectName(QStringLiteral("PerPartCheckBox"));
    // The box exists for every format but is shown only for the bill of materials.
    PerPartCheckBox->setVisible(request.format == ExportFormat::Bom);
    layout->addWidget(PerPartCheckBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

BoardUnit ExportOptionsDialog::units() const {
    return static_cast<BoardUnit>(UnitCombo->currentData().toInt());
}

bool ExportOptionsDialog::perPart() const {
    // The tick counts only while the box is shown, so for any other format perPart is false even
    // if the box was ticked.
    return !PerPartCheckBox->isHidden() && PerPartCheckBox->isChecked();
}

Exports::Exports(BoardHost& host, GuiInteraction& ui, QWidget& parent)
    : mHost(host), mUi(ui), mParent(parent) {}

void Exports::run(ExportFormat format) {
    const Board& board = mHost.board();
    ExportRequest request;
    request.format = format;
    request.guessedUnits = guessUnits(board);
    const QFileInfo layout(board.NeuContainerPath);
    // The suggestion sits in the layout's own folder, named after the layout.
    request.suggestedPath =
        QDir(layout.absolutePath()).filePath(suggestedExportName(board.NeuContainerPath, format));
    const std::optional<ExportChoice> choice = mUi.chooseExport(request);
    // Cancelling either dialog, or an empty path, ends the export with nothing written and no
    // status text.
    if (!choice || choice->path.isEmpty())
        return;
    const QString shown = displayName(QDir::toNativeSeparators(choice->path));
    // Writing over the layout's own file is refused with an error box before anything is opened.
    if (isLayoutFile(board, choice->path)) {
        mUi.error(texts::exportOverLayout(shown));
        return;
    }

    ExportOptions options;
    options.format = format;
    options.units = choice->units;
    // Only the bill of materials has a per-part form, so the flag is forced off for other formats
    // whatever the choice says.
    options.perPart = choice->perPart && format == ExportFormat::Bom;
    options.jobName = layout.fileName();

    // The progress shows in thousandths: the rows of a big board do not fit the dialog's int.
    QProgressDialog progress(texts::exportWriting(shown), QStringLiteral("Cancel"), 0, 1000,
                             &mParent);
    progress.setWindowTitle(texts::kMainCaption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(progressDelay);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    std::atomic<bool> cancel{false};
    ExportControl control;
    control.cancel = &cancel;
    control.progress = [&](std::uint64_t done, std::uint64_t total) {
        // For 2,500 rows done of 10,000 the value is 250. A zero total gives 0 rather than
        // dividing by zero, and the cap at 999 keeps the bar short of full until the dialog is
        // closed.
        const auto value = total == 0 ? 0 : static_cast<int>(done * 1000 / total);
        progress.setValue(std::min(value, 999));
        // Events are processed only once the dialog has appeared after progressDelay, so a short
        // export never re-enters the event loop; processing them is what lets a Cancel click
        // register.
        if (progress.isVisible())
            QCoreApplication::processEvents();
        // The dialog's Cancel is copied into the flag the core was given, so the core learns of it
        // only at its next progress call.
        if (progress.wasCanceled())
            cancel = true;
    };

    ExportOutcome outcome = ExportOutcome::Cancelled;
    try {
        outcome = exportToFile(board, options, choice->path, control);
    } catch (const Error& e) {
        progress.close();
        mHost.setStatusText(0, texts::exportFailed(shown));
        mUi.error(e.message());
        return;
    }
    progress.close();
    // Any outcome other than Written is reported as cancelled.
    mHost.setStatusText(0, outcome == ExportOutcome::Written ? texts::exportWritten(shown)
                                                             : texts::exportCancelled(shown));
}

} // namespace parvix
