/*
 * Switches the program's widgets to a dark look only when the desktop asks for dark and the
 * current application palette is light. In that case it installs the Fusion style and the palette
 * built here.
 */
#include "appearance.h"

#include <QApplication>
#include <QStyleFactory>

namespace parvix {

bool isDarkPalette(const QPalette& palette) {
    // Only lightness is compared, so a palette whose window and text are equally light counts as
    // light.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

QPalette darkPalette() {
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x23, 0x23, 0x23);
    const QColor text(0xE6, 0xE6, 0xE6);
    const QColor disabled(0x80, 0x80, 0x80);
    const QColor highlight(0x2A, 0x82, 0xDA);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, highlight.lighter(130));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    // All three text roles share one grey when disabled, and a disabled selection is only slightly
    // lighter than the window, so both read as inactive.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(130));
    return p;
}

void followDesktopLook(std::optional<bool> prefersDark) {
    // A missing or light preference, or an already dark palette, leaves everything unchanged. The
    // dark palette is still set if Fusion cannot be created.
    if (!prefersDark || !*prefersDark || isDarkPalette(QApplication::palette()))
        return;
    // Fusion draws every control from the palette, so the whole of it turns dark.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(darkPalette());
}

} // namespace parvix
