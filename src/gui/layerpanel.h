#pragma once

/// @brief The additional-layers panel: every graphic layer of the board with a check mark and a
/// colour swatch, floating over the main window's board area. Ticked layers are drawn over every
/// board view while the panel is active — hidden or not. The layers menu item shows the state:
/// "Layers+" active, "Layers-" inactive.

#include "boardhost.h"

#include <QColor>
#include <QFrame>
#include <QPoint>

#include <optional>

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;

namespace parvix {

class LayerPanel : public QFrame {
    Q_OBJECT
public:
    /// The panel's corner in the board area at start.
    static constexpr QPoint kStartCorner{8, 8};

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

protected:
    // A press on the panel's own surface drags the panel until the button comes up.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Draws the selected item's layer over the active window's picture when it is ticked.
    void drawSelectedOnTop();
    void setActive(bool active);
    void checksChanged();
    void chooseColour(int row);
    void tickAll(bool on);

    BoardHost& mHost;
    QAction& mMenuItem;
    bool mActive = false;
    QColor mLastColour = Qt::gray;
    /// The pointer's offset from the panel's corner while it is dragged.
    std::optional<QPoint> mDragOffset;
};

} // namespace parvix
