#pragma once

/// @brief Schematics the tests make themselves: PDF pages of plain text written with QPdfWriter,
/// each word at a place the test knows.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QString>

#include <vector>

namespace parvix::test {

/// A text on a page: its baseline's left end, in PDF points from the page's top-left corner.
struct PdfText {
    QPointF at;
    QString text;
};

/// The font the texts are written in: 12 points high (a pixel size, so that its metrics are in
/// the writer's units, points, whatever the screen).
inline QFont pdfFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

/// Writes an A4 PDF to `path`, one page per entry of `pages`. True when written.
inline bool writePdf(const QString& path, const std::vector<std::vector<PdfText>>& pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72); // a device unit is a point
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setFont(pdfFont());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        for (const PdfText& t : pages[p])
            painter.drawText(t.at, t.text);
    }
    return painter.end();
}

/// Where a text written at `at` lies on its page (roughly: the font's height above the baseline
/// and a little below), in points.
inline QRectF textBox(const PdfText& t) {
    const QFontMetricsF metrics(pdfFont());
    return {t.at.x(), t.at.y() - metrics.ascent(), metrics.horizontalAdvance(t.text),
            metrics.height()};
}

} // namespace parvix::test
