// The schematic beside the board in the viewer: File › "Open schematic (PDF)...", its window among
// the board windows, a pick or find on the sample board looked up in the schematic, a word of the
// schematic found or drawn on the board, F4 through the hits, the schematic kept for the layout,
// and PDFs that do not open (locked, damaged, not a PDF).

#include "textpdf.h"
#include "viewerfixture.h"

#include "gui/findnet.h"
#include "gui/schematiclink.h"
#include "gui/schematicwindow.h"

#include "core/model/text.h"
#include "core/render/viewgeometry.h"
#include "support/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace parvix;
using namespace parvix::test;

namespace {

// Names of the sample board: parts, a pin's number and nets.
const PdfText kTitle{QPointF(40, 40), QStringLiteral("SHEET 1 POWER")};
const PdfText kNetTwice1{QPointF(60, 120), QStringLiteral("GND3")};
const PdfText kNetTwice2{QPointF(300, 420), QStringLiteral("GND3")};
const PdfText kNet{QPointF(60, 200), QStringLiteral("VLCD3")};
const PdfText kPart{QPointF(200, 300), QStringLiteral("R395")};
const PdfText kPartPin{QPointF(240, 300), QStringLiteral("1")};
const PdfText kOtherPart{QPointF(200, 500), QStringLiteral("R396")};
const PdfText kNetOnPage3{QPointF(80, 80), QStringLiteral("GND3")};

/// Pixels of exactly `colour` in an image.
int pixelsOf(const QImage& image, QColor colour) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += rgb.pixel(x, y) == colour.rgb();
    return n;
}

class Schematic : public Viewer {
protected:
    void SetUp() override {
        Viewer::SetUp();
        pdf = mDir.filePath(QStringLiteral("schematic.pdf"));
        // Page 1: a title and two nets; page 2: the part R395 with its pin 1, R396 and GND3
        // again; page 3: GND3 once more.
        ASSERT_TRUE(writePdf(pdf, {{kTitle, kNetTwice1, kNet},
                                   {kPart, kPartPin, kOtherPart, kNetTwice2},
                                   {kNetOnPage3}}));
        loadSample();
    }

    void loadSample() {
        mUi->choose = chooseLastBom;
        mMain->GlobFileOpen(dataPath(QStringLiteral("samples/real-4layer/board_rte.txt")));
        ASSERT_FALSE(mMain->boardWindows().isEmpty());
    }

    SchematicLink& link() { return mMain->schematic(); }
    SchematicWindow* window() { return link().window(); }

    /// Opens the test's schematic through File › "Open schematic (PDF)...".
    SchematicWindow* openSchematic(const QString& path) {
        mUi->schematicFile = path;
        link().openAction->trigger();
        return window();
    }

    /// Waits for the schematic's search to end.
    bool searched() {
        return QTest::qWaitFor([&] { return window() && !window()->searching(); }, 5000);
    }

    /// A board window showing a pin of `part`, and that pin's place on it.
    std::pair<TMDIChild*, QPoint> pinOf(const std::string& part) {
        const Board& b = mMain->board();
        for (TMDIChild* w : mMain->boardWindows()) {
            Index pin = kNone;
            b.forEachPin([&](const TPinPoint& p) {
                if (pin == kNone && p.PinName.rfind(part + "-", 0) == 0 &&
                    p.FirstLayer <= w->Pcb.Layer && w->Pcb.Layer <= p.LastLayer)
                    pin = b.pinIndex(p);
            });
            if (pin != kNone) {
                const TPinPoint& p = b.PinStore[static_cast<std::size_t>(pin)];
                return {w, PixelMap(w->Pcb)(p.X, p.Y)};
            }
        }
        return {nullptr, {}};
    }

    /// Double-clicks the middle of a text of the schematic's shown page.
    void doubleClick(const PdfText& text) {
        SchematicView* view = window()->view;
        view->centreOn(textBox(text));
        const QPoint at = view->viewportRect(textBox(text)).center().toPoint();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    QString pdf;
};

TEST_F(Schematic, OpensBesideTheBoardWindowsWithoutBeingOneOfThem) {
    const QList<TMDIChild*> boards = mMain->boardWindows();
    TMDIChild* before = active();
    SchematicWindow* w = openSchematic(pdf);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->document().pageCount(), 3);
    EXPECT_EQ(w->pageBox->value(), 1);
    EXPECT_EQ(w->pageCountLabel->text().trimmed(), QStringLiteral("/ 3"));
    EXPECT_EQ(mMain->mdiArea()->subWindowList().size(), boards.size() + 1);
    EXPECT_EQ(mMain->boardWindows(), boards);
    // The schematic is the active window; the board commands still act on the board window
    // that was active.
    EXPECT_EQ(mMain->mdiArea()->currentSubWindow()->widget(), w);
    EXPECT_EQ(active(), before);
    acts().TileItem->trigger();
    acts().CascadeItem->trigger();
    acts().SideBySideItem->trigger();
    EXPECT_EQ(window(), w);
    // Page Down on the schematic, the page box follows.
    QTest::keyClick(w->view, Qt::Key_PageDown);
    EXPECT_EQ(w->pageBox->value(), 2);
    w->pageBox->setValue(3);
    EXPECT_EQ(w->view->page(), 2);

