#pragma once

/// @brief What the viewer keeps between runs, per user, in its settings file (QSettings, INI
/// format, in the user's configuration folder): the recent layouts, the main window's place and
/// the additional-layers panel's place, and the schematic (a PDF) chosen for each layout. The
/// command bar, the menus and the toggles are not kept: every run starts them as the program always
/// has.
///
/// Read defensively: a value of the wrong kind or out of range counts as none, and a file that
/// does not read as settings is ignored and replaced by the next save; neither stops the program.
/// Every save writes the whole file anew (QSettings writes through a temporary file and renames
/// it). Without a file name the values live in memory only.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace parvix {

/// @brief A top-level window's place: its normal (not maximised) geometry, in screen pixels of
/// the frame's inside as QWidget::geometry() gives it, and whether it was maximised.
struct WindowPlace {
    QRect normal;
    bool maximized = false;
    bool operator==(const WindowPlace&) const = default;
};

/// `saved` put where it can be reached on `screens` (their available areas): unchanged while a
/// good part of its top strip (where the title bar is) lies on one of them, else moved onto the
/// screen it overlaps most (the first when none), shrunk to fit that screen. Empty `screens`:
/// unchanged.
QRect placeOnScreens(const QRect& saved, const QList<QRect>& screens);

class ViewerSettings {
public:
    static constexpr int kRecentMax = 10;
    /// The schematics of this many layouts are kept (the ones chosen last).
    static constexpr int kSchematicsMax = 50;

    /// Reads `file` (empty: memory only).
    explicit ViewerSettings(QString file = {});

    /// The user's settings file: "parvix.ini" in the program's configuration folder.
    static QString userFile();

    const QString& file() const { return mFile; }
    /// True when the file was there but did not read as settings (it is replaced on saving).
    bool wasDamaged() const { return mDamaged; }

    /// Newest first, at most kRecentMax.
    const QStringList& recent() const { return mRecent; }
    void setRecent(QStringList paths);

    const std::optional<WindowPlace>& mainWindow() const { return mMainWindow; }
    void setMainWindow(const WindowPlace& place);
    /// The additional-layers panel's corner in the board area.
    const std::optional<QPoint>& layerPanel() const { return mLayerPanel; }
    void setLayerPanel(QPoint corner);
    /// Forgets both places ("Reset window places").
    void forgetPlaces();

    /// The schematic kept for the layout at `layout` (an absolute path, compared as it is
    /// written); empty when none is.
    QString schematicFor(const QString& layout) const;
    /// Keeps `pdf` as the schematic of `layout` (empty: forgets the one kept).
    void setSchematicFor(const QString& layout, const QString& pdf);

private:
    void read();
    void save();

    QString mFile;
    bool mDamaged = false;
    QStringList mRecent;
    std::optional<WindowPlace> mMainWindow;
    std::optional<QPoint> mLayerPanel;
    /// (layout, schematic), the one chosen last first.
    QList<std::pair<QString, QString>> mSchematics;
};

} // namespace parvix
