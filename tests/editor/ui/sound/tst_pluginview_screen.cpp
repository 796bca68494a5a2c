// A real LV2 plug-in's own X11 editor (x42's balance) inside the plug-in
// window on a private X screen: attached at the first show, drawn into a
// child of the widget's native window, and taken out when the window goes.
#include "editor/audio/vst3host.h"
#include "editor/ui/sound/mixerpluginwindow.h"
#include "editor/ui/sound/pluginviewwidget.h"
#include "tests/support/xvfbserver.h"

#include <QApplication>
#include <QFileInfo>
#include <QSlider>
#include <QTest>

#include <cstdio>

using namespace editor;

class TestPluginViewScreen : public QObject
{
    Q_OBJECT
private slots:
    void editorInThePluginWindow()
    {
        const QString balance = QStringLiteral("/usr/lib/lv2/balance.lv2");
        if (!QFileInfo::exists(balance))
            QSKIP("x42-plugins is not installed");
        auto instance = Vst3Instance::load(balance, QStringLiteral("http://gareus.org/oss/lv2/balance"), true, nullptr);
        QVERIFY(instance);
        auto *window = new PluginWindow(std::move(instance), QStringLiteral("Master \u00b7 Balance"));
        auto *view = window->findChild<PluginViewWidget *>();
        QVERIFY(view);
        QVERIFY(window->findChildren<QSlider *>().isEmpty());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(view->attached());
        // The editor asked for its own size, and the window follows it.
        QTRY_VERIFY(view->size() != QSize(400, 300));
        QCOMPARE(window->size(), view->size());
        QTest::qWait(300); // idle turns run the editor's own event handling
        QPointer<QWidget> gone = window;
        window->close();
        QTRY_VERIFY(!gone);
    }
};

int main(int argc, char **argv)
{
    testsupport::XvfbServer server;
    if (!testsupport::XvfbServer::installed()) {
        std::puts("SKIP   : Xvfb is not installed");
        return 0;
    }
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "FAIL!  : %s\n", qPrintable(why));
        return 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int code = 0;
    {
        QApplication app(argc, argv);
        TestPluginViewScreen test;
        code = QTest::qExec(&test, argc, argv);
    }
    return code;
}

#include "tst_pluginview_screen.moc"
