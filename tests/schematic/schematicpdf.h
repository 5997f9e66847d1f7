#pragma once

// A small schematic as PDF, written by the tests themselves: labels of text placed on pages, as a
// schematic's designators, pin names and net names are.

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

namespace parvix::test {

struct PdfLabel {
    int page = 0;
    QString text;
    QPointF at; // the left end of the text's base line, in points from the page's top-left corner
};

/// The test schematic: three pages with designators (U7, R1, R10, U8), pin names (SDA, SCL),
/// net names (GND, AGND, +3V3, VCC_3V3), GND twice on the first page and VCC_3V3 wrapped over
/// two lines on the second. Labels are listed page by page in the order they are written.
const std::vector<PdfLabel>& schematicLabels();
/// The index of the label with `text` on `page` (the first one, or the one after `nth` others).
std::size_t labelIndex(int page, const QString& text, int nth = 0);

/// The font labels are written in (10 pt).
QFont labelFont();

/// Writes the labels into a PDF of A4 pages (one more than the highest page named) at 72 dpi,
/// so that painter units are points.
void writeLabelPdf(const QString& path, const std::vector<PdfLabel>& labels);

/// The test schematic written into a temporary folder on the first call (for the whole run).
const QString& schematicPdf();

/// Where the characters [from, from + length) of a label should be, as a box around the glyphs
/// of that part of it (length -1: to the end).
QRectF labelRect(const PdfLabel& label, int from = 0, int length = -1);

} // namespace parvix::test
