// The control window's keys that act on a camera, a control, a station, a
// receiver or a device: greyed with the reason while there is none, at work
// once there is, and the keys that look again tell what they found.
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/control/remoteserver.h"
#include "tests/studio/control/udppeer.h"
#include "tests/support/freeport.h"
#include "tests/support/keywalk.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// The keys of the PTZ page that move the chosen camera.
const QStringList kCameraKeys = QStringList{"↖", "↑", "↗", "←", "→", "↙", "↓", "↘"}
    + QStringList{"Zoom in", "Zoom out", "Auto focus"} + QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}
    + QStringList{"Save the current view to the position I press"};

// Returns the first button below root with exactly this text, or null. Hidden pages are searched
// as well, so a text used on two pages needs a narrower root.
QAbstractButton *keyReading(const QWidget *root, const QString &text)
{
    for (QAbstractButton *b : root->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// "Looked again at HH:mm:ss: " and what was found.
const QRegularExpression kLookedAgain(QStringLiteral("Looked again at \\d\\d:\\d\\d:\\d\\d: (.*)"),
                                      QRegularExpression::DotMatchesEverythingOption);

} // namespace

// Each test stores the settings it needs first and then builds its own window over the shared
// database.
class TestControlWindowKeys : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cameraKeysWaitForAnAddress_data();
    void cameraKeysWaitForAnAddress();
    void cameraKeysMoveTheCameraOnceItHasAnAddress();
    void learnSaysWhatWaitsAndClearWaitsForABinding();
    void takingAPinBackWaitsForAChosenStation();
    void disconnectingReceiversWaitsForAConnectedOne();
    void lookingAgainTellsWhatWasFound_data();
    void lookingAgainTellsWhatWasFound();
    void addingAnAudioInputWaitsForOne();

private:
    // Has to be called before the window is built, as both camera tests do.
    void storeCameras(const QJsonArray &cameras);
    // Declared before m_db so that it is destroyed after it: the database's files lie in this
    // directory.
    std::unique_ptr<testsupport::TempDataDir> m_dir;
    std::unique_ptr<Database> m_db;
};

void TestControlWindowKeys::init()
{
    // A value inherited from the shell that starts the test must not reach the windows built here.
    qunsetenv("JORV_MIDI_SOCKET");
    m_dir = std::make_unique<testsupport::TempDataDir>();
    // Set before the database is opened, and inside the temporary directory, so the tests neither
    // read nor write a key file of the user's own.
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir->filePath("secret.key")));
    m_db = std::make_unique<Database>();
    QVERIFY(m_db->open(m_dir->path(), nullptr));
}

void TestControlWindowKeys::cleanup()
{
    // The database is closed before the directory that holds its files is removed.
    m_db.reset();
    m_dir.reset();
    qunsetenv("JORV_SECRET_KEY_FILE");
}

// Writes the cameras as one compact JSON text under a single setting, for example
// [{"host":"","name":"Wide"}]. An empty array stores "[]".
void TestControlWindowKeys::storeCameras(const QJsonArray &cameras)
{
    m_db->setSetting(QStringLiteral("control/ptz"),
                     QString::fromUtf8(QJsonDocument(cameras).toJson(QJsonDocument::Compact)));
}

// Both rows leave the keys greyed, but for different reasons, and the tip has to name the one that
// applies.
void TestControlWindowKeys::cameraKeysWaitForAnAddress_data()
{
    QTest::addColumn<QJsonArray>("cameras");
    QTest::addColumn<QString>("tip");
    QTest::newRow("no camera") << QJsonArray{} << "Add a camera first";
    QTest::newRow("a camera without an address")
        << QJsonArray{QJsonObject{{"name", "Wide"}, {"host", ""}}} << "Type the camera's address first";
}

