// Every key and menu entry of the editor's window, on every page of its
// panels, pressed as a user would: each shows something (a window, a state,
// a message), or it is greyed.
#include "common/look.h"
#include "editor/model/editorcontext.h"
#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/timeline/timelinecommandsarea.h"
#include "editor/ui/shell/statuslabel.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/keywalk.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/settled.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QDockWidget>
#include <QHash>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <memory>

class TestEditorWindowKeys : public QObject
{
    Q_OBJECT
private slots:
    // The program's own colours: without them the ruler's marks are drawn black on black.
    void initTestCase() { applyLook(qApp, false, false); }
    void everyKeyDoesSomething_data();
    void everyKeyDoesSomething();
    void panelKeyLightsAPanelInFront();
    void endsWithWhatTheKeysLeftOpen();
};

namespace {

// Keys the walk leaves alone: ending the editor ends the walk (its own test quits it).
bool skipped(const QString &, const QString &text)
{
    return text == QLatin1String("Exit");
}

// Keys that rightly change nothing where the walk presses them. A key that
// cannot act now is greyed or says why; one whose effect is drawn is seen in
// the monitors' and the timeline's pixels. The walk fails on any other.
const QSet<QString> &kKnownSilent()
{
    static const QSet<QString> keys;
    return keys;
}

// The panels' bars, whose pictures the walk compares: a panel's key lights
// its bar for a moment. Each press is judged on bars at rest: one a press
// lit is waited for until it looks as before (or taken as it now looks).
class PanelBars
{
public:
    explicit PanelBars(QWidget *window)
    {
        for (QDockWidget *dock : window->findChildren<QDockWidget *>())
            if (QWidget *bar = dock->titleBarWidget())
                m_bars << bar;
        settle();
    }
    const QList<QPointer<QWidget>> &bars() const { return m_bars; }
    void settle()
    {
        // A press's panels take their room over a few passes after it is judged.
        testsupport::settled(
            [this] {
                QList<QRect> places;
                for (const QPointer<QWidget> &bar : std::as_const(m_bars))
                    places << (bar && bar->isVisible() ? QRect(bar->mapToGlobal(QPoint()), bar->size()) : QRect());
                return places;
            },
            50, 3000);
        for (const QPointer<QWidget> &bar : std::as_const(m_bars)) {
            if (!bar || !bar->isVisible())
                continue;
            const auto picture = [&bar] { return bar->grab().toImage(); };
            // A bar of another size was laid out anew, not lit.
            const QImage rest = m_rest.value(bar.data());
            if (!rest.isNull() && rest.size() == picture().size() && picture() != rest)
                QTest::qWaitFor([&] { return picture() == rest; }, 3000);
            m_rest.insert(bar.data(), picture());
        }
    }

private:
    QList<QPointer<QWidget>> m_bars;
    QHash<QWidget *, QImage> m_rest;
};

} // namespace

void TestEditorWindowKeys::everyKeyDoesSomething_data()
{
    QTest::addColumn<bool>("withClip");
    QTest::newRow("a fresh project") << false;
    QTest::newRow("a clip on the timeline") << true;
}

