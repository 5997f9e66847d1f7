/*
 * Builds a schematic window: a tool bar with zoom, page, follow and search controls above a
 * splitter holding a hit list and a SchematicView, which shows the QPdfDocument this window owns.
 * Searches run in a BackgroundSearch whose progress, pageHits and finished signals fill mHits and
 * the list; updateMarks turns mHits and mCurrent into the view's marks. showHit is the single path
 * to a hit, setting the page, marks, centring and list row. Double clicks and activated hits
 * become words emitted as wordChosen. find and probe do nothing until open has succeeded and set
 * mPath.
 */
#include "schematicwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPdfSelection>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvix {

namespace {

// Both the main Return key and the keypad Enter count.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// mDocument starts as an empty document, so the view's double-click handler and other uses always
// have an object before any open.
SchematicWindow::SchematicWindow(QWidget* parent)
    : QWidget(parent), mDocument(std::make_unique<QPdfDocument>()) {
    setObjectName(QStringLiteral("SchematicWindow"));
    setWindowTitle(QStringLiteral("Schematic"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tools = new QToolBar(QStringLiteral("Schematic"), this);
    tools->setIconSize(QSize(16, 16));
    view = new SchematicView(this);
    // Adds a tool bar action, appends its keys to the tool tip and connects it to a view slot;
    // WidgetWithChildrenShortcut would limit a shortcut to this window and its children, but each
    // call here passes an empty key sequence.
    const auto button = [&](const QString& text, const QString& tip, const QKeySequence& keys,
                            auto slot) {
        QAction* a = tools->addAction(text);
        a->setStatusTip(tip);
        a->setToolTip(keys.isEmpty() ? tip : tip + QStringLiteral(" (%1)").arg(keys.toString()));
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, view, slot);
        return a;
    };
    button(QStringLiteral("−"), QStringLiteral("zoom out"), QKeySequence(),
           &SchematicView::zoomOut);
    button(QStringLiteral("+"), QStringLiteral("zoom in"), QKeySequence(), &SchematicView::zoomIn);
    button(QStringLiteral("Width"), QStringLiteral("fit the page's width"), QKeySequence(),
           &SchematicView::fitWidth);
    button(QStringLiteral("Page"), QStringLiteral("fit the whole page"), QKeySequence(),
           &SchematicView::fitPage);
    tools->addSeparator();
    pageBox = new QSpinBox(this);
    pageBox->setObjectName(QStringLiteral("SchematicPage"));
    // The range stays 0..0 until a document is opened; without keyboard tracking a typed number
    // changes the page only on Enter or focus loss, not digit by digit.
    pageBox->setRange(0, 0);
    pageBox->setStatusTip(QStringLiteral("the page shown (Page Up, Page Down)"));
    pageBox->setKeyboardTracking(false);
    tools->addWidget(pageBox);
    pageCountLabel = new QLabel(QStringLiteral(" / 0 "), this);
    tools->addWidget(pageCountLabel);
    tools->addSeparator();
    followAction = tools->addAction(QStringLiteral("Follow board"));
    followAction->setCheckable(true);
    followAction->setChecked(true);
    followAction->setStatusTip(
        QStringLiteral("a part, pin or net picked, found or drawn on the board is looked up here"));
    tools->addSeparator();
    searchField = new QLineEdit(this);
    searchField->setObjectName(QStringLiteral("SchematicSearch"));
    searchField->setPlaceholderText(QStringLiteral("search the schematic"));
    searchField->setClearButtonEnabled(true);
    searchField->setMinimumWidth(140);
    searchField->setStatusTip(QStringLiteral("text to find in the schematic; Enter searches"));
    tools->addWidget(searchField);
    wholeWordAction = tools->addAction(QStringLiteral("Whole word"));
    wholeWordAction->setCheckable(true);
    wholeWordAction->setStatusTip(QStringLiteral("a hit is a whole word, not part of one"));
    progress = new QProgressBar(this);
    progress->setMaximumWidth(120);
    progress->setTextVisible(true);
    progress->setFormat(QStringLiteral("%v / %m"));
    tools->addWidget(progress);
    cancelButton = new QToolButton(this);
    cancelButton->setText(QStringLiteral("Cancel"));
    cancelButton->setStatusTip(QStringLiteral("stop the search"));
    tools->addWidget(cancelButton);
    progress->hide();
    cancelButton->hide();
    // Hidden widgets of a tool bar are hidden through their actions.
    showProgress(false);

    resultList = new QListWidget(this);
    resultList->setObjectName(QStringLiteral("SchematicHits"));
    resultList->setStatusTip(
        QStringLiteral("the hits of the search; Enter shows the word on the board"));
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(resultList);
    split->addWidget(view);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // The list starts 170 pixels wide and the view 500; the stretch factors give any extra width
    // to the view alone.
    split->setSizes({170, 500});
    layout->addWidget(tools);
    layout->addWidget(split, 1);

    mSearch = new schematic::BackgroundSearch(this);
    connect(mSearch, &schematic::BackgroundSearch::progress, this, [this](int done, int count) {
        // The bar's maximum follows the count the search reports, replacing the page count set
        // when it started.
        progress->setRange(0, count);
        progress->setValue(done);
    });
    connect(mSearch, &schematic::BackgroundSearch::pageHits, this, &SchematicWindow::addHits);
    connect(mSearch, &schematic::BackgroundSearch::failed, this, &SchematicWindow::searchFailed);
    connect(mSearch, &schematic::BackgroundSearch::finished, this, &SchematicWindow::searchEnded);
    connect(cancelButton, &QToolButton::clicked, this, &SchematicWindow::cancelSearch);
    connect(searchField, &QLineEdit::returnPressed, this, &SchematicWindow::startSearch);
    // The spin box counts from 1, the view from 0. The view's pageChanged comes back through
    // pageShown, which blocks the spin box's signals, so the two do not feed each other.
    connect(pageBox, &QSpinBox::valueChanged, this, [this](int page) { view->setPage(page - 1); });
    connect(view, &SchematicView::pageChanged, this, &SchematicWindow::pageShown);
    connect(view, &SchematicView::doubleClicked, this, [this](int page, QPointF point) {
        // An empty word, as for a click on no text, emits nothing.
        const QString word = schematic::wordAt(*mDocument, page, point);
        if (!word.isEmpty())
            emit wordChosen(word);
    });
    connect(resultList, &QListWidget::currentRowChanged, this, [this](int row) {
        // A cleared list reports -1, which is ignored; the row equal to mCurrent is skipped
        // because showHit sets that row itself.
        if (row >= 0 && row != mCurrent)
            showHit(row);
    });
    connect(resultList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = resultList->row(item);
        // Activation shows the hit and also emits its word, whereas a mere row change only shows
        // it.
        showHit(row);
        if (const QString word = wordOfHit(row); !word.isEmpty())
            emit wordChosen(word);
    });
    // The filter handles Enter on the list; the focus proxy sends focus given to the window on to
    // the view, which takes the page and zoom keys.
    resultList->installEventFilter(this);
    setFocusProxy(view);
}

SchematicWindow::~SchematicWindow() {
    // What a cancelled search still tells is of no use to a window that goes.
    mSearch->disconnect(this);
    mSearch->cancel();
}

schematic::OpenResult SchematicWindow::open(const QString& path, const QString& password,
                                            QString* message) {
    // Opening into a separate document means a failed open returns its result and leaves the
    // current document, path, hits and list untouched.
    auto document = std::make_unique<QPdfDocument>();
    const schematic::OpenResult result =
        schematic::openDocument(*document, path, password, message);
    if (result != schematic::OpenResult::Ok)
        return result;
    mSearch->cancel();
    // The view lets go of the old document before the move below destroys it.
    view->setDocument(nullptr);
    mDocument = std::move(document);
    mPath = path;
    mPassword = password;
    mHits.clear();
    mCurrent = -1;
    resultList->clear();
    setWindowTitle(QStringLiteral("Schematic - %1").arg(QFileInfo(path).fileName()));
    view->setDocument(mDocument.get());
    {
        // Blocking keeps setValue(1) from calling setPage, as setDocument already showed page 0;
        // with no pages the range is 0..0 and the value clamps to 0.
        const QSignalBlocker block(pageBox);
        pageBox->setRange(mDocument->pageCount() > 0 ? 1 : 0, mDocument->pageCount());
        pageBox->setValue(1);
    }
    pageCountLabel->setText(QStringLiteral(" / %1 ").arg(mDocument->pageCount()));
    // The pages' texts are read while the first page is looked at, so that the searches the
    // board starts only scan text.
    mSearch->prepare(path, password);
    return result;
}

bool SchematicWindow::followsBoard() const {
    return followAction->isChecked();
}

bool SchematicWindow::searching() const {
    return mSearch->isRunning();
}

void SchematicWindow::startSearch() {
    // Text that is empty or only spaces starts nothing; whole word is the one option set from the
    // tool bar.
    const QString text = searchField->text().trimmed();
    if (text.isEmpty())
        return;
    schematic::SearchOptions options;
    options.wholeWord = wholeWordAction->isChecked();
    find(text, options);
}

void SchematicWindow::find(const QString& text, const schematic::SearchOptions& options) {
    // Earlier hits and their marks are cleared before the new search starts, and mShowFirst makes
    // the first batch of hits jump to its first hit. The bar starts with the page count until the
    // search reports its own.
    if (mPath.isEmpty())
        return;
    mHits.clear();
    mCurrent = -1;
    resultList->clear();
    updateMarks();
    mShowFirst = true;
    progress->setRange(0, mDocument->pageCount());
    progress->setValue(0);
    showProgress(true);
    mSearch->start(mPath, mPassword, text, options);
}

void SchematicWindow::probe(const schematic::Probe& probe) {
    if (mPath.isEmpty() || probe.name.isEmpty())
        return;
    {
        const QSignalBlocker block(searchField);
        // The field shows what is looked up: the name, or the name and pin name separated by a
        // space; its signals are blocked while it is set.
        searchField->setText(
            probe.pinName.isEmpty() ? probe.name : probe.name + QLatin1Char(' ') + probe.pinName);
    }
    mHits.clear();
    mCurrent = -1;
    resultList->clear();
    updateMarks();
    mShowFirst = true;
    progress->setRange(0, mDocument->pageCount());
    progress->setValue(0);
    showProgress(true);
    mSearch->start(mPath, mPassword, probe);
}

void SchematicWindow::cancelSearch() {
    // A cancel is sent only to a running search.
    if (mSearch->isRunning())
        mSearch->cancel();
}

void SchematicWindow::addHits(const QList<schematic::ProbeHit>& hits) {
    // Hits are appended in the order the batches arrive; each list item shows the one-based page
    // and the hit's context.
    for (const schematic::ProbeHit& hit : hits) {
        mHits.push_back(hit);
        auto* item = new QListWidgetItem(
            QStringLiteral("p. %1: %2").arg(hit.hit.page + 1).arg(hit.hit.context), resultList);
        item->setToolTip(item->text());
    }
    // Only the first batch with hits after a search starts jumps to a hit, and showHit also
    // refreshes the marks; later batches only refresh the marks, so the hit being looked at stays.
    if (mShowFirst && !mHits.empty()) {
        mShowFirst = false;
        showHit(0);
    } else {
        updateMarks();
    }
}

void SchematicWindow::searchEnded(bool cancelled) {
    showProgress(false);
    mShowFirst = false;
    // Reports how many hits were found and whether the search was cancelled; mShowFirst is cleared
    // so nothing jumps after the end.
    emit searchFinished(static_cast<int>(mHits.size()), cancelled);
}

void SchematicWindow::showProgress(bool on) {
    // A tool bar's widgets are shown and hidden through their actions.
    for (QAction* a : tools->actions())
        if (tools->widgetForAction(a) == progress || tools->widgetForAction(a) == cancelButton)
            a->setVisible(on);
}

void SchematicWindow::updateMarks() {
    // Rebuilt from all hits each time, one mark per hit in the same order, so mCurrent indexes the
    // marks too; a hit without rectangles is marked by its single rectangle.
    std::vector<PageMark> marks;
    marks.reserve(mHits.size());
    for (const schematic::ProbeHit& h : mHits)
        marks.push_back(
            PageMark{h.hit.page, h.hit.rects.isEmpty() ? QList<QRectF>{h.hit.rect} : h.hit.rects});
    view->setMarks(std::move(marks), mCurrent);
}

void SchematicWindow::showHit(int index) {
    // Out-of-range indices are ignored. The page is set first because setPage scrolls to the top
    // and centreOn maps on the shown page; the row is set with the list's signals blocked so
    // currentRowChanged does not call back here.
    if (index < 0 || index >= static_cast<int>(mHits.size()))
        return;
    mCurrent = index;
    const schematic::Hit& hit = mHits[static_cast<std::size_t>(index)].hit;
    view->setPage(hit.page);
    updateMarks();
    view->centreOn(hit.rect);
    const QSignalBlocker block(resultList);
    resultList->setCurrentRow(index);
}

void SchematicWindow::stepHit(int delta) {
    const int n = static_cast<int>(mHits.size());
    if (n == 0)
        return;
    // Wraps around both ends: with 5 hits and current 0, a step of -1 gives ((−1 % 5) + 5) % 5 =
    // 4. With no current hit, a forward step starts at the first hit and a backward one at the
    // last.
    showHit(mCurrent < 0 ? (delta > 0 ? 0 : n - 1) : ((mCurrent + delta) % n + n) % n);
}

QString SchematicWindow::wordOfHit(int index) {
    if (index < 0 || index >= static_cast<int>(mHits.size()))
        return {};
    const schematic::Hit& hit = mHits[static_cast<std::size_t>(index)].hit;
    // A hit over several rectangles takes its characters from the page's full text by the match's
    // start and length, with all whitespace removed; a single-rectangle hit takes the word under
    // the centre of its rectangle.
    if (hit.rects.size() > 1) {
        // A name the page wraps over lines: the hit's own characters, without the break.
        QString word =
            mDocument->getAllText(hit.page).text().mid(hit.match.start, hit.match.length);
        word.remove(QRegularExpression(QStringLiteral("\\s+")));
        return word;
    }
    return schematic::wordAt(*mDocument, hit.page, hit.rect.center());
}

void SchematicWindow::pageShown(int page) {
    // Blocking keeps the new value from calling the view's setPage again.
    const QSignalBlocker block(pageBox);
    pageBox->setValue(page + 1);
}

// Returns true for Enter so the list does not handle the key again, even when no item is current;
// emitting itemActivated runs the same handler as the list's own activation.
bool SchematicWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a hit of the list shows it on the board (the list's own activation needs a
    // platform's say on Enter; this is the same everywhere).
    if (watched == resultList && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event)->key())) {
        if (QListWidgetItem* item = resultList->currentItem())
            emit resultList->itemActivated(item);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace parvix
