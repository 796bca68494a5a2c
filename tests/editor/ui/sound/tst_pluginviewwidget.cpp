// The widget that holds a plug-in's own editor, driven through a stand-in
// editor that records what the host asks of it; and which instances get one.
#include "editor/audio/vst3host.h"
#include "editor/ui/sound/mixerpluginwindow.h"
#include "editor/ui/sound/pluginviewwidget.h"
#include "platform/pluginformat.h"

#include <QFileInfo>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace editor;

namespace {

struct Calls
{
    QStringList log;
    // The handler last given to the view. It turns empty again when the widget takes its frame
    // back.
    std::function<bool(int, int)> resize;
};

class StandInView final : public platform::PluginView
{
public:
    // refusals is how many attach calls with a real window are turned down before one succeeds.
    StandInView(Calls *calls, bool sizeKnown, int width, int height, int refusals)
        : m_calls(calls),
          m_sizeKnown(sizeKnown),
          m_width(width),
          m_height(height),
          m_refusals(refusals)
    {
    }
    bool initialSize(int *width, int *height) const override
    {
        *width = m_width;
        *height = m_height;
        // The numbers are written even when the answer is false, so the "size unknown" row shows
        // that the widget goes by the answer: it is offered 640x480 and must still use 400x300.
        return m_sizeKnown;
    }
    void setResizeHandler(std::function<bool(int, int)> handler) override
    {
        // Logged before the move below, because a handler that was moved from can no longer tell a
        // set frame from a cleared one.
        m_calls->log << (handler ? QStringLiteral("frame") : QStringLiteral("no frame"));
        m_calls->resize = std::move(handler);
    }
    bool attach(quintptr window) override
    {
        // The window test comes first, so a null window is refused without using up a refusal.
        // With m_refusals at 1, the first call compares 1 <= 0 and refuses, leaving 0; the next
        // compares 0 <= 0 and attaches.
        const bool ok = window != 0 && m_refusals-- <= 0;
        m_calls->log << (ok ? QStringLiteral("attached") : QStringLiteral("refused"));
        return ok;
    }
    void removed() override { m_calls->log << QStringLiteral("removed"); }
    void sizeChanged(int width, int height) override
    {
        m_calls->log << QStringLiteral("size %1x%2").arg(width).arg(height);
    }
    void idle() override {}

private:
    Calls *m_calls;
    bool m_sizeKnown;
    int m_width, m_height;
    int m_refusals;
};

} // namespace

