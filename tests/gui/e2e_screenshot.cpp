// Starts the viewer with a layout on the command line, waits for the board to appear and checks
// that the screen shows more than an empty frame: many distinct colours, and the board's green
// frame colour among them. Run under a virtual X server (see e2e.sh). The viewer asks before it
// shows a board (the start-up notice, the choice of files, whether to show values): while the
// board is not there, Return is pressed, which takes each box's default answer.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QThread>

#include <cstdio>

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
    QScreen* screen = QGuiApplication::primaryScreen();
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
        shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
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
            QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("key"), QStringLiteral("Return")});
    }
    const QByteArray out = qgetenv("PARVIX_E2E_OUT");
    if (!out.isEmpty())
        shot.save(QString::fromLocal8Bit(out));
    viewer.kill();
    viewer.waitForFinished(5000);
    std::printf("distinct colours: %d, board frame seen: %s\n", colours, frameGreen ? "yes" : "no");
    return colours > 20 && frameGreen ? 0 : 1;
}
