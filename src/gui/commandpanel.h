#pragma once

/// @brief The command bar at the bottom of the main window: the display toggles, zoom and layer
/// selectors, redraw buttons, and the find and net controls. Its boxes hold the settings of the
/// active board window; activating a window loads that window's settings into them, and a change
/// acts on the active window only. The suppress flags keep the program's own writes into the
/// spin boxes from zooming or redrawing.

#include "boardhost.h"

#include <QFrame>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace parvix {

class CommandPanel : public QFrame {
    Q_OBJECT
public:
    CommandPanel(BoardHost& host, QWidget* parent);

    // The controls, named as the main window's layout names them.
    QCheckBox* PinsCheckBox = nullptr;
    QCheckBox* PadsCheckBox = nullptr;
    QCheckBox* ViasCheckBox = nullptr;
    QCheckBox* WirCheckBox = nullptr;
    QCheckBox* DesigCheckBox = nullptr;
    QCheckBox* ValCheckbox = nullptr;
    QCheckBox* FlipCheckBox = nullptr;
    QCheckBox* BWCheckBox = nullptr;
    QSpinBox* ZoomSpinEdit = nullptr;
    QToolButton* ZoomIn = nullptr;
    QPushButton* ZoomOut = nullptr;
    QPushButton* RedrawButton = nullptr;
    QPushButton* RedrawAllButton = nullptr;
    QPushButton* Layer = nullptr; ///< the "Lay" label, clickable
    QSpinBox* LayerSpinEdit = nullptr;
    QComboBox* PinCombo = nullptr;
    QPushButton* FindButton = nullptr;
    QComboBox* NetCombo = nullptr;
    QToolButton* DrawNetButton = nullptr;
    QCheckBox* EraseOnDraw = nullptr;
    QCheckBox* ShowMarked = nullptr;
    QCheckBox* lowlight = nullptr;
    /// The search box: one field for every name of the board, answered as one types.
    QLineEdit* SearchEdit = nullptr;

    /// Set while the program writes the zoom (layer) selector, so that its handler does not act.
    bool ZoomSuppress = false;
    bool LayerSuppress = false;

    /// A board window became active: its toggles into the boxes (a box that changes runs its
    /// handler), its layer and zoom into the selectors under the suppress flags.
    void loadWindowState(const TMDIChild& window);
    /// The creation rule of a new window, applied quietly: see BoardHost::newWindowToggles.
    WindowToggles newWindowToggles();
    /// The command bar's part of a redraw's options.
    void fillDrawOptions(DrawOptions& options) const;

    /// A load begins: "Values" unticked and disabled, "Wires" unticked.
    void prepareForLoad();
    /// The drop-downs emptied, showing their texts for nothing chosen.
    void clearLists();
    void setNetNames(const std::vector<std::string>& names);
    /// A board was loaded: its designators into the pin drop-down, the layer selector's range and
    /// step, "Wires" enabled exactly when the wiring matched a copper layer.
    void boardLoaded(const Board& board, const std::vector<std::string>& designators);

    void ZoomSpinEditChange(int value);
    /// Zooms out one step, keeping the centre of the view where it was.
    void ZoomOutClick();
    /// The Redraw and Redraw all commands: "Draw Net" released, then the active (every) window
    /// redrawn; Redraw all also forgets the selected pin.
    void redrawActive();
    void redrawAll();
    /// Steps the layer selector (the wheel with the left Ctrl key).
    void stepLayer(int delta);
    /// "Don't flip last layer" enabled and unticked without acting on a window.
    void releaseFlipCheckBox();
    /// "Don't flip last layer" ticked (its handler acting on the active window) and disabled.
    void holdFlipCheckBox();
    /// The check box that keys and the context menu tick.
    QCheckBox* box(CommandBox box) const;
    /// The layer selector to 1 from any other layer, else to its maximum: the "Lay" label's
    /// click.
    void layerLabelClicked();

private:
    void createControls();
    void pinsChanged(bool on);
    void padsChanged(bool on);
    void viasChanged(bool on);
    void wiresChanged(bool on);
    void desigChanged(bool on);
    void flipChanged(bool on);
    void blackWhiteChanged(bool on);
    void showFlipState(bool on);
    void layerValueChanged(int value);

    BoardHost& mHost;
};

} // namespace parvix
