// The viewer under a monkey: the real main window on the offscreen platform, a layout from
// tests/data loaded, then a seeded random stream of user events — pointer moves, presses and drags
// (also starting or ending off the board and off the window), wheel turns with and without Ctrl,
// the keys of the key table, menu commands (opening good and broken layouts with scripted
// answers, closing, new windows in every rotation, tile, cascade, top and bottom side by side,
// linking, zoom, redraw), the command bar,
// the board window's context menu, the additional-layers panel and the parts-list window with its
// buttons. After every event it checks what must
// always hold: the program is alive, every board window's surface has the size its zoom gives,
// the program state refers into the loaded board (and to nothing after Close), and the status
// panels show texts the program writes.
//
//   parvix_monkey [--events N] [--seed S] [--verbose]
//
// Without --seed a seed is drawn and printed; a failure prints the seed, the event number and the
// events before it, and `--seed S --events N` replays it.
//
// The events are a table (monkeyActions below): a new command of the viewer is one more row.

#include "gui/bomform.h"
#include "gui/commandpanel.h"
#include "gui/guiinteraction.h"
#include "gui/layerpanel.h"
#include "gui/mainactions.h"
#include "gui/mainform.h"
#include "gui/mdichild.h"
#include "gui/searchpanel.h"
#include "gui/texts.h"