    // Window › Close on the schematic closes it alone; closing the board windows closes it too.
    mMain->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    acts().WindowCloseItem->trigger();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(mMain->boardWindows(), boards);
    ASSERT_NE(openSchematic(pdf), nullptr);
    for (TMDIChild* b : boards)
        qobject_cast<QMdiSubWindow*>(b->parentWidget())->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window() == nullptr; }, 5000));
    EXPECT_FALSE(link().openAction->isEnabled());
    loadSample();
    ASSERT_NE(openSchematic(pdf), nullptr);

    // Closing the layout closes the schematic; opening needs a layout.
    mMain->FileCloseItemClick();
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(mMain->mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(link().openAction->isEnabled());
}

TEST_F(Schematic, TheSearchFieldListsEveryHitWithItsPageAndMarksThem) {
    SchematicWindow* w = openSchematic(pdf);
    ASSERT_NE(w, nullptr);
    w->searchField->setText(QStringLiteral("gnd3"));
    QTest::keyClick(w->searchField, Qt::Key_Return);
    ASSERT_TRUE(searched());
    ASSERT_EQ(w->resultList->count(), 3);
    EXPECT_TRUE(w->resultList->item(0)->text().startsWith(QStringLiteral("p. 1: ")));
    EXPECT_TRUE(w->resultList->item(1)->text().startsWith(QStringLiteral("p. 2: ")));
    EXPECT_TRUE(w->resultList->item(2)->text().startsWith(QStringLiteral("p. 3: ")));
    EXPECT_TRUE(w->resultList->item(0)->text().contains(QStringLiteral("GND3")));
    // The first hit is shown, framed over its word.
    EXPECT_EQ(w->currentHit(), 0);
    EXPECT_EQ(w->view->page(), 0);
    const QImage shot = w->view->viewport()->grab().toImage();
    const QRect word = w->view->viewportRect(textBox(kNetTwice1)).toAlignedRect();
    EXPECT_GT(pixelsOf(shot.copy(word.adjusted(-6, -6, 6, 6)), SchematicView::kCurrentHitFrame),
              20);
    // A click on a row of the list shows its hit.
    w->resultList->setCurrentRow(2);
    EXPECT_EQ(w->view->page(), 2);
    EXPECT_EQ(w->currentHit(), 2);

    // Nothing found: the status bar says so. A search cancelled says nothing and brings nothing.
    w->searchField->setText(QStringLiteral("nowhere"));
    QTest::keyClick(w->searchField, Qt::Key_Return);
    ASSERT_TRUE(searched());
    EXPECT_EQ(w->resultList->count(), 0);
    EXPECT_TRUE(mMain->statusText(0).contains(QStringLiteral("\"nowhere\" is not in")));
    mMain->setStatusText(0, QString());
    w->searchField->setText(QStringLiteral("gnd3"));
    QTest::keyClick(w->searchField, Qt::Key_Return);
    EXPECT_TRUE(w->searching());
    w->cancelButton->click(); // before the search could end: no events in between
    EXPECT_FALSE(w->searching());
    QTest::qWait(200);
    EXPECT_EQ(w->resultList->count(), 0);
    EXPECT_TRUE(mMain->statusText(0).isEmpty());
}

TEST_F(Schematic, APickOnTheBoardShowsThePartInTheSchematic) {
    SchematicWindow* w = openSchematic(pdf);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->view->page(), 0);
    const auto [board, at] = pinOf("R395");
    ASSERT_NE(board, nullptr);
    board->Pcb1MouseDown(at.x(), at.y(), Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(
        toQString(
            mMain->board().PinStore[static_cast<std::size_t>(mMain->state().SelectedPin)].PinName)
            .startsWith(QStringLiteral("R395-")));
    ASSERT_TRUE(searched());
    ASSERT_FALSE(w->hits().empty());
    EXPECT_EQ(w->view->page(), 1);
    // The designator is the current hit, framed where it is written.
    const schematic::Hit& first = w->hits().front().hit;
    EXPECT_EQ(first.page, 1);
    EXPECT_TRUE(first.rect.intersects(textBox(kPart)));
    EXPECT_EQ(w->searchField->text(), QStringLiteral("R395 1"));
    const QImage shot = w->view->viewport()->grab().toImage();
    const QRect word = w->view->viewportRect(textBox(kPart)).toAlignedRect();
    EXPECT_GT(pixelsOf(shot.copy(word.adjusted(-6, -6, 6, 6)), SchematicView::kCurrentHitFrame),
              20);
}

