#pragma once

/// @brief Finding names in a schematic PDF: the designators, pin names and net names a board
/// window asks for, with where each hit sits on its page. Rects are in PDF points with the origin
/// at the page's top-left corner, as Qt PDF gives them; pages are 0-based.

#include "schematicdocument.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPdfDocument;

namespace parvix::schematic {

struct SearchOptions {
    bool wholeWord = false; // neighbours of a hit are not word characters
    Qt::CaseSensitivity caseSensitivity = Qt::CaseInsensitive;
};

/// A hit's place in one page's text (the text QPdfDocument::getAllText(page).text() gives).
struct TextMatch {
    int start = 0;
    int length = 0;
    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

/// Word characters for the whole-word rule: letters, digits and '_' (so "R1" does not match in
/// "R10", "U7" matches in "U7-12", "GND" does not match in "AGND").
bool isWordChar(QChar c);

/// Every match of needle in text, in order, not overlapping. A name the page wraps over two
/// lines ("VCC_" / "3V3") is still found as "VCC_3V3": between any two characters of the needle
/// the text may hold a line break (\r\n, \n or \r, with any spaces around it). Only a run of
/// white space that holds a line break counts: a plain space inside a name is not skipped, so
/// "C1 0.1uF" is no hit for "C10". White space in the needle matches any run of white space in
/// the text; white space around the needle is ignored, and an empty needle matches nothing.
std::vector<TextMatch> findInText(const QString& text, const QString& needle,
                                  const SearchOptions& options);

/// One hit in a document. Page is 0-based here (the CLI prints it 1-based). Rects are in PDF
/// points, origin at the page's top-left corner (as QPdfSelection gives them): one per line the
/// hit covers; rect is their union.
struct Hit {
    int page = 0;
    QRectF rect;
    QList<QRectF> rects;
    QString context; // the hit with some words around it, on one line, for a result list
    TextMatch match; // where in the page's text
};

/// The hits on one page / in the whole document, in page order then text order.
std::vector<Hit> searchPage(QPdfDocument& document, int page, const QString& needle,
                            const SearchOptions& options);
/// searchPage on a page whose text (getAllText's) the caller has already: only the hits' rects are
/// asked of the document.
std::vector<Hit> searchPageText(QPdfDocument& document, int page, const QString& text,
                                const QString& needle, const SearchOptions& options);
/// progress(pagesDone, pageCount) is called after each page; returning false stops the search
/// (the hits found so far are returned).
std::vector<Hit> searchDocument(QPdfDocument& document, const QString& needle,
                                const SearchOptions& options,
                                const std::function<bool(int, int)>& progress = {});

/// What the board asks the schematic to show: a part's designator or a net's name; for a pin,
/// its part's designator plus the pin's name, which is looked for (whole word) only on the pages
/// where the designator is found.
struct Probe {
    QString name;
    QString pinName;
};
struct ProbeHit {
    Hit hit;
    bool isPin = false;
};
/// The hits of a probe, whole words in any letter case: page by page, and on a page the name's
/// and the pin's hits together in text order.
std::vector<ProbeHit> probePage(QPdfDocument& document, int page, const Probe& probe);
/// probePage on a page whose text the caller has already.
std::vector<ProbeHit> probePageText(QPdfDocument& document, int page, const QString& text,
                                    const Probe& probe);
std::vector<ProbeHit> searchProbe(QPdfDocument& document, const Probe& probe,
                                  const std::function<bool(int, int)>& progress = {});

/// The word at a point of a page (PDF points, top-left origin) for a double-click: the run of
/// non-space characters around the character under the point, with punctuation that cannot end a
/// name (",;:()[]{}" and quotes) trimmed from both ends; empty when no character is there.
QString wordAt(QPdfDocument& document, int page, QPointF point);

} // namespace parvix::schematic
