/*
 * NotesController owns the note store of the layout opened by key and the book loaded from it. It
 * saves after every put, remove and import, and emits changed and messageShown. NoteDialog edits
 * one note: its text, a measured, expected and tolerance value for each measure kind, and its
 * state. NotesPanel lists the book's notes, refills on each changed, and sends its buttons to the
 * controller. Editing runs from edit, which keeps at most one dialog open. The dialog's finished
 * signal calls put or remove, whose save emits changed, so the panel and the board marks refresh.
 */
#include "notespanel.h"

#include "boardhost.h"

#include "core/errors.h"
#include "core/model/text.h"
#include "core/notes/notescsv.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace parvix {

namespace {

// Milliseconds since the epoch, the time stamp given to the book's put, remove and round import.
std::int64_t now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Gives null for any index outside PinStore, so callers can pass an unchecked index, such as
// pinNamed's kNone, straight in.
const TPinPoint* pinAt(const Board& board, Index i) {
    return i >= 0 && static_cast<std::size_t>(i) < board.PinStore.size()
               ? &board.PinStore[static_cast<std::size_t>(i)]
               : nullptr;
}

// The switch covers every kind; Resistance, and any value outside the enum, falls through to
// "Resistance".
QString kindCaption(MeasureKind kind) {
    switch (kind) {
    case MeasureKind::Voltage:
        return QStringLiteral("Voltage");
    case MeasureKind::Diode:
        return QStringLiteral("Diode drop");
    case MeasureKind::Resistance:
        break;
    }
    return QStringLiteral("Resistance");
}

// Net, and any value outside the enum, falls through to "Net".
QString targetCaption(NoteTarget target) {
    switch (target) {
    case NoteTarget::Pin:
        return QStringLiteral("Pin");
    case NoteTarget::Part:
        return QStringLiteral("Part");
    case NoteTarget::Net:
        break;
    }
    return QStringLiteral("Net");
}

} // namespace

// --- the notes of the loaded layout ---

NotesController::NotesController(BoardHost& host, QWidget* dialogParent)
    : QObject(dialogParent), mHost(host), mDialogParent(dialogParent) {}

NotesController::~NotesController() = default;

// A set mDataDir comes first, then a non-empty PARVIX_NOTES_DIR, then the store's default folder.
QString NotesController::dataDir() const {
    if (!mDataDir.isEmpty())
        return mDataDir;
    const QString fromEnvironment = qEnvironmentVariable("PARVIX_NOTES_DIR");
    return fromEnvironment.isEmpty() ? NoteStore::defaultDataDir() : fromEnvironment;
}

// Closes first, so the previous dialog, store, book and pin index go even when the new key is
// empty. With no store, put, save, edit and import do nothing.
void NotesController::open(const QString& key) {
    close();
    if (key.isEmpty())
        return;
    mStore = std::make_unique<NoteStore>(dataDir(), key);
    QString message;
    mBook = mStore->load(&message);
    // changed comes before the load message, so the panel already shows the loaded book when the
    // message appears.
    emit changed();
    if (!message.isEmpty())
        emit messageShown(message);
}

void NotesController::close() {
    // Rejecting runs the dialog's finished handler, which clears mDialog and, not being accepted,
    // writes nothing.
    if (mDialog)
        mDialog->reject();
    // changed is emitted only when there was a store or records to drop, so closing twice is quiet
    // the second time.
    const bool had = mStore || !mBook.records().empty();
    mStore.reset();
    mBook = NoteBook();
    mRoundPos = -1;
    mPinNames.clear();
    // Forgetting the indexed pointer and count makes the next pinNames rebuild against the board
    // it then sees.
    mIndexedStore = nullptr;
    mIndexedPins = 0;
    if (had)
        emit changed();
}

QString NotesController::filePath() const {
    return mStore ? mStore->path() : QString();
}

void NotesController::save() {
    if (!mStore)
        return;
    QString message;
    // A save error is caught and becomes the message. changed is emitted either way, so the panel
    // always matches the book in memory.
    try {
        mStore->save(mBook, &message);
    } catch (const Error& e) {
        message = e.message();
    }
    emit changed();
    if (!message.isEmpty())
        emit messageShown(message);
}

