// The scripted commands of the weather board, the virtual studio sets, the
// live destinations, the programme outputs and the recordings on a real main
// window: what they leave in the scenes, the settings record and the database.
#include "studio/scripted/uitestcommands.h"

#include "studio/app/database.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/engine/virtualset.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/outputsarea.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/settingsarea.h"

#include "tests/support/tempdatadir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

// Each test builds a Studio of its own, runs commands as text and then reads the result from the
// place where it is kept: the database, the settings record, a window or a written file. Only the
// go-live test needs something outside the process, and it skips itself without it.
class TestUiTestBroadcast : public QObject
{
    Q_OBJECT
private slots:
    void weather_data();
    void weather();
    void virtualStudioName();
    void live_data();
    void live();
    void outputTwice();
    void goLiveToLocalServer();
    void montageRecording_data();
    void montageRecording();
    void recording_data();
    void recording();
    void recordSettingsTab();
    void reports();
};

namespace {

// Scenes stand in rows 0 to 2 and are called "Scene 0" to "Scene 2". The montage rows "3" (last)
// and "4" (past the end) and the placeholders %1 to %3 depend on this count.
constexpr int kScenes = 3;

// A main window on a fresh database in a temporary folder. The member order matters: members are
// destroyed in reverse, so the window goes before the context and the database it points to, and
// the folder goes last.
struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::unique_ptr<MainWindow> main;

    Studio()
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        // The scenes are stored before the window is created, so they are there when it loads.
        for (int i = 0; i < kScenes; ++i) {
            const qint64 scene = db.addScene(QStringLiteral("Scene %1").arg(i));
            // Only the first scene gets the weather layer; the others stay empty.
            if (i > 0)
                continue;
            Source weather;
            weather.kind = int(SourceKind::Weather);
            weather.name = QStringLiteral("Weather");
            // A minimal board: one city and the units. Keys such as days and layout are left out,
            // so a row that reads them sees what the commands wrote.
            weather.path = QStringLiteral(R"({"cities":[{"name":"Oslo"}],"units":"C"})");
            weather.visible = true;
            db.addSource(scene, weather);
        }
        context.setClock(std::make_shared<ManualClock>());
        main = std::make_unique<MainWindow>(&db, &context);
        main->show();
        // The weather commands name no scene, so the one holding the board has to be the selected
        // one.
        main->sceneState()->selectRow(0);
    }
    void run(const QStringList &commands)
    {
        // "%d" stands for the temporary folder. The replacement works on a copy, because replace
        // changes the string it is called on.
        for (const QString &c : commands)
            runUiTestCommand(*main, QString(c).replace(QStringLiteral("%d"), dir.path()));
    }
    // The stored weather board of the first scene.
    QJsonObject board() const
    {
        // Loads the scenes from the database again instead of asking the window, so a change that
        // was shown but not saved would fail. Without a weather layer the result is an empty
        // object.
        for (const Scene &scene : db.loadScenes())
            for (const Source &s : scene.sources)
                if (s.kind == int(SourceKind::Weather))
                    return QJsonDocument::fromJson(s.path.toUtf8()).object();
        return {};
    }
    // A row outside the list reads a default Scene instead of going out of bounds.
    qint64 sceneId(int row) const { return main->sceneState()->scenes().value(row).id; }
};

// A JSON document holds an array or an object, so any other value is wrapped in an array of one: 5
// becomes "[5]", and a key the board lacks becomes "[null]".
QString compact(const QJsonValue &value)
{
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
}

} // namespace