void TestEditorWindowKeys::everyKeyDoesSomething()
{
    QFETCH(bool, withClip);
    testsupport::TempDataDir dir;
    editor::EditorWindow window(dir.path(), std::make_shared<editor::EditorContext>());
    window.resize(1600, 900);
    if (withClip) {
        editor::Project p;
        testsupport::put(p, testsupport::addFile(p, 100), testsupport::V1, 0, 50);
        window.undoArea()->commit(p, QStringLiteral("Place"));
    }
    testsupport::KeyWalk walk(skipped);
    walk.addMessageLabel(window.findChild<editor::StatusLabel *>());
    for (editor::MonitorPanel *monitor : {window.panels()->programMonitor(), window.panels()->sourceMonitor()})
        walk.addDrawnView(monitor->findChild<editor::VideoView *>());
    walk.addDrawnView(window.panels()->timeline());
    PanelBars bars(&window);
    for (const QPointer<QWidget> &bar : bars.bars())
        walk.addDrawnView(bar);
    walk.addStateReader([&window] {
        return QStringLiteral("transport: shuttle %1, program %2, source %3")
            .arg(window.monitorsArea()->shuttleRate())
            .arg(window.panels()->programMonitor()->player()->isPlaying())
            .arg(window.panels()->sourceMonitor()->player()->isPlaying());
    });
    walk.setAfterEachPress([&window, &bars] {
        window.monitorsArea()->shuttle(0);
        window.panels()->programMonitor()->player()->stop();
        window.panels()->sourceMonitor()->player()->stop();
        bars.settle();
    });
    walk.walk(&window);
    qInfo("%d keys and entries pressed; %lld windows and dialogs opened", walk.pressed(),
          qlonglong(walk.opened().size()));
    QStringList silent;
    const QStringList keys = walk.silentKeys();
    const QStringList paths = walk.silent();
    for (int i = 0; i < keys.size(); ++i) {
        qInfo().noquote() << "changes nothing:" << keys[i] << "   at" << paths[i];
        if (!kKnownSilent().contains(keys[i].section(u'\n', 0, 0).trimmed()))
            silent << keys[i];
    }
    QVERIFY2(silent.isEmpty(),
             qPrintable(QStringLiteral("%1 keys change nothing: %2")
                            .arg(silent.size())
                            .arg(silent.join(QStringLiteral("; ")))));
}

// A panel's key pressed while the panel stands in front: the keyboard goes
// to the panel, and its bar lights a moment and goes back as it was.
void TestEditorWindowKeys::panelKeyLightsAPanelInFront()
{
    testsupport::TempDataDir dir;
    editor::EditorWindow window(dir.path(), std::make_shared<editor::EditorContext>());
    window.resize(1600, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    window.timelineCommandsArea()->run(QStringLiteral("reviewPanel"));
    QDockWidget *review = window.layoutsArea()->dock(QStringLiteral("review"));
    QVERIFY(review && review->isVisible());
    QWidget *bar = review->titleBarWidget();
    QVERIFY(bar);
    const auto picture = [bar] { return bar->grab().toImage(); };
    // Let the first press's light go out and the docks take their room.
    QTest::qWait(1500);
    const QImage rest = testsupport::settled(picture);
    window.timelineCommandsArea()->run(QStringLiteral("reviewPanel"));
    QVERIFY(picture() != rest);
    QTRY_VERIFY_WITH_TIMEOUT(picture() == rest, 10000);
    QVERIFY(review->isVisible());
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && review->isAncestorOf(focus));
}

// Every window and dialog the keys open left open, the editor closes as its
// window's close key does and goes: nothing reaches what is already gone.
void TestEditorWindowKeys::endsWithWhatTheKeysLeftOpen()
{
    testsupport::TempDataDir dir;
    auto context = std::make_shared<editor::EditorContext>();
    auto window = std::make_unique<editor::EditorWindow>(dir.path(), context);
    window->resize(1600, 900);
    editor::Project p;
    testsupport::put(p, testsupport::addFile(p, 100), testsupport::V1, 0, 50);
    window->undoArea()->commit(p, QStringLiteral("Place"));
    {
        testsupport::KeyWalk walk(skipped);
        walk.setLeaveOpen(true);
        walk.walk(window.get());
        qInfo("%d keys and entries pressed", walk.pressed());
    }
    // The changes are let go as a user who quits without saving does.
    context->registerQuestionAsker(
        [](QWidget *, const QString &, const QString &, int, int) { return int(QMessageBox::Discard); });
    QVERIFY(window->close());
    window.reset();
}

QTEST_MAIN(TestEditorWindowKeys)
#include "tst_editorwindowkeys.moc"
