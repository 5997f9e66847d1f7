// Starts the viewer with a layout on the command line, waits for the board to appear and checks
// that the screen shows more than an empty frame: many distinct colours, and the board's green
// frame colour among them. Run under a virtual X server (see e2e.sh). The viewer asks before it
// shows a board (the start-up notice, the choice of files, whether to show values): while the
// board is not there, Return is pressed, which takes each box's default answer. Then the pointer
// is moved onto a pin mark, which must turn into the green hover marker.

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QThread>

#include <cstdio>

namespace {

constexpr QRgb kPinMark = qRgb(0xC0, 0xC0, 0xC0);
constexpr QRgb kHover = qRgb(0, 0xFF, 0);

bool colourAt(const QImage& shot, QPoint p, QRgb c) {
    return shot.rect().contains(p) && shot.pixel(p) == c;
}

/// The centres of the pin marks on the screen, left to right: plus signs of the pin colour,
/// three pixels each way, with their corners free.
QList<QPoint> pinMarks(const QImage& shot) {
    QList<QPoint> marks;
    for (int x = 3; x < shot.width() - 3; ++x)
        for (int y = 3; y < shot.height() - 3; ++y) {
            bool plus = shot.pixel(x, y) == kPinMark && shot.pixel(x + 1, y + 1) != kPinMark;
            for (int d = 1; plus && d <= 2; ++d)
                plus = shot.pixel(x - d, y) == kPinMark && shot.pixel(x + d, y) == kPinMark &&
                       shot.pixel(x, y - d) == kPinMark && shot.pixel(x, y + d) == kPinMark;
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
QPoint hoverAPin(QGuiApplication& app, const QImage& shot) {
    // Without a window manager the viewer becomes the active program only when given the focus.
    xdotool({"search", "--onlyvisible", "--class", "parvix", "windowfocus"});
    const QList<QPoint> marks = pinMarks(shot);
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

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: e2e_screenshot VIEWER LAYOUT\n");
        return 2;
    }
    QProcess viewer;
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(QString::fromLocal8Bit(argv[1]), {QString::fromLocal8Bit(argv[2])});
    if (!viewer.waitForStarted(10000)) {
        std::fprintf(stderr, "the viewer did not start\n");
        return 1;
    }
    int colours = 0;
    bool frameGreen = false;
    QImage shot;
    for (int attempt = 0; attempt < 40 && !(colours > 20 && frameGreen); ++attempt) {
        QThread::msleep(500);
        app.processEvents();
        if (viewer.state() != QProcess::Running) {
            std::fprintf(stderr, "the viewer ended early (exit code %d)\n", viewer.exitCode());
            return 1;
        }
        shot = grab();
        QSet<QRgb> seen;
        frameGreen = false;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QRgb c = shot.pixel(x, y);
                seen.insert(c);
                frameGreen = frameGreen || c == qRgb(0, 0x80, 0); // the board frame
            }
        colours = int(seen.size());
        if (!(colours > 20 && frameGreen))
            xdotool({"key", "Return"});
    }
    const bool shown = colours > 20 && frameGreen;
    const QPoint hovered = shown ? hoverAPin(app, shot) : QPoint(-1, -1);
    const QByteArray out = qgetenv("PARVIX_E2E_OUT");
    if (!out.isEmpty())
        grab().save(QString::fromLocal8Bit(out));
    viewer.kill();
    viewer.waitForFinished(5000);
    std::printf("distinct colours: %d, board frame seen: %s, hover marker at (%d, %d)\n", colours,
                frameGreen ? "yes" : "no", hovered.x(), hovered.y());
    return shown && hovered.x() >= 0 ? 0 : 1;
}
