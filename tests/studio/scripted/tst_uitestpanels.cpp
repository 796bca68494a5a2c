// The scripted commands of the key panels, the stations, the workspace
// window and the statistics and diagnostics windows on a real main window:
// the panels and keys they leave, what the keys put on air, the talk lines,
// the workspace loaded, the alerts, and the pictures and reports they write.
#include "tests/studio/scripted/uiteststudio.h"

#include "studio/ui/control/custompanels.h"
#include "studio/ui/control/ownwindow.h"
#include "studio/ui/links/stationswindow.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>

// Checks scripted commands against the panels, windows, scenes and files they leave. The table
// test works on one main window per row: it runs the commands, waits if asked and compares the
// text from state() with a pattern. The two other tests follow several steps in one studio: one
// closes the main window and builds a second on the same database and context to see which panel
// windows return, the other runs keys whose scenes exist or don't and looks at what changed.
class TestUiTestPanels : public QObject
{
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void ownWindowsReopenAfterTheStudioCloses();
    void keysOfferTheStudiosCommands();
};

namespace {

// Goes through s.main each time, so it gives the panels of the current main window. Call it again
// after s.main is replaced; a pointer kept from before would dangle.
CustomPanels *w(UiTestStudio &s)
{
    return s.main->macros()->customPanels();
}

QString state(UiTestStudio &s, const QString &check)
{
    // This name hides the function w() above, so the panels are reached through macros() in here.
    MainWindow &w = *s.main;
    if (check.startsWith(QLatin1String("setting:")))
        return s.db.setting(check.mid(8), QStringLiteral("(none)")).toString();
    // A panel reads as name, columns and keys, each key's action followed directly by its color:
    // "Show 3 cut#c62828". A key without a color shows its action alone, like "fade".
    if (check == QLatin1String("panels")) {
        QStringList out;
        for (const CustomPanels::Panel &p : w.macros()->customPanels()->panels()) {
            QStringList keys;
            for (const CustomPanels::Key &k : p.keys)
                keys.append(k.action + k.color);
            out.append(QStringLiteral("%1 %2 %3").arg(p.name).arg(p.columns).arg(keys.join(QLatin1Char(','))));
        }
        return out.join(QLatin1Char('|'));
    }
    if (check == QLatin1String("panelsShown"))
        return QString::number(w.macros()->customPanels()->window()->isVisible());
    // Empty text means that no scene is on air.
    if (check == QLatin1String("program"))
        return w.sceneState()->programScene() ? w.sceneState()->programScene()->name : QString();
    if (check == QLatin1String("talk"))
        return w.findChild<StationsWindow *>()->talkLines().join(QLatin1Char('|'));
    // The size is added only for a visible window, so a hidden one ends in a space: "0 {} ". Qt
    // writes the keys of a JSON object in sorted order, which is why "grid" comes before "name"
    // although ws.json has them the other way round.
    if (check == QLatin1String("workspace")) {
        WorkspaceWindow *window = w.workspace()->workspaceWindow();
        return QStringLiteral("%1 %2 %3")
            .arg(window->isVisible())
            .arg(QString::fromUtf8(QJsonDocument(window->currentWorkspace()).toJson(QJsonDocument::Compact)))
            .arg(window->isVisible() ? QStringLiteral("%1x%2").arg(window->width()).arg(window->height())
                                     : QString());
    }
    if (check == QLatin1String("alerts"))
        return QString::number(w.findChild<DiagnosticsWindow *>()->unseen());
    if (check == QLatin1String("diagTab"))
        return QString::number(w.findChild<DiagnosticsWindow *>()->currentTab());
    return s.file(check);
}

} // namespace

