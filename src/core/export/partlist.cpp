/*
 * Sorts parts-list rows by one column with a QCollator and builds the clipboard text. bomSortOrder
 * ranks row positions by bomSortKey with a stable sort, and sortBomRows moves the rows into that
 * order. sortBomRowsAsViewed sorts twice, so that the second stable pass keeps the designator
 * order among ties. partListDateTime formats the stamp that partListText puts in its header.
 */
#include "partlist.h"

#include "../model/text.h"

#include <algorithm>
#include <numeric>

namespace parvix {

QCollator bomCollator(const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

const QString& bomSortKey(const BomRow& row, int column) {
    static const QString empty;
    if (column == 0)
        return row.caption;
    // Column numbers past the row's sub-items, and negative ones, give the shared static empty
    // string, so the returned reference stays valid.
    if (column < 1 || column > row.subItems.size())
        return empty;
    return row.subItems[column - 1];
}

std::vector<std::size_t> bomSortOrder(const std::vector<BomRow>& rows, int column,
                                      const QCollator& collator) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort keeps rows with equal keys in their given order, and sortBomRowsAsViewed
    // depends on this.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(bomSortKey(rows[a], column), bomSortKey(rows[b], column)) < 0;
    });
    return order;
}

void sortBomRows(std::vector<BomRow>& rows, int column, const QCollator& collator) {
    std::vector<BomRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : bomSortOrder(rows, column, collator))
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

void sortBomRowsAsViewed(std::vector<BomRow>& rows, int column, const QCollator& collator) {
    // For example, captions C2, C1, R1 with column-1 values X, Y, X become C1, C2, R1 here, then
    // C2, R1, C1 after sorting by column 1.
    sortBomRows(rows, 0, collator);
    if (column != 0)
        sortBomRows(rows, column, collator);
}

std::optional<std::size_t> rowOfDesignator(const std::vector<BomRow>& rows,
                                           std::string_view designator) {
    // The first match from the top wins; duplicate captions further down are never reached.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (sameText(fromQString(rows[i].caption), designator))
            return i;
    return std::nullopt;
}

QString partListDateTime(const QDateTime& when, const QLocale& locale) {
    // The long time format ends in a time-zone name ("t"), which a time stamp for people does not
    // want; drop it outside quoted literals.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString withoutZone;
    bool quoted = false;
    for (const QChar c : format) {
        // A doubled quote toggles twice and leaves the state unchanged.
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        withoutZone += c;
    }
    const QString date = locale.toString(when.date(), QLocale::ShortFormat);
    // trimmed() removes the blank left where the zone was dropped: "HH:mm:ss t" becomes "HH:mm:ss
    // ".
    const QString time = locale.toString(when.time(), withoutZone).trimmed();
    return date + u' ' + time;
}

QString partListText(const std::vector<BomRow>& rows, const QString& neuFileName,
                     const QString& dateTime) {
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("BOM list - extracted by Parvix2002 on ") + dateTime + crlf;
    text += QStringLiteral("        using the neutral file ") + neuFileName + crlf + crlf;
    text += QStringLiteral("Remark: all data have been extracted from the neutral file.") + crlf;
    text += QStringLiteral("        These data are not updated for every BOM change.") + crlf;
    text += QStringLiteral("        So they are probably not valid.") + crlf + crlf;
    text += QStringLiteral("Assign Norvane PIRL classification when exporting data!") + crlf + crlf;
    text += bomColumnCaptions().join(u'\t') + crlf;
    for (const BomRow& row : rows) {
        text += row.caption;
        for (const QString& item : row.subItems) {
            text += u'\t';
            text += item;
        }
        text += crlf;
    }
    return text;
}

} // namespace parvix
