#include "schematicsearch.h"

#include <QPdfDocument>
#include <QPdfSelection>

#include <algorithm>

namespace parvix::schematic {

namespace {

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

bool sameChar(QChar a, QChar b, Qt::CaseSensitivity cs) {
    return a == b || (cs == Qt::CaseInsensitive && a.toCaseFolded() == b.toCaseFolded());
}

/// Where the white space run at `at` ends, and whether it holds a line break.
qsizetype spaceRunEnd(const QString& text, qsizetype at, bool* lineBreak) {
    bool found = false;
    while (at < text.size() && text[at].isSpace()) {
        found = found || isLineBreak(text[at]);
        ++at;
    }
    if (lineBreak)
        *lineBreak = found;
    return at;
}

/// The end of a match of `needle` (trimmed, not empty) starting at `at`, or -1.
qsizetype matchEnd(const QString& text, qsizetype at, const QString& needle,
                   Qt::CaseSensitivity cs) {
    qsizetype t = at;
    qsizetype n = 0;
    while (n < needle.size()) {
        if (needle[n].isSpace()) {
            if (t >= text.size() || !text[t].isSpace())
                return -1;
            t = spaceRunEnd(text, t, nullptr);
            while (needle[n].isSpace())
                ++n; // the needle is trimmed: a character follows
            continue;
        }
        if (n > 0 && t < text.size() && text[t].isSpace()) {
            // Inside the needle's characters: a line break where the page wrapped the name.
            bool lineBreak = false;
            const qsizetype after = spaceRunEnd(text, t, &lineBreak);
            if (!lineBreak)
                return -1;
            t = after;
        }
        if (t >= text.size() || !sameChar(text[t], needle[n], cs))
            return -1;
        ++t;
        ++n;
    }
    return t;
}

/// The hit with a few words either side, white space (line breaks too) as single spaces.
QString contextOf(const QString& text, qsizetype start, qsizetype end) {
    constexpr qsizetype kReach = 32;
    qsizetype from = std::max<qsizetype>(0, start - kReach);
    while (from > 0 && from < start && !text[from - 1].isSpace())
        ++from; // no half word at the front
    qsizetype to = std::min(text.size(), end + kReach);
    while (to < text.size() && to > end && !text[to].isSpace())
        --to; // nor at the back
    return text.mid(from, to - from).simplified();
}

/// The hit for a match in a page's text: its rects one per line of text it covers.
Hit hitFor(QPdfDocument& document, int page, const QString& text, const TextMatch& match) {
    Hit hit;
    hit.page = page;
    hit.match = match;
    hit.context = contextOf(text, match.start, match.start + match.length);
    const qsizetype end = match.start + match.length;
    qsizetype i = match.start;
    while (i < end) {
        qsizetype lineEnd = i;
        while (lineEnd < end && !isLineBreak(text[lineEnd]))
            ++lineEnd;
        qsizetype last = lineEnd;
        while (last > i && text[last - 1].isSpace())
            --last;
        if (last > i) {
            const QRectF r =
                document.getSelectionAtIndex(page, static_cast<int>(i), static_cast<int>(last - i))
                    .boundingRectangle();
            if (!r.isEmpty()) {
                hit.rects.append(r);
                hit.rect = hit.rect.isNull() ? r : hit.rect.united(r);
            }
        }
        i = spaceRunEnd(text, lineEnd, nullptr);
    }
    return hit;
}

QString pageText(QPdfDocument& document, int page) {
    return document.getAllText(page).text();
}

std::vector<Hit> hitsIn(QPdfDocument& document, int page, const QString& text,
                        const QString& needle, const SearchOptions& options) {
    std::vector<Hit> hits;
    for (const TextMatch& m : findInText(text, needle, options))
        hits.push_back(hitFor(document, page, text, m));
    return hits;
}

constexpr SearchOptions kProbeOptions{true, Qt::CaseInsensitive};

/// Characters that cannot begin or end a name, trimmed from a word picked by a double-click.
bool isWordEdgePunctuation(QChar c) {
    static const QString kPunctuation = QStringLiteral(",;:()[]{}\"'`\u2018\u2019\u201c\u201d");
    return kPunctuation.contains(c);
}

/// The index of the text's character nearest to `point` (Qt PDF looks a few points around it),
/// or -1.
qsizetype charIndexNear(QPdfDocument& document, int page, const QString& text, QPointF point) {
    // Qt PDF tells the character at a point only through a selection from there to another
    // character: the page's first and last characters serve as the other end.
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    qsizetype last = text.size() - 1;
    while (last > first && text[last].isSpace())
        --last;
    if (first >= text.size())
        return -1;
    auto centre = [&](qsizetype i) {
        return document.getSelectionAtIndex(page, static_cast<int>(i), 1)
            .boundingRectangle()
            .center();
    };
    const QPdfSelection toLast = document.getSelection(page, point, centre(last));
    if (toLast.isValid() && toLast.startIndex() >= 0)
        return toLast.startIndex();
    const QPdfSelection fromFirst = document.getSelection(page, centre(first), point);
    if (fromFirst.isValid() && fromFirst.endIndex() >= 0)
        return fromFirst.endIndex();
    return last; // the point is nearest to the last character, or to none
}

} // namespace

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

std::vector<TextMatch> findInText(const QString& text, const QString& needle,
                                  const SearchOptions& options) {
    std::vector<TextMatch> matches;
    const QString wanted = needle.trimmed();
    if (wanted.isEmpty())
        return matches;
    const Qt::CaseSensitivity cs = options.caseSensitivity;
    qsizetype at = 0;
    while (at < text.size()) {
        if (!sameChar(text[at], wanted[0], cs) ||
            (options.wholeWord && at > 0 && isWordChar(text[at - 1]))) {
            ++at;
            continue;
        }
        const qsizetype end = matchEnd(text, at, wanted, cs);
        if (end < 0 || (options.wholeWord && end < text.size() && isWordChar(text[end]))) {
            ++at;
            continue;
        }
        matches.push_back({static_cast<int>(at), static_cast<int>(end - at)});
        at = end;
    }
    return matches;
}

std::vector<Hit> searchPage(QPdfDocument& document, int page, const QString& needle,
                            const SearchOptions& options) {
    if (needle.trimmed().isEmpty())
        return {};
    return hitsIn(document, page, pageText(document, page), needle, options);
}

std::vector<Hit> searchPageText(QPdfDocument& document, int page, const QString& text,
                                const QString& needle, const SearchOptions& options) {
    return hitsIn(document, page, text, needle, options);
}

std::vector<Hit> searchDocument(QPdfDocument& document, const QString& needle,
                                const SearchOptions& options,
                                const std::function<bool(int, int)>& progress) {
    std::vector<Hit> hits;
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        std::vector<Hit> found = searchPage(document, page, needle, options);
        hits.insert(hits.end(), std::make_move_iterator(found.begin()),
                    std::make_move_iterator(found.end()));
        if (progress && !progress(page + 1, pages))
            break;
    }
    return hits;
}

