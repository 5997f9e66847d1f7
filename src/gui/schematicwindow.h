#pragma once

/// @brief The schematic window: a PDF shown beside the board windows, with its pages, zoom, page
/// box, text selection, a search field and the list of its hits. Searches run in the background
/// on a document of their own (BackgroundSearch), with their progress shown and a button that
/// cancels them; their hits come into the list page by page, the first one is shown at once and
/// every hit on the shown page is marked. What a search finds and
/// which word a double click names comes from the schematic library (src/schematic); what the
/// board makes of a word is the SchematicLink's business.

#include "schematicview.h"

#include "schematic/backgroundsearch.h"

#include "schematic/schematicsearch.h"

#include <QPdfDocument>
#include <QWidget>

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QSpinBox;
class QToolBar;
class QToolButton;

namespace parvix {

class SchematicWindow : public QWidget {
    Q_OBJECT
public:
    explicit SchematicWindow(QWidget* parent = nullptr);
    ~SchematicWindow() override;

    /// Opens `path` with `password` (empty: none). On anything but Ok the window shows what it
    /// showed before; `message` then says why, naming the file.
    schematic::OpenResult open(const QString& path, const QString& password, QString* message);
    const QString& path() const { return mPath; }
    QPdfDocument& document() { return *mDocument; }

    /// Searches the document for `text` in the background; the list shows the hits.
    void find(const QString& text, const schematic::SearchOptions& options);
    /// What the board asks to see: its hits listed, the first shown.
    void probe(const schematic::Probe& probe);
    /// The search running stops; the hits found so far stay.
    void cancelSearch();
    bool searching() const;

    /// The hits of the last search, in the order they came (page order, then text order).
    const std::vector<schematic::ProbeHit>& hits() const { return mHits; }
    /// The hit shown (an index into hits(); -1: none).
    int currentHit() const { return mCurrent; }
    /// Shows the hit `index` (its page, centred, framed).
    void showHit(int index);
    /// F4 (+1) and Shift+F4 (-1): the next (previous) hit shown, wrapping round.
    void stepHit(int delta);

    /// Whether a pick, a find or a drawn net on the board is looked up here.
    bool followsBoard() const;

    SchematicView* view = nullptr;
    QToolBar* tools = nullptr;
    QSpinBox* pageBox = nullptr;
    QLabel* pageCountLabel = nullptr;
    QLineEdit* searchField = nullptr;
    QAction* wholeWordAction = nullptr;
    QAction* followAction = nullptr;
    QListWidget* resultList = nullptr;
    QProgressBar* progress = nullptr;
    QToolButton* cancelButton = nullptr;

signals:
    /// A word chosen to be shown on the board: double-clicked on the page, or Enter on a hit.
    void wordChosen(const QString& word);
    /// A search ended with this many hits (`cancelled`: stopped before its end).
    void searchFinished(int hits, bool cancelled);
    /// A search could not read the file (the message names it).
    void searchFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startSearch();
    void addHits(const QList<schematic::ProbeHit>& hits);
    void searchEnded(bool cancelled);
    void updateMarks();
    void showProgress(bool on);
    void pageShown(int page);
    /// The word a hit stands for: the whole word at its place on its page.
    QString wordOfHit(int index);

    std::unique_ptr<QPdfDocument> mDocument;
    QString mPath;
    QString mPassword;
    schematic::BackgroundSearch* mSearch = nullptr;
    std::vector<schematic::ProbeHit> mHits;
    int mCurrent = -1;
    /// The first hit of a search is shown as it comes; later ones wait for F4 or the list.
    bool mShowFirst = false;
};

} // namespace parvix
