// Starts the viewer with a layout on the command line, waits for the board to appear and checks
// that the screen shows more than an empty frame: many distinct colours, and the board's green
// frame colour among them. Run under a virtual X server (see e2e.sh). The viewer asks before it
// shows a board (the start-up notice, the choice of files, whether to show values): while the
// board is not there, Return is pressed, which takes each box's default answer. Then the pointer
// is moved onto a pin mark, which must turn into the green hover marker.
//
// Given a net name as well, it then does what a user does to light the net up: ticks "Wires" and
// types the name into the net drop-down, ending with Enter; the net's etch must then show in its
// dark red. The controls are found on the screenshot: the drop-downs are the two wide white
// fields of the command bar's lowest row of them, the check boxes the row of small white squares
// above it ("Pins", "Pads", "Vias", "Wires", ...).
//
// Given "--keys" instead, it uses the keyboard and the context menu with the pointer over the
// board: "b" turns the window's picture black-and-white (its green board frame goes) and "b" again
// back; then the context menu's last entry, "view BOM", opens the parts-list window.
//
// Given "--search DESIGNATOR" instead, it uses the search box as a user does: Ctrl+F, the
// designator typed, Enter. The part must then be marked as "Find Pin/Part" marks it: its outline
// in the find's dark red, one compact patch of it where there was none before.
//
// Given "--recent" instead, it ends the viewer with File › "Exit", starts it again without a
// layout and opens the layout from File › "Recent layouts": the board must show again.
//
// Given "--export" instead, it uses File › "Export" › "Bill of materials (CSV)...": takes the
// options dialog's default (the guessed unit), types a file name of its own into the save dialog
// and reads the file back: the bill's header and at least two rows of parts. A picture of the
// options dialog is kept beside the screenshot ("-export-options.png").
//
// Given "--linked" instead, it chooses Window › "Top and bottom side by side", presses on the
// board where the pin lit up (making its window the active one) and moves the pointer a little:
// the other window, linked, must show the pointer's cross-hair in its magenta. A wheel turn
// towards the user there must then zoom both windows: the other window's picture around the
// cross-hair changes too.
//
// Given "--note" instead, it adds a note on the hovered pin through the context menu's
// "note / measure..." dialog, with a measured voltage far from the expected one: the pin gets a
// red mark. The viewer is then ended and started again on the layout: the mark is there again.
//
// Given "--compare" instead, it makes an older revision of the layout (an archive): its tables
// loose in a folder, one top part 100 units to the left of its place, another one left out and a
// third turned by 90°. It then uses File › "Compare with...", types the older revision's neutral
// file into the open dialog and takes the load's questions as offered: the board windows must
// show the moved part's blue arrow and outline, the green outline of the part the older revision
// lacks and the amber outline of the turned one, above their pictures.
//
// Given "--schematic" instead, it writes a schematic of the layout (a PDF of two pages with
// designators of its parts, one of them on the second page) and opens it with File › "Open
// schematic (PDF)...", typing its path into the open dialog. Then it finds that part on the board
// through the search box (Ctrl+F, the designator, Enter): the schematic window beside the board
// must turn to the second page and frame the designator in its hit colour, which it did not show
// before. A screenshot of that moment is kept beside the final one ("-schematic.png").
//
// Given "--scale N" instead, the viewer runs as on a screen of N device pixels per pixel
// (QT_SCALE_FACTOR=N): the board must show, its pin marks N device pixels to each of theirs
// (their centres whole), and the pointer over one must still light it up.

#include "core/io/archive.h"
#include "core/io/inputnames.h"
#include "support/tableedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr QRgb kPinMark = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb kHover = qRgb(0, 0xFF, 0);

bool colourAt(const QImage& shot, QPoint p, QRgb c) {
    return shot.rect().contains(p) && shot.pixel(p) == c;
}

/// The centres of the pin marks on the screen, left to right: plus signs of the pin colour,
/// three pixels each way, with their corners free; on a screen of `scale` device pixels per
/// pixel, the top-left device pixel of each centre.
QList<QPoint> pinMarks(const QImage& shot, int scale) {
    QList<QPoint> marks;
    const int s = scale;
    const auto pin = [&](int x, int y) { return shot.pixel(x, y) == kPinMark; };
    for (int x = 3 * s; x < shot.width() - 3 * s; ++x)
        for (int y = 3 * s; y < shot.height() - 3 * s; ++y) {
            // The centre's device pixels whole, its diagonal neighbours free.
            bool plus =
                pin(x, y) && pin(x + s - 1, y + s - 1) && !pin(x + s, y + s) && !pin(x - 1, y - 1);
            for (int d = 1; plus && d <= 2; ++d)
                plus = pin(x - d * s, y) && pin(x + d * s, y) && pin(x, y - d * s) &&
                       pin(x, y + d * s);
            if (plus)
                marks << QPoint(x, y);
        }
    return marks;
}

