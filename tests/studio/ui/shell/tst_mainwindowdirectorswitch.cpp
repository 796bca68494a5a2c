// The control panel keys that follow an engine: the AI Director switch shows
// the director's mode and brings back the mode used last, the AI Audio key
// logs each switch, and the intro key turns red while an intro is on air.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/graphics/introwindow.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/loglines.h"
#include "tests/support/tempdatadir.h"

#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Finds the key by its visible text and returns the first match, or a null pointer if no button
// has that text. A change of the label therefore breaks the search, and callers must check the
// result.
QPushButton *introKey(MainWindow &w)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Intro / Outro"))
            return b;
    return nullptr;
}

} // namespace

// The tests look at the director switch from both sides: a mode set in the director must show on
// the key, and a click on the key must change the director. The AI Audio and intro keys are
// checked for how their look follows the state behind them.
class TestMainWindowDirectorSwitch : public QObject
{
    Q_OBJECT
private slots:
    void switchShowsTheMode_data();
    void switchShowsTheMode();
    void switchBringsBackTheLastMode();
    void switchStartsFromTheStoredMode();
    void aiAudioLogsEverySwitch();
    void introKeyFollowsTheIntro();
};

// Modes 0, 1 and 2 with the look each gives the key. An empty colour means that the key must have
// no style sheet at all. Both active modes leave the key checked, so text and colour are what tell
// them apart.
void TestMainWindowDirectorSwitch::switchShowsTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("off") << 0 << false << "AI Director: off" << QString();
    QTest::newRow("suggest") << 1 << true << "AI Director: Preview"
                             << "#f5a623";
    QTest::newRow("auto") << 2 << true << "AI Director: on air"
                          << "#e8202e";
}

void TestMainWindowDirectorSwitch::switchShowsTheMode()
{
    QFETCH(int, mode);
    QFETCH(bool, checked);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    auto *onOff = w.findChild<QPushButton *>(QStringLiteral("directorOnOff"));
    // Stops here if the key is missing or cannot be checked, before the pointer is used further.
    QVERIFY(onOff && onOff->isCheckable());
    DirectorWindow *director = w.automation()->directorWindow();
    // Away from the mode under test first, so the change is seen.
    director->setMode(mode == 2 ? 0 : 2);
    // Created after the preparing change, so it counts only what the mode under test causes. A
    // signal from the first setMode() would spoil the count of 0.
    QSignalSpy toggled(onOff, &QPushButton::toggled);
    director->setMode(mode);
    QCOMPARE(onOff->isChecked(), checked);
    QCOMPARE(onOff->text(), text);
    if (colour.isEmpty())
        QVERIFY(onOff->styleSheet().isEmpty());
    else
        QCOMPARE(onOff->styleSheet(),
                 QStringLiteral("QPushButton { background: %1; color: black; font-weight: 600; }").arg(colour));
    // Shown, not switched: no toggled, and the director keeps the mode it reported.
    QCOMPARE(toggled.count(), 0);
    QCOMPARE(director->mode(), mode);
    // A changed check state normally emits toggled, so the update has to keep the key quiet. If
    // its signals stayed blocked afterwards, later clicks by the user would go unheard.
    QVERIFY(!onOff->signalsBlocked());
}

void TestMainWindowDirectorSwitch::switchBringsBackTheLastMode()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    auto *onOff = w.findChild<QPushButton *>(QStringLiteral("directorOnOff"));
    DirectorWindow *director = w.automation()->directorWindow();
    // The order Auto, Suggest, Auto makes the remembered mode differ from the one in the round
    // before. A switch that always returned to one fixed mode, or never renewed its memory, would
    // fail in one of the rounds.
    for (int used : {int(DirectorWindow::Auto), int(DirectorWindow::Suggest), int(DirectorWindow::Auto)}) {
        director->setMode(used);
        // The first click switches off and has to remember the mode; the second one brings it
        // back. A wrong mode would show in the director as well as in the key's text.
        onOff->click();
        QCOMPARE(director->mode(), int(DirectorWindow::Off));
        QCOMPARE(onOff->text(), QStringLiteral("AI Director: off"));
        QVERIFY(!onOff->isChecked());
        onOff->click();
        QCOMPARE(director->mode(), used);
        QVERIFY(onOff->isChecked());
        QCOMPARE(onOff->text(),
                 used == DirectorWindow::Auto ? QStringLiteral("AI Director: on air")
                                              : QStringLiteral("AI Director: Preview"));
    }
}

