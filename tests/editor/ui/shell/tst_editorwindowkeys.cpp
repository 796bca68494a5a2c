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
#include "editor/ui/shell/statuslabel.h"
#include "editor/ui/shell/undoarea.h"
#include "tests/support/keywalk.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QMessageBox>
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
    static const QSet<QString> keys{
        // Shows its panel, which the walk has just left in front: rightly nothing.
        QStringLiteral("editor::EditorWindow | Review: comments, versions, team"),
    };
    return keys;
}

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
    walk.addStateReader([&window] {
        return QStringLiteral("transport: shuttle %1, program %2, source %3")
            .arg(window.monitorsArea()->shuttleRate())
            .arg(window.panels()->programMonitor()->player()->isPlaying())
            .arg(window.panels()->sourceMonitor()->player()->isPlaying());
    });
    walk.setAfterEachPress([&window] {
        window.monitorsArea()->shuttle(0);
        window.panels()->programMonitor()->player()->stop();
        window.panels()->sourceMonitor()->player()->stop();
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