QImage grab() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

void xdotool(const QStringList& args) {
    QProcess::execute(QStringLiteral("xdotool"), args);
}

/// Moves the pointer onto pin marks, left to right, until one turns green (a board window that is
/// not the active one does not read out). Returns the pin that did, or (-1, -1).
QPoint hoverAPin(QGuiApplication& app, const QImage& shot, int scale) {
    // Without a window manager the viewer becomes the active program only when given the focus.
    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    const QList<QPoint> marks = pinMarks(shot, scale);
    std::printf("pin marks on the screen: %d\n", static_cast<int>(marks.size()));
    for (qsizetype k = 0; k < marks.size() && k < 12; ++k) {
        const QPoint p = marks[k];
        xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        for (int wait = 0; wait < 6; ++wait) {
            QThread::msleep(200);
            app.processEvents();
            const QImage now = grab();
            if (colourAt(now, p + QPoint(2, 0), kHover) && colourAt(now, p + QPoint(0, 2), kHover))
                return p;
        }
    }
    return QPoint(-1, -1);
}

struct Run {
    int start;
    int length;
};

/// The runs of white pixels of row y whose length lies in [shortest, longest].
std::vector<Run> whiteRuns(const QImage& shot, int y, int shortest, int longest) {
    std::vector<Run> runs;
    int start = -1;
    for (int x = 0; x <= shot.width(); ++x) {
        const bool white = x < shot.width() && shot.pixel(x, y) == qRgb(255, 255, 255);
        if (white && start < 0)
            start = x;
        if (!white && start >= 0) {
            if (x - start >= shortest && x - start <= longest)
                runs.push_back({start, x - start});
            start = -1;
        }
    }
    return runs;
}

/// Pixels of the highlighted net's dark red (styles 8 and 2).
int darkRed(const QImage& shot) {
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += shot.pixel(x, y) == qRgb(0x80, 0, 0);
    return n;
}

/// Ticks "Wires", enters `net` in the net drop-down and checks that dark red etch appears.
bool drawNet(QGuiApplication& app, const QString& net) {
    QImage shot = grab();
    const auto white = [&](int x, int y) { return shot.pixel(x, y) == qRgb(255, 255, 255); };
    // The drop-downs: white fields, so white down their left edge for a text's height.
    int comboY = -1;
    std::vector<Run> combos;
    for (int y = shot.height() - 1; y > shot.height() / 2 && comboY < 0; --y)
        if (const auto runs = whiteRuns(shot, y, 90, 300);
            runs.size() >= 2 && white(runs[1].start + 1, y - 12)) {
            comboY = y;
            combos = runs;
        }
    if (comboY < 0) {
        std::fprintf(stderr, "the command bar's drop-downs were not found\n");
        return false;
    }
    int comboTop = comboY;
    while (comboTop > 0 && white(combos[1].start + 1, comboTop - 1))
        --comboTop;
    // The check boxes of the row above.
    int boxY = -1;
    std::vector<Run> boxes;
    for (int y = comboTop - 3; y > comboTop - 60 && boxY < 0; --y)
        if (const auto runs = whiteRuns(shot, y, 10, 14); runs.size() >= 5) {
            boxY = y;
            boxes = runs;
        }
    if (boxY < 0) {
        std::fprintf(stderr, "the command bar's check boxes were not found\n");
        return false;
    }
    std::printf("drop-downs at row %d from x %d and %d; check boxes at row %d from x %d\n", comboY,
                combos[0].start, combos[1].start, boxY, boxes[0].start);
    const auto click = [](int x, int y) {
        xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                 QStringLiteral("click"), QStringLiteral("1")});
    };
    click(boxes[3].start + boxes[3].length / 2, boxY - 5); // "Wires"
    click(combos[1].start + 30, (comboTop + comboY) / 2);  // the net drop-down's text
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    QThread::msleep(300);
    app.processEvents();
    const int before = darkRed(grab());
    xdotool({QStringLiteral("type"), net});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    int after = before;
    for (int attempt = 0; attempt < 10 && after < before + 100; ++attempt) {
        QThread::msleep(300);
        app.processEvents();
        shot = grab();
        after = darkRed(shot);
    }
    std::printf("net %s: dark red pixels %d before, %d after\n", qPrintable(net), before, after);
    return after >= before + 100;
}