void NotesController::put(Note note) {
    if (!mStore)
        return;
    mBook.put(std::move(note), now());
    save();
}

void NotesController::remove(NoteTarget target, const QString& name) {
    // Saves only when the book reports it removed something.
    if (mStore && mBook.remove(target, name, now()))
        save();
}

// The index is keyed on PinStore's data pointer and size: a reallocation or a count change
// rebuilds it, but pins changed in place under the same pointer and count keep the old index.
// emplace keeps the first pin met for a duplicate name.
const std::unordered_map<std::string, Index>& NotesController::pinNames() const {
    const Board& board = mHost.board();
    const TPinPoint* store = board.PinStore.empty() ? nullptr : board.PinStore.data();
    if (store != mIndexedStore || board.PinStore.size() != mIndexedPins) {
        mPinNames.clear();
        // The first pin of a name in the walk order, as a find meets it.
        board.forEachPin(
            [&](const TPinPoint& p) { mPinNames.emplace(foldCase(p.PinName), board.pinIndex(p)); });
        mIndexedStore = store;
        mIndexedPins = board.PinStore.size();
    }
    return mPinNames;
}

Index NotesController::pinNamed(const QString& name) const {
    const auto& names = pinNames();
    // Names are case-folded exactly as the index keys are, so "vcc" finds the pin "VCC"; an
    // unknown name gives kNone.
    const auto it = names.find(foldCase(fromQString(name)));
    return it == names.end() ? kNone : it->second;
}

const Note* NotesController::pinNote(Index pin) const {
    const TPinPoint* p = pinAt(mHost.board(), pin);
    return p ? mBook.find(NoteTarget::Pin, toQString(p->PinName)) : nullptr;
}

const Note* NotesController::partNote(Index part) const {
    const Board& board = mHost.board();
    return part >= 0 && part < board.CompList.size()
               ? mBook.find(NoteTarget::Part, toQString(board.CompList.name(part)))
               : nullptr;
}

const Note* NotesController::netNote(Index net) const {
    const Board& board = mHost.board();
    return net >= 0 && static_cast<std::size_t>(net) < board.NetList.size()
               ? mBook.find(NoteTarget::Net,
                            toQString(board.NetList[static_cast<std::size_t>(net)].Name))
               : nullptr;
}

// Lines come in this order: the pin's note, the part's note prefixed with the part name, then the
// net's note prefixed with the net name and shown grey. A net note's text line appears only when
// it has no values line. For example, a net note with text and values gives a single grey "GND:
// values" line.
std::vector<NoteInfoLine> NotesController::infoLines(Index pin) const {
    std::vector<NoteInfoLine> lines;
    const TPinPoint* p = pinAt(mHost.board(), pin);
    if (!p || mBook.empty())
        return lines;
    const auto add = [&](const Note* n, const QString& prefix, bool grey, bool text) {
        if (!n)
            return;
        if (text && !n->firstLine().isEmpty())
            lines.push_back({prefix + n->firstLine(), grey});
        if (!n->valuesLine().isEmpty())
            lines.push_back({prefix + n->valuesLine(), grey});
    };
    add(pinNote(pin), QString(), false, true);
    if (p->PartIndex != kNone)
        add(partNote(p->PartIndex), toQString(mHost.board().CompList.name(p->PartIndex)) + ": ",
            false, true);
    if (const Note* net = netNote(p->Net))
        add(net, toQString(mHost.board().NetList[static_cast<std::size_t>(p->Net)].Name) + ": ",
            true, net->valuesLine().isEmpty());
    return lines;
}

