#pragma once

/// @brief Fixed texts of the viewer's windows and messages.

#include <QString>

namespace parvix::texts {

inline const QString kMainCaption = QStringLiteral("Parvix2004");
inline const QString kInfoCaption = QStringLiteral("Info");
inline const QString kBomCaption = QStringLiteral("Parvix - Bill of Material");
inline const QString kOptionsCaption = QStringLiteral("Parvix - Options");
inline const QString kHelpFile = QStringLiteral("Parvix2002.hlp");
inline const QString kProgramName = QStringLiteral("Parvix");
inline const QString kVersion = QStringLiteral("0.1.0");

inline const QString kCloseOldFile = QStringLiteral("Close old file?");
inline const QString kNoBomAvailable = QStringLiteral("(No BOM available)");
inline const QString kNoLayer = QStringLiteral("no layer");

// The drop-downs' texts while nothing is chosen, and the layers menu item's captions for an
// active and an inactive additional-layers panel.
inline const QString kNetComboEmpty = QStringLiteral("( Net Name )");
inline const QString kPinComboEmpty = QStringLiteral("( Pin / Part Name )");
/// The pin drop-down after "Draw Net", unless the pin named in it is drawn.
inline const QString kPinNameAfterDrawNet = QStringLiteral("(Pin Name)");
inline const QString kLayersActive = QStringLiteral("Layers+");
inline const QString kLayersInactive = QStringLiteral("Layers-");

/// Shown once, at the first activation of the main window.
inline const QString kConfidentialNotice = QStringLiteral(
    "Layout files are confidential.\r"
    "Parvix only reads them and writes nothing back. Keep the files, printouts and clipboard "
    "copies of boards within the circle of people entitled to see them.");

/// The "Hotkeys" message: lines joined by single carriage returns.
inline const QString kHotkeys = QStringLiteral("Hotkeys:\r"
                                               "D: Switch On/Off Designators\r"
                                               "P: Switch On/Off Pins/Pads\r"
                                               "V: Switch On/Off Vias\r"
                                               "W: Switch On/Off Wires\r"
                                               "L: Switch to Top/Bottom Layer\r"
                                               "Y: Activate/Deactivate Look-Thru for Marked Wires\r"
                                               "* (Number Block): Zoom in\r"
                                               "/ (Number Block): Zoom out\r"
                                               "+ (Number Block): Show next layer\r"
                                               "- (Number Block): Show previous layer");

/// A recent layout that is no longer there (`path` as a message shows it).
inline QString recentGone(const QString& path) {
    return QStringLiteral("The layout \"%1\" is no longer there.\rIt has been removed from the "
                          "recent layouts.")
        .arg(path);
}

/// A folder opened (command line, dropped) that holds no neutral file.
inline QString noNeutralInFolder(const QString& folder) {
    return QStringLiteral("No neutral file found in folder \"%1\"").arg(folder);
}

/// The status text over the main window while something that is no layout is dragged over it;
/// `what` is empty or a blank and the quoted name.
inline QString notALayout(const QString& what) {
    return QStringLiteral("Cannot open%1 here: drop a layout's file, its folder or an archive")
        .arg(what);
}

// An export (`path` as a message shows it): a file of the layout refused, the progress dialog's
// text, and the status bar's word on what became of it.
inline QString exportOverLayout(const QString& path) {
    return QStringLiteral("\"%1\" is a file of the loaded layout.\rThe export is not written over "
                          "it: choose another file.")
        .arg(path);
}
inline QString exportWriting(const QString& path) {
    return QStringLiteral("Writing \"%1\"...").arg(path);
}
inline QString exportWritten(const QString& path) {
    return QStringLiteral("Exported to \"%1\"").arg(path);
}
inline QString exportFailed(const QString& path) {
    return QStringLiteral("Export to \"%1\" failed: nothing written").arg(path);
}
inline QString exportCancelled(const QString& path) {
    return QStringLiteral("Export to \"%1\" cancelled: nothing written").arg(path);
}

/// Message texts use a carriage return as line break; a widget wants a line feed.
inline QString forDisplay(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace parvix::texts