void TestUiTestPanels::commands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    // Columns are held between 1 and 8: 12 becomes 8 here and 0 becomes 1 in the next row. The
    // empty action between the two commas makes no key.
    QTest::newRow("panelnew 12 columns and an empty action")
        << QStringList{"panelnew=Show|12|cut,,fade"} << 0 << "panels" << "Show 8 cut#c62828,fade";
    QTest::newRow("panelnew 0 columns") << QStringList{"panelnew=Tiny|0|ftb"} << 0 << "panels" << "Tiny 1 ftb";
    QTest::newRow("panelnew saved") << QStringList{"panelnew=Show|3|cut"} << 0 << "setting:ui/panels"
                                    << R"(*"name":"Show"*)";
    QTest::newRow("panelnew shows the panels") << QStringList{"panelnew=Show|3|cut"} << 0 << "panelsShown" << "1";
    // Panels, keys and scenes all count from 0, so "0,1" is the second key of the first panel, and
    // its air:2 is the third scene, C.
    QTest::newRow("panelrun puts a scene on air")
        << QStringList{"panelnew=Air|2|air:1,air:2", "panelrun=0,1"} << 0 << "program" << "C";
    // The first panel has one key and there is no second panel, so none of these runs may change
    // the program, which starts on scene A.
    QTest::newRow("panelrun without the key")
        << QStringList{"panelnew=Air|2|air:1", "panelrun=0,1", "panelrun=1,0", "panelrun=0,1"} << 0 << "program"
        << "A";
    // The starting panel is added only when there are no panels; the next row shows that an
    // existing one is left alone.
    QTest::newRow("panelshow adds the starting panel") << QStringList{"panelshow"} << 0 << "panels"
                                                       << "Panel 1 4 cut#c62828,fade,ftb,record";
    QTest::newRow("panelshow keeps the panels")
        << QStringList{"panelnew=Show|3|cut", "panelshow"} << 0 << "panels" << "Show 3 cut#c62828";
    QTest::newRow("panelpic the panels window")
        << QStringList{"panelnew=Show|3|cut", "panelpic=%d/p.png"} << 0 << "p.png"
        << "760x520";
    // The title picks the panel's own window, which the size tells apart: 450x300 against 760x520
    // for the panels window. If no such window is open, as in the next row, the panels window is
    // pictured instead.
    QTest::newRow("panelpic with a title pictures the own window")
        << QStringList{"panelnew=Show|3|cut", "panelown=0", "panelpic=Show|%d/p.png"} << 0 << "p.png"
        << "450x300";
    QTest::newRow("panelpic with a title not open")
        << QStringList{"panelnew=Show|3|cut", "panelpic=Show|%d/p.png"} << 0 << "p.png"
        << "760x520";
    QTest::newRow("panelown marks the panel") << QStringList{"panelnew=Show|3|cut", "panelown=0"} << 0
                                              << "setting:ui/panels" << R"(*"own":true*)";
    // Only the first comma parts the station from its text, so "Ready, go" arrives whole.
    QTest::newRow("stationsay") << QStringList{"stationsay=Desk 2,Ready, go"} << 0 << "talk"
                                << "*  Desk 2 (Sound): Ready, go";
    QTest::newRow("stationspic") << QStringList{"stationspic=%d/s.png"} << 0 << "s.png" << "*x*";
    QTest::newRow("keypic") << QStringList{"keypic=%d/k.png"} << 0 << "k.png" << "*x*";
    QTest::newRow("workspace") << QStringList{"workspace=%d/ws.json"} << 0 << "workspace"
                               << R"(1 {"grid":"3|3","name":"Talk"} 1280x760)";
    // A file that can be read but isn't JSON still opens the window, with an empty workspace; a
    // missing file, in the next row, leaves it hidden.
    QTest::newRow("workspace not JSON") << QStringList{"workspace=%d/bad.json"} << 0 << "workspace"
                                        << "1 {} 1280x760";
    QTest::newRow("workspace missing") << QStringList{"workspace=%d/none.json"} << 0 << "workspace" << "0 {} ";
    QTest::newRow("wspic") << QStringList{"wspic=%d/w.png"} << 0 << "w.png" << "*x*";
    QTest::newRow("statspic") << QStringList{"statspic=%d/st.png"} << 0 << "st.png" << "*x*";
    QTest::newRow("statspic shows statistics") << QStringList{"statspic=%d/st.png"} << 0 << "diagTab" << "1";
    QTest::newRow("statsreport")
        << QStringList{"statsreport=%d/st.csv"} << 0 << "st.csv"
        << "Time;Processor %;Graphics %;Memory MB;Bitrate kbps;Frames per second;Dropped;Sound peak dB*";
    // The directory "no" doesn't exist, so the report can't be written and no file may appear.
    QTest::newRow("statsreport unwritable") << QStringList{"statsreport=%d/no/st.csv"} << 0 << "no/st.csv"
                                            << "(no file)";
    // The waits of 900 and 200 ms lie on either side of the delay, so the pair fails if the
    // picture comes too early or too late.
    QTest::newRow("diagpic after 600 ms") << QStringList{"diagpic=3,%d/d.png"} << 900 << "d.png" << "*x*";
    QTest::newRow("diagpic not yet") << QStringList{"diagpic=3,%d/d.png"} << 200 << "d.png" << "(no file)";
    QTest::newRow("diagalert") << QStringList{"diagalert=1,Disk, almost full"} << 0 << "alerts" << "1";
    QTest::newRow("diagreport") << QStringList{"diagrun", "diagreport=%d/e.txt"} << 0 << "e.txt" << "*";
}

