/*
 * Draws the program icon as vector shapes on a 32-unit grid and gathers pixmaps of it at several
 * sizes into one QIcon, each painted on a transparent background.
 */
#include "appicon.h"

#include <QPainter>
#include <QPixmap>

namespace parvix {

void paintAppIcon(QPainter& p, int size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling the 32-unit design lets one drawing serve every size: at 64 pixels each unit is 2
    // pixels. The save and restore pair leaves the caller's painter state as it was.
    p.scale(size / 32.0, size / 32.0);
    // Board.
    p.setPen(QPen(QColor(0x00, 0x50, 0x00), 1.0));
    p.setBrush(QColor(0x00, 0x80, 0x00));
    p.drawRoundedRect(QRectF(1.5, 4.5, 29, 23), 3, 3);
    // Track between two pads.
    const QColor copper(0xD0, 0xA0, 0x20);
    p.setPen(QPen(copper, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(8, 21), QPointF(14, 15), QPointF(24, 15)}));
    p.setPen(Qt::NoPen);
    p.setBrush(copper);
    p.drawEllipse(QPointF(8, 21), 3.5, 3.5);
    p.drawRect(QRectF(21, 11.5, 7, 7));
    // Part outline.
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(19.5, 8.5, 10, 13));
    p.restore();
}

namespace {

QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintAppIcon(p, size);
    return pixmap;
}

} // namespace

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace parvix
