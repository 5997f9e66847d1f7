#pragma once

/// @brief File-type registration on Linux desktops: a desktop entry for the viewer, the
/// shared-mime-info types of ".neu" and ".zip-px" and the viewer as their default application,
/// all in the user's own folders, followed by the desktop's database updates where those tools
/// are installed. Nothing is removed; files of ours are overwritten.

#include <QIcon>
#include <QString>

namespace parvix::platform {

/// Where a registration writes and what it points the desktop to.
struct XdgTarget {
    QString dataHome;    ///< $XDG_DATA_HOME: applications/, mime/, icons/ below it
    QString configHome;  ///< $XDG_CONFIG_HOME: mimeapps.list
    QString programPath; ///< the program the desktop entry starts
    QIcon icon;          ///< installed as the theme icon "parvix" (the sizes it has); may be null
};

/// The running program and the user's folders ($XDG_DATA_HOME, default ~/.local/share;
/// $XDG_CONFIG_HOME, default ~/.config).
XdgTarget userXdgTarget();

/// Registers the ticked types (".zip-px" first, then ".neu"). Returns an error text for the user,
/// empty on success; the first failure ends the registration.
QString registerXdg(const XdgTarget& target, bool neu, bool zipPx);

/// `path` as the program of a desktop entry's Exec key: quoted where the entry format asks for
/// it, field-code percent signs doubled, and escaped as an entry's string value.
QString desktopExecProgram(const QString& path);

/// `list` (the text of a mimeapps.list) with `desktopId` first among the default applications of
/// each of `mimeTypes`; every other line is kept as it was.
QString withDefaultApplication(const QString& list, const QStringList& mimeTypes,
                               const QString& desktopId);

} // namespace parvix::platform