void TestControlWindowKeys::cameraKeysWaitForAnAddress()
{
    QFETCH(QJsonArray, cameras);
    QFETCH(QString, tip);
    storeCameras(cameras);
    ControlWindow window(m_db.get());
    window.showPage(ControlWindow::PtzPage);
    for (const QString &text : kCameraKeys) {
        QAbstractButton *key = keyReading(&window, text);
        // Tells a key that is missing or renamed from one that is wrongly enabled, and stops
        // before a null pointer is used.
        QVERIFY2(key, qPrintable(text));
        QVERIFY2(!key->isEnabled(), qPrintable(text));
        QCOMPARE(key->toolTip(), tip);
    }
    QAbstractButton *remove = keyReading(&window, QStringLiteral("Delete"));
    // Delete needs only a camera, not an address, so it is already enabled in the second row while
    // the movement keys are still greyed.
    QCOMPARE(remove->isEnabled(), !cameras.isEmpty());
    QCOMPARE(remove->toolTip(), cameras.isEmpty() ? QStringLiteral("No camera to delete") : QString());
    // A camera added is one without an address too.
    QTest::mouseClick(keyReading(&window, QStringLiteral("Add camera")), Qt::LeftButton);
    // In the first row this is a change of reason, from no camera at all to a camera that lacks
    // its address.
    QCOMPARE(keyReading(&window, QStringLiteral("↑"))->toolTip(), QStringLiteral("Type the camera's address first"));
    QVERIFY(!keyReading(&window, QStringLiteral("Zoom in"))->isEnabled());
    QVERIFY(remove->isEnabled());
    // Each deleted, Delete greys again with the last.
    for (int i = 0; i < 3 && remove->isEnabled(); ++i)
        QTest::mouseClick(remove, Qt::LeftButton);
    // The first row gets here after one deletion, the second after two, the stored camera and the
    // added one. The limit of three above keeps a Delete that never greys from looping for ever.
    QCOMPARE(window.ptzState().value(QLatin1String("cameras")).toArray().size(), 0);
    QCOMPARE(keyReading(&window, QStringLiteral("↑"))->toolTip(), QStringLiteral("Add a camera first"));
    QCOMPARE(remove->toolTip(), QStringLiteral("No camera to delete"));
}

void TestControlWindowKeys::cameraKeysMoveTheCameraOnceItHasAnAddress()
{
    // Plays the camera on this computer and records what the keys send.
    UdpPeer camera;
    // The port is stored in advance, so the address is the only thing missing and typing it must
    // be enough to bring the keys to life.
    storeCameras({QJsonObject{{"name", "Wide"}, {"host", ""}, {"port", camera.port()}, {"protocol", 1}}});
    ControlWindow window(m_db.get());
    window.showPage(ControlWindow::PtzPage);
    QAbstractButton *upLeft = keyReading(&window, QStringLiteral("↖"));
    QVERIFY(upLeft && !upLeft->isEnabled());
    QTest::mouseClick(upLeft, Qt::LeftButton);
    // Looking disabled is not enough: the click on the greyed key must not have sent anything
    // either.
    QCOMPARE(camera.receiveHex(0), QStringList{});

    // The address typed and the field left, as a user does.
    QLineEdit *host = nullptr;
    // The address field is told from the window's other fields by its placeholder.
    for (QLineEdit *e : window.findChildren<QLineEdit *>())
        if (e->placeholderText() == QLatin1String("192.168.1.60"))
            host = e;
    QVERIFY(host);
    host->setFocus();
    QTest::keyClicks(host, QStringLiteral("127.0.0.1"));
    // Return ends the edit, just as leaving the field does. Typing alone would not count as
    // finished.
    QTest::keyClick(host, Qt::Key_Return);
    for (const QString &text : kCameraKeys) {
        QAbstractButton *key = keyReading(&window, text);
        QVERIFY2(key->isEnabled(), qPrintable(text));
        QVERIFY(key->toolTip().isEmpty());
    }
    // Held and let go: it moves up and left at the slider's speed, then stops.
    QTest::mouseClick(upLeft, Qt::LeftButton);
    // One click gives two messages, one for the press and one for the release. They differ only in
    // the two bytes before the closing ff, 01 01 against 03 03; without the second the camera
    // would go on moving.
    QCOMPARE(camera.receiveHex(2), (QStringList{"81 01 06 01 0c 0a 01 01 ff", "81 01 06 01 0c 0a 03 03 ff"}));
    QTest::mouseClick(keyReading(&window, QStringLiteral("3")), Qt::LeftButton);
    // A position key sends a single message, with nothing on release. The key labelled 3 puts 02
    // before the closing ff, one less than its label.
    QCOMPARE(camera.receiveHex(1), QStringList{"81 01 04 3f 02 02 ff"});

    // Its address cleared, the keys grey again.
    host->clear();
    // clear() only empties the field, so Return is needed again for the window to take up the
    // change.
    QTest::keyClick(host, Qt::Key_Return);
    QVERIFY(!upLeft->isEnabled());
    QCOMPARE(upLeft->toolTip(), QStringLiteral("Type the camera's address first"));
}