/// Pixels of the board's green frame colour within `box` of the screen.
int greenIn(const QImage& shot, const QRect& box) {
    int n = 0;
    const QRect r = box.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += shot.pixel(x, y) == qRgb(0, 0x80, 0);
    return n;
}

/// Waits up to three seconds for `done`, looking at the screen every 200 ms.
bool waitFor(QGuiApplication& app, const std::function<bool(const QImage&)>& done) {
    for (int attempt = 0; attempt < 15; ++attempt) {
        QThread::msleep(200);
        app.processEvents();
        if (done(grab()))
            return true;
    }
    return false;
}

/// With the pointer at `pin` over the active board window: "b" twice, then "view BOM" from the
/// context menu.
bool keysAndMenu(QGuiApplication& app, QPoint pin) {
    const QRect around(pin - QPoint(150, 60), QSize(300, 120));
    const int green = greenIn(grab(), around);
    xdotool({QStringLiteral("key"), QStringLiteral("b")});
    const bool blackWhite = waitFor(app, [&](const QImage& s) { return greenIn(s, around) == 0; });
    xdotool({QStringLiteral("key"), QStringLiteral("b")});
    const bool coloured =
        waitFor(app, [&](const QImage& s) { return greenIn(s, around) >= green / 2; });
    std::printf("green pixels around the pointer: %d; after \"b\" %s; after \"b\" again %s\n",
                green, blackWhite ? "none" : "still there", coloured ? "back" : "not back");

    // The menu opens at the pointer; from no entry, Up goes to its last one.
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QThread::msleep(500);
    xdotool({QStringLiteral("key"), QStringLiteral("Up")});
    QThread::msleep(200);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    bool listShown = false;
    for (int attempt = 0; attempt < 15 && !listShown; ++attempt) {
        QThread::msleep(200);
        app.processEvents();
        QProcess search;
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("Parvix - Bill of Material")});
        search.waitForFinished(5000);
        listShown = !search.readAllStandardOutput().trimmed().isEmpty();
    }
    std::printf("the parts list %s\n", listShown ? "opened" : "did not open");
    return green > 0 && blackWhite && coloured && listShown;
}

/// The box around the pixels of `colour`, and how many there are.
std::pair<QRect, int> pixelsOf(const QImage& shot, QRgb colour) {
    QRect box;
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == colour) {
                box |= QRect(x, y, 1, 1);
                ++n;
            }
    return {box, n};
}

/// Ctrl+F, `designator` typed into the search box, Enter: the part's outline turns dark red.
bool searchPart(QGuiApplication& app, const QString& designator) {
    constexpr QRgb kFound = qRgb(0x80, 0, 0); // the find's emphasised style
    const int before = pixelsOf(grab(), kFound).second;
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    QThread::msleep(300);
    xdotool({QStringLiteral("type"), designator});
    QThread::msleep(500);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QRect box;
    int after = 0;
    waitFor(app, [&](const QImage& s) {
        std::tie(box, after) = pixelsOf(s, kFound);
        return after >= before + 40;
    });
    std::printf("search %s: find-mark pixels %d before, %d after, around (%d, %d) %dx%d\n",
                qPrintable(designator), before, after, box.x(), box.y(), box.width(), box.height());
    // One part's outline: a patch of a few hundred pixels at most each way, not a net.
    return before == 0 && after >= 40 && box.width() >= 5 && box.height() >= 5 &&
           box.width() < 400 && box.height() < 400;
}

/// What the screen shows of a board: how many colours, and whether the board's green frame is
/// among them.
struct BoardOnScreen {
    int colours = 0;
    bool frameGreen = false;
    QImage shot;
    bool shown() const { return colours > 20 && frameGreen; }
};

BoardOnScreen lookAtScreen() {
    BoardOnScreen b;
    b.shot = grab();
    QSet<QRgb> seen;
    for (int y = 0; y < b.shot.height(); y += 2)
        for (int x = 0; x < b.shot.width(); x += 2) {
            const QRgb c = b.shot.pixel(x, y);
            seen.insert(c);
            b.frameGreen = b.frameGreen || c == qRgb(0, 0x80, 0); // the board frame
        }
    b.colours = int(seen.size());
    return b;
}

