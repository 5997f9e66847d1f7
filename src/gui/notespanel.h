#pragma once

/// @brief Notes and measured values in the viewer: the notes of the loaded layout and their
/// file (NotesController), the dialog that edits one note (NoteDialog), and the Notes dock
/// window with its list, the measurement round's steps, import and export (NotesPanel).
/// What a note is, how it is stored and merged, and the CSV forms live in the core
/// (core/notes); this is their face.

#include "core/model/board.h"
#include "core/notes/notes.h"
#include "core/notes/notestore.h"

#include <QDialog>
#include <QDockWidget>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace parvix {

class BoardHost;
class NoteDialog;

/// A note's mark on the board: where it is drawn and in which state's colour.
struct NoteMark {
    PointF at;
    std::int32_t firstLayer = 0; ///< the copper layers the mark is shown on
    std::int32_t lastLayer = 0;
    bool part = false;
    NoteState state = NoteState::NotMeasured;
};

/// One line the information panel gains from the notes; `grey` for a net's value shown on a pin
/// of the net.
struct NoteInfoLine {
    QString text;
    bool grey = false;
};

class NotesController : public QObject {
    Q_OBJECT
public:
    /// Dialogs open over `dialogParent`.
    NotesController(BoardHost& host, QWidget* dialogParent);
    ~NotesController() override;

    /// The folder the notes files are kept in: the one set, else $PARVIX_NOTES_DIR, else the
    /// program's data folder.
    QString dataDir() const;
    void setDataDir(const QString& dir) { mDataDir = dir; }

    /// A layout was loaded whose neutral table has content key `key`: its notes are read. A
    /// message (a damaged file set aside) is reported through messageShown().
    void open(const QString& key);
    /// The layout was closed.
    void close();
    bool isOpen() const { return mStore != nullptr; }
    const NoteBook& book() const { return mBook; }
    /// The notes file of the open layout; empty when none is open.
    QString filePath() const;

    /// A note changed by the user: kept and saved at once (merged with the file).
    void put(Note note);
    void remove(NoteTarget target, const QString& name);

    /// The notes on the board's items, or null.
    const Note* pinNote(Index pin) const;
    const Note* partNote(Index part) const;
    const Note* netNote(Index net) const;
    /// The lines the information panel shows after its own for `pin`: the pin's note (first line
    /// and values), its part's note, and its net's values greyed.
    std::vector<NoteInfoLine> infoLines(Index pin) const;
    /// The marks of the notes on pins and parts of the loaded board.
    std::vector<NoteMark> marks() const;
    /// The pin of that name on the loaded board (ignoring case), or kNone.
    Index pinNamed(const QString& name) const;

    /// Opens the dialog for the note on `name` (created when it is saved), its field for the
    /// value of `kind` focused when given. The dialog is window-modal and does not block.
    NoteDialog* edit(NoteTarget target, const QString& name,
                     std::optional<MeasureKind> kind = std::nullopt);
    /// "note / measure...": the dialog for the pin the pointer is over.
    void editHoveredPin();
    /// The dialog on show, or null.
    NoteDialog* dialog() const { return mDialog; }

    /// Reads a measurement round from a CSV file into the notes; the error text, or empty.
    QString importRound(const QString& path);
    /// Writes all notes as CSV or JSON (by the extension); the error text, or empty.
    QString exportTo(const QString& path) const;
    /// The round's point shown last (-1 before the first step).
    int roundPosition() const { return mRoundPos; }
    /// N and Shift+N: the next (previous) point of the round found on the board and its dialog
    /// opened, waiting for the value. Wraps at the ends; nothing without a round.
    void stepRound(int delta);

    /// How the viewer shows an item: a pin or part found as "Find Pin/Part" finds it, a net
    /// drawn.
    std::function<void(NoteTarget, const QString&)> showItem;

signals:
    /// The notes changed (or another layout's were read): marks, panel and list follow.
    void changed();
    /// Something the user should read: a damaged notes file set aside, a file that could not
    /// be written.
    void messageShown(const QString& message);

private:
    void save();
    const std::unordered_map<std::string, Index>& pinNames() const;

    BoardHost& mHost;
    QWidget* mDialogParent;
    QString mDataDir;
    std::unique_ptr<NoteStore> mStore;
    NoteBook mBook;
    NoteDialog* mDialog = nullptr;
    int mRoundPos = -1;
    mutable std::unordered_map<std::string, Index> mPinNames;
    mutable const TPinPoint* mIndexedStore = nullptr;
    mutable std::size_t mIndexedPins = 0;
};

/// @brief The dialog of one note: what it is on (pin, net and part named), the text, each
/// kind's measured and expected value and tolerance, and the state (worked out, or set).
class NoteDialog : public QDialog {
    Q_OBJECT
public:
    NoteDialog(const QString& heading, const Note& note, QWidget* parent);

    /// The note as the fields say; nothing while a field holds no value (the field is named in
    /// error()).
    std::optional<Note> note() const;
    QString error() const { return mError; }
    void focusValue(MeasureKind kind);

    QPlainTextEdit* text = nullptr;
    QLineEdit* value[3] = {};
    QLineEdit* expected[3] = {};
    QLineEdit* tolerance[3] = {};
    QComboBox* state = nullptr;
    QPushButton* deleteButton = nullptr;
    /// Set when the dialog ended with "Delete".
    bool deleted = false;

    void accept() override;

private:
    Note mNote;
    QLabel* mErrorLabel = nullptr;
    mutable QString mError;
};

/// @brief The Notes dock window: every note in a list that a filter narrows and a click on a
/// column sorts; go to, edit and delete the chosen one; the round's steps; import and export.
class NotesPanel : public QDockWidget {
    Q_OBJECT
public:
    NotesPanel(NotesController& notes, QWidget* parent);

    QLineEdit* filter = nullptr;
    QTreeWidget* list = nullptr;
    QPushButton* goTo = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* previous = nullptr;
    QPushButton* next = nullptr;
    QPushButton* importButton = nullptr;
    QPushButton* exportButton = nullptr;
    QLabel* roundLabel = nullptr;

    /// The list filled again from the notes (the filter kept).
    void refill();
    /// The chosen note, as target and name; nothing without one.
    std::optional<std::pair<NoteTarget, QString>> chosen() const;

    /// The file dialogs' answers; tests set them.
    std::function<QString()> askImportFile;
    std::function<QString()> askExportFile;

private:
    void applyFilter();
    NotesController& mNotes;
};

} // namespace parvix
