// The 3D studio window on a real 1920 x 1080 X screen (a private Xvfb): its
// preview takes the sizing rule's 1040 x 585.
#include "studio/ui/graphics/studio3dwindow.h"
#include "tests/support/xvfbserver.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <cstdio>

// Checks that the studio window's preview has its expected size both before and after the window
// is shown, while main() below supplies the private screen.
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

int main(int argc, char **argv)
{
    testsupport::XvfbServer server;
    // Exits with 0, so a machine without Xvfb does not fail the run.
    if (!testsupport::XvfbServer::installed()) {
        std::puts("SKIP   : Xvfb is not installed");
        return 0;
    }
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(why));
        return 1;
    }
    // Both variables must be set before QApplication is built, which picks its platform and
    // display then.
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int code = 0;
    {
        // The inner block destroys the application while the server still runs, so its X
        // connection closes first.
        QApplication app(argc, argv);
        TestStudio3DWindowScreen test;
        code = QTest::qExec(&test, argc, argv);
    }
    return code;
}

#include "tst_studio3dwindow_screen.moc"