/// Waits up to 20 seconds for the board to show, pressing Return at each look while it does not
/// (the questions before it take their default answers).
BoardOnScreen waitForBoard(QGuiApplication& app, QProcess& viewer) {
    BoardOnScreen b;
    for (int attempt = 0; attempt < 40 && !b.shown(); ++attempt) {
        QThread::msleep(500);
        app.processEvents();
        if (viewer.state() != QProcess::Running) {
            std::fprintf(stderr, "the viewer ended early (exit code %d)\n", viewer.exitCode());
            return b;
        }
        b = lookAtScreen();
        if (!b.shown())
            xdotool({"key", "Return"});
    }
    return b;
}

/// File › "Exit", the viewer started again without a layout, and the layout opened from
/// File › "Recent layouts" (its first entry): the board as it then shows.
BoardOnScreen reopenFromRecent(QGuiApplication& app, QProcess& viewer, const QString& program) {
    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    QThread::msleep(300);
    xdotool({"key", "alt+f"});
    QThread::msleep(400);
    xdotool({"key", "x"});
    if (!viewer.waitForFinished(10000)) {
        std::fprintf(stderr, "File > Exit did not end the viewer\n");
        return {};
    }
    std::printf("the viewer ended by File > Exit; started again without a layout\n");
    viewer.start(program, {});
    if (!viewer.waitForStarted(10000))
        return {};
    // The notice of the first activation, then the menu. A look at the screen tells whether the
    // board came; when it did not (the notice was late), the notice goes and the menu is tried
    // again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QThread::msleep(2500);
        app.processEvents();
        if (lookAtScreen().shown()) {
            std::fprintf(stderr, "a board showed before the recent layout was chosen\n");
            return {};
        }
        xdotool({"key", "Return"});
        QThread::msleep(500);
        xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
        QThread::msleep(300);
        for (const char* key : {"alt+f", "r", "1"}) {
            xdotool({"key", key});
            QThread::msleep(400);
        }
        const BoardOnScreen b = waitForBoard(app, viewer);
        if (b.shown()) {
            std::printf("the layout opened again from File > Recent layouts\n");
            return b;
        }
        xdotool({"key", "Escape"});
        xdotool({"key", "Escape"});
    }
    return {};
}

/// File › "Export" › "Bill of materials (CSV)...", its options taken as offered and the file
/// named in the save dialog: whether the file came and reads as a bill of materials.
bool exportBom(QGuiApplication& app, const QString& shotPath) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.csv"));
    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    QThread::msleep(300);
    for (const char* key : {"alt+f", "e", "Return"}) {
        xdotool({"key", key});
        QThread::msleep(400);
    }
    QThread::msleep(800);
    app.processEvents();
    if (!shotPath.isEmpty()) {
        QString options = shotPath;
        options.replace(QStringLiteral(".png"), QString()).append("-export-options.png");
        grab().save(options);
        std::printf("options dialog: %s\n", qPrintable(options));
    }
    xdotool({"key", "Return"}); // OK: the unit as guessed
    QThread::msleep(1500);      // the save dialog
    xdotool({"key", "ctrl+a"});
    xdotool({"type", path});
    xdotool({"key", "Return"});
    for (int wait = 0; wait < 40 && !QFile::exists(path); ++wait)
        QThread::msleep(250);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no bill of materials written to %s\n", qPrintable(path));
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    int rows = 0;
    int parts = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        bool number = false;
        const int quantity = lines[i].left(lines[i].indexOf(',')).toInt(&number);
        if (!number || quantity < 1) {
            std::fprintf(stderr, "a row without a quantity: %s\n", lines[i].constData());
            return false;
        }
        ++rows;
        parts += quantity;
    }
    const bool header = !lines.isEmpty() && lines[0].startsWith("Quantity,Designators,Value,");
    std::printf("bill of materials read back: header %s, %d rows, %d parts\n",
                header ? "as written" : "missing", rows, parts);
    return header && rows >= 2;
}