void TestUiTestBroadcast::weather_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("key");      // of the stored board
    QTest::addColumn<QString>("expected"); // its value as compact JSON
    QTest::newRow("a whole number") << QStringList{"weatherset=days:5"} << "days" << "[5]";
    // The text has to be a number as a whole: "5d" is not read as 5, and the board gets the
    // default of 4.
    QTest::newRow("a number with a unit reads as the default") << QStringList{"weatherset=days:5d"} << "days" << "[4]";
    // Only the first colon separates the key from the value.
    QTest::newRow("the value keeps its colons") << QStringList{"weatherset=heading:a:b"} << "heading" << R"(["a:b"])";
    QTest::newRow("a key the board does not have") << QStringList{"weatherset=title:a"} << "title" << "[null]";
    // The list grows until index 3 exists. The cities added on the way, 1 and 2, carry the new
    // name as well, so one city becomes four.
    QTest::newRow("city 3 of one") << QStringList{"weathercity=3,name:Bergen"} << "cities/name"
                                   << R"(["Oslo","Bergen","Bergen","Bergen"])";
    // The brackets here come from collecting the field over a list with one city, not from the
    // wrapping of a single value.
    QTest::newRow("a city's number") << QStringList{"weathercity=0,temperature:-4"} << "cities/temperature"
                                     << "[-4]";
    // A negative index neither adds a city nor renames the first.
    QTest::newRow("a negative city") << QStringList{"weathercity=-1,name:X"} << "cities/name" << R"(["Oslo"])";
    // This row and the next belong together: the same command leaves the list alone in the board's
    // starting layout and replaces it, Oslo included, once the layout is 3.
    QTest::newRow("the map fill keeps the board off the map layout")
        << QStringList{"weathermapfill"} << "cities/name" << R"(["Oslo"])";
    QTest::newRow("the map fill puts the map's main cities")
        << QStringList{"weatherset=layout:3", "weathermapfill"} << "cities/name"
        << R"(["Yerevan","Gyumri","Vanadzor","Ijevan","Sevan","Jermuk","Goris","Kapan","Meghri","Armavir"])";
}

void TestUiTestBroadcast::weather()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Studio s;
    s.run(commands);
    // "list/field": that field of every element of the list.
    const QStringList path = key.split(QLatin1Char('/'));
    QJsonValue value = s.board().value(path.first());
    // For "cities/name" the list is turned into an array of that one field. An element without the
    // field adds a null, so gaps stay visible.
    if (path.size() > 1) {
        QJsonArray fields;
        for (const QJsonValue &element : value.toArray())
            fields.append(element.toObject().value(path.at(1)));
        value = fields;
    }
    QCOMPARE(compact(value), expected);
}

void TestUiTestBroadcast::virtualStudioName()
{
    Studio s;
    s.run({"studioset=logo:Early"}); // no window yet: nothing
    // Setting a value must not open the window as a side effect.
    QVERIFY(!s.main->virtualStudio()->virtualStudioWindow());
    // Now that a window exists the logo is taken. The unknown key after it must leave the logo as
    // it was.
    s.run({"studionew=Morning", "studioset=logo:Late", "studioset=unknown:1"});
    VirtualStudioWindow *window = s.main->virtualStudio()->virtualStudioWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->set().logo, QStringLiteral("Late"));
}

void TestUiTestBroadcast::live_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("expected"); // enabled|platform|url|backup|encoder
    // The first comma ends the destination's number and the rest is the address, further commas
    // included. Giving an address also switches the destination on.
    QTest::newRow("custom server") << QStringList{"liveurl=2,rtmp://h/a,b"} << 2 << "1|1|rtmp://h/a,b||auto";
    QTest::newRow("backup") << QStringList{"liveurl=0,rtmp://h/a", "livebackup=0,rtmp://k/b"} << 0
                            << "1|1|rtmp://h/a|rtmp://k/b|auto";
    // Both numbers lie outside the range. The last destination is the one read, so an 8 pulled
    // back to 7 would show up here.
    QTest::newRow("outside 0..7") << QStringList{"liveurl=8,rtmp://h/a", "livebackup=-1,x"} << 7 << "0|0|||auto";
    // The encoder is one setting shared by all destinations, so it can be read next to an
    // untouched one.
    QTest::newRow("encoder") << QStringList{"liveencoder=software"} << 7 << "0|0|||software";
    // The second address overwrites the first after the set was saved, so seeing the first again
    // proves that the load worked.
    QTest::newRow("a saved set comes back")
        << QStringList{"liveurl=1,rtmp://h/one", "liveprofile=save:Show", "liveurl=1,rtmp://h/two", "liveprofile=load:Show"}
        << 1 << "1|1|rtmp://h/one||auto";
    QTest::newRow("an unknown set changes nothing")
        << QStringList{"liveurl=1,rtmp://h/one", "liveprofile=load:None"} << 1 << "1|1|rtmp://h/one||auto";
}