TEST_F(Schematic, FindAndDrawNetOnTheBoardAreFollowedUnlessFollowingIsOff) {
    SchematicWindow* w = openSchematic(pdf);
    ASSERT_NE(w, nullptr);
    bar().PinCombo->setEditText(QStringLiteral("r396"));
    mMain->findNet().FindButtonClick();
    ASSERT_TRUE(searched());
    ASSERT_EQ(w->hits().size(), 1u);
    EXPECT_EQ(w->view->page(), 1);
    EXPECT_TRUE(w->hits().front().hit.rect.intersects(textBox(kOtherPart)));

    // A net drawn: its name as a whole word, every page; F4 and Shift+F4 step through the hits,
    // also with the focus on a board window.
    bar().NetCombo->setEditText(QStringLiteral("GND3"));
    mMain->findNet().DrawNetButtonClick();
    ASSERT_TRUE(searched());
    ASSERT_EQ(w->hits().size(), 3u);
    EXPECT_EQ(w->currentHit(), 0);
    EXPECT_EQ(w->view->page(), 0);
    mMain->activateWindow();
    active()->setFocus();
    link().nextHitAction->trigger();
    EXPECT_EQ(w->currentHit(), 1);
    EXPECT_EQ(w->view->page(), 1);
    link().previousHitAction->trigger();
    link().previousHitAction->trigger();
    EXPECT_EQ(w->currentHit(), 2); // round to the last
    EXPECT_EQ(w->view->page(), 2);
    EXPECT_EQ(link().nextHitAction->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(link().previousHitAction->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F4));

    // A name the board does not know finds nothing there, and nothing is looked up.
    bar().PinCombo->setEditText(QStringLiteral("R999"));
    mMain->findNet().FindButtonClick();
    EXPECT_FALSE(w->searching());
    EXPECT_EQ(w->hits().size(), 3u);

    w->followAction->setChecked(false);
    bar().PinCombo->setEditText(QStringLiteral("R395"));
    mMain->findNet().FindButtonClick();
    EXPECT_FALSE(w->searching());
    EXPECT_EQ(w->hits().size(), 3u);
}

TEST_F(Schematic, ADoubleClickedWordIsFoundOrDrawnOnTheBoard) {
    SchematicWindow* w = openSchematic(pdf);
    ASSERT_NE(w, nullptr);
    w->view->setZoom(1.5);
    TMDIChild* board = active();
    ASSERT_NE(board, nullptr);
    // The net's pins in the highlight's red (the wires are off at first).
    const QColor netPins(0xff, 0, 0);
    const int redBefore = pixelsOf(board->Pcb1->grab().toImage(), netPins);

    // A net name: drawn as Draw Net draws it; the schematic stays where the user is.
    doubleClick(kNet);
    EXPECT_EQ(bar().NetCombo->currentText(), QStringLiteral("VLCD3"));
    EXPECT_GT(pixelsOf(board->Pcb1->grab().toImage(), netPins), redBefore + 20);
    EXPECT_FALSE(w->searching());
    EXPECT_EQ(w->view->page(), 0);

    // A designator: found as Find Pin/Part finds it.
    w->view->setPage(1);
    doubleClick(kPart);
    EXPECT_EQ(bar().PinCombo->currentText(), QStringLiteral("R395"));
    const Index part = mMain->state().FoundPart;
    ASSERT_NE(part, kNone);
    EXPECT_EQ(mMain->board().CompList.name(part), "R395");
    EXPECT_FALSE(w->searching());

    // A word naming nothing of the layout: the status bar says so, nothing else changes.
    w->view->setPage(0);
    bar().NetCombo->setEditText(QStringLiteral("x"));
    doubleClick(kTitle);
    EXPECT_TRUE(mMain->statusText(0).contains(QStringLiteral("names no part, pin or net")));
    EXPECT_EQ(bar().NetCombo->currentText(), QStringLiteral("x"));
    EXPECT_EQ(mMain->state().FoundPart, part);

    // Enter on a hit of the list does what the double click does.
    w->searchField->setText(QStringLiteral("vlcd"));
    QTest::keyClick(w->searchField, Qt::Key_Return);
    ASSERT_TRUE(searched());
    ASSERT_EQ(w->resultList->count(), 1);
    w->resultList->setCurrentRow(0);
    bar().NetCombo->setEditText(QStringLiteral("x"));
    QTest::keyClick(w->resultList, Qt::Key_Return);
    EXPECT_EQ(bar().NetCombo->currentText(), QStringLiteral("VLCD3"));
}

