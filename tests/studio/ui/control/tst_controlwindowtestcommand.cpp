// The control window's test language: the verbs its links answer.
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/studio/control/udppeer.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Has the window write its report to a file and returns the lines that are not empty. In "log "
// lines the ten characters after the prefix are cut, because the time would differ on each run.
QStringList reportLines(ControlWindow &window, const QString &folder)
{
    const QString path = folder + QStringLiteral("/report.txt");
    window.testCommand(QStringLiteral("report ") + path);
    QFile file(path);
    // A marker line, so that a missing report shows up in the failed comparison.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("(no report)")};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    // The activity lines start with the time of day.
    for (QString &line : lines)
        if (line.startsWith(QLatin1String("log ")))
            line = QStringLiteral("log ") + line.mid(4 + 10);
    return lines;
}

// Panel bytes travel as hex because a command is a single line of words, while the bytes include
// line ends.
QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

class TestControlWindowTestCommand : public QObject
{
    Q_OBJECT
private slots:
    void ltcSelfTestWritesFourLines();
    void unknownVerbWritesNothing();
    void verbs_data();
    void verbs();
    void cameraAndPtz();
    void tallyVerb();
};

// Each row runs its commands in order on a new window. "lines" are the map, log and light lines in
// the order of the report, and "fired" holds each action as name=value.
void TestControlWindowTestCommand::verbs_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("lines"); // of the report, after its fixed head
    QTest::addColumn<QStringList>("fired");
    // 144 is 0x90, a note on for channel 0, then note 36 and velocity 100. The press that is
    // learnt does not fire the action.
    QTest::newRow("a note learnt") << QStringList{"learn cut", "midi 144 36 100"} << QStringList{"map cut = note:0:36"}
                                   << QStringList{};
    // The second press meets the finished binding and fires with its own velocity, 90.
    QTest::newRow("and firing") << QStringList{"learn cut", "midi 144 36 100", "midi 144 36 90"}
                                << QStringList{"map cut = note:0:36"} << QStringList{"cut=90"};
    // 176 is 0xB0, a control change on channel 0, here controller 7. A value of 0 must do for
    // learning, as a fader may rest there. The doubled spaces must not upset the parsing.
    QTest::newRow("a fader at 0 is learnt")
        << QStringList{"learn tbar", "midi  176  7  0"} << QStringList{"map tbar = cc:0:7"} << QStringList{};
    // 128 is 0x80, a note off. It must not be taken for the press that learning waits for.
    QTest::newRow("a note off is nothing")
        << QStringList{"learn cut", "midi 128 60 0"} << QStringList{} << QStringList{};
    QTest::newRow("verbs are case-sensitive")
        << QStringList{"learn cut", "MIDI 144 36 100"} << QStringList{} << QStringList{};
    QTest::newRow("a command-port line") << QStringList{"panel 3 " + hex("cut\n")} << QStringList{"log cut"}
                                         << QStringList{"cut=127"};
    // The first line is learnt and the second fires, although the case differs, because the
    // binding keeps the text in capitals. The log shows the text as it came, newest first.
    QTest::newRow("a RossTalk line learnt")
        << QStringList{"learn macro.1", "panel 1 " + hex("cut\r\n"), "panel 1 " + hex("CUT\r\n")}
        << QStringList{"map macro.1 = ross:CUT", "log RossTalk: CUT", "log RossTalk: cut"}
        << QStringList{"macro.1=127"};
    // The two hex words are the report before and after. Byte 1 goes from 00 to 01, so bit 0 is
    // set and the key is named "1.0". The second command is the release, which adds no log line
    // and fires nothing.
    QTest::newRow("a USB key") << QStringList{"learn fade", "hid box 0100 0101", "hid box 0101 0100"}
                               << QStringList{"map fade = hid:box:1.0", "log USB: hid:box:1.0"} << QStringList{};
    // Numbers beyond the known panel kinds must be dropped without a log line or an action.
    QTest::newRow("a panel kind out of range")
        << QStringList{"panel 7 " + hex("cut\n"), "panelon 9 5000"} << QStringList{} << QStringList{};
}