/// Window › "Top and bottom side by side", a press at `pin` and a small move, then a wheel turn
/// there: the cross-hair shows in the other window, whose picture the zoom changes.
bool sideBySideAndWheel(QGuiApplication& app, QPoint pin) {
    constexpr QRgb kCrossHair = qRgb(255, 0, 255);
    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    QThread::msleep(300);
    xdotool({"key", "alt+w"});
    QThread::msleep(400);
    xdotool({"key", "b"});
    QThread::msleep(800);
    const auto point = [](QPoint p) {
        return QStringList{QString::number(p.x()), QString::number(p.y())};
    };
    xdotool(QStringList{"mousemove"} + point(pin) + QStringList{"click", "1"});
    QThread::msleep(400);
    xdotool(QStringList{"mousemove"} + point(pin + QPoint(6, 4)));
    QRect box;
    int crossHair = 0;
    waitFor(app, [&](const QImage& s) {
        std::tie(box, crossHair) = pixelsOf(s, kCrossHair);
        return crossHair >= 100;
    });
    std::printf("side by side: cross-hair pixels %d around (%d, %d) %dx%d\n", crossHair, box.x(),
                box.y(), box.width(), box.height());
    if (crossHair < 100)
        return false;
    // The cross-hair's arms run across the whole view of the other window.
    const QRect other = box;
    const QImage before = grab().copy(other);
    xdotool({"click", "5"}); // a notch towards the user: zoom in at the pointer
    // Most of the view is the board's plain green: a zoom moves the parts on it, a few per cent
    // of the pixels.
    int differ = 0;
    const int samples = (before.width() / 2) * (before.height() / 2);
    waitFor(app, [&](const QImage& s) {
        const QImage now = s.copy(other);
        differ = 0;
        for (int y = 0; y < now.height(); y += 2)
            for (int x = 0; x < now.width(); x += 2)
                differ += now.pixel(x, y) != before.pixel(x, y);
        return differ > samples / 50;
    });
    const bool changed = differ > samples / 50;
    std::printf("after the wheel turn %d of %d sampled pixels of the other window changed: %s\n",
                differ, samples, changed ? "it zoomed with it" : "it did not zoom");
    return changed;
}

/// Pixels of a bad note's mark: its red, exactly.
int badMarkPixels(const QImage& shot) {
    return pixelsOf(shot, qRgb(0xE0, 0x10, 0x10)).second;
}

