// The mixer page and the 3D key on their own: a main window, the commands
// area and stub host callbacks stand in for the editor's window.
#include "editor/ui/commandsarea.h"
#include "editor/ui/mixerpage.h"
#include "editor/ui/mixerpanel.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/pagesarea.h"
#include "tests/editor/ui/areastubs.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

using namespace editor;

namespace {

// The members are built in the order they are declared and destroyed in reverse. The area takes
// the addresses of the window, the key, the program monitor and the commands, so it stands after
// them and goes before them.
struct Stubs : AreaStubs
{
    QMainWindow main;
    QPushButton threeDKey;
    QStringList folders;
    MonitorPanel program{MonitorPanel::Program, context};
    CommandsArea commands{CommandsArea::Services{&main, &settings},
                          CommandsArea::Host{[](const QString &) {}, [] {}, [](const QString &) {}}};
    // The last two callbacks read and append to the same list, so a folder added through the page
    // can be read back from it.
    PagesArea area{PagesArea::Services{&main, &undo, nullptr, &commands, nullptr, &program, nullptr, nullptr, nullptr,
                                       nullptr, &threeDKey},
                   PagesArea::Host{[] { return QSet<int32_t>(); }, [] { return qint64(0); },
                                   [this](const QString &text) { notices.append(text); }, [](const QString &) {},
                                   [this] { return folders; },
                                   [this](const QString &folder) { folders.append(folder); }}};
};

} // namespace

class TstPagesArea : public QObject
{
    Q_OBJECT
private slots:
    void mixerPageIsMadeOnceWithTheTransportKeys();
};

void TstPagesArea::mixerPageIsMadeOnceWithTheTransportKeys()
{
    Stubs s;
    int plays = 0;
    // The command is added before the page is opened, and it is the only one the test adds, so the
    // single shortcut looked for below has to be its Space key.
    s.commands.addCommand(
        QStringLiteral("playPause"), QStringLiteral("Play / pause"), QString(), {QKeySequence(Qt::Key_Space)},
        [&plays] { ++plays; }, nullptr);
    QVERIFY(!s.area.mixerPage());
    s.area.showMixerPage(-1, 0);
    MixerPage *page = s.area.mixerPageWindow();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QCOMPARE(page->parent(), &s.main);
    const QList<QShortcut *> keys = page->findChildren<QShortcut *>();
    QCOMPARE(keys.size(), 1);
    // Emitting the signal runs the connected command without a real key press, which would depend
    // on the page having the focus.
    emit keys.first()->activated();
    QCOMPARE(plays, 1);
    s.area.showMixerPage(-1, 0);
    QCOMPARE(s.area.mixerPageWindow(), page);

    // The page's mixer lists the stored plug-in folders and adds to them.
    page->panel()->addFolder(QStringLiteral("/plugins"));
    QCOMPARE(page->panel()->extraFolders(), QStringList{QStringLiteral("/plugins")});
    // Nothing has been placed on the timeline, so the request ends in a notice, which the host
    // callback appends to the list.
    emit page->panel()->measureRequested(false, -23.0);
    QCOMPARE(s.notices.last(), QStringLiteral("The timeline is empty"));

    // A button that is not checkable ignores setChecked(true). Without this line the last check
    // would pass even if leaveThreeDSwitch() did nothing.
    s.threeDKey.setCheckable(true);
    s.threeDKey.setChecked(true);
    s.area.leaveThreeDSwitch();
    QVERIFY(!s.threeDKey.isChecked());
}

QTEST_MAIN(TstPagesArea)
#include "tst_pagesarea.moc"