void TestMainWindowDirectorSwitch::switchStartsFromTheStoredMode()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // The mode is written before the window exists, so what the key shows comes from the stored
    // setting and not from a later change.
    db.setSetting(QStringLiteral("director/mode"), 0);
    {
        MainWindow w(&db);
        auto *onOff = w.findChild<QPushButton *>(QStringLiteral("directorOnOff"));
        QVERIFY(!onOff->isChecked());
        QCOMPARE(onOff->text(), QStringLiteral("AI Director: off"));
        QCOMPARE(w.automation()->directorWindow()->mode(), int(DirectorWindow::Off));
    }
    // The first window ended with its block. Writing the setting now means that it cannot be
    // overwritten by that window, and the second window starts from mode 1.
    db.setSetting(QStringLiteral("director/mode"), 1);
    MainWindow w(&db);
    auto *onOff = w.findChild<QPushButton *>(QStringLiteral("directorOnOff"));
    QVERIFY(onOff->isChecked());
    QCOMPARE(onOff->text(), QStringLiteral("AI Director: Preview"));
}

void TestMainWindowDirectorSwitch::aiAudioLogsEverySwitch()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    testsupport::LogLines log;
    MainWindow w(&db);
    auto *key = w.findChild<QPushButton *>(QStringLiteral("aiAudioKey"));
    QVERIFY(!key->isChecked());
    QVERIFY(log.taken().filter(QStringLiteral("AI Audio")).isEmpty()); // the start writes nothing
    // This is the first switch and the first of the two log lines expected below; the direct call
    // to switchAiAudio() gives the second.
    key->setChecked(true);
    key->setText(QStringLiteral("stale"));
    // A second "on" in a row is logged again and redraws the key.
    w.soundDesk()->switchAiAudio(true);
    QCOMPARE(key->text(), QStringLiteral("AI Audio: on"));
    QCOMPARE(log.taken().filter(QStringLiteral("AI Audio")),
             (QStringList{QStringLiteral("audio: JORV AI Audio on"), QStringLiteral("audio: JORV AI Audio on")}));
    // Read from the database, to show that the switch was saved as well as shown.
    QCOMPARE(db.setting(QStringLiteral("aiaudio/on")).toBool(), true);
}

void TestMainWindowDirectorSwitch::introKeyFollowsTheIntro()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // A solid colour needs no media file, so both scenes can be built without one.
    Source solid;
    solid.kind = int(SourceKind::SolidColor);
    solid.color = Qt::red;
    db.addSource(db.addScene(QStringLiteral("News")), solid);
    db.addSource(db.addScene(QStringLiteral("Talk")), solid);
    MainWindow w(&db);
    QPushButton *key = introKey(w);
    QVERIFY(key);
    auto *intros = w.findChild<IntroWindow *>();
    QVERIFY(intros);
    IntroItem first;
    first.name = QStringLiteral("Opening");
    first.ms = 400;
    // A copy of the first item, so it also has 400 ms; the name and after are then set separately.
    IntroItem second = first;
    second.name = QStringLiteral("Closing");
    second.after = 0;
    w.intros()->setIntroItems({first, second});
    // Selects "Talk" for Preview. The last check needs a selection other than the first row to
    // show that the intro left Preview alone.
    w.sceneState()->selectRow(1);

    // The index counts from 0, so this plays "Closing", the second item.
    w.intros()->playIntroAt(1);
    QCOMPARE(intros->playingIndex(), 1);
    // The state change is reported by a direct call, so the key's colour can be checked at once,
    // without waiting for the intro window.
    w.intros()->onIntroStateChanged(true);
    QCOMPARE(key->styleSheet(), QStringLiteral("background-color: #c62828; color: white; font-weight: bold;"));
    // A card without a clip ends: no intro on air, the key plain, Preview where it was.
    w.intros()->onIntroStateChanged(false);
    QVERIFY(key->styleSheet().isEmpty());
    QCOMPARE(intros->playingIndex(), -1);
    QVERIFY(!w.intros()->introPlaying());
    QCOMPARE(w.sceneState()->selectedScene()->name, QStringLiteral("Talk"));
}

QTEST_MAIN(TestMainWindowDirectorSwitch)
#include "tst_mainwindowdirectorswitch.moc"
