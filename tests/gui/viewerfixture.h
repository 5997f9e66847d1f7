#pragma once

/// @brief The viewer as the widget tests drive it: a main window whose dialogs are answered by
/// the test, and a generated layout to load into it.

#include "boardgen.h"
#include "gui/commandpanel.h"
#include "gui/guiinteraction.h"
#include "gui/mainactions.h"
#include "gui/mainform.h"
#include "gui/mdichild.h"

#include "core/io/choicemodel.h"

#include <QPrinter>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace parvix::test {

/// Answers the viewer's dialogs from the test and records what they showed.
class TestUi : public GuiInteraction {
public:
    std::deque<bool> answers;
    QStringList questions;
    QStringList messages;
    QStringList errors;
    std::optional<QString> file;
    std::function<bool(ChoiceModel&)> choose;

    bool confirm(const QString& q) override;
    void information(const QString& m) override { messages << m; }
    void error(const QString& m) override { errors << m; }
    std::optional<QString> chooseFile(const OpenFileRequest&) override { return file; }
    bool chooseInputs(ChoiceModel& m) override;

    /// Plays the user in the print dialog (none: Cancel); the orientation of the printer as each
    /// print dialog opened.
    std::function<bool(QPrinter&)> print;
    std::vector<QPageLayout::Orientation> printDialogs;
    bool choosePrinter(QPrinter& printer, const QString& title) override;

    /// Plays the user in an export's options and save dialogs (none: Cancel); the requests they
    /// were opened with.
    std::function<std::optional<ExportChoice>(const ExportRequest&)> exportTo;
    std::vector<ExportRequest> exportRequests;
    std::optional<ExportChoice> chooseExport(const ExportRequest& request) override;

    /// The answer of the "Compare with..." dialog (none: Cancel) and how often it was asked.
    std::optional<QString> compareFile;
    int compareDialogs = 0;
    std::optional<QString> chooseCompareFile(const QString&) override {
        ++compareDialogs;
        return compareFile;
    }

    /// The answer of the schematic's open dialog (none: Cancel).
    std::optional<QString> schematicFile;
    std::optional<QString> chooseSchematicFile(const QString&) override { return schematicFile; }
    /// The passwords typed for a PDF, in turn (none left: Cancel), and for each question whether
    /// it came after a wrong password.
    std::deque<QString> pdfPasswords;
    std::vector<bool> passwordQuestions;
    std::optional<QString> askPdfPassword(const QString&, bool again) override {
        passwordQuestions.push_back(again);
        if (pdfPasswords.empty())
            return std::nullopt;
        QString typed = pdfPasswords.front();
        pdfPasswords.pop_front();
        return typed;
    }
};

/// A small generated layout in a temporary folder; returns its neutral file.
QString makeLayout(const QTemporaryDir& dir, gen::Options o = {});

/// Picks the last bill of materials in the choice dialog and presses OK.
bool chooseLastBom(ChoiceModel& m);

class Viewer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { mMain.reset(); }

    /// Loads a generated board (with its bill of materials chosen in the dialog).
    void load(gen::Options o = {});
    TMDIChild* active() { return mMain->activeBoardWindow(); }
    CommandPanel& bar() { return mMain->commandPanel(); }
    MainActions& acts() { return mMain->actions(); }

    QTemporaryDir mDir;
    TestUi* mUi = nullptr;
    std::unique_ptr<TMainForm> mMain;
};

} // namespace parvix::test
