// A schematic of 300 A4 pages, written by the benchmark with QPdfWriter: each page eight parts with
// their designators, values, pin numbers and names, and the nets on their wires (about 110 labels
// a page, as a dense sheet has). Measured: opening it and drawing its first page at 100 % for a
// 96-dpi screen, as the schematic window shows it; a whole-document search for one designator (in
// the caller's thread, and on the worker thread from start to finish, opening included); the
// probe of a pin (its part's designator on every page, the pin's name on the part's page).

#include "drawbench.h"

#include "schematic/backgroundsearch.h"
#include "schematic/schematicsearch.h"

#include <QEventLoop>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

namespace schematic = parvix::schematic;

constexpr int kPages = 300;
constexpr int kPartsPerPage = 8;

/// The designator of part k of page p: U, R, C, Q, D, L, J and TP numbered through the document.
QString designator(int page, int k) {
    static const std::array<const char*, kPartsPerPage> kinds{"U", "R", "C", "Q",
                                                              "D", "L", "J", "TP"};
    return QString::fromLatin1(kinds[static_cast<std::size_t>(k)]) +
           QString::number(page * kPartsPerPage + k + 1);
}

void writePage(QPainter& painter, int page) {
    static const std::array<const char*, 8> pinNames{"SDA", "SCL",  "VDD", "GND",
                                                     "PA3", "NRST", "OUT", "EN"};
    static const std::array<const char*, 6> nets{"GND",     "+3V3", "VCC_3V3",
                                                 "I2C_SDA", "AGND", "+5V"};
    static const std::array<const char*, 5> values{"10k", "100nF", "STM32F4", "BC847", "4.7uH"};
    for (int k = 0; k < kPartsPerPage; ++k) {
        const qreal x = 40 + (k % 4) * 135;
        const qreal y = 80 + (k / 4) * 330;
        painter.drawText(QPointF(x, y), designator(page, k));
        painter.drawText(QPointF(x, y + 12),
                         QString::fromLatin1(values[(page + k) % values.size()]));
        for (int pin = 0; pin < 5; ++pin) {
            const qreal py = y + 40 + pin * 40;
            painter.drawText(QPointF(x, py), QString::number(pin + 1));
            painter.drawText(QPointF(x + 14, py),
                             QString::fromLatin1(pinNames[(k + pin) % pinNames.size()]));
            if (pin % 2 == 0)
                painter.drawText(QPointF(x + 60, py - 4),
                                 pin == 2
                                     ? QStringLiteral("NET_%1_%2").arg(page).arg(k)
                                     : QString::fromLatin1(nets[(page + k + pin) % nets.size()]));
        }
    }
    painter.drawText(QPointF(400, 820), QStringLiteral("Sheet %1 of %2").arg(page + 1).arg(kPages));
}

/// The document, written on first use.
const QString& schematicPath() {
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    static const QString path = [] {
        const QString p = dir->filePath(QStringLiteral("schematic.pdf"));
        QPdfWriter writer(p);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(8);
        painter.setFont(font);
        for (int page = 0; page < kPages; ++page) {
            if (page > 0)
                writer.newPage();
            writePage(painter, page);
        }
        return p;
    }();
    return path;
}

void openSchematic(QPdfDocument& document, benchmark::State& state) {
    QString message;
    if (schematic::openDocument(document, schematicPath(), {}, &message) !=
        schematic::OpenResult::Ok)
        state.SkipWithError(message.toStdString().c_str());
}

/// The first page as a window at 100 % on a 96-dpi screen shows it, right after the open.
void BM_OpenAndDrawFirstPage(benchmark::State& state) {
    schematicPath();
    QSize size;
    for (auto _ : state) {
        QPdfDocument document;
        openSchematic(document, state);
        size = (document.pagePointSize(0) * 96.0 / 72.0).toSize();
        const QImage image = document.render(0, size);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["width"] = size.width();
    state.counters["height"] = size.height();
}
BENCHMARK(BM_OpenAndDrawFirstPage)->Unit(benchmark::kMillisecond);

/// A whole-document search for one designator, whole word (one hit), in the caller's thread.
void BM_SearchDesignator(benchmark::State& state) {
    QPdfDocument document;
    openSchematic(document, state);
    const QString wanted = designator(kPages * 3 / 4, 1);
    std::size_t hits = 0;
    for (auto _ : state)
        hits = schematic::searchDocument(document, wanted, {true, Qt::CaseInsensitive}).size();
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["pages"] = document.pageCount();
}
BENCHMARK(BM_SearchDesignator)->Unit(benchmark::kMillisecond);

/// The same search as the window runs it: on the worker, which opens the file itself, from
/// start() to finished(); the first search of the file, which reads every page's text.
void BM_SearchDesignatorInTheBackground(benchmark::State& state) {
    schematicPath();
    const QString wanted = designator(kPages * 3 / 4, 1);
    int hits = 0;
    for (auto _ : state) {
        schematic::BackgroundSearch search;
        hits = 0;
        QObject::connect(&search, &schematic::BackgroundSearch::pageHits,
                         [&](const QList<schematic::ProbeHit>& found) { hits += found.size(); });
        QEventLoop loop;
        QObject::connect(&search, &schematic::BackgroundSearch::finished, &loop, &QEventLoop::quit);
        search.start(schematicPath(), {}, wanted, {true, Qt::CaseInsensitive});
        loop.exec();
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SearchDesignatorInTheBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A search after the texts were read (by prepare(), which the window runs when it opens a file,
/// or by an earlier search): only the text is scanned, and the hits' rects asked of the document.
void BM_SearchDesignatorAgainInTheBackground(benchmark::State& state) {
    schematicPath();
    schematic::BackgroundSearch search;
    int hits = 0;
    QObject::connect(&search, &schematic::BackgroundSearch::pageHits,
                     [&](const QList<schematic::ProbeHit>& found) { hits += found.size(); });
    const auto run = [&](const QString& wanted) {
        hits = 0;
        QEventLoop loop;
        QObject::connect(&search, &schematic::BackgroundSearch::finished, &loop, &QEventLoop::quit);
        search.start(schematicPath(), {}, wanted, {true, Qt::CaseInsensitive});
        loop.exec();
    };
    run(designator(0, 0));
    int k = 0;
    for (auto _ : state)
        run(designator((kPages * 3 / 4 + k++) % kPages, 1));
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SearchDesignatorAgainInTheBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The probe of a pin: its part's designator on every page, the pin's name on the part's page.
void BM_ProbePin(benchmark::State& state) {
    QPdfDocument document;
    openSchematic(document, state);
    const schematic::Probe probe{designator(kPages / 2, 0), QStringLiteral("SDA")};
    std::size_t hits = 0;
    for (auto _ : state)
        hits = schematic::searchProbe(document, probe).size();
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_ProbePin)->Unit(benchmark::kMillisecond);

/// What one page's text costs: the text of every page, as each search reads it.
void BM_PageTexts(benchmark::State& state) {
    QPdfDocument document;
    openSchematic(document, state);
    qsizetype chars = 0;
    for (auto _ : state) {
        chars = 0;
        for (int page = 0; page < document.pageCount(); ++page)
            chars += document.getAllText(page).text().size();
    }
    state.counters["chars_per_page"] = static_cast<double>(chars) / document.pageCount();
}
BENCHMARK(BM_PageTexts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return parvix::bench::runGuiBenchmarks(argc, argv);
}
