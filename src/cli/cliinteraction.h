#pragma once

/// @brief The command-line tool's answers to a load's questions: fixed by its flags. Messages
/// the viewer would show in a box are collected for the report.

#include "core/load/interaction.h"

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

    bool confirm(const QString& question) override;
    void information(const QString& message) override { messages << message; }
    void setNetNames(const std::vector<std::string>& names) override { netNames = names; }
};

} // namespace parvix::cli