TEST_F(Schematic, ASecondPdfReplacesTheFirstOnlyWhenTheUserSaysSo) {
    const QString other = mDir.filePath(QStringLiteral("other.pdf"));
    ASSERT_TRUE(writePdf(other, {{kTitle}}));
    SchematicWindow* w = openSchematic(pdf);
    ASSERT_NE(w, nullptr);
    mUi->answers = {false};
    openSchematic(other);
    EXPECT_EQ(window(), w);
    EXPECT_EQ(w->document().pageCount(), 3);
    ASSERT_FALSE(mUi->questions.isEmpty());
    EXPECT_TRUE(mUi->questions.last().contains(QStringLiteral("other.pdf")));
    mUi->answers = {true};
    openSchematic(other);
    EXPECT_EQ(window(), w); // the same window, the new document
    EXPECT_EQ(w->document().pageCount(), 1);
    EXPECT_EQ(mMain->mdiArea()->subWindowList().size(), mMain->boardWindows().size() + 1);
}

TEST_F(Schematic, TheSchematicOfALayoutIsOfferedAgainWhenTheLayoutIsOpened) {
    ASSERT_NE(openSchematic(pdf), nullptr);
    const auto reopen = [&](std::deque<bool> answers) {
        mMain->FileCloseItemClick();
        EXPECT_EQ(window(), nullptr);
        mUi->questions.clear();
        mUi->answers = std::move(answers);
        loadSample();
    };
    reopen({true});
    ASSERT_EQ(mUi->questions.size(), 1);
    EXPECT_TRUE(mUi->questions.first().contains(QStringLiteral("schematic.pdf")));
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->path(), QFileInfo(pdf).absoluteFilePath());

    reopen({false}); // no: nothing opens, and it is still kept
    EXPECT_EQ(window(), nullptr);
    reopen({true});
    EXPECT_NE(window(), nullptr);

    // Gone: forgotten without a question, the status bar says so.
    ASSERT_TRUE(QFile::remove(pdf));
    reopen({});
    EXPECT_TRUE(mUi->questions.isEmpty());
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(mMain->statusText(0).contains(QStringLiteral("schematic.pdf")));
    EXPECT_TRUE(mMain->settings().schematicFor(mMain->board().NeuContainerPath).isEmpty());
}

TEST_F(Schematic, APdfThatDoesNotOpenSaysWhyNamingTheFile) {
    const QString text = writeFile(mDir.filePath(QStringLiteral("notes.pdf")), "just some text\n");
    const QString cut = mDir.filePath(QStringLiteral("cut.pdf"));
    {
        QFile whole(pdf);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        writeFile(cut, whole.read(whole.size() / 3).toStdString());
    }
    const QString broken = dataPath(QStringLiteral("schematic/broken.pdf"));
    for (const QString& path : {text, cut, broken, mDir.filePath(QStringLiteral("gone.pdf"))}) {
        SCOPED_TRACE(path.toStdString());
        mUi->errors.clear();
        EXPECT_EQ(openSchematic(path), nullptr);
        ASSERT_EQ(mUi->errors.size(), 1);
        EXPECT_TRUE(mUi->errors.first().contains(QFileInfo(path).fileName()));
        EXPECT_EQ(mMain->mdiArea()->subWindowList().size(), mMain->boardWindows().size());
    }
    // One already open stays as it was.
    ASSERT_NE(openSchematic(pdf), nullptr);
    mUi->answers = {true};
    openSchematic(text);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->document().pageCount(), 3);
}

TEST_F(Schematic, ALockedPdfAsksForItsPassword) {
    const QString locked = dataPath(QStringLiteral("schematic/locked.pdf"));
    const QString password = QStringLiteral("secret"); // as the README beside it says
    struct Case {
        const char* name;
        std::deque<QString> typed;
        bool opens;
        std::vector<bool> asked; // whether each question came after a wrong password
        bool error;
    };
    const std::vector<Case> cases{
        {"right at once", {password}, true, {false}, false},
        {"wrong, then right", {QStringLiteral("nope"), password}, true, {false, true}, false},
        {"cancelled", {}, false, {false}, false},
        {"wrong, then cancelled", {QStringLiteral("nope")}, false, {false, true}, false},
        {"wrong every time",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
         false,
         {false, true, true},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link().close();
        mUi->pdfPasswords = c.typed;
        mUi->passwordQuestions.clear();
        mUi->errors.clear();
        EXPECT_EQ(openSchematic(locked) != nullptr, c.opens);
        EXPECT_EQ(mUi->passwordQuestions, c.asked);
        EXPECT_EQ(mUi->errors.size(), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_TRUE(mUi->errors.first().contains(QStringLiteral("locked.pdf")));
        }
    }
}

} // namespace