void TestControlWindowKeys::learnSaysWhatWaitsAndClearWaitsForABinding()
{
    ControlWindow window(m_db.get());
    window.showPage(ControlWindow::MidiPage);
    // In each row of the table, column 0 names the action, 1 shows its control, 2 holds Learn and
    // 3 holds Clear.
    auto *table = window.findChild<QTableWidget *>();
    QVERIFY(table);
    const int row = 0;
    // Kept for later, because the waiting line has to quote this action's name.
    const QString label = table->item(row, 0)->text();
    auto *learn = qobject_cast<QPushButton *>(table->cellWidget(row, 2));
    auto *clear = qobject_cast<QPushButton *>(table->cellWidget(row, 3));
    QVERIFY(learn && clear);
    QCOMPARE(learn->text(), QStringLiteral("Learn"));
    QVERIFY(!clear->isEnabled());
    QCOMPARE(clear->toolTip(), QStringLiteral("No control is bound to this action"));
    // Found by its idle text, so this must happen before Learn is pressed and changes it. The
    // pointer then follows the same label.
    QLabel *line = nullptr;
    for (QLabel *l : window.findChildren<QLabel *>())
        if (l->text() == QLatin1String("Press Learn, then move or press the control on your device."))
            line = l;
    QVERIFY(line);

    QTest::mouseClick(learn, Qt::LeftButton);
    QCOMPARE(line->text(),
             QStringLiteral("Waiting for the control of \"%1\": move or press it on your device.").arg(label));
    QCOMPARE(table->item(row, 1)->text(), QStringLiteral("Waiting for the control..."));
    QVERIFY(!clear->isEnabled()); // nothing bound yet

    // Hands the control straight to the window as if a device had sent it, so the test needs no
    // MIDI device. It binds to the row that is waiting.
    window.handleControl(QStringLiteral("note:0:36"), 127);
    QCOMPARE(table->item(row, 1)->text(), QStringLiteral("note:0:36"));
    QVERIFY(clear->isEnabled());
    QVERIFY(clear->toolTip().isEmpty());
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(table->item(row, 1)->text(), QString());
    QVERIFY(!clear->isEnabled());
    // The table's rows run in the order of actions(), so the row number finds the action's id.
    QVERIFY(!window.bindings().contains(window.actions().at(row).id));
    // The binding has to leave the stored setting as well. If Clear changed only the table and the
    // window's own list, the control would still be in the database.
    QVERIFY(!m_db->setting(QStringLiteral("control/midi")).toString().contains(QLatin1String("note:0:36")));
}