/// With the pointer at `pin`: the context menu's "note / measure...", a note typed into its
/// dialog with a voltage far from the expected one (a bad state, marked red), OK. Then the
/// viewer is ended and started again on the layout: the red mark must be there again.
bool noteAcrossRestart(QGuiApplication& app, QProcess& viewer, const QString& program,
                       const QString& layout, QPoint pin) {
    const int before = badMarkPixels(grab());
    // The menu opens at the pointer; from no entry, Down goes to its first one: "component
    // info", "draw net", "note / measure...".
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QThread::msleep(500);
    for (int i = 0; i < 3; ++i) {
        xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        QThread::msleep(150);
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QThread::msleep(800);
    // The note's text first, then the voltage's measured value, expected value and tolerance.
    xdotool({QStringLiteral("type"), QStringLiteral("no rail here")});
    for (const char* field : {"1.2", "3.3", "10%"}) {
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        xdotool({QStringLiteral("type"), QString::fromLatin1(field)});
    }
    QThread::msleep(300);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    int after = 0;
    waitFor(app, [&](const QImage& s) { return (after = badMarkPixels(s)) > before; });
    std::printf("red note-mark pixels near (%d, %d): %d before the note, %d after\n", pin.x(),
                pin.y(), before, after);

    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    QThread::msleep(300);
    xdotool({"key", "alt+f"});
    QThread::msleep(400);
    xdotool({"key", "x"});
    if (!viewer.waitForFinished(10000)) {
        std::fprintf(stderr, "File > Exit did not end the viewer\n");
        return false;
    }
    viewer.start(program, {layout});
    if (!viewer.waitForStarted(10000))
        return false;
    const BoardOnScreen again = waitForBoard(app, viewer);
    int restarted = 0;
    waitFor(app, [&](const QImage& s) { return (restarted = badMarkPixels(s)) > 0; });
    std::printf("after a restart of the viewer: board %s, red note-mark pixels %d\n",
                again.shown() ? "shown" : "not shown", restarted);
    return before == 0 && after > 0 && again.shown() && restarted > 0;
}

/// The colours of a comparison's marks: a moved part, an added one, a changed value.
constexpr QRgb kCompareMoved = qRgb(0x10, 0x80, 0xff);
constexpr QRgb kCompareAdded = qRgb(0x00, 0xc0, 0x30);
constexpr QRgb kCompareChanged = qRgb(0xff, 0xb0, 0x00);

/// The parts on top in one table's text: their pins counted and their right-most pin's x added
/// to `pins` and `right` (a table without pins adds nothing).
void countTopParts(const std::string& table, std::map<std::string, int>& pins,
                   std::map<std::string, double>& right) {
    using parvix::test::TableText;
    TableText t(table);
    if (!t.hasColumn("CLASS") || !t.hasColumn("REFDES") || !t.hasColumn("PIN_X") ||
        !t.hasColumn("SYM_MIRROR"))
        return;
    t.forEachRow([&](TableText::Row r) {
        if (r["CLASS"] != "PIN" || r["SYM_MIRROR"] != "NO" || r["REFDES"].empty() ||
            r["PIN_X"].empty())
            return;
        const double x = std::stod(r["PIN_X"]);
        const auto [at, fresh] = right.try_emplace(r["REFDES"], x);
        if (!fresh)
            at->second = std::max(at->second, x);
        ++pins[r["REFDES"]];
    });
}

/// An older revision of the layout archive `archivePath`, its tables loose in `folder`: of the top
/// parts with two pins or more, the right-most one 100 units further left, the next one left out,
/// the one after turned by 90°. Returns the neutral file to open; empty when that cannot be made.
QString makeOlderRevision(const QString& archivePath, const QString& folder) {
    using parvix::test::TableText;
    std::map<QString, std::string> tables;
    try {
        parvix::Archive archive(archivePath, parvix::ArchiveSettings::fromEnvironment());
        for (std::int64_t i = 0; i < archive.memberCount(); ++i) {
            const QString name =
                QFileInfo(archive.memberNames()[static_cast<std::size_t>(i)]).fileName();
            if (!name.isEmpty())
                tables[name] = archive.extract(i).toStdString();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(archivePath), e.what());
        return {};
    }
    // The parts on top with their pins counted and their right-most pin: the parts changed are
    // the right-most ones, clear of the additional-layers panel over the left of the window.
    std::map<std::string, int> pins;
    std::map<std::string, double> right;
    for (const auto& [name, bytes] : tables) {
        countTopParts(bytes, pins, right);
    }
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [refdes, x] : right)
        if (pins[refdes] >= 2)
            order.emplace_back(-x, refdes);
    std::sort(order.begin(), order.end());
    if (order.size() < 3) {
        std::fprintf(stderr, "too few parts on top to change\n");
        return {};
    }
    const std::string moved = order[0].second, gone = order[1].second, turned = order[2].second;
    std::printf("older revision: %s 100 units to the left, %s left out, %s turned by 90°\n",
                moved.c_str(), gone.c_str(), turned.c_str());
    QDir().mkpath(folder);
    for (auto& [name, bytes] : tables) {
        TableText t(bytes);
        if (t.hasColumn("REFDES")) {
            t.forEachRow([&](TableText::Row r) {
                if (r["REFDES"] == moved) {
                    for (const char* column : {"SYM_X", "PIN_X"})
                        if (t.hasColumn(column) && !r[column].empty())
                            r[column] =
                                QString::number(std::stod(r[column]) - 100.0, 'f', 3).toStdString();
                } else if (r["REFDES"] == turned && t.hasColumn("SYM_ROTATE") &&
                           !r["SYM_ROTATE"].empty()) {
                    const double angle = std::fmod(std::stod(r["SYM_ROTATE"]) + 90.0, 360.0);
                    r["SYM_ROTATE"] = QString::number(angle, 'f', 3).toStdString();
                }
            });
            t.removeRows([&](TableText::Row r) { return r["REFDES"] == gone; });
            bytes = t.bytes();
        }
        QFile out(folder + QLatin1Char('/') + name);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size()))
            return {};
    }
    return parvix::neutralFileInFolder(folder);
}

