#pragma once

/// @brief The additional-layers panel: every graphic layer of the board with a check mark and a
/// colour swatch, floating over the main window's board area. Ticked layers are drawn over every
/// board view while the panel is active — hidden or not. The layers menu item shows the state:
/// "Layers+" active, "Layers-" inactive.

#include "boardhost.h"

#include <QColor>
#include <QFrame>

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;

namespace parvix {

class LayerPanel : public QFrame {
    Q_OBJECT
public:
    /// `menuItem` is the layers menu item, whose caption the panel keeps.
    LayerPanel(BoardHost& host, QAction& menuItem, QWidget* parent);

    QListWidget* LayerCLBox = nullptr;
    QPushButton* AddLayButton = nullptr;
    QCheckBox* ShowDirectly = nullptr;
    QPushButton* Select = nullptr;
    QPushButton* Unselect = nullptr;
    QPushButton* addlayerhidebutton = nullptr;
    QPushButton* addlayerclosebutton = nullptr;

    /// Whether the ticked layers are drawn (the panel's "active" state).
    bool isActive() const { return mActive; }
    /// The board's graphic layers as items, checks and colours from the model.
    void fill();
    void clear();
    /// After a load: visible and active.
    void showActive();
    /// The layers menu item: toggles the visibility; shown this way the panel is active.
    void toggleFromMenu();

private:
    void setActive(bool active);
    void checksChanged();
    void chooseColour(int row);
    void tickAll(bool on);

    BoardHost& mHost;
    QAction& mMenuItem;
    bool mActive = false;
    QColor mLastColour = Qt::gray;
};

} // namespace parvix
