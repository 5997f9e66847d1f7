#pragma once

/// @brief The program's own widgets in the desktop's light or dark look: menus, the command bar,
/// panels, lists and dialogs take the desktop's palette. The board windows' pictures keep the
/// colours of their drawing styles whatever the look.

#include <QPalette>

#include <optional>

namespace parvix {

/// True for a palette whose windows are darker than their text.
bool isDarkPalette(const QPalette& palette);

/// The palette of the dark look, for a desktop that asks for one but whose style gives a light
/// palette.
QPalette darkPalette();

/// Follows the desktop's preference (true: dark, false: light, nothing: the desktop does not
/// say): where it asks for dark and the style's palette is light, the program takes the Fusion
/// style with the dark palette. A light preference or none leaves the style's palette, which is
/// then the desktop's own. Call once the QApplication exists, before the first window.
void followDesktopLook(std::optional<bool> prefersDark);

} // namespace parvix