// A pin note is placed at the first pin of its name and spans that pin's layers. A part note sits
// at the part's point on its side alone. Net notes, and notes whose pin or part the board lacks,
// give no mark.
std::vector<NoteMark> NotesController::marks() const {
    std::vector<NoteMark> out;
    const Board& board = mHost.board();
    for (const Note* n : mBook.notes()) {
        if (n->target == NoteTarget::Pin) {
            if (const TPinPoint* p = pinAt(board, pinNamed(n->name)))
                out.push_back({{p->X, p->Y}, p->FirstLayer, p->LastLayer, false, n->state()});
        } else if (n->target == NoteTarget::Part) {
            const Index part = board.CompList.find(fromQString(n->name));
            if (part != kNone) {
                const TComPoint& c = board.CompList[part];
                out.push_back({{c.X, c.Y}, c.Side, c.Side, true, n->state()});
            }
        }
    }
    return out;
}

// With no store open there is nothing to edit, and the result is null. Any earlier dialog is
// rejected first, so only one is ever open.
NoteDialog* NotesController::edit(NoteTarget target, const QString& name,
                                  std::optional<MeasureKind> kind) {
    if (!mStore)
        return nullptr;
    if (mDialog)
        mDialog->reject();
    const Board& board = mHost.board();
    Note note;
    // An existing note is copied, so fields the dialog doesn't show survive the edit; a new note
    // starts with just its target and name.
    if (const Note* existing = mBook.find(target, name)) {
        note = *existing;
    } else {
        note.target = target;
        note.name = name;
    }
    QString heading = targetCaption(target) + QLatin1Char(' ') + name;
    if (target == NoteTarget::Pin) {
        if (const TPinPoint* p = pinAt(board, pinNamed(name))) {
            // The pin's own spelling replaces the typed name, so a note reached through any letter
            // case is stored under the board's pin name.
            note.name = toQString(p->PinName);
            heading = QStringLiteral("Pin %1   Net %2")
                          .arg(note.name,
                               toQString(board.NetList[static_cast<std::size_t>(p->Net)].Name));
            if (p->PartIndex != kNone) {
                const TComPoint& c = board.CompList[p->PartIndex];
                heading +=
                    QStringLiteral("   Part %1").arg(toQString(board.CompList.name(p->PartIndex)));
                // The part's value joins the heading only while the board shows values and the
                // value is set.
                if (!board.ValuesHidden && !c.Value.empty())
                    heading += QStringLiteral(" (%1)").arg(toQString(c.Value));
            }
        }
    }
    mDialog = new NoteDialog(heading, note, mDialogParent);
    mDialog->setAttribute(Qt::WA_DeleteOnClose);
    NoteDialog* d = mDialog;
    // mDialog is cleared only while it still points to this dialog, so a newer dialog is never
    // lost. Delete accepts without checking the fields, and the note is then removed under the
    // dialog's target and name.
    connect(d, &QDialog::finished, this, [this, d](int result) {
        if (mDialog == d)
            mDialog = nullptr;
        if (result != QDialog::Accepted)
            return;
        if (d->deleted) {
            const std::optional<Note> n = d->note();
            remove(n ? n->target : NoteTarget::Pin, n ? n->name : QString());
        } else if (const std::optional<Note> n = d->note()) {
            put(*n);
        }
    });
    // open() returns at once, so the dialog is returned live. focusValue then puts the cursor in
    // the measured field of the requested kind.
    mDialog->open();
    if (kind)
        mDialog->focusValue(*kind);
    return mDialog;
}

void NotesController::editHoveredPin() {
    const TPinPoint* p = pinAt(mHost.board(), mHost.state().HoverPin);
    if (p)
        edit(NoteTarget::Pin, toQString(p->PinName));
}

// Returns an error text, or an empty string on success. The round position is reset, so the next
// step starts at the round's first or last point.
QString NotesController::importRound(const QString& path) {
    if (!mStore)
        return QStringLiteral("No layout is open");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read %1: %2").arg(path, in.errorString());
    try {
        parvix::importRound(mBook, in.readAll(), path, pointNamesOf(mHost.board()), now());
    } catch (const Error& e) {
        return e.message();
    }
    mRoundPos = -1;
    save();
    return {};
}

QString NotesController::exportTo(const QString& path) const {
    // A ".json" ending, in any letter case, selects JSON; any other path gets CSV.
    const QByteArray bytes = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)
                                 ? QJsonDocument(notesExportJson(mBook)).toJson()
                                 : notesCsv(mBook).toUtf8();
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an existing file untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return QStringLiteral("Cannot write %1: %2").arg(path, out.errorString());
    return {};
}