class TestPluginViewWidget : public QObject
{
    Q_OBJECT
private slots:
    void initialSize_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QSize>("told");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("the plug-in's size") << true << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("size unknown") << false << QSize(640, 480) << QSize(400, 300);
        // One side of 0 makes a size unusable even though the view says it is known, so both sides
        // fall back to 400x300.
        QTest::newRow("width 0") << true << QSize(0, 480) << QSize(400, 300);
    }

    void initialSize()
    {
        QFETCH(bool, known);
        QFETCH(QSize, told);
        QFETCH(QSize, expected);
        Calls calls;
        QWidget parent;
        auto *w =
            new PluginViewWidget(std::make_unique<StandInView>(&calls, known, told.width(), told.height(), 0), &parent);
        QCOMPARE(w->size(), expected);
        // Equal minimum and maximum sizes pin the widget, so a layout can't stretch it away from
        // the editor's own size.
        QCOMPARE(w->minimumSize(), expected);
        QCOMPARE(w->maximumSize(), expected);
        QVERIFY(w->testAttribute(Qt::WA_NativeWindow));
        QVERIFY(!w->attached());
    }

    void destroyedBeforeShown()
    {
        Calls calls;
        {
            QWidget parent;
            new PluginViewWidget(std::make_unique<StandInView>(&calls, false, 0, 0, 0), &parent);
        }
        // The frame is taken back, but a view never attached is not removed.
        QCOMPARE(calls.log, QStringList({"frame", "no frame"}));
        QVERIFY(!calls.resize);
    }

    void attachesOnShowAndRetriesARefusal()
    {
        Calls calls;
        {
            QWidget window;
            auto *v = new QVBoxLayout(&window);
            // The last argument makes the view refuse once, so the first show fails and the second
            // succeeds.
            auto *w = new PluginViewWidget(std::make_unique<StandInView>(&calls, false, 0, 0, 1), &window);
            v->addWidget(w);
            window.show();
            QVERIFY(!w->attached());
            // A widget gets a show event only when it goes from hidden to shown, so without this
            // hide the second show would not bring another attempt.
            window.hide();
            window.show();
            QVERIFY(w->attached());
            // Hiding does not take the editor out, and a later show does not attach again.
            window.hide();
            window.show();
        }
        // The single "attached" entry shows that the last hide and show did nothing. The view is
        // removed from the window before its frame is cleared.
        QCOMPARE(calls.log, QStringList({"frame", "refused", "attached", "removed", "no frame"}));
    }

    void resizeAtThePluginsRequest()
    {
        Calls calls;
        // A copy kept outside the widget's scope. calls.resize is emptied when the widget goes, so
        // only this copy can still make a late request.
        std::function<bool(int, int)> kept;
        {
            QWidget window;
            auto *v = new QVBoxLayout(&window);
            v->setContentsMargins(0, 0, 0, 0);
            // A fixed size constraint makes the window follow the layout's size hint. Together
            // with the zero margins this makes window and widget the same size, which the
            // comparisons below rely on.
            v->setSizeConstraint(QLayout::SetFixedSize);
            auto *w = new PluginViewWidget(std::make_unique<StandInView>(&calls, false, 0, 0, 0), &window);
            v->addWidget(w);
            window.show();
            QCOMPARE(window.size(), QSize(400, 300));
            kept = calls.resize;
            QVERIFY(kept(800, 500));
            QCOMPARE(w->size(), QSize(800, 500));
            QCOMPARE(window.size(), QSize(800, 500));
            // A request with a zero side is turned down, leaves the size alone and adds no "size"
            // entry to the log.
            QVERIFY(!kept(0, 500));
            QCOMPARE(w->size(), QSize(800, 500));
            PlugFrame frame(w);
            // The frame takes the edges of a rectangle, not a size: 310 - 10 gives 300 and 220 -
            // 20 gives 200.
            QVERIFY(frame.resizeView(10, 20, 310, 220));
            QCOMPARE(w->size(), QSize(300, 200));
            // After unbind the frame no longer reaches the widget, so the 100x100 request is
            // refused although the widget still exists.
            frame.unbind();
            QVERIFY(!frame.resizeView(0, 0, 100, 100));
        }
        QCOMPARE(calls.log, QStringList({"frame", "attached", "size 800x500", "size 300x200", "removed", "no frame"}));
        // A request that comes after the widget went is refused.
        QVERIFY(!kept(640, 480));
    }

    void noEditorHere()
    {
        // Instances loaded without their controller, LADSPA effects, and every
        // effect under a platform without X11 windows show the parameter list.
        const QString delay = QStringLiteral("/usr/lib/ladspa/delay.so");
        if (!QFileInfo::exists(delay))
            QSKIP("the LADSPA example plug-ins (ladspa-sdk) are not installed");
        QWidget parent;
        auto plain = Vst3Instance::load(delay, QStringLiteral("ladspa:1043"), false, nullptr);
        QVERIFY(plain);
        QVERIFY(!plain->editorView());
        QVERIFY(!plain->createEditorView(&parent));
        auto withController = Vst3Instance::load(delay, QStringLiteral("ladspa:1043"), true, nullptr);
        QVERIFY(!withController->editorView());
        PluginWindow window(std::move(withController), QStringLiteral("Master \u00b7 Delay"));
        QVERIFY(!window.findChild<PluginViewWidget *>());
        QCOMPARE(window.findChildren<QSlider *>().size(), 2);

        const QString balance = QStringLiteral("/usr/lib/lv2/balance.lv2");
        // This skip comes after the LADSPA checks, so those have already run where only the x42
        // plug-ins are absent.
        if (!QFileInfo::exists(balance))
            QSKIP("x42-plugins is not installed");
        auto lv2 = Vst3Instance::load(balance, QStringLiteral("http://gareus.org/oss/lv2/balance"), true, nullptr);
        QVERIFY(lv2);
        QVERIFY(lv2->editorView());               // it has one for X11 ...
        QVERIFY(!lv2->createEditorView(&parent)); // ... which the offscreen platform cannot show
    }
};

QTEST_MAIN(TestPluginViewWidget)
#include "tst_pluginviewwidget.moc"
