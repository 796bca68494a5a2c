// The control window's IP, GPI and timecode page: its setting, the GPO
// rules and test pulse, network GPI, the NMOS node it starts, the recording
// timecode and its test verbs.
#include "studio/app/database.h"
#include "studio/model/studioclock.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/studio/control/udppeer.h"
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>

namespace {
// A TCP port, because the NMOS node that listens on it is reached over HTTP.
int freePort()
{
    return testsupport::freeTcpPort();
}
} // namespace

// Drives a real window against a database that init() makes anew for each test. A test that needs
// a setting writes it before the window is built. It then waits for "nodeId" to turn up in the
// stored object, which tells it that the deferred start has run and the setting has been written
// back. Commands, clicks and datagrams sent before that wait could meet links that are not there
// yet.
class TestControlWindowSignals : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaultsAndFirstSave();
    void storedValuesAreClamped();
    void gpoFollowsScene();
    void testPulse();
    void networkGpiPutsSceneOnAir();
    void nmosNodeFromThePage();
    void recordingTimecode();

private:
    QJsonObject stored() const;
    void store(const QJsonObject &o);

    // Declared before m_db, so that even without cleanup() the database would be destroyed before
    // its folder.
    std::unique_ptr<testsupport::TempDataDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void TestControlWindowSignals::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
    // Set before the database is opened, so that the key file named by the environment lies in
    // this test's own folder. encodeName() gives the bytes the file system uses, which is what
    // qputenv() takes.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir->filePath("secret.key")));
    m_db = std::make_unique<Database>();
    // A failure here makes QTest skip the test function, so no test runs on a closed database.
    QVERIFY(m_db->open(m_dir->path(), nullptr));
}

void TestControlWindowSignals::cleanup()
{
    // The database goes first, so that the folder is not removed while files in it are still open.
    m_db.reset();
    m_dir.reset();
    qunsetenv("JORV_SECRET_KEY_FILE");
}

QJsonObject TestControlWindowSignals::stored() const
{
    // Reads the database afresh on each call, so the tests see what was saved and not what the
    // window holds in memory. A missing or unreadable setting gives an empty object, so contains()
    // is simply false.
    return QJsonDocument::fromJson(m_db->setting("control/signals", QString()).toString().toUtf8()).object();
}