void NotesController::stepRound(int delta) {
    const std::vector<RoundPoint>& round = mBook.round();
    if (!mStore || round.empty())
        return;
    const int n = static_cast<int>(round.size());
    // The first step goes to the first point forwards or the last backwards. The later steps wrap
    // around, and adding n makes C++'s negative remainder positive. With n = 5 and position 0, a
    // step of -1 gives ((−1 % 5) + 5) % 5 = 4; from 4, a step of +1 gives 0.
    mRoundPos = mRoundPos < 0 ? (delta > 0 ? 0 : n - 1) : ((mRoundPos + delta) % n + n) % n;
    const RoundPoint point = round[static_cast<std::size_t>(mRoundPos)];
    // The item is shown on the board before its dialog opens, focused on the point's measure kind;
    // changed updates the panel's round label.
    if (showItem)
        showItem(point.target, point.name);
    edit(point.target, point.name, point.kind);
    emit changed();
}

// --- the dialog ---

NoteDialog::NoteDialog(const QString& heading, const Note& note, QWidget* parent)
    : QDialog(parent), mNote(note) {
    setObjectName(QStringLiteral("NoteDialog"));
    setWindowTitle(QStringLiteral("Note / measure"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("NoteHeading"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    text = new QPlainTextEdit(note.text, this);
    text->setPlaceholderText(QStringLiteral("Note"));
    text->setTabChangesFocus(true);
    // The note box is four lines high plus 12 pixels of frame.
    text->setFixedHeight(text->fontMetrics().lineSpacing() * 4 + 12);
    layout->addWidget(text);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Measured"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Expected"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tolerance"), this), 0, 3);
    // Row 0 holds the column headings, so each kind takes row value+1. Its integer value also
    // indexes the value, expected and tolerance field arrays.
    for (MeasureKind k : kMeasureKinds) {
        const int i = static_cast<int>(k);
        const Measurement& m = note.value(k);
        grid->addWidget(new QLabel(kindCaption(k), this), i + 1, 0);
        const auto field = [&](const std::optional<double>& v, int column) {
            // A missing value leaves the field empty; a present one is written back in the kind's
            // own format.
            auto* e = new QLineEdit(v ? formatValue(*v, k) : QString(), this);
            e->setPlaceholderText(k == MeasureKind::Resistance ? QStringLiteral("4k7")
                                                               : QStringLiteral("3.3 V"));
            grid->addWidget(e, i + 1, column);
            return e;
        };
        value[i] = field(m.value, 1);
        expected[i] = field(m.expected, 2);
        tolerance[i] = new QLineEdit(m.toleranceText(), this);
        tolerance[i]->setPlaceholderText(QStringLiteral("10%"));
        grid->addWidget(tolerance[i], i + 1, 3);
    }
    layout->addLayout(grid);

    auto* form = new QFormLayout;
    state = new QComboBox(this);
    state->addItem(QStringLiteral("worked out"));
    state->addItem(stateName(NoteState::NotMeasured));
    state->addItem(stateName(NoteState::Good));
    state->addItem(stateName(NoteState::Bad));
    // Item 0, "worked out", stands for no set state; item s+1 stands for NoteState s. So a set
    // Good state selects its enum value plus one.
    state->setCurrentIndex(note.stateSet ? static_cast<int>(*note.stateSet) + 1 : 0);
    form->addRow(QStringLiteral("State"), state);
    layout->addLayout(form);

    mErrorLabel = new QLabel(this);
    mErrorLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    mErrorLabel->hide();
    layout->addWidget(mErrorLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Delete marks the dialog deleted and calls the base accept directly, skipping the field check
    // of the accept override.
    deleteButton = buttons->addButton(QStringLiteral("Delete"), QDialogButtonBox::DestructiveRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        deleted = true;
        QDialog::accept();
    });
    layout->addWidget(buttons);
}

void NoteDialog::focusValue(MeasureKind kind) {
    // Indexes the fields by the kind's integer value, as the constructor filled them.
    QLineEdit* field = value[static_cast<int>(kind)];
    field->setFocus();
    field->selectAll();
}

// Starts from the note the dialog opened with, so fields the dialog doesn't show are kept. Combo
// index 0 clears the set state.
std::optional<Note> NoteDialog::note() const {
    Note n = mNote;
    n.text = text->toPlainText();
    const int s = state->currentIndex();
    n.stateSet = s <= 0 ? std::nullopt : std::optional(static_cast<NoteState>(s - 1));
    for (MeasureKind k : kMeasureKinds) {
        const int i = static_cast<int>(k);
        Measurement& m = n.value(k);
        // An empty field clears the value and passes. Other text must parse, so "4k7" gives a
        // value while "abc" fails.
        const auto read = [&](QLineEdit* e, std::optional<double>& into) {
            const QString t = e->text().trimmed();
            if (t.isEmpty()) {
                into.reset();
                return true;
            }
            into = parseValue(t);
            return into.has_value();
        };
        // Checks run kind by kind: measured, then expected, then tolerance. The first failure
        // records its message in mError and gives no note.
        if (!read(value[i], m.value) || !read(expected[i], m.expected)) {
            mError = QStringLiteral("%1: not a value (for example 3.3, 0.65 V, 4k7, 1M)")
                         .arg(kindCaption(k));
            return std::nullopt;
        }
        if (!m.setTolerance(tolerance[i]->text())) {
            mError =
                QStringLiteral("%1: not a tolerance (for example 0.1 or 5%)").arg(kindCaption(k));
            return std::nullopt;
        }
    }
    mError.clear();
    return n;
}

// On a bad field the dialog stays open and shows the message from note(), in red.
void NoteDialog::accept() {
    if (!note()) {
        mErrorLabel->setText(mError);
        mErrorLabel->show();
        return;
    }
    QDialog::accept();
}

// --- the dock window ---

NotesPanel::NotesPanel(NotesController& notes, QWidget* parent)
    : QDockWidget(QStringLiteral("Notes"), parent), mNotes(notes) {
    setObjectName(QStringLiteral("NotesPanel"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    filter = new QLineEdit(body);
    filter->setPlaceholderText(QStringLiteral("Filter"));
    filter->setClearButtonEnabled(true);
    layout->addWidget(filter);
    list = new QTreeWidget(body);
    // Column 0 shows the target's name and holds the target itself under UserRole; column 1 holds
    // the note's name, which chosen reads back.
    list->setHeaderLabels({"On", "Name", "State", "Note", "Values"});
    list->setRootIsDecorated(false);
    list->setSortingEnabled(true);
    list->sortByColumn(1, Qt::AscendingOrder);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list);

    const auto button = [&](const char* caption, QLayout* into) {
        auto* b = new QPushButton(QString::fromLatin1(caption), body);
        b->setAutoDefault(false);
        into->addWidget(b);
        return b;
    };
    auto* row = new QHBoxLayout;
    goTo = button("Go to", row);
    editButton = button("Edit...", row);
    deleteButton = button("Delete", row);
    layout->addLayout(row);
    auto* round = new QHBoxLayout;
    previous = button("< Previous", round);
    next = button("Next >", round);
    roundLabel = new QLabel(body);
    round->addWidget(roundLabel, 1);
    layout->addLayout(round);
    auto* files = new QHBoxLayout;
    importButton = button("Import round...", files);
    exportButton = button("Export...", files);
    layout->addLayout(files);
    setWidget(body);

    // An empty path from either file question means it was cancelled, and the buttons then do
    // nothing.
    askImportFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Import a measurement round"), {},
                                            QStringLiteral("CSV files (*.csv);;All files (*)"));
    };
    askExportFile = [this] {
        return QFileDialog::getSaveFileName(
            this, QStringLiteral("Export notes"), {},
            QStringLiteral("CSV files (*.csv);;JSON files (*.json)"));
    };

    connect(filter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    // Every change the controller emits rebuilds the whole list, including changes made from the
    // panel's own buttons.
    connect(&mNotes, &NotesController::changed, this, [this] { refill(); });
    connect(goTo, &QPushButton::clicked, this, [this] {
        if (const auto c = chosen(); c && mNotes.showItem)
            mNotes.showItem(c->first, c->second);
    });
    connect(editButton, &QPushButton::clicked, this, [this] {
        if (const auto c = chosen())
            mNotes.edit(c->first, c->second);
    });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (const auto c = chosen())
            mNotes.edit(c->first, c->second);
    });
    connect(deleteButton, &QPushButton::clicked, this, [this] {
        if (const auto c = chosen())
            mNotes.remove(c->first, c->second);
    });
    connect(previous, &QPushButton::clicked, this, [this] { mNotes.stepRound(-1); });
    connect(next, &QPushButton::clicked, this, [this] { mNotes.stepRound(1); });
    connect(importButton, &QPushButton::clicked, this, [this] {
        const QString path = askImportFile();
        if (path.isEmpty())
            return;
        // Import and export errors are emitted through the controller's messageShown, the same way
        // its own messages reach the user.
        if (const QString error = mNotes.importRound(path); !error.isEmpty())
            emit mNotes.messageShown(error);
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path = askExportFile();
        if (path.isEmpty())
            return;
        if (const QString error = mNotes.exportTo(path); !error.isEmpty())
            emit mNotes.messageShown(error);
    });
    refill();
}

void NotesPanel::refill() {
    // The current note is remembered by target and name, because clearing the list destroys its
    // items.
    const auto was = chosen();
    // Sorting stays off while the items go in and is switched back on afterwards, which sorts by
    // the current column once.
    list->setSortingEnabled(false);
    list->clear();
    for (const Note* n : mNotes.book().notes()) {
        auto* item =
            new QTreeWidgetItem(list, {targetName(n->target), n->name, stateName(n->state()),
                                       n->firstLine(), n->valuesLine()});
        item->setData(0, Qt::UserRole, static_cast<int>(n->target));
        // The row whose target and note id match the remembered note becomes current again.
        if (was && was->first == n->target &&
            noteId(n->target, n->name) == noteId(was->first, was->second))
            list->setCurrentItem(item);
    }
    list->setSortingEnabled(true);
    // The filter is applied again because the new items all start visible.
    applyFilter();
    const auto& round = mNotes.book().round();
    const int pos = mNotes.roundPosition();
    // The label has three forms: no round; "Round of N points" before the first step; or "Point p
    // of N: name, kind" with p counted from 1.
    roundLabel->setText(round.empty() ? QStringLiteral("No measurement round")
                        : pos < 0     ? QStringLiteral("Round of %1 points").arg(round.size())
                                      : QStringLiteral("Point %1 of %2: %3, %4")
                                        .arg(pos + 1)
                                        .arg(round.size())
                                        .arg(round[static_cast<std::size_t>(pos)].name,
                                             kindName(round[static_cast<std::size_t>(pos)].kind)));
    // Previous and Next need a round. Import and export need an open layout, since the controller
    // refuses without a store.
    previous->setEnabled(!round.empty());
    next->setEnabled(!round.empty());
    const bool open = mNotes.isOpen();
    importButton->setEnabled(open);
    exportButton->setEnabled(open);
}

void NotesPanel::applyFilter() {
    const QString f = filter->text().trimmed();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // An empty filter shows every row. Otherwise a row stays when any column holds the text,
        // in any letter case.
        bool shown = f.isEmpty();
        for (int c = 0; c < list->columnCount() && !shown; ++c)
            shown = item->text(c).contains(f, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
}

std::optional<std::pair<NoteTarget, QString>> NotesPanel::chosen() const {
    const QTreeWidgetItem* item = list->currentItem();
    // A current row hidden by the filter counts as nothing chosen, so Go to, Edit and Delete never
    // act on a row the user can't see.
    if (!item || item->isHidden())
        return std::nullopt;
    return std::pair{static_cast<NoteTarget>(item->data(0, Qt::UserRole).toInt()), item->text(1)};
}

} // namespace parvix
