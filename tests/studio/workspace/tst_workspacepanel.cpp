// One workspace panel: its head, the kind menu in five groups, contents built,
// replaced and released, and what it writes for the workspaces file.
#include "studio/workspace/studiowindowcontent.h"
#include "studio/workspace/workspacecontent.h"
#include "studio/workspace/workspacepanel.h"
#include "studio/workspace/workspacestudio.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// The tests need neither a database nor a running studio: a plain WorkspaceStudio with just the
// hooks a test fills in stands for it. In each test it is declared before the panel, which holds a
// pointer to it and must go first.
class TestWorkspacePanel : public QObject
{
    Q_OBJECT
private slots:
    void newPanelIsEmpty();
    void kindMenuGroups();
    void chooseKindOnlyWhenItDiffers();
    void emptyButtonGivesTheWindowBack();
    void contentAsksForItsReplacement();
    void panelJsonOfUnknownKind();
    void activeFlagReachesNewContents();
};

void TestWorkspacePanel::newPanelIsEmpty()
{
    WorkspaceStudio studio;
    WorkspacePanel panel(&studio);
    // The style sheet selects the panel by this name, so the two have to change together or the
    // panel loses its background.
    QCOMPARE(panel.objectName(), QStringLiteral("workspacePanel"));
    QVERIFY(panel.styleSheet().startsWith("#workspacePanel { background: #0c1016;"));
    // Four line ends and the start checked above pin the style sheet's shape without repeating its
    // text.
    QCOMPARE(panel.styleSheet().count('\n'), 4);
    QVERIFY(panel.content());
    QCOMPARE(panel.content()->kind, 0);
    // The head shows the content's title, two spaces and the arrow. Later checks compare the whole
    // text, spaces included.
    QCOMPARE(panel.kindButton()->text(), QStringLiteral("Empty panel  ▾"));
    QCOMPARE(panel.kindButton()->toolTip(), QStringLiteral("What this panel shows"));
    QCOMPARE(panel.kindButton()->popupMode(), QToolButton::InstantPopup);
    QVERIFY(!panel.isActive());
    QCOMPARE(panel.panelJson(), (QJsonObject{{"kind", "empty"}, {"settings", QJsonObject()}}));
}

void TestWorkspacePanel::kindMenuGroups()
{
    WorkspaceStudio studio;
    WorkspacePanel panel(&studio);
    // The menu is flattened into one list with "-" for a separator, so a single comparison covers
    // names, order and groups.
    QStringList entries;
    for (QAction *a : panel.kindButton()->menu()->actions())
        entries.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    // The menu does not follow the kind numbers: "Remote control" is kind 14 but stands with the
    // web kinds. An action therefore has to carry its kind, as its place does not tell it.
    QCOMPARE(entries,
             (QStringList{"Web page",
                          "HTML5 graphics",
                          "Web widget",
                          "Remote control",
                          "-",
                          "Video player",
                          "Audio player",
                          "Stream player",
                          "RTSP viewer",
                          "SRT player",
                          "NDI® viewer",
                          "-",
                          "Multiviewer",
                          "Waveform",
                          "Vectorscope",
                          "-",
                          "Teleprompter",
                          "Broadcast dashboard",
                          "Data chart",
                          "Studio window",
                          "Other program",
                          "-",
                          "Empty panel"}));
    QSignalSpy changed(&panel, &WorkspacePanel::changed);
    // Separators count as actions. Those at 4, 11 and 15 come first, "Teleprompter" is at 16, and
    // 17 is "Broadcast dashboard", kind 15.
    panel.kindButton()->menu()->actions().at(17)->trigger();
    QCOMPARE(panel.content()->kind, 15);
    QCOMPARE(panel.kindButton()->text(), QStringLiteral("Broadcast dashboard  ▾"));
    QCOMPARE(changed.size(), 1);
}

void TestWorkspacePanel::chooseKindOnlyWhenItDiffers()
{
    WorkspaceStudio studio;
    WorkspacePanel panel(&studio);
    QSignalSpy changed(&panel, &WorkspacePanel::changed);
    panel.chooseKind(10);
    // The QPointer shows later whether the old content was really deleted, which a plain pointer
    // could not tell.
    QPointer<WorkspaceContent> first = panel.content();
    panel.chooseKind(10); // shown already: nothing
    QCOMPARE(panel.content(), first.data());
    QCOMPARE(changed.size(), 1);
    panel.chooseKind(0);
    // Gone by the time chooseKind returns, not at some later turn of the event loop.
    QVERIFY(!first);
    QPointer<WorkspaceContent> empty = panel.content();
    panel.chooseKind(0); // the empty panel is always made anew
    // Checked through the old QPointer, because a new object might be placed at the same address
    // as the deleted one.
    QVERIFY(!empty);
    QCOMPARE(panel.content()->kind, 0);
    // Kind 10 once, then 0 twice, gives three. The repeated 10 counts nothing.
    QCOMPARE(changed.size(), 3);
}

