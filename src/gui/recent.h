#pragma once

/// @brief The recent layouts: the paths of the last layouts opened (the neutral file of a
/// layout's folder, or an archive), newest first, kept in the viewer's settings, and the File
/// menu's "Recent layouts" that lists them with "Clear list" below.

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

namespace parvix {

class ViewerSettings;

/// `list` with `path` put first: an entry of the same file further down goes, and the list is cut
/// to `limit` entries.
QStringList withRecent(QStringList list, const QString& path, int limit);

class RecentLayouts : public QObject {
    Q_OBJECT
public:
    /// Fills `menu` (owned by the caller) from `settings`, which must outlive this.
    RecentLayouts(QMenu& menu, ViewerSettings& settings, QObject* parent = nullptr);

    const QStringList& paths() const;
    /// A layout was opened from `path`: it heads the list.
    void add(const QString& path);
    void remove(const QString& path);
    /// "Clear list".
    void clear();

    QMenu& menu() { return mMenu; }

signals:
    /// An entry of the menu was chosen.
    void chosen(const QString& path);

private:
    void rebuild();

    QMenu& mMenu;
    ViewerSettings& mSettings;
};

} // namespace parvix