void TestUiTestBroadcast::live()
{
    QFETCH(QStringList, commands);
    QFETCH(int, destination);
    QFETCH(QString, expected);
    Studio s;
    s.run(commands);
    // Begins with a copy of the stored record, which the live window then fills with what it
    // shows; the comparison is on the window's values.
    BroadcastSettings shown = s.main->settingsArea()->settings();
    s.main->onAir()->liveWindow()->settings(shown);
    const LiveDestination &d = shown.destinations[size_t(destination)];
    QCOMPARE(QStringList({QString::number(int(d.enabled)), QString::number(d.platform), d.url, d.backup,
                          shown.encoder})
                 .join(QLatin1Char('|')),
             expected);
}

void TestUiTestBroadcast::outputTwice()
{
    Studio s;
    // "outputsource=0" refers to the row that "outputadd" has just created, so the order of the
    // two matters.
    s.run({"outputadd=Loop|udp://127.0.0.1:9999", "outputsource=0|scene:7", "outputscreen"});
    const ExternalOutputs rows = s.main->outputs()->outputWindow()->outputs();
    QCOMPARE(rows.network.size(), 1);
    QCOMPARE(rows.network.first().name, QStringLiteral("Loop"));
    QCOMPARE(rows.network.first().source, QStringLiteral("scene:7"));
    QVERIFY(rows.screenOn);
    // The same command starts and stops the outputs: the first call must leave them running, the
    // second must not.
    s.run({"output"});
    QVERIFY(s.main->outputs()->outputsRunning());
    s.run({"output"});
    QVERIFY(!s.main->outputs()->outputsRunning());
}

void TestUiTestBroadcast::goLiveToLocalServer()
{
    // The port of a local RTMP server comes from the environment; without it the test is skipped,
    // not failed.
    const QByteArray port = qgetenv("JORV_TEST_RTMP_PORT");
    if (port.isEmpty())
        QSKIP("no local RTMP server (run through scripts/test)");
    Studio s;
    // The process id in the stream's name keeps runs at the same time from publishing to one
    // stream.
    const QString url = QStringLiteral("rtmp://127.0.0.1:%1/live/cmd%2")
                            .arg(QString::fromLatin1(port))
                            .arg(QCoreApplication::applicationPid());
    QStringList commands{QStringLiteral("liveurl=0,") + url};
    // Switches off all destinations but the first, so a single connection is made.
    for (int i = 1; i < BroadcastSettings::kDestinations; ++i)
        commands << QStringLiteral("livetoggle=%1,0").arg(i);
    s.run(commands);
    BroadcastSettings record = s.main->settingsArea()->settings();
    // The same is done in the settings record, so that neither the window nor the record holds a
    // second enabled destination.
    for (size_t i = 1; i < record.destinations.size(); ++i)
        record.destinations[i].enabled = false;
    s.main->settingsArea()->setSettings(record);
    // The first destination is switched on again after the record was replaced, and only then does
    // the broadcast start.
    s.run({"livetoggle=0,1", "golive"});
    // Connecting takes time, so the state is polled. One encoder must exist by then, for the one
    // enabled destination.
    QTRY_COMPARE_WITH_TIMEOUT(s.main->onAir()->airState(), StreamEncoder::Live, 15000);
    QCOMPARE(s.main->onAir()->destinationEncoders().size(), 1);
    s.main->onAir()->markStopping();
    // Waits until the broadcast has ended, so the studio is not torn down in the middle of it.
    QTRY_COMPARE_WITH_TIMEOUT(s.main->onAir()->airState(), StreamEncoder::Idle, 10000);
}

