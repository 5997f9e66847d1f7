// The schematic's page view: its page geometry (a viewport point to a page point and back, at
// any zoom and scroll), the zoom steps and fits, page navigation, selecting text by dragging and
// copying it, and the hits marked above the rendered page.

#include "textpdf.h"

#include "gui/schematicview.h"

#include <QApplication>
#include <QClipboard>
#include <QPdfDocument>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace parvix;
using namespace parvix::test;

namespace {

// The word that the drag selection and the hit frames are tested on. The first page also holds a
// second text, so the word is not alone on its page.
const PdfText kWord{QPointF(100, 200), QStringLiteral("RESISTOR")};

/// Pixels of exactly `colour` in an image.
int pixelsOf(const QImage& image, QColor colour) {
    // Grabs may come in other formats; RGB32 pixels read as 0xffRRGGBB, the same form
    // QColor::rgb() gives, so the comparison is exact.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += rgb.pixel(x, y) == colour.rgb();
    return n;
}

// Before each test a three-page PDF is written to a temporary folder, loaded, and shown in a
// 500×400 view. This makes the scroll ranges, the viewport geometry and the grabs those of a real
// window.
class PageView : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath(QStringLiteral("three.pdf"));
        ASSERT_TRUE(writePdf(path, {{kWord, {QPointF(300, 700), QStringLiteral("second")}},
                                    {{QPointF(50, 50), QStringLiteral("page two")}},
                                    {{QPointF(50, 50), QStringLiteral("page three")}}}));
        // The document has to be loaded before the view gets it, so the view starts with three
        // pages to show.
        ASSERT_EQ(document.load(path), QPdfDocument::Error::None);
        view.resize(500, 400);
        view.setDocument(&document);
        view.show();
        // Scroll bar maxima and viewport grabs are only meaningful once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QTemporaryDir dir;
    QString path;
    QPdfDocument document;
    // Members are destroyed in reverse order, so the view goes before the document it was given.
    SchematicView view;
};

TEST_F(PageView, ViewportAndPagePointsMapBothWaysAtEveryZoomAndScroll) {
    const QSizeF points = document.pagePointSize(0);
    for (const double zoom : {0.25, 1.0, 2.7}) {
        view.setZoom(zoom);
        for (const double scroll : {0.0, 0.5, 1.0}) {
            view.horizontalScrollBar()->setValue(
                static_cast<int>(view.horizontalScrollBar()->maximum() * scroll));
            view.verticalScrollBar()->setValue(
                static_cast<int>(view.verticalScrollBar()->maximum() * scroll));
            SCOPED_TRACE(
                QStringLiteral("zoom %1, scrolled %2").arg(zoom).arg(scroll).toStdString());
            // The page is drawn at zoom × 96/72 pixels per point. For example, a 595-point-wide
            // page at zoom 2.7 is 595 × 2.7 × 4/3 = 2142 pixels wide.
            EXPECT_NEAR(view.pageRect().width(), points.width() * zoom * 96.0 / 72.0, 1e-6);
            // The three points are the page origin, an inner point with fractions, and the far
            // corner of an A4-sized page. The round trip must hold to 1e-9, so neither mapping may
            // round to whole pixels.
            for (const QPointF p : {QPointF(0, 0), QPointF(123.5, 456.25), QPointF(595, 842)}) {
                const QPointF on = view.viewportRect(QRectF(p, QSizeF())).topLeft();
                const QPointF back = view.pagePoint(on);
                EXPECT_NEAR(back.x(), p.x(), 1e-9);
                EXPECT_NEAR(back.y(), p.y(), 1e-9);
            }
            // The page's corner is where the page rectangle says.
            const QPointF corner = view.viewportRect(QRectF(0, 0, 0, 0)).topLeft();
            EXPECT_EQ(corner, view.pageRect().topLeft());
        }
    }
}

TEST_F(PageView, CtrlWheelZoomsAboutThePointerAndTheFitsFitTheViewport) {
    view.setZoom(1.0);
    const QPoint at(180, 150);
    // This is the page point under the pointer before zooming; it must still be under the pointer
    // after zooming.
    const QPointF before = view.pagePoint(at);
    // One wheel notch is an angle delta of 120. With Ctrl held it is one zoom step, so 1.0 becomes
    // 1.25.
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_NEAR(view.zoom(), 1.25, 1e-9);
    const QPointF after = view.pagePoint(at);
    // Within a pixel of where it was.
    EXPECT_LT(std::abs(after.x() - before.x()) * view.scale(), 1.0);
    EXPECT_LT(std::abs(after.y() - before.y()) * view.scale(), 1.0);

    view.fitPage();
    const QRectF page = view.pageRect();
    // After fitting the page, the whole page rectangle lies inside the viewport.
    EXPECT_TRUE(QRectF(view.viewport()->rect()).contains(page));
    // It fills one of the two directions, within the margins.
    EXPECT_TRUE(
        std::abs(page.height() - (view.viewport()->height() - 2 * SchematicView::kMargin)) < 1 ||
        std::abs(page.width() - (view.viewport()->width() - 2 * SchematicView::kMargin)) < 1);
    view.fitWidth();
    EXPECT_NEAR(view.pageRect().width(), view.viewport()->width() - 2 * SchematicView::kMargin,
                1.0);
    EXPECT_NEAR(view.pageRect().left(), SchematicView::kMargin, 1.0);

    // Forty steps are more than enough to reach either limit from the fitted zoom. The zoom must
    // then equal the limit constant exactly, not merely come near it.
    for (int i = 0; i < 40; ++i)
        view.zoomIn();
    EXPECT_EQ(view.zoom(), SchematicView::kMaxZoom);
    for (int i = 0; i < 40; ++i)
        view.zoomOut();
    EXPECT_EQ(view.zoom(), SchematicView::kMinZoom);
}

