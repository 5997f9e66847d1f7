/*
 * Implements the BoardHost callbacks with plain public fields, so a test sets the answers
 * beforehand and reads afterwards what was asked. Setters store the value (zoom, status panels,
 * combo texts, ticked boxes), while actions are counted or appended (zoom-outs, layer steps,
 * redraw commands, activations, commands run). The hover and cull indices are built lazily and
 * rebuilt when builtFor reports they do not match model. openWindow sets windows and active, which
 * setZoomValue and the window queries read.
 */
#pragma once

/// @brief A stand-in for the main window, so that a board window runs and is tested on its own:
/// it holds a model, answers with fixed options and records what the window asked of it. Its
/// zoom selector zooms the active window, as the main window's does.

#include "gui/boardhost.h"
#include "gui/bomform.h"
#include "gui/compinfopanel.h"
#include "gui/keycommands.h"
#include "gui/mdichild.h"
#include "gui/pointerreadout.h"

#include "core/render/cullindex.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace parvix::test {

class FakeBoardHost : public BoardHost {
public:
    Board model;
    ProgramState programState;
    WindowToggles toggles;
    // Seven status panels; setStatusText indexes with at, so a panel outside 0 to 6 throws
    // std::out_of_range.
    std::array<QString, 7> status;
    int zoom = 100;
    bool zoomIn = false;
    int zoomOuts = 0;
    std::vector<int> layerSteps;
    bool leftCtrl = false;
    int redrawCommands = 0;
    QList<TMDIChild*> windows;
    TMDIChild* active = nullptr;
    std::vector<TMDIChild*> activated;
    // The parts list is built on this host and handed out by partsList.
    TForm4 parts{*this};
    bool appActive = true;
    int focusTaken = 0;
    bool pins = true;
    bool vias = false;
    QString pinCombo;
    QString netCombo;
    int drawNetReleases = 0;
    HoverIndex index;
    CullIndex cull;

    Board& board() override { return model; }
    ProgramState& state() override { return programState; }
    // Copies the window's four show flags and points FoundPart at the shared program state, then
    // lets decorate add more when it is set.
    DrawOptions drawOptions(const TMDIChild& w) override {
        DrawOptions o;
        o.ShowPins = w.ShowPins;
        o.ShowVias = w.ShowVias;
        o.ShowPads = w.ShowPads;
        o.ShowWires = w.ShowWires;
        o.FoundPart = &programState.FoundPart;
        if (decorate)
            decorate(o, w);
        return o;
    }
    WindowToggles newWindowToggles() override { return toggles; }
    void setStatusText(int panel, const QString& text) override {
        status.at(static_cast<std::size_t>(panel)) = text;
    }
    int zoomValue() const override { return zoom; }
    int zoomMaximum() const override { return 600; }
    // Stores the percent and, when a window is active, zooms it by percent / 100, e.g. 150 gives
    // 1.5.
    void setZoomValue(int percent) override {
        zoom = percent;
        if (active)
            active->Zoom(float(percent) / 100.0f);
    }
    bool zoomInMode() const override { return zoomIn; }
    void setZoomInMode(bool down) override { zoomIn = down; }
    // Counts every click but zooms out by 50 only when the result stays at least 100: 150 goes to
    // 100, while 120 stays 120.
    void ZoomOutClick() override {
        ++zoomOuts;
        if (zoom - 50 >= 100)
            setZoomValue(zoom - 50);
    }
    void stepLayer(int delta) override { layerSteps.push_back(delta); }
    bool leftCtrlDown() const override { return leftCtrl; }
    void redrawActiveCommand() override { ++redrawCommands; }
    QList<TMDIChild*> boardWindows() const override { return windows; }
    TMDIChild* activeBoardWindow() const override { return active; }
    void windowActivated(TMDIChild& w) override { activated.push_back(&w); }
    TForm4& partsList() override { return parts; }

    /// Adds to every redraw's options (the held net highlight's hook, for one).
    std::function<void(DrawOptions&, const TMDIChild&)> decorate;
    int flipBoxReleases = 0;
    void releaseFlipCheckBox() override { ++flipBoxReleases; }

    bool applicationActive() const override { return appActive; }
    void takeFocusFromControls() override { ++focusTaken; }
    bool pinsTicked() const override { return pins; }
    bool viasTicked() const override { return vias; }
    void setPinComboText(const QString& text) override { pinCombo = text; }
    void setNetComboText(const QString& text) override { netCombo = text; }
    void releaseDrawNet() override { ++drawNetReleases; }
    // Built on first use and rebuilt whenever builtFor says it was not built for model; otherwise
    // the cached index is returned.
    const HoverIndex& hoverIndex() override {
        if (!index.builtFor(model))
            index.build(model);
        return index;
    }
    const CullIndex* cullIndex() override {
        if (!cull.builtFor(model))
            cull.build(model);
        return &cull;
    }
    // Pointer and key handling run the real BoardPointer and KeyCommands against this host, so
    // only the host side is faked.
    std::unique_ptr<PointerHandler> pointerFor(TMDIChild& window) override {
        return std::make_unique<BoardPointer>(window, *this);
    }

    /// A board window on the model, the only one and active, shown at zoom 1.0, rotation 0.
    std::unique_ptr<TMDIChild> openWindow(QSize size) {
        // The window is resized before it is shown and zoomed after; the caller owns it while
        // windows and active keep plain pointers to it.
        auto w = std::make_unique<TMDIChild>(*this);
        w->resize(size);
        windows = {w.get()};
        active = w.get();
        w->setRotation(0);
        w->show();
        w->Zoom(1.0f);
        return w;
    }

    /// The command bar's boxes as plain flags: ticking one runs no handler.
    std::map<CommandBox, bool> ticked;
    std::set<CommandBox> disabled;
    int flipHolds = 0;
    std::vector<HostCommand> commands;
    // A box never set reads as unticked.
    bool boxTicked(CommandBox box) const override {
        const auto it = ticked.find(box);
        return it != ticked.end() && it->second;
    }
    // Every box counts as enabled unless it is in disabled.
    bool boxEnabled(CommandBox box) const override { return !disabled.contains(box); }
    void setBoxTicked(CommandBox box, bool on) override { ticked[box] = on; }
    void holdFlipCheckBox() override { ++flipHolds; }
    // Commands are only recorded, in order, never carried out.
    void runCommand(HostCommand command) override { commands.push_back(command); }
    std::unique_ptr<KeyHandler> keysFor(TMDIChild& window) override {
        return std::make_unique<KeyCommands>(window, *this);
    }
    std::unique_ptr<InfoPanelHandler> infoPanelFor(TMDIChild& window) override {
        return std::make_unique<CompInfoMenu>(window, *this);
    }
};

} // namespace parvix::test