#include "core/io/choicemodel.h"
#include "core/query/readout.h"
#include "core/render/viewgeometry.h"
#include "support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace parvix::test {
namespace {

using Rng = std::mt19937_64;

/// An invariant that did not hold.
struct MonkeyFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Returns a number from low to high with both ends included, so between(rng, 0, 9) yields one of
// ten values; callers keep low at or below high, which is why the pickers below check for empty
// lists first.
int between(Rng& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// True with probability p: chance(rng, 0.0) is never true and chance(rng, 1.0) always is.
bool chance(Rng& rng, double p) {
    return std::bernoulli_distribution(p)(rng);
}

/// Answers the viewer's dialogs at random, as a user clicking through them would.
class MonkeyUi final : public GuiInteraction {
public:
    // Holds the same generator the Monkey uses, so one seed drives both the events and the dialog
    // answers; the generator must outlive this object.
    explicit MonkeyUi(Rng& rng) : mRng(rng) {}

    /// What the next open dialog answers (nothing: Cancel).
    std::optional<QString> nextFile;
    // Counters of the dialogs the viewer raised, printed in runMonkey's closing line.
    int questions = 0;
    int messages = 0;
    int errors = 0;

    // Answers yes three times in four, so both the confirmed and the refused paths are taken.
    bool confirm(const QString&) override {
        ++questions;
        return chance(mRng, 0.75);
    }
    void information(const QString&) override { ++messages; }
    // A blank error box is treated as a broken invariant and throws the same MonkeyFailure the
    // checks throw.
    void error(const QString& message) override {
        ++errors;
        if (message.trimmed().isEmpty())
            throw MonkeyFailure("an error box without a message");
    }
    // Hands over whatever Monkey::open set just before triggering the command; an empty optional
    // acts as Cancel.
    std::optional<QString> chooseFile(const OpenFileRequest&) override { return nextFile; }
    /// False: the choice dialog takes its preselection (the first load).
    bool randomChoices = false;

    // Returns true only when the choice model's poll() gives 1 after the OK or Cancel click.
    bool chooseInputs(ChoiceModel& m) override {
        if (!randomChoices) {
            // The first load accepts the model's preselection unchanged.
            m.BNZip_OKClick();
            return m.poll() == 1;
        }
        // Zero to three rounds, each clicking a random entry of each list that is not empty; the
        // empty checks keep between's range valid.
        for (int k = between(mRng, 0, 3); k > 0; --k) {
            if (!m.NListBox().empty())
                m.NListBoxClick(between(mRng, 0, static_cast<int>(m.NListBox().size()) - 1));
            if (!m.BListBox().empty())
                m.BListBoxClick(between(mRng, 0, static_cast<int>(m.BListBox().size()) - 1));
        }
        // One in ten random choices cancels the dialog instead of confirming it.
        if (chance(mRng, 0.1))
            m.BNZip_CancelClick();
        else
            m.BNZip_OKClick();
        return m.poll() == 1;
    }
    // Half the time no password is given; otherwise a fixed wrong one, so both archive password
    // paths are reached.
    std::optional<QByteArray> askArchivePassword(const QString&) override {
        if (chance(mRng, 0.5))
            return std::nullopt;
        return QByteArray("not the password");
    }

private:
    Rng& mRng;
};

// A layout the open dialog can hand over; good says whether it is expected to load, which is how
// open(true) and open(false) pick their pools.
struct Fixture {
    QString path;
    bool good;
};

// Declared ahead because MonkeyAction's function takes a Monkey.
class Monkey;

/// One kind of event: its name in the log, how often it comes, and what it does.
struct MonkeyAction {
    // The name shown in the log and in the per-kind counts; run() also finds the reopen row by
    // this text.
    const char* name;
    // A relative weight for discrete_distribution in run(): with "move" at 30 and "close" at 1, a
    // move is thirty times as likely as a close.
    int weight;
    std::function<void(Monkey&)> run;
};

// Defined after Monkey, since the table's lambdas call its members.
const std::vector<MonkeyAction>& monkeyActions();

class Monkey {
public:
    // The accepted status tips are gathered once here, from the actions and widgets that exist at
    // construction.
    Monkey(TMainForm& window, MonkeyUi& answers, std::vector<Fixture> fixtures, std::uint64_t seed,
           Rng& random)
        : main(window), ui(answers), rng(random), mFixtures(std::move(fixtures)), mSeed(seed) {
        collectStatusTips();
    }

    // The program under test; every event and check goes through it.
    TMainForm& main;
    MonkeyUi& ui;
    Rng& rng;
    /// The left Ctrl key is held.
    bool ctrlHeld = false;

    // Shortcuts into the main window's board, command bar and menu actions, used by the action
    // table.
    Board& board() { return main.board(); }
    CommandPanel& bar() { return main.commandPanel(); }
    MainActions& acts() { return main.actions(); }
    QWidget* window() { return &main; }

    /// A line of the shown additional-layers panel at random, or null.
    QListWidgetItem* anyLayerItem() {
        // Returns null while the panel is hidden or empty, which also keeps the index range below
        // from being empty.
        LayerPanel& p = main.layerPanel();
        if (!p.isVisible() || p.LayerCLBox->count() == 0)
            return nullptr;
        return p.LayerCLBox->item(between(rng, 0, p.LayerCLBox->count() - 1));
    }

    /// A board window at random, or null.
    TMDIChild* anyBoardWindow() {
        // Guarded against an empty list, where between(0, -1) would have no valid range.
        const QList<TMDIChild*> all = main.boardWindows();
        return all.isEmpty() ? nullptr : all[between(rng, 0, static_cast<int>(all.size()) - 1)];
    }

    /// A point in the main window's coordinates: mostly over the active board window's surface,
    /// often at one of its pins; sometimes anywhere in or around the main window.
    QPoint anyPoint() {
        // With an active window, a roll of 0 to 3 lands near a random pin, 4 to 7 on or up to 40
        // pixels around the surface, 8 or 9 anywhere; with rolls 0 to 3 and no pins loaded, the
        // second branch takes over.
        TMDIChild* w = main.activeBoardWindow();
        const int roll = between(rng, 0, 9);
        if (w && roll < 4) {
            const Board& b = board();
            if (!b.PinStore.empty()) {
                // A random pin's board position, converted by PixelMap with the window's current
                // zoom and rotation into surface pixels, then jittered up to 60 pixels each way.
                const TPinPoint& pin = b.PinStore[static_cast<std::size_t>(
                    between(rng, 0, static_cast<int>(b.PinStore.size()) - 1))];
                const QPoint at = PixelMap(w->Pcb)(pin.X, pin.Y) +
                                  QPoint(between(rng, -60, 60), between(rng, -60, 60));
                // Mapped into main window coordinates, the space mouse() expects.
                return w->Pcb1->mapTo(&main, at);
            }
        }
        if (w && roll < 8) {
            const QSize s = w->Pcb1->size();
            // The surface rectangle widened by 40 pixels on each side, so presses and drags also
            // start or end just off the board.
            return w->Pcb1->mapTo(&main, QPoint(between(rng, -40, std::max(0, s.width()) + 40),
                                                between(rng, -40, std::max(0, s.height()) + 40)));
        }
        // Up to 60 pixels outside the main window on any side.
        return {between(rng, -60, main.width() + 60), between(rng, -60, main.height() + 60)};
    }

    // Ctrl is always present while the left Ctrl key is held; on top of that, with probability
    // pressed, Shift or Ctrl is added at even odds, so the default 0.15 gives Shift about 7.5 % of
    // the time.
    Qt::KeyboardModifiers modifiers(double pressed = 0.15) {
        Qt::KeyboardModifiers m = ctrlHeld ? Qt::ControlModifier : Qt::NoModifier;
        if (chance(rng, pressed))
            m |= chance(rng, 0.5) ? Qt::ShiftModifier : Qt::ControlModifier;
        return m;
    }

    /// A mouse event through the window system's entry, so that Qt delivers it as it delivers a
    /// real one: to the widget under the pointer, or to the one the press grabbed.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
        // Tracks which buttons are down, so that moves during a drag report the held button as
        // Qt's state requires.
        if (type == QEvent::MouseButtonPress)
            mButtons |= button;
        else if (type == QEvent::MouseButtonRelease)
            mButtons &= ~Qt::MouseButtons(button);
        // Far apart in time, so that two presses make a double click only where one is meant.
        mTimestamp += type == QEvent::MouseMove ? 5 : 700;
        // Events enter at the main window's native window; Qt then routes them to the child under
        // the point or to the grabbing widget.
        QWindow* w = main.windowHandle();
        // A move carries NoButton as its changing button, while mButtons still reports what is
        // held.
        qt_handleMouseEvent(w, QPointF(at), w->mapToGlobal(QPointF(at)), mButtons,
                            type == QEvent::MouseMove ? Qt::NoButton : button, type, mods,
                            static_cast<int>(mTimestamp));
        // Each event is followed by settling, so the next one meets the program's resulting state.
        settle();
    }

    // Sends a double click to the top-level window of target, which can be another window than the
    // main one; with no native window there is nothing to send to and nothing happens.
    void doubleClick(QWidget* target, QPoint at) {
        QWindow* w = target->window()->windowHandle();
        if (!w)
            return;
        const QPoint local = target->mapTo(target->window(), at);
        const QPointF global = w->mapToGlobal(QPointF(local));
        // The 700 ms gaps around the pair keep neither click from merging with a neighbouring
        // press, while the 50 ms steps inside it fall within a double-click interval.
        mTimestamp += 700;
        for (int k = 0; k < 2; ++k) {
            mTimestamp += 50;
            qt_handleMouseEvent(w, local, global, Qt::LeftButton, Qt::LeftButton,
                                QEvent::MouseButtonPress, {}, static_cast<int>(mTimestamp));
            qt_handleMouseEvent(w, local, global, Qt::NoButton, Qt::LeftButton,
                                QEvent::MouseButtonRelease, {}, static_cast<int>(mTimestamp));
        }
        mTimestamp += 700;
        settle();
    }

    // Sends the press and the release with the same modifiers and text to the main window.
    void key(int code, Qt::KeyboardModifiers mods, const QString& text) {
        QWindow* w = main.windowHandle();
        qt_handleKeyEvent(w, QEvent::KeyPress, code, mods, text);
        qt_handleKeyEvent(w, QEvent::KeyRelease, code, mods, text);
        settle();
    }

    // Sets ctrlHeld before sending, so modifiers() already includes Ctrl for the events that
    // follow; only the key's press or release is sent.
    void ctrl(bool down) {
        ctrlHeld = down;
        qt_handleKeyEvent(main.windowHandle(), down ? QEvent::KeyPress : QEvent::KeyRelease,
                          Qt::Key_Control, down ? Qt::ControlModifier : Qt::NoModifier);
        settle();
    }

    /// A wheel turn over the widget under the point (the wheel goes where the pointer is).
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers mods) {
        // The deepest child under the point receives the turn; outside every child, the main
        // window itself.
        QWidget* target = main.childAt(at);
        if (!target)
            target = &main;
        // The event is sent straight to that widget, so its positions are converted into the
        // widget's own coordinates first; the buttons held by an ongoing drag go with it.
        const QPointF local = target->mapFrom(&main, QPointF(at));
        QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, delta), mButtons, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
        settle();
    }

    /// A menu command as the user gives it: only while it is enabled.
    void trigger(QAction* a) {
        // A null or disabled action does nothing, but the queue is still settled.
        if (a && a->isEnabled())
            a->trigger();
        settle();
    }

    /// Clicks a control as the user can: only while it is shown and enabled.
    template <class Button> void click(Button* b) {
        // Works for any button type with isVisible, isEnabled and click, such as the check boxes
        // and push buttons of the table.
        if (b && b->isVisible() && b->isEnabled())
            b->click();
        settle();
    }

    // true picks among good layouts, false among broken ones, nullopt among none; an empty pool
    // leaves nextFile reset, so the open dialog cancels.
    void open(std::optional<bool> good) {
        std::vector<const Fixture*> pool;
        for (const Fixture& f : mFixtures)
            if (good && f.good == *good)
                pool.push_back(&f);
        ui.nextFile.reset();
        if (!pool.empty())
            ui.nextFile =
                pool[static_cast<std::size_t>(between(rng, 0, static_cast<int>(pool.size()) - 1))]
                    ->path;
        // The command runs only while it is enabled; it then asks ui.chooseFile for the file set
        // above.
        trigger(acts().FileOpenItem);
    }

    /// Lets the posted events, deferred deletions and due timers run.
    static void settle() {
        // Two rounds, each flushing deferred deletions and then the rest of the queue, so that
        // events posted while the first round ran are delivered too.
        for (int k = 0; k < 2; ++k) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    /// Runs `events` events; false (after a report) when an invariant broke.
    bool run(int events, bool verbose);

    /// Checks everything that must hold between two events.
    void check(const char* after);

private:
    void collectStatusTips();
    void checkState();
    void checkWindows();
    void checkStatus();
    void checkSearch();
    // The throw leaves the current action and is caught in run(), which prints the report.
    [[noreturn]] void fail(const QString& what) { throw MonkeyFailure(what.toStdString()); }

    /// What the events reached, to show that they reached the board at all.
    void noteReach() {
        // Counts how many events found a board and a window, and gathers the distinct pins, vias
        // and parts the events reached, for the summary line.
        const ProgramState& st = main.state();
        const QList<TMDIChild*> windows = main.boardWindows();
        mReach.loaded += board().PinStore.empty() ? 0 : 1;
        mReach.withWindow += windows.isEmpty() ? 0 : 1;
        mReach.maxWindows = std::max(mReach.maxWindows, static_cast<int>(windows.size()));
        for (const TMDIChild* w : windows)
            mReach.maxZoom = std::max(mReach.maxZoom, qRound(double(w->Pcb.Zoom) * 100.0));
        if (st.HoverPin != kNone)
            mReach.hovered.insert(st.HoverPin);
        if (st.SelectedPin != kNone)
            mReach.picked.insert(st.SelectedPin);
        if (st.SelectedVia != kNone)
            mReach.vias.insert(st.SelectedVia);
        if (st.FoundPart != kNone)
            mReach.found.insert(st.FoundPart);
    }
    // The counters behind the summary line; the sets count each index once however often it was
    // reached.
    struct {
        int loaded = 0;
        int withWindow = 0;
        int maxWindows = 0;
        int maxZoom = 0;
        std::set<Index> hovered, picked, vias, found;
    } mReach;

    // Moved in from makeFixtures; open() draws from it.
    std::vector<Fixture> mFixtures;
    std::uint64_t mSeed;
    // The row of "open a layout" in the table, found by name in run(); it stays 0, the first row,
    // if no row has that name.
    std::size_t mReopen = 0;
    // Empty at the start: no button is down before the first press.
    Qt::MouseButtons mButtons;
    // Only ever increases, so Qt sees events in time order.
    qint64 mTimestamp = 1000;
    // The texts panel 0 may show, besides the diagnostic line checkStatus accepts.
    QSet<QString> mStatusTips;
    // The last 40 event lines, printed when a check fails.
    std::deque<std::string> mLog;
};

