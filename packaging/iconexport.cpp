// parvix_icon_export OUT_DIR SIZE...: writes the program's icon for installation, as
// OUT_DIR/parvix.svg and OUT_DIR/SIZE/parvix.png for each size, from the one drawing the windows
// use.

#include "gui/appicon.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: parvix_icon_export OUT_DIR SIZE...\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The view box matches the size, so the painter draws in the same 32-unit space as a 32-pixel
    // image.
    constexpr int kSvgSize = 32;
    QSvgGenerator svg;
    svg.setFileName(out + QStringLiteral("/parvix.svg"));
    svg.setSize(QSize(kSvgSize, kSvgSize));
    svg.setViewBox(QRect(0, 0, kSvgSize, kSvgSize));
    svg.setTitle(QStringLiteral("Parvix"));
    // The folder must exist before the painter starts on the generator, which writes the file.
    if (!QDir().mkpath(out))
        return 1;
    {
        // Scoped so the painter ends, finishing the SVG, before the PNGs.
        QPainter painter(&svg);
        parvix::paintAppIcon(painter, kSvgSize);
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Filled transparent first, since a new QImage's pixels are not initialised.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            parvix::paintAppIcon(painter, size);
        }
        // Each size gets its own folder, e.g. 48 gives OUT_DIR/48/parvix.png.
        const QString folder = QStringLiteral("%1/%2").arg(out).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/parvix.png"))) {
            std::fprintf(stderr, "parvix_icon_export: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