void TestControlWindowKeys::takingAPinBackWaitsForAChosenStation()
{
    ControlWindow window(m_db.get());
    window.showPage(ControlWindow::RemotePage);
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("remoteStations"));
    auto *give = window.findChild<QPushButton *>(QStringLiteral("remoteStationAdd"));
    auto *takeBack = window.findChild<QPushButton *>(QStringLiteral("remoteStationRemove"));
    QVERIFY(list && give && takeBack);
    QVERIFY(!takeBack->isEnabled());
    QCOMPARE(takeBack->toolTip(), QStringLiteral("Choose a station in the list first"));
    QTest::mouseClick(give, Qt::LeftButton);
    QTest::mouseClick(give, Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 2);
    // With two stations in the list the key still waits: taking back acts on the current line, and
    // a newly given PIN does not become current.
    QVERIFY(!takeBack->isEnabled()); // given, not chosen
    list->setCurrentItem(list->topLevelItem(0));
    QVERIFY(takeBack->isEnabled());
    QVERIFY(takeBack->toolTip().isEmpty());
    QTest::mouseClick(takeBack, Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 1);
    // The server's own PINs are counted beside the list, since a station gone only from view could
    // still be let in.
    QCOMPARE(window.remoteServer()->stationPins().size(), 1);
    // The one left is chosen now, or none is and the key is greyed again.
    QCOMPARE(takeBack->isEnabled(), list->currentItem() != nullptr);
    // Chosen explicitly, because the check above accepts both outcomes for the current line after
    // a removal.
    list->setCurrentItem(list->topLevelItem(0));
    QTest::mouseClick(takeBack, Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 0);
    // The last removal leaves nothing to choose, so the key and its tip return to where they
    // began.
    QVERIFY(!takeBack->isEnabled());
    QCOMPARE(takeBack->toolTip(), QStringLiteral("Choose a station in the list first"));
}

void TestControlWindowKeys::disconnectingReceiversWaitsForAConnectedOne()
{
    ControlWindow window(m_db.get());
    window.showPage(ControlWindow::SignalsPage);
    QPushButton *key = testsupport::pushButtonReading(&window, QStringLiteral("Disconnect every receiver"));
    QVERIFY(key);
    const QString tip = QStringLiteral("No receiver is connected: an NMOS controller connects them");
    // Called directly, so the key's state is up to date when it is read.
    window.updateNmosStatus();
    QVERIFY(!key->isEnabled());
    QCOMPARE(key->toolTip(), tip);
    // A free port is asked for, so the node can start beside other programs and other tests.
    window.testCommand(QStringLiteral("nmoson %1").arg(testsupport::freeTcpPort()));
    QVERIFY(window.nmosNode().running());
    window.updateNmosStatus();
    // A running node is not enough: the key waits for a connected receiver.
    QVERIFY(!key->isEnabled());

    QFile sdp(m_dir->filePath("in.sdp"));
    QVERIFY(sdp.open(QIODevice::WriteOnly));
    sdp.write("v=0\r\nm=video 5004 RTP/AVP 96\r\n");
    // Closed before the command is sent, so the text is on disk when the file is read.
    sdp.close();
    // The number picks the receiver, which is the one the label then lists as "nmos:2".
    window.testCommand("nmospatch 2 " + sdp.fileName() + " " + m_dir->filePath("patch.txt"));
    auto *receivers = window.findChild<QLabel *>(QStringLiteral("nmosReceivers"));
    // The connection is made in its own time, so the label is polled instead of read once.
    QTRY_VERIFY(receivers->text().contains(QLatin1String("nmos:2 - connected to")));
    QVERIFY(key->isEnabled());
    QVERIFY(key->toolTip().isEmpty());
    QTest::mouseClick(key, Qt::LeftButton);
    QTRY_VERIFY(receivers->text().contains(QLatin1String("nmos:2 - nothing connected")));
    // Looks at the whole label, so no other receiver may be left connected. The idle text "nothing
    // connected" does not contain "connected to" and cannot trip this.
    QVERIFY(!receivers->text().contains(QLatin1String("connected to")));
    QTRY_VERIFY(!key->isEnabled());
    QCOMPARE(key->toolTip(), tip);
}