void TestUiTestPanels::commands()
{
    QFETCH(QStringList, commands);
    QFETCH(int, waitMs);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    // The scenes' positions give the air: numbers their meaning, so adding one in front of A would
    // change what the panelrun rows put on air.
    UiTestStudio s({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Both files are written for every row, though only the workspace rows read them. They are
    // closed before the commands run so that their content is on disk by then.
    QFile ws(s.dir.filePath(QStringLiteral("ws.json")));
    QVERIFY(ws.open(QIODevice::WriteOnly));
    ws.write(R"({"name": "Talk", "grid": "3|3"})");
    ws.close();
    QFile bad(s.dir.filePath(QStringLiteral("bad.json")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not json");
    bad.close();
    s.run(commands);
    if (waitMs > 0)
        QTest::qWait(waitMs);
    const QString got = state(s, check);
    QVERIFY2(uiStateMatches(got, expected), qPrintable(got));
}

void TestUiTestPanels::ownWindowsReopenAfterTheStudioCloses()
{
    UiTestStudio s({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Both panels are made before either is given its own window, because panelown goes by
    // position: 0 is Desk and 1 is Spare.
    s.run({"panelnew=Desk|2|air:1,air:2", "panelnew=Spare|2|cut", "panelown=0", "panelown=1"});
    // Takes the main window as an argument, since it is asked about the first window and later
    // about its successor. Hidden windows don't count, and sorting makes the result independent of
    // the order of creation.
    const auto ownWindows = [](MainWindow &w) {
        QStringList titles;
        for (OwnWindow *own : w.findChildren<OwnWindow *>())
            if (own->isVisible())
                titles << own->windowTitle();
        titles.sort();
        return titles;
    };
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(ownWindows(*s.main), (QStringList{"Desk", "Spare"}));
    w(s)->ownWindow(1)->close(); // closed by hand: stays closed
    // Closing the studio takes Desk's window away too, but this must not count as closing it by
    // hand: Desk has to come back below and Spare must not.
    QVERIFY(s.main->close());
    QCoreApplication::processEvents();
    QVERIFY(ownWindows(*s.main).isEmpty());
    // Destroys the old main window first. Assigning straight away would build the new one while
    // the old one still lived, with both on the same database.
    s.main.reset();
    s.main = std::make_unique<MainWindow>(&s.db, &s.context);
    s.main->show();
    s.main->restoreWorkspaceWindows();
    QCOMPARE(ownWindows(*s.main), QStringList{"Desk"});
    // A key of the reopened window runs the studio's command.
    for (QPushButton *key : w(s)->ownWindow(0)->findChildren<QPushButton *>(QStringLiteral("panelKey")))
        if (key->isVisible() && key->toolTip() == QStringLiteral("C on air"))
            key->click();
    // Desk's second key holds air:2, which is scene C. If no key had matched the tooltip, nothing
    // would have been clicked.
    QCOMPARE(state(s, "program"), QStringLiteral("C"));
}

void TestUiTestPanels::keysOfferTheStudiosCommands()
{
    UiTestStudio s({QStringLiteral("A"), QStringLiteral("B")});
    CustomPanels *panels = w(s);
    QCOMPARE(panels->actionName(QStringLiteral("preview:1")), QStringLiteral("B into Preview"));
    QCOMPARE(panels->actionName(QStringLiteral("editorRec")), QStringLiteral("Record for montage"));
    // An action whose scene doesn't exist is shown as it was written, and so is the key made from
    // it below.
    QCOMPARE(panels->actionName(QStringLiteral("air:5")), QStringLiteral("air:5")); // no such scene
    s.run({"panelnew=Keys|4|preview:1,air:7,editorRec,preview:7"});
    const QList<QPushButton *> keys = panels->findChildren<QPushButton *>(QStringLiteral("panelKey"));
    QStringList texts;
    // isHidden() asks only about the key itself, so the texts are read even if the window around
    // the keys isn't on screen; isVisible() would skip them then.
    for (QPushButton *key : keys)
        if (!key->isHidden())
            texts << key->text();
    QCOMPARE(texts, (QStringList{"B into Preview", "air:7", "Record for montage", "preview:7"}));
    // Key 2 is left out because it opens a menu, which is tested on its own below.
    s.run({"panelrun=0,0", "panelrun=0,1", "panelrun=0,3"});
    // B comes from key 0, preview:1; key 3 ran after it and must not have moved the selection.
    QCOMPARE(s.main->sceneState()->selectedScene()->name, QStringLiteral("B")); // preview:7: no such scene
    QCOMPARE(state(s, "program"), QStringLiteral("A"));                         // nor air:7
    // Makes sure that no such menu exists yet, so the one found after the next run was opened by
    // that key.
    QVERIFY(!s.main->findChild<QMenu *>(QStringLiteral("montageMenu")));
    s.run({"panelrun=0,2"}); // not recording for montage: what to record is asked
    auto *montage = s.main->findChild<QMenu *>(QStringLiteral("montageMenu"));
    QVERIFY(montage && montage->isVisible());
    // An open popup menu grabs mouse and keyboard, so it is closed before the studio goes.
    montage->close();
}

QTEST_MAIN(TestUiTestPanels)
#include "tst_uitestpanels.moc"
