/*
 * Keeps the recent-layouts list in the viewer settings and mirrors it in a menu. Every change is
 * written to the settings first, and then the whole menu is rebuilt from them, so the menu shows
 * exactly the stored list. Paths are compared in their cleaned absolute form, so two spellings of
 * one file count once. Choosing an entry emits chosen with its stored path.
 */
#include "recent.h"

#include "settings.h"

#include "core/io/inputnames.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace parvix {

namespace {

/// Two paths of the same file: the same absolute, cleaned path.
bool sameFile(const QString& a, const QString& b) {
    // Relative paths resolve against the current directory, so "a/../b.x" and "b.x" in the same
    // directory match; links are not followed.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

} // namespace

QStringList withRecent(QStringList list, const QString& path, int limit) {
    // Removing first and then prepending keeps one entry per file. With [A, B, C] and limit 3,
    // adding D gives [D, A, B], and adding B gives [B, A, C].
    list.removeIf([&](const QString& p) { return sameFile(p, path); });
    list.prepend(path);
    return list.mid(0, limit);
}

RecentLayouts::RecentLayouts(QMenu& menu, ViewerSettings& settings, QObject* parent)
    : QObject(parent), mMenu(menu), mSettings(settings) {
    rebuild();
}

const QStringList& RecentLayouts::paths() const {
    return mSettings.recent();
}

void RecentLayouts::add(const QString& path) {
    mSettings.setRecent(withRecent(mSettings.recent(), path, ViewerSettings::kRecentMax));
    rebuild();
}

void RecentLayouts::remove(const QString& path) {
    QStringList list = mSettings.recent();
    list.removeIf([&](const QString& p) { return sameFile(p, path); });
    mSettings.setRecent(list);
    rebuild();
}

void RecentLayouts::clear() {
    mSettings.setRecent({});
    rebuild();
}

void RecentLayouts::rebuild() {
    // An entry may be rebuilt away from inside its own triggered signal: it goes later.
    for (QAction* a : mMenu.actions()) {
        mMenu.removeAction(a);
        a->deleteLater();
    }
    const QStringList& list = mSettings.recent();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The number is the access key (1 to 9, then 0); an "&" of the path is shown as one.
        const QString shown = displayName(QDir::toNativeSeparators(list[i]));
        QString text = QString(shown).replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first entry reads "&1 path" and the tenth "&0 path"; from the eleventh on, no access
        // key is given.
        text = i < 10 ? QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(text) : text;
        QAction* entry = mMenu.addAction(text);
        entry->setStatusTip(shown);
        entry->setData(list[i]);
        const QString path = list[i];
        // The path is captured by value, so the slot emits it even after the list has changed.
        connect(entry, &QAction::triggered, this, [this, path] { emit chosen(path); });
    }
    // A disabled placeholder keeps the menu from looking empty.
    if (list.isEmpty())
        mMenu.addAction(QStringLiteral("(none)"))->setEnabled(false);
    mMenu.addSeparator();
    QAction* clearItem = mMenu.addAction(QStringLiteral("Clear list"));
    clearItem->setEnabled(!list.isEmpty());
    connect(clearItem, &QAction::triggered, this, &RecentLayouts::clear);
}

} // namespace parvix