/// File › "Compare with...", an older revision of `layout` typed into the open dialog, the
/// load's questions taken as offered: the comparison's marks must show on the board windows.
bool compareWithOlder(QGuiApplication& app, const QString& layout) {
    QTemporaryDir dir;
    const QString neutral = makeOlderRevision(layout, dir.filePath(QStringLiteral("older")));
    if (neutral.isEmpty())
        return false;
    const QImage before = grab();
    const int movedBefore = pixelsOf(before, kCompareMoved).second;
    const int addedBefore = pixelsOf(before, kCompareAdded).second;
    const int changedBefore = pixelsOf(before, kCompareChanged).second;
    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    QThread::msleep(300);
    for (const char* key : {"alt+f", "m"}) {
        xdotool({"key", key});
        QThread::msleep(400);
    }
    QThread::msleep(1200); // the open dialog
    xdotool({"key", "ctrl+a"});
    xdotool({"type", neutral});
    xdotool({"key", "Return"});
    int moved = 0;
    // The load asks what the open asks (the choice of files): Return takes each default, until
    // the marks show.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (waitFor(app, [&](const QImage& s) {
                return (moved = pixelsOf(s, kCompareMoved).second) > movedBefore + 20;
            }))
            break;
        xdotool({"key", "Return"});
    }
    QThread::msleep(500);
    app.processEvents();
    const QImage after = grab();
    const int added = pixelsOf(after, kCompareAdded).second;
    const int changed = pixelsOf(after, kCompareChanged).second;
    moved = pixelsOf(after, kCompareMoved).second;
    std::printf("comparison marks: moved blue %d (before %d), added green %d (before %d), changed "
                "amber %d (before %d)\n",
                moved, movedBefore, added, addedBefore, changed, changedBefore);
    return moved > movedBefore + 20 && added > addedBefore + 10 && changed > changedBefore + 10;
}

/// The frame of the schematic window's current hit (SchematicView::kCurrentHitFrame).
constexpr QRgb kSchematicHitFrame = qRgb(230, 0, 120);

/// The designators of the parts on top of the layout archive `archivePath` with two pins or more,
/// right-most first.
std::vector<std::string> topParts(const QString& archivePath) {
    std::map<std::string, int> pins;
    std::map<std::string, double> right;
    try {
        parvix::Archive archive(archivePath, parvix::ArchiveSettings::fromEnvironment());
        for (std::int64_t i = 0; i < archive.memberCount(); ++i) {
            countTopParts(archive.extract(i).toStdString(), pins, right);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(archivePath), e.what());
        return {};
    }
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [refdes, x] : right)
        if (pins[refdes] >= 2)
            order.emplace_back(-x, refdes);
    std::sort(order.begin(), order.end());
    std::vector<std::string> parts;
    for (const auto& entry : order)
        parts.push_back(entry.second);
    return parts;
}

/// A schematic of two A4 pages: the first with a title and some designators, the second with
/// `part` among others.
bool writeSchematic(const QString& path, const std::vector<std::string>& others,
                    const std::string& part) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(QPointF(40, 60), QStringLiteral("SHEET 1  POWER"));
    for (std::size_t i = 0; i < others.size(); ++i)
        painter.drawText(QPointF(60 + 120.0 * static_cast<double>(i % 4),
                                 160 + 60.0 * static_cast<double>(i / 4)),
                         QString::fromStdString(others[i]));
    writer.newPage();
    painter.drawText(QPointF(40, 60), QStringLiteral("SHEET 2"));
    painter.drawRect(QRectF(180, 260, 90, 40));
    painter.drawText(QPointF(200, 250), QString::fromStdString(part));
    return painter.end();
}