void TestWorkspacePanel::emptyButtonGivesTheWindowBack()
{
    // The owner of the mixer, declared first so that it outlives the panel. It deletes the mixer
    // at the end, as the mixer is its child again by then.
    QWidget home;
    QPointer<QLabel> mixer = new QLabel("mixer", &home);
    QStringList log;
    WorkspaceStudio studio;
    studio.windows = [] { return QList<QPair<QString, QString>>{{"mixer", "Audio mixer"}}; };
    // Taking the window removes it from its owner, and the content then puts it into the panel.
    // The log records the order, so a window taken twice or not returned would show.
    studio.takeWindow = [&](const QString &key) -> QWidget * {
        log.append("take " + key);
        mixer->setParent(nullptr);
        return mixer;
    };
    studio.returnWindow = [&](const QString &key) {
        log.append("return " + key);
        mixer->setParent(&home);
    };
    {
        WorkspacePanel panel(&studio);
        panel.build(17, {{"window", "mixer"}});
        QVERIFY(panel.isAncestorOf(mixer));
        // The head shows the window's title from the windows hook, not the name of the kind.
        QCOMPARE(panel.kindButton()->text(), QStringLiteral("Audio mixer  ▾"));
        QSignalSpy changed(&panel, &WorkspacePanel::changed);
        QToolButton *empty = nullptr;
        // The button has no name of its own to look for, so it is found by its text.
        for (QToolButton *b : panel.findChildren<QToolButton *>())
            if (b->text() == QStringLiteral("✕"))
                empty = b;
        QVERIFY(empty);
        QCOMPARE(empty->toolTip(), QStringLiteral("Empty this panel"));
        empty->click();
        // The window is handed back during the click itself, before the content is deleted. As a
        // child of the content it would otherwise be deleted with it.
        QCOMPARE(log, (QStringList{"take mixer", "return mixer"}));
        QCOMPARE(mixer->parentWidget(), &home);
        QCOMPARE(panel.content()->kind, 0);
        QCOMPARE(changed.size(), 1);
        // A panel deleted with a window in it gives it back first.
        panel.build(17, {{"window", "mixer"}});
    }
    // The second pair comes from the end of the inner scope. The panel's destructor has to call
    // returnWindow before Qt deletes its children, and the mixer still being alive shows that
    // order.
    QCOMPARE(log, (QStringList{"take mixer", "return mixer", "take mixer", "return mixer"}));
    QVERIFY(mixer);
    QCOMPARE(mixer->parentWidget(), &home);
}

void TestWorkspacePanel::contentAsksForItsReplacement()
{
    WorkspaceStudio studio;
    WorkspacePanel panel(&studio);
    QSignalSpy changed(&panel, &WorkspacePanel::changed);
    // The empty content's buttons ask through replaceWith, queued.
    QPushButton *chart = nullptr;
    for (QPushButton *b : panel.content()->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Data chart"))
            chart = b;
    QVERIFY(chart);
    // The replacement has to wait for the event loop: it deletes the content, and the button being
    // clicked belongs to that content. So the kind is still 0 on the next line and becomes 16 only
    // once events are processed.
    chart->click();
    QCOMPARE(panel.content()->kind, 0); // not inside the content's own click
    QTRY_COMPARE(panel.content()->kind, 16);
    QCOMPARE(changed.size(), 1);
    // A content's settings change refreshes the head and reports a change.
    emit panel.content()->changed();
    // One change from the replacement and one from the content's own signal, passed on by the
    // panel at once.
    QCOMPARE(changed.size(), 2);
}

void TestWorkspacePanel::panelJsonOfUnknownKind()
{
    WorkspaceStudio studio;
    WorkspacePanel panel(&studio);
    panel.build(99, {{"x", 1}});
    // The kind and its settings fall back together: the foreign {"x": 1} is dropped, so a later
    // save does not carry it along.
    QCOMPARE(panel.panelJson(), (QJsonObject{{"kind", "empty"}, {"settings", QJsonObject()}}));
    panel.build(-1, {});
    QCOMPARE(panel.content()->kind, 0);
    // This studio offers no windows, yet the key "gfx" is kept and written back. A window that is
    // missing today is not lost from the workspace.
    panel.build(17, {{"window", "gfx"}});
    QCOMPARE(panel.panelJson(), (QJsonObject{{"kind", "studio-window"}, {"settings", QJsonObject{{"window", "gfx"}}}}));
}

void TestWorkspacePanel::activeFlagReachesNewContents()
{
    int calls = 0;
    WorkspaceStudio studio;
    // Counts how often the tiles are asked for, which shows whether the dashboard is at work.
    studio.tiles = [&] {
        ++calls;
        return QList<WorkspaceStudio::Tile>{{"On air", "ON AIR", 3}};
    };
    WorkspacePanel panel(&studio);
    panel.build(15, {});
    QCOMPARE(calls, 0); // inactive: the dashboard does not ask
    panel.setActive(true);
    // Becoming active asks at once. The event loop does not run in this test, so no timer can add
    // a call and the counts are exact.
    QCOMPARE(calls, 1);
    panel.chooseKind(16);
    // The panel keeps its active flag while contents change and hands it to the new one. Kind 16
    // in between does not ask for tiles, so the count goes from 1 to 2.
    panel.chooseKind(15); // made while active: it asks at once
    QCOMPARE(calls, 2);
}

// No web kind is built here, so the standard main is enough and the web engine's sandbox setting
// is not needed.
QTEST_MAIN(TestWorkspacePanel)
#include "tst_workspacepanel.moc"
