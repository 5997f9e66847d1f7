#pragma once

/// @brief The command-line tool's answers to a load's questions: fixed by its flags. Messages
/// the viewer would show in a box are collected for the report.

#include "core/interaction.h"
#include "core/io/choicemodel.h"

#include <QStringList>

namespace parvix::cli {

class CliInteraction : public Interaction {
public:
    /// The answer to "Show them?" (values of a layout without a bill of materials).
    bool showValues = true;
    /// Every message the load showed, in order.
    QStringList messages;
    /// The net names the load handed to the net drop-down.
    std::vector<std::string> netNames;

    /// The answers to the choice dialog (--neutral, --bom); empty: see chooseInputs().
    QString neutralChoice;
    QString bomChoice;

    bool confirm(const QString& question) override;
    /// Picks the neutral entry named by neutralChoice (else the preselected or only one; several
    /// and none preselected is an error listing them) and the bill of materials named by
    /// bomChoice (else none). A name not offered is an error listing the candidates.
    bool chooseInputs(ChoiceModel& model) override;
    void information(const QString& message) override { messages << message; }
    void setNetNames(const std::vector<std::string>& names) override { netNames = names; }

    /// Shows the wiring reader's progress on standard error (when it is a terminal).
    bool progressOnTerminal = false;
    void showProgress(const QString& text) override;
    void hideProgress() override;
};

} // namespace parvix::cli