/// File › "Open schematic (PDF)..." on a schematic written for `layout`, then one of its parts
/// found through the search box: the schematic window must frame the part's designator.
bool schematicFollowsAFind(QGuiApplication& app, const QString& layout, const QString& shotPath) {
    const std::vector<std::string> parts = topParts(layout);
    if (parts.size() < 4) {
        std::fprintf(stderr, "too few parts for a schematic\n");
        return false;
    }
    const std::string part = parts[0];
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("schematic.pdf"));
    if (!writeSchematic(
            pdf,
            std::vector<std::string>(parts.begin() + 1,
                                     parts.begin() + std::min<std::size_t>(parts.size(), 9)),
            part)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(pdf));
        return false;
    }
    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    QThread::msleep(300);
    for (const char* key : {"alt+f", "h"}) {
        xdotool({"key", key});
        QThread::msleep(400);
    }
    QThread::msleep(1200); // the open dialog
    xdotool({"key", "ctrl+a"});
    xdotool({"type", pdf});
    xdotool({"key", "Return"});
    QThread::msleep(1500);
    app.processEvents();
    const int before = pixelsOf(grab(), kSchematicHitFrame).second;
    // The board window takes the keys again, then the search box finds the part.
    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    QThread::msleep(300);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+f")});
    QThread::msleep(300);
    xdotool({QStringLiteral("type"), QString::fromStdString(part)});
    QThread::msleep(500);
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    QRect box;
    int after = 0;
    waitFor(app, [&](const QImage& s) {
        std::tie(box, after) = pixelsOf(s, kSchematicHitFrame);
        return after >= before + 40;
    });
    QThread::msleep(300);
    app.processEvents();
    if (!shotPath.isEmpty()) {
        QString kept = shotPath;
        kept.replace(QStringLiteral(".png"), QString()).append("-schematic.png");
        grab().save(kept);
        std::printf("schematic screenshot: %s\n", qPrintable(kept));
    }
    std::printf("schematic: %s found on the board; hit frame pixels %d before, %d after, around "
                "(%d, %d) %dx%d\n",
                part.c_str(), before, after, box.x(), box.y(), box.width(), box.height());
    // One designator framed: a small patch, not a page.
    return before == 0 && after >= 40 && box.width() < 300 && box.height() < 120;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: e2e_screenshot VIEWER LAYOUT [NET | --keys | --scale N | "
                             "--search DESIGNATOR | --recent | --export | --linked | --note | "
                             "--compare | --schematic]\n");
        return 2;
    }
    const QString extra = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    const int scale = extra == QLatin1String("--scale") && argc >= 5 ? std::atoi(argv[4]) : 1;
    if (scale < 1 || scale > 4) {
        std::fprintf(stderr, "--scale wants 1 to 4\n");
        return 2;
    }
    QProcess viewer;
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    if (scale > 1) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        viewer.setProcessEnvironment(env);
    }
    viewer.start(QString::fromLocal8Bit(argv[1]), {QString::fromLocal8Bit(argv[2])});
    if (!viewer.waitForStarted(10000)) {
        std::fprintf(stderr, "the viewer did not start\n");
        return 1;
    }
    BoardOnScreen board = waitForBoard(app, viewer);
    if (viewer.state() != QProcess::Running)
        return 1;
    if (board.shown() && extra == QLatin1String("--recent"))
        board = reopenFromRecent(app, viewer, QString::fromLocal8Bit(argv[1]));
    const int colours = board.colours;
    const bool frameGreen = board.frameGreen;
    const QImage shot = board.shot;
    const bool shown = colours > 20 && frameGreen;
    const QPoint hovered = shown ? hoverAPin(app, shot, scale) : QPoint(-1, -1);
    bool followed = true; // what the extra argument asks for
    const bool search = extra == QLatin1String("--search");
    if (search && argc < 5) {
        std::fprintf(stderr, "--search wants a designator\n");
        return 2;
    }
    if (shown && hovered.x() >= 0 && extra == QLatin1String("--keys"))
        followed = keysAndMenu(app, hovered);
    else if (shown && hovered.x() >= 0 && extra == QLatin1String("--linked"))
        followed = sideBySideAndWheel(app, hovered);
    else if (shown && hovered.x() >= 0 && extra == QLatin1String("--note"))
        followed = noteAcrossRestart(app, viewer, QString::fromLocal8Bit(argv[1]),
                                     QString::fromLocal8Bit(argv[2]), hovered);
    else if (shown && search)
        followed = searchPart(app, QString::fromLocal8Bit(argv[4]));
    else if (shown && extra == QLatin1String("--compare"))
        followed = compareWithOlder(app, QString::fromLocal8Bit(argv[2]));
    else if (shown && extra == QLatin1String("--schematic"))
        followed = schematicFollowsAFind(app, QString::fromLocal8Bit(argv[2]),
                                         QString::fromLocal8Bit(qgetenv("PARVIX_E2E_OUT")));
    else if (shown && extra == QLatin1String("--export"))
        followed = exportBom(app, QString::fromLocal8Bit(qgetenv("PARVIX_E2E_OUT")));
    else if (shown && !extra.isEmpty() && extra != QLatin1String("--keys") &&
             extra != QLatin1String("--scale") && extra != QLatin1String("--recent") &&
             extra != QLatin1String("--linked") && extra != QLatin1String("--note") &&
             extra != QLatin1String("--compare") && extra != QLatin1String("--schematic"))
        followed = drawNet(app, extra);
    const QByteArray out = qgetenv("PARVIX_E2E_OUT");
    if (!out.isEmpty())
        grab().save(QString::fromLocal8Bit(out));
    viewer.kill();
    viewer.waitForFinished(5000);
    std::printf("distinct colours: %d, board frame seen: %s, hover marker at (%d, %d)\n", colours,
                frameGreen ? "yes" : "no", hovered.x(), hovered.y());
    return shown && hovered.x() >= 0 && followed ? 0 : 1;
}