// Greyed with the reason on a computer with no sound input; otherwise a press adds a row.
void TestControlWindowKeys::addingAnAudioInputWaitsForOne()
{
    ControlWindow window(m_db.get());
    window.showPage(ControlWindow::AudioInputsPage);
    QPushButton *key = testsupport::pushButtonReading(&window, QStringLiteral("Add audio input"));
    QVERIFY(key);
    // The outcome depends on the computer that runs the test, so Qt's own list of inputs decides
    // which of the two behaviours to check.
    if (QMediaDevices::audioInputs().isEmpty()) {
        QVERIFY(!key->isEnabled());
        QCOMPARE(key->toolTip(), QStringLiteral("No sound input is connected to this computer"));
        return;
    }
    QVERIFY(key->isEnabled());
    // The window may start with inputs already, so the test asks for one more than before, not for
    // exactly one.
    const qsizetype before = window.audioInputs().size();
    QTest::mouseClick(key, Qt::LeftButton);
    QTRY_COMPARE(window.audioInputs().size(), before + 1);
}

// Two pages have a key that reads "Look again", so a row needs the page as well as the key's text.
void TestControlWindowKeys::lookingAgainTellsWhatWasFound_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("line"); // the object name of the label that tells, or empty for the devices line
    QTest::newRow("MIDI devices") << int(ControlWindow::MidiPage) << "Find devices"
                                  << "";
    QTest::newRow("hardware") << int(ControlWindow::HardwarePage) << "Look again"
                              << "hardwareDetail";
    QTest::newRow("COM ports") << int(ControlWindow::SignalsPage) << "Look again"
                               << "gpioStatus";
}

void TestControlWindowKeys::lookingAgainTellsWhatWasFound()
{
    QFETCH(int, page);
    QFETCH(QString, key);
    QFETCH(QString, line);
    ControlWindow window(m_db.get());
    window.showPage(page);
    QCoreApplication::processEvents(); // the hardware list's first fill
    // The search for the key is kept to the page on show. Over the whole window "Look again" could
    // turn up the other page's key.
    QWidget *shown = window.findChild<QStackedWidget *>()->currentWidget();
    QPushButton *button = testsupport::pushButtonReading(shown, key);
    QVERIFY(button && button->isEnabled());
    QLabel *label = line.isEmpty() ? nullptr : window.findChild<QLabel *>(line);
    // The devices line is found by what it says, the current MIDI status. This has to be done
    // before the press, which puts the time in front of that status.
    if (line.isEmpty())
        for (QLabel *l : window.findChildren<QLabel *>())
            if (l->text() == window.linkStatusText(QStringLiteral("midi")))
                label = l;
    QVERIFY(label);
    const QString before = label->text();
    QTest::mouseClick(button, Qt::LeftButton);
    QString told = label->text();
    // The hardware page's label holds rich text, so its tags are removed before the wording is
    // compared.
    told.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    // The capture is all that follows the time: "Looked again at 12:00:05: no COM port found"
    // gives "no COM port found". It may run over several lines.
    const QRegularExpressionMatch m = kLookedAgain.match(told);
    QVERIFY2(m.hasMatch(), qPrintable(told));
    // The time in the text makes it differ from the old one even when the search finds the same as
    // before.
    QVERIFY(label->text() != before);
    if (page == ControlWindow::MidiPage) {
        QCOMPARE(m.captured(1), window.linkStatusText(QStringLiteral("midi")));
    } else if (page == ControlWindow::SignalsPage) {
        // The expected text is worked out from the ports of this computer: none gives "no COM port
        // found", two give "COM ports found: 2".
        const QStringList ports = listSerialPorts();
        QCOMPARE(m.captured(1),
                 ports.isEmpty() ? QStringLiteral("no COM port found")
                                 : QStringLiteral("COM ports found: %1").arg(ports.size()));
    } else {
        // What is plugged in differs from one computer to the next, so only the wording for
        // nothing found and the opening for something found are checked.
        QVERIFY2(m.captured(1) == QLatin1String("nothing of this list is plugged into this computer")
                     || m.captured(1).startsWith(QLatin1String("plugged into this computer: ")),
                 qPrintable(m.captured(1)));
    }
}

QTEST_MAIN(TestControlWindowKeys)
#include "tst_controlwindowkeys.moc"