std::vector<ProbeHit> probePage(QPdfDocument& document, int page, const Probe& probe) {
    if (probe.name.trimmed().isEmpty())
        return {};
    return probePageText(document, page, pageText(document, page), probe);
}

std::vector<ProbeHit> probePageText(QPdfDocument& document, int page, const QString& text,
                                    const Probe& probe) {
    std::vector<ProbeHit> hits;
    if (probe.name.trimmed().isEmpty())
        return hits;
    for (Hit& h : hitsIn(document, page, text, probe.name, kProbeOptions))
        hits.push_back({std::move(h), false});
    if (hits.empty() || probe.pinName.trimmed().isEmpty())
        return hits;
    for (Hit& h : hitsIn(document, page, text, probe.pinName, kProbeOptions))
        hits.push_back({std::move(h), true});
    std::stable_sort(hits.begin(), hits.end(), [](const ProbeHit& a, const ProbeHit& b) {
        return a.hit.match.start < b.hit.match.start;
    });
    return hits;
}

std::vector<ProbeHit> searchProbe(QPdfDocument& document, const Probe& probe,
                                  const std::function<bool(int, int)>& progress) {
    std::vector<ProbeHit> hits;
    const int pages = document.pageCount();
    for (int page = 0; page < pages; ++page) {
        std::vector<ProbeHit> found = probePage(document, page, probe);
        hits.insert(hits.end(), std::make_move_iterator(found.begin()),
                    std::make_move_iterator(found.end()));
        if (progress && !progress(page + 1, pages))
            break;
    }
    return hits;
}

QString wordAt(QPdfDocument& document, int page, QPointF point) {
    const QString text = pageText(document, page);
    const qsizetype at = charIndexNear(document, page, text, point);
    if (at < 0 || at >= text.size() || text[at].isSpace())
        return {};
    qsizetype from = at;
    while (from > 0 && !text[from - 1].isSpace())
        --from;
    qsizetype to = at + 1;
    while (to < text.size() && !text[to].isSpace())
        ++to;
    // The character found may be the nearest within a few points: a double-click beside the
    // text, on blank paper, picks nothing. The whole word's box is checked, as single glyphs such
    // as '_' are thin.
    constexpr qreal kSlack = 1.0;
    const QRectF box =
        document.getSelectionAtIndex(page, static_cast<int>(from), static_cast<int>(to - from))
            .boundingRectangle()
            .adjusted(-kSlack, -kSlack, kSlack, kSlack);
    if (!box.contains(point))
        return {};
    while (from < to && isWordEdgePunctuation(text[from]))
        ++from;
    while (to > from && isWordEdgePunctuation(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

} // namespace parvix::schematic