// Scenes count from 1 here because 0 means the air: "1" records "Scene 0" and "3" records "Scene
// 2". A number past the scenes, or no number at all, falls back to the air.
void TestUiTestBroadcast::montageRecording_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("recorded"); // the end of the montage file's name
    QTest::newRow("0 records the air") << "0" << " Air.mp4";
    QTest::newRow("the first scene") << "1" << " Scene 0.mp4";
    QTest::newRow("the last scene") << "3" << " Scene 2.mp4";
    QTest::newRow("past the scenes records the air") << "4" << " Air.mp4";
    QTest::newRow("no number records the air") << "x" << " Air.mp4";
}

void TestUiTestBroadcast::montageRecording()
{
    QFETCH(QString, scene);
    QFETCH(QString, recorded);
    Studio s;
    // The folder is set first, so the montage file lands in the temporary folder, where the path
    // check below looks for it.
    s.run({"recfolder=%d/rec", "edrec=" + scene});
    QVERIFY(s.main->recordings()->montageRecording());
    const QString path = s.main->recordings()->montagePath();
    QVERIFY2(path.startsWith(s.dir.filePath(QStringLiteral("rec/For montage/"))), qPrintable(path));
    QVERIFY2(path.endsWith(recorded), qPrintable(path));
    // Ends the recording before the studio and its folder go away.
    s.main->recordings()->stopMontageRecording(false);
}

// The shape of the expected text decides what recording() reads: it looks for "folder " or "look "
// at the start, then for "scene:" anywhere, and otherwise takes the three scene recording
// settings. A new row has to keep to one of these shapes.
void TestUiTestBroadcast::recording_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("expected"); // %1..%3: the ids of rows 0..2
    // Only the first two commas separate; the folder keeps its own comma and the space after it.
    QTest::newRow("scene recording settings") << QStringList{"screcset=mkv,1,%d/rec, a"} << "mkv|1|%d/rec, a";
    QTest::newRow("recording folder") << QStringList{"recfolder=%d/a,b"} << "folder %d/a,b";
    // A row number is stored as the scene's id, so row 0 becomes %1. A row that does not exist, or
    // a word in place of the number, is kept as written.
    QTest::newRow("iso choice") << QStringList{"isochoose=program|scene:0|scene:99"} << "program|scene:%1|scene:99";
    QTest::newRow("iso choice of the last row") << QStringList{"isochoose=scene:2|scene:x"} << "scene:%3|scene:x";
    QTest::newRow("a tab without a dialog") << QStringList{"rectab=1"} << "mp4|1|";
    // The value after the fourth look number is a row and is stored as that scene's id, here row 1
    // as %2. The last three numbers are not in the command and keep their defaults.
    QTest::newRow("look of a destination") << QStringList{"livelook=3,40,60,150,1,1,720,1"}
                                           << "look 40|60|150|1|%2|720|1|30|4000|128";
    // Row -1 stands for no scene and is stored as 0.
    QTest::newRow("look without a row") << QStringList{"livelook=3,50,50,100,0,-1"} << "look 50|50|100|0|0|0|0|30|4000|128";
    QTest::newRow("look outside 0..7") << QStringList{"livelook=8,1"} << "mp4|1|";
}