void Monkey::collectStatusTips() {
    // An empty string is accepted, so a blank panel 0 passes.
    mStatusTips << QString();
    for (const QAction* a : main.findChildren<QAction*>())
        mStatusTips << a->statusTip();
    for (const QWidget* w : main.findChildren<QWidget*>())
        mStatusTips << w->statusTip();
}

// The label is not used by the checks themselves; a failure is reported through the log kept in
// run().
void Monkey::check(const char* after) {
    (void)after;
    checkState();
    checkWindows();
    checkStatus();
    checkSearch();
}

void Monkey::checkState() {
    // Each stored index must be kNone or a position inside the store it indexes: pins in PinStore,
    // the via in ViaStore, the part in CompList.
    const ProgramState& s = main.state();
    const Board& b = board();
    const auto pinOk = [&](Index i) {
        // With 12 pins loaded, 0 to 11 and kNone pass; 12 fails.
        return i == kNone || (i >= 0 && static_cast<std::size_t>(i) < b.PinStore.size());
    };
    const std::pair<const char*, Index> pins[] = {{"HoverPin", s.HoverPin},
                                                  {"SelectedPin", s.SelectedPin},
                                                  {"MarkedHoverPin", s.MarkedHoverPin},
                                                  {"HighlightedPartPin", s.HighlightedPartPin}};
    for (const auto& [name, pin] : pins)
        if (!pinOk(pin))
            fail(QStringLiteral("%1 is %2 with %3 pins loaded")
                     .arg(QLatin1String(name))
                     .arg(pin)
                     .arg(b.PinStore.size()));
    if (s.SelectedVia != kNone &&
        (s.SelectedVia < 0 || static_cast<std::size_t>(s.SelectedVia) >= b.ViaStore.size()))
        fail(QStringLiteral("SelectedVia is %1 with %2 vias loaded")
                 .arg(s.SelectedVia)
                 .arg(b.ViaStore.size()));
    if (s.FoundPart != kNone && (s.FoundPart < 0 || s.FoundPart >= b.CompList.size()))
        fail(QStringLiteral("FoundPart is %1 with %2 parts loaded")
                 .arg(s.FoundPart)
                 .arg(b.CompList.size()));
}

// For each window not minimised, the surface must have the size SurfaceSize gives for its zoom and
// box, a made picture must match it, and its layer must lie within the board's layers.
void Monkey::checkWindows() {
    const Board& b = board();
    for (TMDIChild* w : main.boardWindows()) {
        const auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        // Minimised sub-windows are skipped.
        if (sub && sub->isMinimized())
            continue;
        const QSize expected = SurfaceSize(w->Pcb, w->boxSize());
        if (w->Pcb1->size() != expected)
            fail(QStringLiteral("a surface of %1x%2 at zoom %3, where the zoom gives %4x%5")
                     .arg(w->Pcb1->width())
                     .arg(w->Pcb1->height())
                     .arg(double(w->Pcb.Zoom))
                     .arg(expected.width())
                     .arg(expected.height()));
        // An empty picture size is accepted, as when no tiles have been made yet.
        const QSize picture = w->Pcb1->tiles().size();
        if (!picture.isEmpty() && picture != w->Pcb1->size())
            fail(QStringLiteral("a picture of %1x%2 on a surface of %3x%4")
                     .arg(picture.width())
                     .arg(picture.height())
                     .arg(w->Pcb1->width())
                     .arg(w->Pcb1->height()));
        if (b.LayerCount > 0 && (w->Pcb.Layer < 1 || w->Pcb.Layer > b.LayerCount))
            fail(QStringLiteral("a window on layer %1 of %2").arg(w->Pcb.Layer).arg(b.LayerCount));
    }
    // The active window's zoom, as a rounded percentage, must agree with the selector: a zoom of
    // 1.5 must show 150.
    if (TMDIChild* w = main.activeBoardWindow()) {
        const int percent = qRound(double(w->Pcb.Zoom) * 100.0);
        if (percent != bar().ZoomSpinEdit->value())
            fail(QStringLiteral("the active window at %1 %, the zoom selector at %2")
                     .arg(percent)
                     .arg(bar().ZoomSpinEdit->value()));
    }
}

