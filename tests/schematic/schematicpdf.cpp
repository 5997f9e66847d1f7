/*
 * Writes the test schematic as a PDF and predicts where its text should appear. A fixed list of
 * text labels is drawn onto A4 pages at 72 dpi with zero margins, so painter units are points from
 * each page's top-left corner. schematicPdf writes the file once into a temporary folder that
 * lasts the whole run. labelIndex finds a label by page, text and occurrence. labelRect uses Qt
 * font metrics to predict the glyph box of any part of a label, which the search tests compare
 * with the hits they get.
 */
#include "schematicpdf.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

namespace parvix::test {

const std::vector<PdfLabel>& schematicLabels() {
    // Labels are grouped by ascending page, which writeLabelPdf needs because it only ever moves
    // to later pages.
    static const std::vector<PdfLabel> labels{
        {0, "U7", {72, 100}},        {0, "SDA", {120, 100}},  {0, "SCL", {120, 114}},
        {0, "R1", {300, 100}},       {0, "R10", {300, 160}},  {0, "GND", {72, 200}},
        {0, "AGND", {200, 200}},     {0, "GND", {400, 400}},  {1, "VCC_", {72, 100}},
        {1, "3V3", {72, 112}},       {1, "+3V3", {300, 100}}, {1, "R1", {72, 300}},
        {1, "U7-12", {300, 300}},    {1, "SDA", {400, 500}},  {2, "U8", {72, 100}},
        {2, "SDA", {120, 100}},      {2, "Gnd", {72, 200}},   {2, "VCC_3V3", {300, 200}},
        {2, "(SYS_RST),", {72, 600}}};
    return labels;
}

std::size_t labelIndex(int page, const QString& text, int nth) {
    const std::vector<PdfLabel>& labels = schematicLabels();
    // nth counts down only on labels whose page and text already match, since && stops early. For
    // labelIndex(0, "GND", 1), the GND at index 5 turns nth from 1 to 0 and is skipped. The GND at
    // index 7 then matches.
    const auto it = std::find_if(labels.begin(), labels.end(), [&](const PdfLabel& l) {
        return l.page == page && l.text == text && nth-- == 0;
    });
    if (it == labels.end())
        throw std::logic_error("no such label in the test schematic");
    return static_cast<std::size_t>(it - labels.begin());
}

QFont labelFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    return font;
}

void writeLabelPdf(const QString& path, const std::vector<PdfLabel>& labels) {
    QPdfWriter writer(path);
    // At 72 dpi one painter unit is one point, matching the page coordinates a PDF reader reports.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    painter.setFont(labelFont());
    int page = 0;
    for (const PdfLabel& label : labels) {
        // A page with no labels still gets a blank page. The file ends on the page of the last
        // label.
        for (; page < label.page; ++page)
            writer.newPage();
        // The point given is the left end of the text's baseline, not its top-left corner.
        painter.drawText(label.at, label.text);
    }
}

const QString& schematicPdf() {
    // Both statics are set up on the first call only. The folder, and the file in it, last until
    // the program exits.
    static const QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("schematic.pdf"));
        writeLabelPdf(p, schematicLabels());
        return p;
    }();
    return path;
}

QRectF labelRect(const PdfLabel& label, int from, int length) {
    // On the page 1 pt is one unit: the font's 10 pt are 10 units there. Measured a hundred times
    // larger, where rounding to pixels does not show, and scaled down.
    constexpr qreal kScale = 100;
    QFont font = labelFont();
    // 10 pt times 100 gives a pixel size of 1000.
    font.setPixelSize(static_cast<int>(10 * kScale));
    const QFontMetricsF metrics(font);
    const QString part = label.text.mid(from, length);
    // The part starts after the advance of the characters before it. For AGND from 1, left is 200
    // plus the advance of "A", divided by 100.
    const qreal left = label.at.x() + metrics.horizontalAdvance(label.text.left(from)) / kScale;
    const QRectF glyphs = metrics.tightBoundingRect(part);
    // The tight box is measured from the baseline origin, so its top is negative above the
    // baseline. Adding it to the label's baseline y gives the page y.
    return QRectF(left + glyphs.left() / kScale, label.at.y() + glyphs.top() / kScale,
                  glyphs.width() / kScale, glyphs.height() / kScale);
}

} // namespace parvix::test