void TestControlWindowSignals::store(const QJsonObject &o)
{
    // Writes the object as given, bypassing the window, so a test can leave keys out or store
    // values the page itself would not produce.
    m_db->setSetting("control/signals", QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void TestControlWindowSignals::defaultsAndFirstSave()
{
    // A key the window does not know must survive its save, so saving has to merge into the stored
    // object and not replace it.
    store({{"kept", "yes"}});
    ControlWindow window(m_db.get());
    QVERIFY(!stored().contains("nodeId")); // the links start one turn later
    // QTRY_VERIFY runs the event loop while it polls, which is what lets the deferred start
    // happen.
    QTRY_VERIFY(stored().contains("nodeId"));
    QJsonObject s = stored();
    const QString nodeId = s.value("nodeId").toString();
    QVERIFY(!QUuid(nodeId).isNull());
    // QUuid parses both forms, so the check above would pass with braces too; the stored id must
    // be the bare form.
    QVERIFY(!nodeId.startsWith('{'));
    QCOMPARE(s.value("kept").toString(), QStringLiteral("yes"));
    // Compared as a JSON value, because toBool() would give false for a missing key as well.
    QCOMPARE(s.value("nmos"), QJsonValue(false));
    QCOMPARE(s.value("nmosPort").toInt(), 8770);
    QCOMPARE(s.value("registry").toString(), QString());
    QCOMPARE(s.value("com").toString(), QString());
    QCOMPARE(s.value("gpiUdp").toInt(), 0);
    QCOMPARE(s.value("gpoPort").toInt(), 9911);
    QCOMPARE(s.value("gpo").toArray(), (QJsonArray{0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(s.value("ltcRate").toDouble(), 25.0);
    QCOMPARE(s.value("recordTc").toInt(), 0);
    auto *udp = window.findChild<QSpinBox *>();
    QVERIFY(udp);
    QCOMPARE(window.findChild<QComboBox *>("gpioCom")->currentText(), QStringLiteral("No COM port"));
    QVERIFY(!window.nmosNode().running());
    // Later saves keep the id.
    window.testCommand("recordtc 2");
    // No waiting here: the command saves before it returns.
    QCOMPARE(stored().value("recordTc").toInt(), 2);
    QCOMPARE(stored().value("nodeId").toString(), nodeId);
}

void TestControlWindowSignals::storedValuesAreClamped()
{
    // A rule is held to 0..11, so 42 becomes 11, -3 becomes 0 and 4 stays, and the three entries
    // are filled up to eight with zeros. The other values are in range and must come through
    // unchanged.
    store({{"gpo", QJsonArray{42, -3, 4}}, {"ltcRate", 29.97}, {"recordTc", 1}, {"gpoPort", 7000}});
    ControlWindow window(m_db.get());
    QTRY_VERIFY(stored().contains("nodeId"));
    QCOMPARE(stored().value("gpo").toArray(), (QJsonArray{11, 0, 4, 0, 0, 0, 0, 0}));
    QCOMPARE(stored().value("ltcRate").toDouble(), 29.97);
    QCOMPARE(stored().value("recordTc").toInt(), 1);
    QCOMPARE(stored().value("gpoPort").toInt(), 7000);
}

void TestControlWindowSignals::gpoFollowsScene()
{
    UdpPeer peer;
    store({{"gpoHost", "127.0.0.1"}, {"gpoPort", int(peer.port())}});
    ControlWindow window(m_db.get());
    QTRY_VERIFY(stored().contains("nodeId"));
    // Outputs are counted from 1 in commands and from 0 in the stored array, so output 2 is at(1).
    // Rules from 3 on name a scene: rule 5 is scene index 5 - 3 = 2, the third.
    window.testCommand("gpofollow 2 5"); // scene 3 on air
    QCOMPARE(stored().value("gpo").toArray().at(1).toInt(), 5);
    const QStringList scenes{"a", "b", "c", "d"};
    // The arguments are indexes from 0, and -1 means that no scene is in Preview.
    window.followScenes(scenes, 2, -1);
    QCOMPARE(peer.receive(1), QList<QByteArray>{"GPO 2 ON\r\n"});
    QVERIFY(window.gpioLink().outputs()[1]);
    // Index 3 no longer matches rule 5, so the output opens again.
    window.followScenes(scenes, 3, -1);
    QCOMPARE(peer.receive(1), QList<QByteArray>{"GPO 2 OFF\r\n"});
    // Live and recording rules follow the air flags.
    window.testCommand("gpofollow 1 1");
    // Rule 1 follows the first flag; the second stays false throughout, so it cannot be what
    // closes the output.
    window.setAirFlags(true, false);
    QCOMPARE(peer.receive(1), QList<QByteArray>{"GPO 1 ON\r\n"});
    window.setAirFlags(false, false);
    QCOMPARE(peer.receive(1), QList<QByteArray>{"GPO 1 OFF\r\n"});
}

void TestControlWindowSignals::testPulse()
{
    UdpPeer peer;
    // Output 1 has no rule, and output 2 has rule 3, the first scene (3 - 3 = index 0).
    store({{"gpoHost", "127.0.0.1"}, {"gpoPort", int(peer.port())}, {"gpo", QJsonArray{0, 3}}});
    ControlWindow window(m_db.get());
    QTRY_VERIFY(stored().contains("nodeId"));
    window.followScenes({"a"}, 0, -1); // GPO 2's rule holds it closed
    QCOMPARE(peer.receive(1), QList<QByteArray>{"GPO 2 ON\r\n"});
    auto clock = std::make_shared<ManualClock>(1000);
    // Installed before the first pulse, so that its end depends on advance() and not on how fast
    // the test runs.
    window.setSignalsClock(clock);

    window.findChild<QPushButton *>("gpoTest1")->click();
    QCOMPARE(peer.receive(1), QList<QByteArray>{"GPO 1 ON\r\n"});
    // A rule change during the pulse waits for its end.
    window.testCommand("gpofollow 1 0");
    // Rule 0 alone would open the output at once; the running pulse keeps it closed.
    QVERIFY(window.gpioLink().outputs()[0]);
    // Output 2 is closed already, so its pulse sends no second ON: the next datagram expected is
    // output 1's OFF.
    window.findChild<QPushButton *>("gpoTest2")->click();
    // The clock goes from 1000 to 2000 and both pulses end. Output 1 falls back to rule 0 and
    // opens, while output 2 falls back to rule 3 and stays closed.
    clock->advance(1000);
    QCOMPARE(peer.receive(1, 1100), QList<QByteArray>{"GPO 1 OFF\r\n"});
    QVERIFY(window.gpioLink().outputs()[1]); // its rule still holds it closed
    QVERIFY(!window.gpioLink().outputs()[0]);
}

void TestControlWindowSignals::networkGpiPutsSceneOnAir()
{
    // Chosen before the window exists, because the window reads the port from the stored setting.
    const quint16 gpiPort = testsupport::freeUdpPort();
    UdpPeer gpo;
    store({{"gpiUdp", int(gpiPort)}, {"gpoHost", "127.0.0.1"}, {"gpoPort", int(gpo.port())}, {"gpo", QJsonArray{5}}});
    ControlWindow window(m_db.get());
    QTRY_VERIFY(stored().contains("nodeId"));
    QStringList scenes{"one", "two", "three"};
    // The studio puts the scene on air when its action fires.
    connect(&window, &ControlWindow::actionTriggered, &window, [&](const QString &action, int value) {
        // Lets through only presses of programme actions. For "scene.program.3" the third part is
        // "3", which gives scene index 2.
        if (action.startsWith("scene.program.") && value > 0)
            window.followScenes(scenes, action.section('.', 2).toInt() - 1, -1);
    });
    // Connected after the lambda, and direct connections run in order, so once the spy holds a
    // signal followScenes() has already been called.
    QSignalSpy fired(&window, &ControlWindow::actionTriggered);
    window.testCommand("learn scene.program.3");
    QUdpSocket sender;
    sender.writeDatagram("GPI 3 ON", QHostAddress::LocalHost, gpiPort);
    // The first closing is used up by learning: it becomes the binding. The input state still
    // changes, at index 2 for input 3.
    QTRY_COMPARE(window.bindings().value("scene.program.3"), QStringLiteral("gpi:3"));
    QVERIFY(window.gpioLink().inputs()[2]);
    sender.writeDatagram("GPI 3 OFF", QHostAddress::LocalHost, gpiPort);
    // The release has to be seen before the next ON, so that the ON counts as a new closing.
    QTRY_VERIFY(!window.gpioLink().inputs()[2]);
    sender.writeDatagram("GPI 3 ON", QHostAddress::LocalHost, gpiPort);
    QTRY_VERIFY(!fired.isEmpty());
    // A contact has no level of its own, so a closing is reported with the value 127.
    QCOMPARE(fired.first(), (QList<QVariant>{"scene.program.3", 127}));
    // The whole loop in one datagram: input 3 fires the action, the lambda puts scene index 2 on
    // air, and rule 5 closes output 1.
    QCOMPARE(gpo.receive(1), QList<QByteArray>{"GPO 1 ON\r\n"});
    // The test verb enters the same path.
    fired.clear();
    // Input 3 is still closed from the last datagram, so this is a real release and not a repeat
    // of the same state.
    window.testCommand("gpi 3 0");
    QCOMPARE(fired.size(), 0); // a release does not fire a button action again
}

void TestControlWindowSignals::nmosNodeFromThePage()
{
    ControlWindow window(m_db.get());
    QTRY_VERIFY(stored().contains("nodeId"));
    const int port = freePort();
    window.testCommand(QStringLiteral("nmoson %1").arg(port));
    QVERIFY(window.nmosNode().running());
    QCOMPARE(window.nmosNode().port(), port);
    QCOMPARE(stored().value("nmos"), QJsonValue(true));
    QCOMPARE(window.nmosNode().nodeId().toString(QUuid::WithoutBraces), stored().value("nodeId").toString());
    QVERIFY(window.nmosNode().label().endsWith(" JORV"));
    // Called directly, so that the labels are current without waiting for the window to refresh
    // them.
    window.updateNmosStatus();
    const QString receivers = window.findChild<QLabel *>("nmosReceivers")->text();
    // One line break for two rows of four: the second row begins with receiver 5.
    QCOMPARE(receivers.count('\n'), 1);
    QVERIFY(receivers.startsWith("nmos:1 - nothing connected    nmos:2 - nothing connected"));
    QVERIFY(receivers.section('\n', 1).startsWith("nmos:5 - nothing connected    nmos:6"));
    // Finds the label by its text. With no match it returns an empty string, so the comparison
    // fails without reading past the end of the list.
    const auto nodeLine = [&window] {
        const auto labels = window.findChildren<QLabel *>();
        const auto it =
            std::find_if(labels.begin(), labels.end(), [](const QLabel *l) { return l->text().startsWith("Node: "); });
        return it == labels.end() ? QString() : (*it)->text();
    };
    QCOMPARE(nodeLine(), "Node: " + window.nmosNode().href());
    auto *copy = window.findChild<QPushButton *>();
    for (auto *b : window.findChildren<QPushButton *>())
        if (b->text() == "Copy the node address")
            copy = b;
    copy->click();
    // The path is added without a slash, so href() must end in one.
    QCOMPARE(QGuiApplication::clipboard()->text(), window.nmosNode().href() + "x-nmos/node/v1.3/");

    testsupport::HttpPeer peer{quint16(port)};
    // The node must answer with the id that was stored, since that is how a registry or controller
    // recognises it after a restart.
    const auto self = peer.ask("GET /x-nmos/node/v1.3/self HTTP/1.1\r\nHost: x\r\n\r\n");
    QCOMPARE(self.json().value("id").toString(), stored().value("nodeId").toString());

    QFile sdp(m_dir->filePath("in.sdp"));
    QVERIFY(sdp.open(QIODevice::WriteOnly));
    sdp.write("v=0\r\nm=video 5004 RTP/AVP 96\r\n");
    // Closed before the command runs, so that the bytes are in the file when the command reads it.
    sdp.close();
    const QString out = m_dir->filePath("patch.txt");
    window.testCommand("nmospatch 1 " + sdp.fileName() + " " + out);
    QFile answer(out);
    QVERIFY(answer.open(QIODevice::ReadOnly));
    const QByteArray text = answer.readAll();
    // The answer file holds the HTTP status on its first line and the JSON body after it.
    QVERIFY2(text.startsWith("200\n{"), text.constData());
    const QString written = QDir(m_dir->path()).filePath("nmos/receiver-1.sdp");
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte, carriage returns included: neither file is opened in text mode.
    QCOMPARE(file.readAll(), QByteArray("v=0\r\nm=video 5004 RTP/AVP 96\r\n"));
    QCOMPARE(window.nmosNode().receiverStatus(1), QStringLiteral("connected to 6f1c2a8e"));

    // Called without arguments, it disconnects receiver 1: the SDP file and the status must go
    // together.
    window.patchNmosReceiver();
    QVERIFY(!QFile::exists(written));
    QCOMPARE(window.nmosNode().receiverStatus(1), QStringLiteral("nothing connected"));

    // A port already taken shows the start error, which stays.
    QTcpServer taken;
    // Port 0 lets the system choose, and the listening server then holds that port for the rest of
    // the test.
    QVERIFY(taken.listen(QHostAddress::Any, 0));
    // The node from the first half must be stopped first, or it would still be running when the
    // failed start is checked.
    window.findChild<QCheckBox *>("nmosOn")->setChecked(false);
    QVERIFY(!window.nmosNode().running());
    window.testCommand(QStringLiteral("nmoson %1").arg(taken.serverPort()));
    QVERIFY(!window.nmosNode().running());
    // The refresh must not write its ordinary text over the error.
    window.updateNmosStatus();
    const auto labels = window.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [](const QLabel *l) { return l->text().startsWith("Could not start: "); }));
}

void TestControlWindowSignals::recordingTimecode()
{
    ControlWindow window(m_db.get());
    QTRY_VERIFY(stored().contains("nodeId"));
    auto clock = std::make_shared<ManualClock>();
    // 480 ms into the second: 0.48 x 25 is frame 12, and 0.48 x 30 = 14.4 is cut down to frame 14.
    // UTC keeps the result independent of the machine's time zone.
    clock->setLocalNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0, 0, 480), QTimeZone::utc()));
    window.setSignalsClock(clock);
    // Source 0, the default, records no timecode, so the text is empty.
    QCOMPARE(window.timecodeText(25), QString());
    window.testCommand("recordtc 2");
    QCOMPARE(window.timecodeText(25), QStringLiteral("10:00:00:12"));
    QCOMPARE(window.timecodeText(30), QStringLiteral("10:00:00:14"));
    window.testCommand("recordtc 1"); // no LTC has come in
    QCOMPARE(window.timecodeText(25), QString());
    QCOMPARE(window.findChild<QLabel *>("ltcInTime")->text(), QStringLiteral("--:--:--:--"));
}

// Makes main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestControlWindowSignals)
#include "tst_controlwindowsignals.moc"
