#pragma once
// A test's screen of a chosen size on the offscreen platform, which gives
// every test the same small screen otherwise. A 1280x800 screen under a
// window manager whose title bar takes 25 pixels leaves 1280x775 to a window.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QSize>
#include <QTest>

namespace testsupport {

// Called before the application is made.
inline void useOffscreenScreen(QSize size)
{
    // One file a size, the same for every run, so none is left behind.
    const QString path =
        QDir::temp().filePath(QStringLiteral("jorv-screen-%1x%2.json").arg(size.width()).arg(size.height()));
    // Written whole and put in place at once: tests of one size start beside each other.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral(R"({"screens": [{"name": "work", "x": 0, "y": 0, "width": %1, "height": %2,
  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}], "windowFrameMargins": true})")
                   .arg(size.width())
                   .arg(size.height())
                   .toUtf8());
    if (!file.commit())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
}

} // namespace testsupport

// QTEST_MAIN on a screen of that size.
#define JORV_TEST_MAIN_ON_SCREEN(TestObject, width, height)                                                       \
    int main(int argc, char **argv)                                                                               \
    {                                                                                                             \
        testsupport::useOffscreenScreen(QSize(width, height));                                                    \
        QApplication app(argc, argv);                                                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                  \
        TestObject tc;                                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                \
        return QTest::qExec(&tc, argc, argv);                                                                     \
    }
