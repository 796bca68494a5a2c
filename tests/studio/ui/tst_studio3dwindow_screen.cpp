// The 3D studio window on a real 1920 x 1080 X screen (a private Xvfb): its
// preview takes the sizing rule's 1040 x 585.
#include "studio/ui/studio3dwindow.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

// Checks the window's size and its preview on a virtual 1920 x 1080 screen, before and after the
// window is shown. The main function starts the server, reads its display number through a pipe,
// points Qt at that display, runs the test class and stops the server. Without a display number
// the program prints a skip line and returns 0.
class TestStudio3DWindowScreen : public QObject
{
    Q_OBJECT
private slots:
    void previewOnAFullHdScreen()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
        Studio3DWindow window(nullptr);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("studio3DView"))->size(), QSize(1040, 585));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window.size(), Studio3DWindow::sizingFor(available).window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("studio3DView"))->size(), QSize(1040, 585));
    }
};

// Starts Xvfb on a free display and returns its number, or -1.
static int startXvfb(pid_t *pid)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    int fds[2];
    if (xvfb.isEmpty() || pipe(fds) != 0)
        return -1;
    *pid = fork();
    if (*pid == 0) {
        close(fds[0]);
        const QByteArray program = QFile::encodeName(xvfb);
        const QByteArray fd = QByteArray::number(fds[1]);
        execl(program.constData(), "Xvfb", "-displayfd", fd.constData(), "-nolisten", "tcp", "-screen", "0",
              "1920x1080x24", static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must go: while it is open, read would not see end of file
    // when the child exits without writing, as after a failed execl.
    close(fds[1]);
    char buffer[16] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    return n > 0 ? atoi(buffer) : -1;
}

int main(int argc, char **argv)
{
    pid_t server = 0;
    const int display = startXvfb(&server);
    if (display < 0) {
        std::puts("SKIP   : Xvfb is not installed");
        return 0;
    }
    // Both variables must be set before QApplication is built, since its constructor loads the
    // platform plugin and connects to the display.
    qputenv("DISPLAY", ":" + QByteArray::number(display));
    qputenv("QT_QPA_PLATFORM", "xcb");
    int code = 0;
    {
        // The inner block destroys the application, and with it the X connection, while the server
        // still runs.
        QApplication app(argc, argv);
        TestStudio3DWindowScreen test;
        code = QTest::qExec(&test, argc, argv);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return code;
}

#include "tst_studio3dwindow_screen.moc"
