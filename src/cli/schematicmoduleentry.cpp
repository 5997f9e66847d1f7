// The schematic module: the search of `schematic-find` and the module's entry.

#include "schematic/schematicsearch.h"
#include "schematicmodule.h"

#include <QJsonArray>
#include <QPdfDocument>

#include <cmath>
#include <cstring>

namespace {

using parvix::cli::SchematicFindRequest;
namespace schematic = parvix::schematic;

/// PDF points to two decimals: finer than any reader shows, and stable from one run to the next.
double rounded(qreal points) {
    // Scales by 100 before rounding so two decimals remain: 12.3456 becomes 1234.56, rounds to
    // 1235 and comes back as 12.35.
    return std::round(points * 100) / 100;
}

QJsonArray rectJson(const QRectF& r) {
    return QJsonArray{rounded(r.x()), rounded(r.y()), rounded(r.width()), rounded(r.height())};
}

// When the PDF cannot be opened, openDocument has filled *error and *answer is left untouched.
bool find(const SchematicFindRequest& request, QJsonObject* answer, QString* error) {
    QPdfDocument document;
    if (schematic::openDocument(document, request.pdf, request.password, error) !=
        schematic::OpenResult::Ok)
        return false;
    const schematic::SearchOptions options{
        request.wholeWord, request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive};
    QJsonArray results;
    for (const schematic::Hit& hit : schematic::searchDocument(document, request.text, options)) {
        QJsonArray lines;
        for (const QRectF& r : hit.rects)
            lines.append(rectJson(r));
        // Pages are counted from 1 in the answer, so the search's page index is shifted by one.
        results.append(QJsonObject{{"page", hit.page + 1},
                                   {"rect", rectJson(hit.rect)},
                                   {"rects", lines},
                                   {"context", hit.context}});
    }
    *answer = QJsonObject{{"file", request.pdf},
                          {"text", request.text},
                          {"whole_word", request.wholeWord},
                          {"match_case", request.matchCase},
                          {"pages", document.pageCount()},
                          {"count", results.size()},
                          {"results", results}};
    return true;
}

constexpr parvix::cli::SchematicModule kModule{&find};

} // namespace

extern "C" Q_DECL_EXPORT const parvix::cli::SchematicModule*
parvixSchematicModule(const char* build) {
    // Compares the caller's build key with this module's; a mismatch yields null, so a module of
    // another build is refused.
    return std::strcmp(build, PARVIX_BUILD_KEY) == 0 ? &kModule : nullptr;
}