void TestUiTestBroadcast::recording()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, expected);
    Studio s;
    s.run(commands);
    expected.replace(QStringLiteral("%d"), s.dir.path());
    // Fills in the real ids, which are known only once the studio exists. In "%%1" the arg call
    // replaces the "%1" and leaves the first percent sign, so row 0 gives the placeholder "%1".
    for (int row = 0; row < kScenes; ++row)
        expected.replace(QStringLiteral("%%1").arg(row + 1), QString::number(s.sceneId(row)));
    const BroadcastSettings &record = s.main->settingsArea()->settings();
    QString actual;
    if (expected.startsWith(QLatin1String("folder ")))
        actual = QStringLiteral("folder ") + record.recordFolder;
    else if (expected.startsWith(QLatin1String("look "))) {
        // Only destination 3 is read, so the look rows have to address that one.
        const LiveDestination &d = record.destinations[3];
        QStringList f;
        for (qint64 v : {qint64(d.fx), qint64(d.fy), qint64(d.fz), qint64(d.fc), d.fg, qint64(d.qh), qint64(d.qv),
                         qint64(d.qf), qint64(d.qk), qint64(d.qa)})
            f.append(QString::number(v));
        actual = QStringLiteral("look ") + f.join(QLatin1Char('|'));
    } else if (expected.contains(QLatin1String("scene:")))
        actual = s.db.setting(QStringLiteral("iso/chosen")).toString().split(QLatin1Char('\n')).join(QLatin1Char('|'));
    else
        actual = QStringList({record.sceneRecFormat, QString::number(record.sceneRecSound), record.sceneRecFolder})
                     .join(QLatin1Char('|'));
    QCOMPARE(actual, expected);
}

void TestUiTestBroadcast::recordSettingsTab()
{
    Studio s;
    // Tells the failures apart: -1 means the timer never got to the tab, -2 means no dialog with
    // the tabs was open, and any other value is the tab shown.
    int shown = -1;
    // The dialog runs modally inside the command; the tab is chosen from within it.
    QTimer::singleShot(300, s.main.get(), [&] {
        runUiTestCommand(*s.main, QStringLiteral("rectab=1"));
        QWidget *modal = QApplication::activeModalWidget();
        auto *tabs = modal ? modal->findChild<QTabWidget *>(QStringLiteral("recordTabs")) : nullptr;
        shown = tabs ? tabs->currentIndex() : -2;
        // Has to close the dialog from inside, because the command that opened it does not return
        // before that.
        runUiTestCommand(*s.main, QStringLiteral("closeall"));
    });
    // Blocks until the dialog is closed, which is why the timer is set up beforehand.
    runUiTestCommand(*s.main, QStringLiteral("recsettings"));
    QCOMPARE(shown, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestUiTestBroadcast::reports()
{
    Studio s;
    // Reads a report as lines. A file that cannot be opened gives "none" while an empty file gives
    // one empty string, so the two differ. A closing line break adds an empty last entry.
    const auto lines = [&s](const QString &name) {
        QFile f(s.dir.filePath(name));
        return f.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))
                                                              : QStringList{QStringLiteral("none")};
    };
    // The order is part of the test: the first report is taken before any recording runs and must
    // be empty, the second while one runs. "screc" counts rows from 0, unlike "edrec", so 1 means
    // "Scene 1".
    s.run({"platforms=%d/p.txt", "screcreport=%d/none.txt", "screcset=ts,1,%d/scenes", "screc=1",
           "screcreport=%d/one.txt", "screcreport=%d/no/r.txt"});
    const QStringList platforms = lines(QStringLiteral("p.txt"));
    QVERIFY2(platforms.contains(QStringLiteral("Restream")) && platforms.contains(QStringLiteral("Custom server")),
             qPrintable(platforms.join(QLatin1Char(','))));
    QCOMPARE(lines(QStringLiteral("none.txt")), QStringList{QString()});
    const QString path = s.main->recordings()->sceneRecordingPath(s.sceneId(1));
    QVERIFY2(path.startsWith(s.dir.filePath(QStringLiteral("scenes"))), qPrintable(path));
    // One line for the running recording, the scene's id and its file's path, and then the empty
    // entry after the line break.
    QCOMPARE(lines(QStringLiteral("one.txt")), QStringList({QString::number(s.sceneId(1)) + '|' + path, QString()}));
    // The folder "no" does not exist and is not created for the report, so there is no file to
    // read.
    QCOMPARE(lines(QStringLiteral("no/r.txt")), QStringList{QStringLiteral("none")});
    s.run({"screc=1"}); // a second time stops it
    QVERIFY(!s.main->recordings()->anySceneRecording());
}

QTEST_MAIN(TestUiTestBroadcast)
#include "tst_uitestbroadcast.moc"