void Monkey::checkSearch() {
    // The search's result list is only open under a field the user can type into.
    const QLineEdit* field = main.commandPanel().SearchEdit;
    // Fails if the result list is shown while the field is hidden or disabled; the message says
    // which of the two.
    if (main.search().popup()->isVisible() && !(field->isVisible() && field->isEnabled()))
        fail(QStringLiteral("the search's result list is open under a field that is %1")
                 .arg(field->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden")));
}

void Monkey::checkStatus() {
    // Compiled once; "Layer 2 of 4" matches, optionally followed by a space and more text.
    static const QRegularExpression layer(QStringLiteral("^Layer (-?\\d+) of (\\d+)( .*)?$"));
    // Accepts plain and exponent numbers made of digits, dots, signs and e, as well as inf and
    // nan.
    static const QRegularExpression number(QStringLiteral("^-?[0-9.e+-]+$|^-?inf$|^nan$"));
    const auto bad = [&](int panel, const QString& text) {
        fail(QStringLiteral("status panel %1 shows \"%2\"").arg(panel).arg(text));
    };
    // Panel 0 must show a collected status tip or "Diag: " followed by a number; mid(6) skips
    // those six characters.
    const QString p0 = main.statusText(0);
    if (!mStatusTips.contains(p0) &&
        !(p0.startsWith(QLatin1String("Diag: ")) && number.match(p0.mid(6)).hasMatch()))
        bad(0, p0);
    const QString p1 = main.statusText(1);
    const bool windows = !main.boardWindows().isEmpty();
    // The no-layer text is wrong only while a board window is active.
    if (p1 == texts::kNoLayer) {
        if (windows && main.activeBoardWindow())
            bad(1, p1 + QStringLiteral(" with a board window active"));
    } else {
        // Any other text must match the layer pattern while a window exists, with a layer count
        // equal to the board's and a layer from 1 to that count: "Layer 3 of 2" fails, as does
        // "Layer 0 of 4".
        const auto m = layer.match(p1);
        if (!m.hasMatch() || !windows)
            bad(1, p1);
        const int n = m.captured(1).toInt();
        const int of = m.captured(2).toInt();
        if (of != board().LayerCount || n < 1 || n > of)
            bad(1, p1);
    }
    const QString p2 = main.statusText(2);
    // Panel 2 shows its default label or a pin readout ending in the pin-and-net suffix.
    if (p2 != readout::kPinNet && !p2.endsWith(QLatin1String(") <-pin(net)")))
        bad(2, p2);
    // Panels 3 to 5 each show their default label, nothing, or a readout ending in their own
    // suffix.
    const std::pair<int, std::pair<QString, const char*>> parts[] = {
        {3, {readout::kPartNumber, "<-nrvno."}},
        {4, {readout::kPartName, "<-bez."}},
        {5, {readout::kValue, "<-value"}}};
    for (const auto& [panel, texts] : parts) {
        const QString t = main.statusText(panel);
        if (t != texts.first && !t.isEmpty() && !t.endsWith(QLatin1String(texts.second)))
            bad(panel, t);
    }
    // Panel 6 shows its default label or exactly two numbers separated by one space.
    const QString p6 = main.statusText(6);
    if (p6 != QLatin1String("Koord")) {
        const QStringList xy = p6.split(QLatin1Char(' '));
        if (xy.size() != 2 || !number.match(xy[0]).hasMatch() || !number.match(xy[1]).hasMatch())
            bad(6, p6);
    }
}

// Draws weighted events from the table, runs each, checks the invariants after it and notes what
// it reached; the first failure ends the run with a replay line.
bool Monkey::run(int events, bool verbose) {
    const std::vector<MonkeyAction>& table = monkeyActions();
    std::vector<int> weights;
    for (const MonkeyAction& a : table) {
        if (std::string_view(a.name) == "open a layout")
            mReopen = weights.size();
        weights.push_back(a.weight);
    }
    // Each row is picked with probability weight divided by the sum of all weights.
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::map<std::string, int> counts;
    int event = 0;
    // Catches every std::exception, the monkey's own failures included, from the actions and the
    // checks alike.
    try {
        // The state right after the first load is checked before any event.
        check("the start");
        for (event = 1; event <= events; ++event) {
            // A user whose board is gone opens one again soon: most events should meet a board.
            const bool reopen = main.boardWindows().isEmpty() && chance(rng, 0.2);
            const MonkeyAction& a = reopen ? table[mReopen] : table[pick(rng)];
            mLog.push_back(std::to_string(event) + ": " + a.name);
            // Keeps only the latest 40 lines, which is what the failure report lists.
            if (mLog.size() > 40)
                mLog.pop_front();
            if (verbose)
                std::printf("%s\n", mLog.back().c_str());
            ++counts[a.name];
            a.run(*this);
            check(a.name);
            noteReach();
            // A progress line every thousand events, flushed so it shows while the run continues.
            if (event % 1000 == 0) {
                std::printf("monkey: %d events, %lld board windows\n", event,
                            static_cast<long long>(main.boardWindows().size()));
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        // event is the number of the event that failed, or 0 when the start check did; the replay
        // line runs the same seed up to that event.
        std::printf("monkey: FAILED at event %d of seed %llu: %s\nthe events before it:\n", event,
                    static_cast<unsigned long long>(mSeed), e.what());
        for (const std::string& line : mLog)
            std::printf("  %s\n", line.c_str());
        std::printf("replay: parvix_monkey --seed %llu --events %d\n",
                    static_cast<unsigned long long>(mSeed), event);
        return false;
    }
    // Printed only when every event passed: how much of the board the events reached.
    std::printf("monkey: %d events with a board loaded, %d with a board window; %zu pins hovered, "
                "%zu pins and %zu vias picked, %zu parts found; at most %d board windows; "
                "zoom up to %d %%\n",
                mReach.loaded, mReach.withWindow, mReach.hovered.size(), mReach.picked.size(),
                mReach.vias.size(), mReach.found.size(), mReach.maxWindows, mReach.maxZoom);
    std::printf("monkey: events by kind:");
    for (const auto& [name, n] : counts)
        std::printf(" %s %d;", name.c_str(), n);
    std::printf("\n");
    return true;
}

// --- the events ---

const std::vector<MonkeyAction>& monkeyActions() {
    using M = Monkey;
    // Built on the first call and kept; the lambdas capture nothing and get the Monkey as their
    // argument.
    static const std::vector<MonkeyAction> table = {
        // The pointer.
        {"move", 30,
         [](M& m) { m.mouse(QEvent::MouseMove, m.anyPoint(), Qt::NoButton, m.modifiers()); }},
        {"hover and wait", 4,
         [](M& m) {
             // Moves without modifiers and then waits, so the hover timer fires on the new
             // position.
             m.mouse(QEvent::MouseMove, m.anyPoint(), Qt::NoButton, Qt::NoModifier);
             QTest::qWait(25); // the hover timer's second run
         }},
        {"click", 6,
         [](M& m) {
             const QPoint at = m.anyPoint();
             // Four in five clicks use the left button.
             const Qt::MouseButton b = chance(m.rng, 0.8) ? Qt::LeftButton : Qt::RightButton;
             const Qt::KeyboardModifiers mods = m.modifiers();
             m.mouse(QEvent::MouseButtonPress, at, b, mods);
             m.mouse(QEvent::MouseButtonRelease, at, b, mods);
         }},
        {"drag", 8,
         [](M& m) {
             // A roll of 0 to 6 drags with the left button, 7 or 8 with the right, 9 with the
             // middle: 70, 20 and 10 percent.
             const int roll = between(m.rng, 0, 9);
             const Qt::MouseButton b = roll < 7   ? Qt::LeftButton
                                       : roll < 9 ? Qt::RightButton
                                                  : Qt::MiddleButton;
             const Qt::KeyboardModifiers mods = m.modifiers(0.1);
             m.mouse(QEvent::MouseButtonPress, m.anyPoint(), b, mods);
             // One to six moves, each to a fresh point that may be off the board or the window,
             // then a release at yet another point.
             for (int k = between(m.rng, 1, 6); k > 0; --k)
                 m.mouse(QEvent::MouseMove, m.anyPoint(), Qt::NoButton, mods);
             m.mouse(QEvent::MouseButtonRelease, m.anyPoint(), b, mods);
         }},
        {"wheel", 6,
         [](M& m) {
             // 120 is one notch of the wheel; the list also has half notches and two- and
             // three-notch turns in either direction.
             const int delta = std::array{120, -120, 60, -60, 240, -360}[between(m.rng, 0, 5)];
             // modifiers(0.0) adds nothing, so Ctrl is present only while the left Ctrl key is
             // held.
             m.wheel(m.anyPoint(), delta, m.modifiers(0.0));
         }},
        {"ctrl wheel", 3,
         [](M& m) {
             // Presses the left Ctrl key only if it was up, and releases it afterwards, so
             // ctrlHeld ends as it began.
             const bool held = m.ctrlHeld;
             if (!held)
                 m.ctrl(true);
             m.wheel(m.anyPoint(), chance(m.rng, 0.5) ? 120 : -120, Qt::ControlModifier);
             if (!held)
                 m.ctrl(false);
         }},
        {"left ctrl down or up", 2, [](M& m) { m.ctrl(!m.ctrlHeld); }},

        // The key table, from the main keyboard and the number block, with and without Shift.
        {"key", 10,
         [](M& m) {
             // A key of the viewer's key table, with its text and whether it comes from the number
             // block.
             struct Key {
                 int code;
                 const char* text;
                 bool numberBlock;
             };
             static const Key keys[] = {
                 {Qt::Key_B, "b", false},        {Qt::Key_D, "d", false},
                 {Qt::Key_V, "v", false},        {Qt::Key_W, "w", false},
                 {Qt::Key_P, "p", false},        {Qt::Key_Y, "y", false},
                 {Qt::Key_L, "l", false},        {Qt::Key_S, "s", false},
                 {Qt::Key_I, "i", false},        {Qt::Key_Plus, "+", true},
                 {Qt::Key_Minus, "-", true},     {Qt::Key_Slash, "/", true},
                 {Qt::Key_Asterisk, "*", true},  {Qt::Key_Plus, "+", false},
                 {Qt::Key_Minus, "-", false},    {Qt::Key_Return, "\r", false},
                 {Qt::Key_Escape, "\x1b", false}};
             // One key of the table, chosen with equal odds.
             const Key& k = keys[between(m.rng, 0, std::size(keys) - 1)];
             Qt::KeyboardModifiers mods = m.modifiers(0.2);
             QString text = QString::fromLatin1(k.text);
             // Shift upper-cases the text as typing would.
             if (mods & Qt::ShiftModifier)
                 text = text.toUpper();
             // The number block's keys carry the keypad modifier, which tells its + and - apart
             // from those of the main keyboard.
             if (k.numberBlock)
                 mods |= Qt::KeypadModifier;
             m.key(k.code, mods, text);
         }},

        // "&File".
        {"open a layout", 2, [](M& m) { m.open(true); }},
        {"open a broken layout", 2, [](M& m) { m.open(false); }},
        {"open, cancelled", 1, [](M& m) { m.open(std::nullopt); }},
        {"close", 1,
         [](M& m) {
             // Whether Close was enabled is taken first: only a Close that ran is followed by the
             // checks below.
             const bool enabled = m.acts().FileCloseItem->isEnabled();
             m.trigger(m.acts().FileCloseItem);
             if (!enabled)
                 return;
             const ProgramState& s = m.main.state();
             // After Close, every hover, selection, via and found-part index must be kNone, and no
             // board window may be left.
             for (Index i : {s.HoverPin, s.SelectedPin, s.SelectedVia, s.MarkedHoverPin,
                             s.HighlightedPartPin, s.FoundPart})
                 if (i != kNone)
                     throw MonkeyFailure("a pin, via or part still referred to after Close");
             if (!m.main.boardWindows().isEmpty())
                 throw MonkeyFailure("a board window left after Close");
         }},
        {"copy view", 1, [](M& m) { m.trigger(m.acts().CopyItem); }},
        {"header messages", 1,
         [](M& m) {
             // One of the two header message commands at even odds.
             m.trigger(chance(m.rng, 0.5) ? m.acts().ShowNeutralHeaderItem
                                          : m.acts().ShowBomHeaderItem);
         }},

        // "&Tools" and "?".
        {"component info mode", 1,
         [](M& m) {
             // One of the three component info modes at random.
             QAction* items[] = {m.acts().CompInfoOnItem, m.acts().CompInfoOffItem,
                                 m.acts().CompInfoMovableItem};
             m.trigger(items[between(m.rng, 0, 2)]);
         }},
        {"mark pin 1", 1, [](M& m) { m.trigger(m.acts().MarkPin1Item); }},
        {"hotkeys", 1, [](M& m) { m.trigger(m.acts().HotkeysItem); }},

        // "&Zoom" and the command bar's zoom.
        {"zoom menu", 3,
         [](M& m) {
             // A random entry among the first five of the zoom menu.
             m.trigger(m.acts().ZoomItems[static_cast<std::size_t>(between(m.rng, 0, 4))]);
         }},
        {"extended area", 1, [](M& m) { m.trigger(m.acts().ExtendedAreaItem); }},
        {"zoom selector", 2,
         [](M& m) {
             // Seven times in ten a round step from 100 to 600 by 50; otherwise any value from 0
             // to 700, which QSpinBox clamps to its range.
             QSpinBox* spin = m.bar().ZoomSpinEdit;
             if (spin->isVisible() && spin->isEnabled())
                 spin->setValue(chance(m.rng, 0.7) ? 100 + 50 * between(m.rng, 0, 10)
                                                   : between(m.rng, 0, 700));
             M::settle();
         }},
        {"zoom in button", 2, [](M& m) { m.click(m.bar().ZoomIn); }},
        {"zoom out button", 2, [](M& m) { m.click(m.bar().ZoomOut); }},

        // "&Window".
        {"new window", 2,
         [](M& m) {
             // New windows stop at ten; a random entry opens one in one of the rotations.
             if (m.main.boardWindows().size() < 10)
                 m.trigger(m.acts().WindowOpenItems[static_cast<std::size_t>(
                     between(m.rng, 0, static_cast<int>(m.acts().WindowOpenItems.size()) - 1))]);
         }},
        {"close window", 1, [](M& m) { m.trigger(m.acts().WindowCloseItem); }},
        {"side by side or link", 2,
         [](M& m) {
             m.trigger(chance(m.rng, 0.5) ? m.acts().SideBySideItem : m.acts().LinkItem);
         }},
        {"tile or cascade", 2,
         [](M& m) { m.trigger(chance(m.rng, 0.5) ? m.acts().TileItem : m.acts().CascadeItem); }},
        {"minimise all, arrange", 1,
         [](M& m) {
             m.trigger(chance(m.rng, 0.5) ? m.acts().MinimizeAllItem : m.acts().ArrangeItem);
         }},
        {"activate a window", 3,
         [](M& m) {
             // Makes a random board window the active sub-window, as a click on its frame would.
             if (TMDIChild* w = m.anyBoardWindow())
                 if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                     m.main.mdiArea()->setActiveSubWindow(sub);
             M::settle();
         }},
        {"resize a window", 2,
         [](M& m) {
             if (TMDIChild* w = m.anyBoardWindow())
                 if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                     // One in ten maximises, one in ten restores, and the rest resize the
                     // sub-window to 20 to 900 by 20 to 700 pixels, down to sizes smaller than any
                     // layout needs.
                     const int roll = between(m.rng, 0, 9);
                     if (roll == 0)
                         sub->showMaximized();
                     else if (roll == 1)
                         sub->showNormal();
                     else
                         sub->resize(between(m.rng, 20, 900), between(m.rng, 20, 700));
                 }
             M::settle();
         }},
        {"close a window by its button", 1,
         [](M& m) {
             // Closes a random sub-window as its close button does, not through the menu.
             if (TMDIChild* w = m.anyBoardWindow())
                 if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                     sub->close();
             M::settle();
         }},
        {"resize the main window", 1,
         [](M& m) {
             // Resizes the whole main window within 500 to 1600 by 400 to 1100 pixels.
             m.main.resize(between(m.rng, 500, 1600), between(m.rng, 400, 1100));
             M::settle();
         }},

        // The command bar.
        {"display toggle", 5,
         [](M& m) {
             // One of the display options on the command bar, clicked only while it is shown and
             // enabled.
             CommandPanel& b = m.bar();
             QCheckBox* boxes[] = {b.PinsCheckBox,  b.PadsCheckBox, b.ViasCheckBox, b.WirCheckBox,
                                   b.DesigCheckBox, b.ValCheckbox,  b.FlipCheckBox, b.BWCheckBox,
                                   b.EraseOnDraw,   b.ShowMarked,   b.lowlight};
             m.click(boxes[between(m.rng, 0, std::size(boxes) - 1)]);
         }},
        {"layer selector", 3,
         [](M& m) {
             // Nothing happens while the layer selector is hidden or disabled.
             QSpinBox* spin = m.bar().LayerSpinEdit;
             if (!spin->isVisible() || !spin->isEnabled())
                 return;
             // Three in ten press the Layer button; otherwise a value from 0 to one past the last
             // layer is set, one beyond each end.
             if (chance(m.rng, 0.3))
                 m.click(m.bar().Layer);
             else
                 spin->setValue(between(m.rng, 0, m.board().LayerCount + 1));
             M::settle();
         }},
        {"redraw", 2,
         [](M& m) {
             m.click(chance(m.rng, 0.5) ? m.bar().RedrawButton : m.bar().RedrawAllButton);
         }},
        {"find", 2,
         [](M& m) {
             // Nothing happens while the pin field is hidden.
             QComboBox* combo = m.bar().PinCombo;
             if (!combo->isVisible())
                 return;
             const Board& b = m.board();
             // Starts from a name matching nothing; half the time a real pin name replaces it when
             // pins exist, otherwise four times in five one of the field's own entries.
             QString text = QStringLiteral("nothing-like-it");
             if (!b.PinStore.empty() && chance(m.rng, 0.5))
                 text =
                     toQString(b.PinStore[static_cast<std::size_t>(between(
                                              m.rng, 0, static_cast<int>(b.PinStore.size()) - 1))]
                                   .PinName);
             else if (combo->count() > 0 && chance(m.rng, 0.8))
                 text = combo->itemText(between(m.rng, 0, combo->count() - 1));
             // One search in five is lower-cased, to reach the case handling.
             combo->setEditText(chance(m.rng, 0.2) ? text.toLower() : text);
             m.click(m.bar().FindButton);
         }},
        {"draw net", 2,
         [](M& m) {
             // Four times in five an existing net name, otherwise a name no net has; then the draw
             // button.
             QComboBox* combo = m.bar().NetCombo;
             if (!combo->isVisible())
                 return;
             if (combo->count() > 0 && chance(m.rng, 0.8))
                 combo->setEditText(combo->itemText(between(m.rng, 0, combo->count() - 1)));
             else
                 combo->setEditText(QStringLiteral("NO-SUCH-NET"));
             m.click(m.bar().DrawNetButton);
         }},

        // The additional-layers panel.
        {"layers menu", 1, [](M& m) { m.trigger(m.acts().Layers1); }},
        {"layer panel tick", 3,
         [](M& m) {
             // Flips the tick of a random line directly on the item, without a mouse event.
             QListWidgetItem* item = m.anyLayerItem();
             if (!item)
                 return;
             item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
             M::settle();
         }},
        {"layer panel select", 2,
         [](M& m) {
             QListWidgetItem* item = m.anyLayerItem();
             if (!item)
                 return;
             LayerPanel& p = m.main.layerPanel();
             // The centre of the line, in the list's viewport coordinates.
             const QPoint at = p.LayerCLBox->visualItemRect(item).center();
             if (chance(m.rng, 0.1)) { // the colour dialog: the monkey closes it
                 m.doubleClick(p.LayerCLBox->viewport(), at);
                 return;
             }
             // Converted into main window coordinates, since mouse() sends through the main
             // window.
             const QPoint inMain = p.LayerCLBox->viewport()->mapTo(&m.main, at);
             m.mouse(QEvent::MouseButtonPress, inMain, Qt::LeftButton, {});
             m.mouse(QEvent::MouseButtonRelease, inMain, Qt::LeftButton, {});
         }},
        {"layer panel buttons", 2,
         [](M& m) {
             LayerPanel& p = m.main.layerPanel();
             // One of the panel's buttons at random, clicked only while it is shown and enabled.
             QAbstractButton* buttons[] = {
                 p.Select,       p.Unselect,           p.AddLayButton,
                 p.ShowDirectly, p.addlayerhidebutton, p.addlayerclosebutton};
             m.click(buttons[between(m.rng, 0, std::size(buttons) - 1)]);
         }},
        {"drag the layer panel", 1,
         [](M& m) {
             LayerPanel& p = m.main.layerPanel();
             if (!p.isVisible())
                 return;
             // Presses 4 pixels inside the panel's top-left corner, moves to a random point and
             // releases at another one.
             const QPoint grip = p.mapTo(&m.main, QPoint(4, 4));
             m.mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton, {});
             m.mouse(QEvent::MouseMove, m.anyPoint(), Qt::NoButton, {});
             m.mouse(QEvent::MouseButtonRelease, m.anyPoint(), Qt::LeftButton, {});
         }},

        // The search box: Ctrl+F, a name of the board (or part of one, or nothing like any)
        // typed, then a key or a double-click on the list.
        {"search", 3,
         [](M& m) {
             // Opens the search through the menu command first; the rest needs the field shown and
             // enabled.
             QLineEdit* field = m.bar().SearchEdit;
             m.trigger(m.acts().SearchItem);
             if (!field->isVisible() || !field->isEnabled())
                 return;
             const Board& b = m.board();
             std::string name = "zq-no-such";
             // Kind 0 types a pin name, 1 a net name, 2 a part name; 3, or a kind whose store is
             // empty, keeps the name that matches nothing.
             const int kind = between(m.rng, 0, 3);
             if (kind == 0 && !b.PinStore.empty())
                 name = b.PinStore[static_cast<std::size_t>(
                                       between(m.rng, 0, static_cast<int>(b.PinStore.size()) - 1))]
                            .PinName;
             else if (kind == 1 && !b.NetList.empty())
                 name = b.NetList[static_cast<std::size_t>(
                                      between(m.rng, 0, static_cast<int>(b.NetList.size()) - 1))]
                            .Name;
             else if (kind == 2 && b.CompList.size() > 0)
                 name = b.CompList.name(between(m.rng, 0, b.CompList.size() - 1));
             QString text = toQString(name);
             // Keeps a random prefix of at least one character: a name of 5 characters becomes 1
             // to 5 characters long.
             text.truncate(
                 between(m.rng, 1, static_cast<int>(std::max<qsizetype>(1, text.size()))));
             // Clears the field, then types the text one key at a time into the field itself.
             field->clear();
             QTest::keyClicks(field, chance(m.rng, 0.2) ? text.toLower() : text);
             M::settle();
             // After typing: Return, Down then Return, F3, Shift+F3, Escape, or a double click on
             // the first result, one in six each.
             switch (between(m.rng, 0, 5)) {
             case 0:
                 m.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                 break;
             case 1:
                 m.key(Qt::Key_Down, Qt::NoModifier, QString());
                 m.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                 break;
             case 2:
                 m.key(Qt::Key_F3, Qt::NoModifier, QString());
                 break;
             case 3:
                 m.key(Qt::Key_F3, Qt::ShiftModifier, QString());
                 break;
             case 4:
                 m.key(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
                 break;
             default: {
                 // The double click happens only while the result list is shown and not empty.
                 QTreeWidget* list = m.main.search().list();
                 if (list->isVisible() && list->topLevelItemCount() > 0)
                     m.doubleClick(list->viewport(),
                                   list->visualItemRect(list->topLevelItem(0)).center());
             }
             }
         }},

        // The parts-list window.
        {"view parts list", 1, [](M& m) { m.trigger(m.acts().ViewBOM1); }},
        {"parts list column", 2,
         [](M& m) {
             // Clicks a random column header 4 pixels into its section, halfway down the header.
             TForm4& list = m.main.partsList();
             QHeaderView* header = list.ListView1->header();
             if (!list.isVisible() || header->count() == 0)
                 return;
             const int column = between(m.rng, 0, header->count() - 1);
             QTest::mouseClick(
                 header->viewport(), Qt::LeftButton, {},
                 QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
             M::settle();
         }},
        {"parts list rows", 2,
         [](M& m) {
             TForm4& list = m.main.partsList();
             QTreeWidget* view = list.ListView1;
             if (!list.isVisible() || view->topLevelItemCount() == 0)
                 return;
             // Clicks a random row alone, with Ctrl or with Shift, at even odds.
             QTreeWidgetItem* item =
                 view->topLevelItem(between(m.rng, 0, view->topLevelItemCount() - 1));
             const Qt::KeyboardModifiers mods =
                 std::array{Qt::NoModifier, Qt::ControlModifier,
                            Qt::ShiftModifier}[static_cast<std::size_t>(between(m.rng, 0, 2))];
             QTest::mouseClick(view->viewport(), Qt::LeftButton, mods,
                               view->visualItemRect(item).center());
             M::settle();
         }},
        {"close parts list", 1,
         [](M& m) {
             // Closes the parts-list window directly, whether it is shown or not.
             m.main.partsList().close();
             M::settle();
         }},
        {"parts list buttons", 2,
         [](M& m) {
             TForm4& list = m.main.partsList();
             if (!list.isVisible())
                 return;
             // One of the window's buttons at random, clicked only while it is shown and enabled.
             QPushButton* buttons[] = {list.ShowComp1, list.RedrawButton, list.UnmarkAll,
                                       list.SpeedButton1, list.SpeedButton2};
             m.click(buttons[between(m.rng, 0, static_cast<int>(std::size(buttons)) - 1)]);
         }},

        // The board window's context menu: the pointer over the board first, then an entry (or
        // one of a submenu's).
        {"context menu entry", 3,
         [](M& m) {
             // Needs an active board window; the pointer is moved first, so the menu's entries
             // reflect what is under it.
             TMDIChild* w = m.main.activeBoardWindow();
             if (!w)
                 return;
             m.mouse(QEvent::MouseMove, m.anyPoint(), Qt::NoButton, m.modifiers(0.0));
             // The move may have closed the window, in which case its menu is left alone.
             if (!m.main.boardWindows().contains(w))
                 return;
             std::vector<QAction*> entries;
             // Flattens the menu: entries of submenus are taken in place of the submenu itself,
             // separators are skipped.
             const std::function<void(QMenu&)> collect = [&](QMenu& menu) {
                 for (QAction* a : menu.actions())
                     if (a->menu())
                         collect(*a->menu());
                     else if (!a->isSeparator())
                         entries.push_back(a);
             };
             // Collects from the menu of the window's info panel, then triggers one entry at
             // random if any is enabled.
             collect(w->infoPanel().PopupMenu1());
             if (!entries.empty())
                 m.trigger(entries[static_cast<std::size_t>(
                     between(m.rng, 0, static_cast<int>(entries.size()) - 1))]);
         }},
    };
    return table;
}

/// The layouts the open dialog hands over: the fixtures and small generated boards, and broken
/// ones made from them.
std::vector<Fixture> makeFixtures(const QTemporaryDir& dir) {
    // The first four layouts are good: the sample folder, its archive and two small generated
    // boards, one as a folder and one as an archive; the rest are broken ones made from them.
    std::vector<Fixture> out;
    const QString folder = dataPath(QStringLiteral("samples/real-4layer/board_rte.txt"));
    const QString archive = dataPath(QStringLiteral("samples/real-4layer.zip-px"));
    out.push_back({folder, true});
    out.push_back({archive, true});
    gen::Options small;
    // A fixed seed, so the generated boards come out the same on every run.
    small.seed = 7;
    out.push_back({writeLayout(small, dir.filePath(QStringLiteral("gen")), false), true});
    small.naming = gen::Naming::Pins;
    small.layers = 2;
    out.push_back({writeLayout(small, dir.filePath(QStringLiteral("genzip")), true), true});

    // An archive cut after its first half.
    const std::string whole = readFile(archive);
    out.push_back(
        {writeFile(dir.filePath(QStringLiteral("cut.zip-px")), whole.substr(0, whole.size() / 2)),
         false});
    // An archive file with no bytes at all.
    out.push_back({writeFile(dir.filePath(QStringLiteral("empty.zip-px")), {}), false});
    // A long run of one repeated byte followed by a short tail.
    out.push_back({writeFile(dir.filePath(QStringLiteral("noise.zip-px")),
                             std::string(4000, '\x5a') + "PK\x05\x06"),
                   false});
    // A neutral table without its companions, and one whose companions are noise.
    out.push_back(
        {writeFile(dir.filePath(QStringLiteral("alone/board_rte.txt")), readFile(folder)), false});
    // Copies each sample file: the main table unchanged, every other file replaced by two short
    // lines followed by its first 300 bytes.
    const QDir sample = QFileInfo(folder).dir();
    for (const QString& name : sample.entryList(QDir::Files)) {
        const std::string bytes = readFile(sample.filePath(name));
        writeFile(dir.filePath(QStringLiteral("noisy/") + name),
                  name == QLatin1String("board_rte.txt")
                      ? bytes
                      : "A!x!y!\nS!1!2!\n" + bytes.substr(0, 300));
    }
    // The noisy folder is opened through its main table.
    out.push_back({dir.filePath(QStringLiteral("noisy/board_rte.txt")), false});
    // The archives of the fuzz corpus, which found paths through the archive layer.
    const QDir corpus(QStringLiteral(PARVIX_SOURCE_DIR "/fuzz/corpus/inputset"));
    // Takes every seventh corpus file in name order: the 1st, 8th and 15th, written as corpus1,
    // corpus8 and corpus15, since n is counted up before its use in the name.
    int n = 0;
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name)) {
        if (n++ % 7 != 0)
            continue;
        out.push_back({writeFile(dir.filePath(QStringLiteral("corpus%1.zip-px").arg(n)),
                                 readFile(corpus.filePath(name))),
                       false});
    }
    // Good and broken layouts are marked here, and open() draws from them by that mark.
    return out;
}

/// Closes every modal dialog and popup the monkey did not script (the colour dialog, a menu):
/// the monkey never waits for a person.
class DialogCloser : public QObject {
public:
    // Every 30 ms closes the active popup and the active modal window and counts each by class
    // name; the timer fires whenever the event loop runs, in settle or inside a modal dialog's own
    // loop.
    DialogCloser() {
        connect(&mTimer, &QTimer::timeout, this, [this] {
            for (QWidget* w :
                 {QApplication::activePopupWidget(), QApplication::activeModalWidget()})
                if (w) {
                    ++closed[w->metaObject()->className()];
                    w->close();
                }
        });
        // The interval is in milliseconds.
        mTimer.start(30);
    }
    // Printed at the end of runMonkey, one line per class.
    std::map<std::string, int> closed;

private:
    QTimer mTimer;
};

/// Qt's warnings, counted by text: the offscreen platform's own notes are left out.
std::map<std::string, int>& warnings() {
    // A function-local map, created on first use, filled by the message handler.
    static std::map<std::string, int> seen;
    return seen;
}

// Counts each distinct message text; fatal messages are printed and end the process at once.
void countWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Notes of these two kinds are dropped without counting.
    if (message.startsWith(QLatin1String("This plugin does not support")) ||
        message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
    ++warnings()[message.toStdString()];
}

// Parses the options, starts the real main window on the first layout, runs the monkey and prints
// the summary; it returns 0 when the run passed, 1 when it failed or the first layout did not
// load, 2 for a usage error.
int runMonkey(int argc, char** argv) {
    qInstallMessageHandler(countWarning);
    int events = 2000;
    std::optional<std::uint64_t> seed;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option that takes a value consumes the following argument; one given without its
        // value falls through to the usage message.
        if (arg == "--events" && i + 1 < argc)
            events = std::stoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            seed = std::stoull(argv[++i]);
        else if (arg == "--verbose")
            verbose = true;
        else {
            std::fprintf(stderr, "usage: %s [--events N] [--seed S] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    // Without --seed, a seed is made from random_device and the clock, then printed so the run can
    // be repeated.
    if (!seed)
        seed =
            std::random_device{}() ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("monkey: seed %llu, %d events\n", static_cast<unsigned long long>(*seed), events);
    std::fflush(stdout);

    // The only generator: the dialogs, the fixtures' choice and every event draw from it in turn.
    Rng rng(*seed);
    QTemporaryDir dir;
    std::vector<Fixture> fixtures = makeFixtures(dir);
    // The main window takes ownership of the dialog answerer; answers stays a reference to the
    // same object for the counters and flags.
    auto ui = std::make_unique<MonkeyUi>(rng);
    MonkeyUi& answers = *ui;
    TMainForm main({}, std::move(ui));
    main.show();
    main.activateWindow();
    QTest::qWait(10); // the first activation's notice
    // Created after the main window is shown, so it does not close the window's own first
    // activation.
    DialogCloser closer;

    // A layout from tests/data to start with.
    answers.nextFile = fixtures.front().path;
    main.GlobFileOpen(fixtures.front().path);
    Monkey::settle();
    // Without a board window there is nothing to exercise, and the run ends with 1.
    if (main.boardWindows().isEmpty()) {
        std::printf("monkey: the fixture did not load\n");
        return 1;
    }
    // From here on the choice dialog is clicked at random.
    answers.randomChoices = true;

    QElapsedTimer clock;
    clock.start();
    // The fixtures move into the monkey, so open() can hand them to the dialog.
    Monkey monkey(main, answers, std::move(fixtures), *seed, rng);
    const bool ok = monkey.run(events, verbose);
    std::printf("monkey: %s after %d events in %.1f s; %d questions, %d messages, %d error boxes\n",
                ok ? "passed" : "failed", events, clock.elapsed() / 1000.0, answers.questions,
                answers.messages, answers.errors);
    // Reports the dialogs and popups the closer had to shut, and the Qt messages counted during
    // the run.
    for (const auto& [name, n] : closer.closed)
        std::printf("monkey: closed %d unscripted %s\n", n, name.c_str());
    for (const auto& [text, n] : warnings())
        std::printf("monkey: Qt said %d times: %s\n", n, text.c_str());
    // The exit code reflects only whether the run passed.
    return ok ? 0 : 1;
}

} // namespace
} // namespace parvix::test

int main(int argc, char** argv) {
    // Set before QApplication is constructed, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // runMonkey reads the options from the same argc and argv the application was given.
    return parvix::test::runMonkey(argc, argv);
}