void TestControlWindowTestCommand::verbs()
{
    QFETCH(QStringList, commands);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, fired);
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    ControlWindow window(&db);
    QSignalSpy spy(&window, &ControlWindow::actionTriggered);
    for (const QString &c : commands)
        window.testCommand(c);
    QStringList got;
    for (const QList<QVariant> &args : std::as_const(spy))
        got.append(args[0].toString() + '=' + QString::number(args[1].toInt()));
    QCOMPARE(got, fired);
    const QStringList report = reportLines(window, dir.path());
    // The head is the same in each row, since no command here cuts a scene or connects a switcher.
    QCOMPARE(report.mid(0, 2),
             (QStringList{"program -1 preview -1", "atem connected=0 product= program=-1 preview=-1"}));
    QStringList rest;
    for (const QString &line : report)
        if (line.startsWith("map ") || line.startsWith("log ") || line.startsWith("light "))
            rest.append(line);
    QCOMPARE(rest, lines);
    // The two trailing spaces belong to the line: the fields that follow are empty.
    QVERIFY(report.contains("panel 0 listening=0  "));
    QVERIFY(report.contains("hid "));
    QVERIFY(report.contains("switcher connected=0 program=-1 preview=-1 error="));
}

void TestControlWindowTestCommand::cameraAndPtz()
{
    UdpPeer camera;
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    // Two cameras are stored beforehand to show that the verb replaces the whole list and selects
    // its one camera.
    db.setSetting("control/ptz", R"([{"name":"Old","host":"192.0.2.1"},{"name":"Older"}])");
    ControlWindow window(&db);
    window.testCommand(QStringLiteral("camera 127.0.0.1 %1 1").arg(camera.port()));
    QCOMPARE(window.ptzState().value("cameras").toArray(), QJsonArray{"Test"});
    QCOMPARE(window.ptzState().value("camera").toInt(), 0);
    QCOMPARE(QJsonDocument::fromJson(db.setting("control/ptz").toByteArray()).array(),
             (QJsonArray{
                 QJsonObject{{"name", "Test"}, {"host", "127.0.0.1"}, {"port", camera.port()}, {"protocol", 1}}}));
    window.testCommand("ptz");
    // Drive, stop, zoom in, stop, store 3, recall 3: bare VISCA, one datagram each.
    QCOMPARE(camera.receiveHex(6),
             (QStringList{"81 01 06 01 0c 0a 02 01 ff", "81 01 06 01 0c 0a 03 03 ff", "81 01 04 07 27 ff",
                          "81 01 04 07 00 ff", "81 01 04 3f 01 02 ff", "81 01 04 3f 02 02 ff"}));
}

void TestControlWindowTestCommand::tallyVerb()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    ControlWindow window(&db);
    // The verb takes only host and port, and switches the tally on as well.
    window.testCommand("tally 192.0.2.10 5727");
    QCOMPARE(QJsonDocument::fromJson(db.setting("control/tally").toByteArray()).object(),
             (QJsonObject{{"enabled", true}, {"host", "192.0.2.10"}, {"port", 5727}}));
}

void TestControlWindowTestCommand::ltcSelfTestWritesFourLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ltc.txt"));
    // No database at all: the window must open and answer commands without one.
    ControlWindow window(nullptr);
    window.testCommand(QStringLiteral("ltcselftest  ") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Drop frame skips 10:01:00;00 and ;01, so its last label is two further on.
    QCOMPARE(lines,
             (QStringList{
                 "25 fps: made 75, read 74, first 10:00:59:20, last 10:01:02:18, rate 25",
                 "24 fps: made 72, read 71, first 10:00:59:20, last 10:01:02:18, rate 24",
                 "29.97 fps: made 90, read 89, first 10:00:59;20, last 10:01:02;20, rate 30",
                 "30 fps: made 90, read 89, first 10:00:59:20, last 10:01:02:18, rate 30",
             }));
}

void TestControlWindowTestCommand::unknownVerbWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    ControlWindow window(nullptr);
    // The path is good and only the case of the verb is wrong, so a file here would mean that case
    // is ignored. The empty command after it must do nothing either.
    window.testCommand(QStringLiteral("LTCSELFTEST ") + path);
    window.testCommand(QString());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(TestControlWindowTestCommand)
#include "tst_controlwindowtestcommand.moc"