TEST_F(PageView, PageKeysStepThroughThePagesAndStopAtTheEnds) {
    // Each step gives a key, its modifiers, and the page expected after it. The first Page Up,
    // already on page 0, leaves the page unchanged.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {{Qt::Key_PageUp, {}, 0},
                 {Qt::Key_PageDown, {}, 1},
                 {Qt::Key_PageDown, {}, 2},
                 {Qt::Key_PageDown, {}, 2},
                 {Qt::Key_PageUp, {}, 1},
                 {Qt::Key_Home, Qt::ControlModifier, 0},
                 {Qt::Key_End, Qt::ControlModifier, 2}};
    std::vector<int> shown;
    // The pages visited are 0, 1, 2, 2, 1, 0, 2. Only the changes emit a signal, which gives 1, 2,
    // 1, 0, 2.
    QObject::connect(&view, &SchematicView::pageChanged, [&](int page) { shown.push_back(page); });
    for (const auto& s : steps) {
        QTest::keyClick(&view, static_cast<Qt::Key>(s.key), s.modifiers);
        EXPECT_EQ(view.page(), s.page);
    }
    // Only real changes are told.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 1, 0, 2}));
    // Pages out of range are clamped to the last or the first page.
    view.setPage(99);
    EXPECT_EQ(view.page(), 2);
    view.setPage(-3);
    EXPECT_EQ(view.page(), 0);
}

TEST_F(PageView, DraggingOverAWordSelectsItAndCtrlCCopiesIt) {
    view.setZoom(1.5);
    view.centreOn(textBox(kWord));
    const QRectF box = view.viewportRect(textBox(kWord));
    ASSERT_TRUE(QRectF(view.viewport()->rect()).contains(box)) << "the word is not in view";
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The drag starts 3 pixels left of the word and ends 3 pixels right of it, at half its height,
    // so the whole word lies inside the drag.
    const QPoint from = (box.topLeft() + QPointF(-3, box.height() / 2)).toPoint();
    const QPoint to = (box.topRight() + QPointF(3, box.height() / 2)).toPoint();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    // This move is sent as its own QMouseEvent so that it carries the held left button in its
    // buttons.
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(view.selectedText().trimmed(), kWord.text);
    const QImage shot = view.viewport()->grab().toImage();
    // White pixels under the word show that the page itself was rendered beneath the selection.
    EXPECT_GT(pixelsOf(shot.copy(box.toAlignedRect()), Qt::white), 0); // the page is drawn
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), kWord.text);

    // A click elsewhere ends the selection; copying then leaves the clipboard alone.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(view.selectedText().isEmpty());
    // The clipboard is set to a known text first, so any overwrite by an empty copy would show.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(PageView, HitsAreMarkedAboveThePageOnTheirOwnPageOnly) {
    view.setZoom(1.0);
    const QRectF word = textBox(kWord);
    // This counts pixels of the current-hit frame colour over the whole viewport.
    const auto frames = [&] {
        return pixelsOf(view.viewport()->grab().toImage(), SchematicView::kCurrentHitFrame);
    };
    EXPECT_EQ(frames(), 0);
    // Index 1 is the mark on page 0, the page being shown, so its frame is drawn.
    view.setMarks({PageMark{1, {word}}, PageMark{0, {word}}}, 1);
    const int onPage = frames();
    EXPECT_GT(onPage, 40);
    // The frame surrounds the word.
    const QImage shot = view.viewport()->grab().toImage();
    const QRectF around = view.viewportRect(word).adjusted(-4, -4, 4, 4);
    // Every frame pixel lies within 4 pixels of the word.
    EXPECT_EQ(pixelsOf(shot.copy(around.toAlignedRect()), SchematicView::kCurrentHitFrame), onPage);
    // The current hit on another page: nothing framed here.
    view.setMarks({PageMark{1, {word}}, PageMark{0, {word}}}, 0);
    EXPECT_EQ(frames(), 0);
    view.setPage(1);
    EXPECT_GT(frames(), 40);
}

} // namespace
