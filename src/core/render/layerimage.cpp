/*
 * Fits the view to the window, then renders the full redraw into a new RGB32 image through a
 * BoardPainter.
 */
#include "layerimage.h"

#include <QPainter>

namespace parvix {

QImage renderLayerImage(const Board& board, TPcb& pcb, QSize windowSize,
                        const DrawOptions& options) {
    const QSize size = fitView(pcb, board, windowSize);
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    BoardPainter(painter, board, pcb, options).redraw();
    painter.end();
    return image;
}

} // namespace parvix
