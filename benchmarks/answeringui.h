#pragma once

// The viewer's dialogs answered as a user opening a board with its bill of materials answers
// them, for the benchmarks that run the viewer offscreen.

#include "core/io/choicemodel.h"
#include "gui/guiinteraction.h"

#include <QStringList>

#include <optional>

namespace parvix::bench {

class AnsweringUi : public parvix::GuiInteraction {
public:
    bool confirm(const QString&) override { return true; }
    void information(const QString&) override {}
    void error(const QString& message) override { errors << message; }
    std::optional<QString> chooseFile(const parvix::OpenFileRequest&) override {
        return std::nullopt;
    }
    bool chooseInputs(parvix::ChoiceModel& m) override {
        if (!m.BListBox().empty())
            m.BListBoxClick(static_cast<int>(m.BListBox().size()) - 1);
        m.BNZip_OKClick();
        return m.poll() == 1;
    }
    QStringList errors;
};

} // namespace parvix::bench
