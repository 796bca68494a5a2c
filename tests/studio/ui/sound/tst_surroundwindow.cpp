/*
 * Checks the window that chooses between stereo, 5.1 and 7.1, places channels in the surround
 * field, shows speaker meters and plays to a chosen device. Fixture supplies the channel list and
 * the busy state through hooks, and can build the window again on the same database to tell what
 * was stored from what was only in memory. Results are read from the window's widgets, the
 * database settings and the fields of AudioCapture. listenOnSinks needs a sound server prepared
 * for tests and is skipped without one.
 */
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/sound/surroundwindow.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QAudioDevice>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMediaDevices>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace {

struct Fixture
{
    testsupport::TempDataDir dir;
    Database db;
    AudioCapture audio;
    bool busy = false;
    // The last number of an input id is its channel on the device. The entries are out of order,
    // so a pin taken from the list position would be wrong.
    QList<QPair<QString, QString>> list{{QStringLiteral("microphone"), QStringLiteral("Microphone")},
                                        {QStringLiteral("input:1:4"), QStringLiteral("Card 4")},
                                        {QStringLiteral("input:1:9"), QStringLiteral("Card 9")},
                                        {QStringLiteral("input:1:1"), QStringLiteral("Card 1")}};
    std::unique_ptr<SurroundWindow> w;

    Fixture()
    {
        QString why;
        if (!db.open(dir.path(), &why))
            qFatal("%s", qPrintable(why));
        audio.setFreeRunning(false);
        make();
    }
    // Builds a new window on the same database, as a restart would. Pointers and spies taken from
    // the old window must not be used afterwards.
    void make()
    {
        w = std::make_unique<SurroundWindow>(&db, &audio);
        w->channels = [this] { return list; };
        w->isBusy = [this] { return busy; };
        // Called after the hook is set, because the channel list comes from it.
        w->setChannels();
    }
    QJsonObject storedPans() const
    {
        // A setting that is missing or empty parses to an empty object, so callers can test with
        // isEmpty.
        return QJsonDocument::fromJson(db.setting(QStringLiteral("surround/pans")).toString().toUtf8()).object();
    }
};

} // namespace

class TestSurroundWindow : public QObject
{
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void refusedWhileBusy();
    void onlyChangedPansStored();
    void dragStaysOnCircleAndFreesPin();
    void deviceChannelsPinned_data();
    void deviceChannelsPinned();
    void metersFall();
    void noChannelSelected();
    void listenOnSinks_data();
    void listenOnSinks();
};

void TestSurroundWindow::formats_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("format");
    // A channel count that is no known format falls back to 0, which means stereo.
    QTest::newRow("5 is stereo") << 5 << 0;
    QTest::newRow("5.1") << 6 << 6;
    QTest::newRow("7.1") << 8 << 8;
}

void TestSurroundWindow::formats()
{
    QFETCH(int, asked);
    QFETCH(int, format);
    Fixture f;
    // Starting at 5.1 makes the other two rows real changes, while the 5.1 row asks for the format
    // already set and must emit nothing.
    QVERIFY(f.w->setFormat(6));
    QSignalSpy spy(f.w.get(), &SurroundWindow::formatChanged);
    QVERIFY(f.w->setFormat(asked));
    QCOMPARE(f.w->format(), format);
    QCOMPARE(spy.count(), format == 6 ? 0 : 1);
    QCOMPARE(f.db.setting(QStringLiteral("surround/format")).toInt(), format);
    QCOMPARE(f.audio.surroundChannels.load(), format);
    // One meter for each surround speaker, so stereo has none.
    QCOMPARE(f.w->meters()->count(), format);
    // The extra entry, with data -1, means no pinned speaker. In stereo the box still lists the
    // six speakers of 5.1.
    QCOMPARE(f.w->speakerBox()->count(), 1 + (format == 8 ? 8 : 6));
    f.make(); // the format persists
    QCOMPARE(f.w->format(), format);
}

void TestSurroundWindow::refusedWhileBusy()
{
    Fixture f;
    f.busy = true;
    QSignalSpy spy(f.w.get(), &SurroundWindow::formatChanged);
    QVERIFY(!f.w->setFormat(6));
    QCOMPARE(f.w->format(), 0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(f.w->explanation().startsWith(QStringLiteral("The sound format cannot change on air")));
    // A refused change may leave the setting absent or at 0, but must not write 6.
    QVERIFY(!f.db.setting(QStringLiteral("surround/format")).isValid()
            || f.db.setting(QStringLiteral("surround/format")).toInt() == 0);
    QVERIFY(!f.w->recordsSurround());
    // Pressed, the format key says the same and Stereo stays chosen.
    auto *key = f.w->findChild<QPushButton *>(QStringLiteral("surroundFormat8"));
    QVERIFY(key);
    // A click checks a checkable button before any handler runs, so the refusal has to put the
    // checked state back to Stereo.
    key->click();
    QCOMPARE(f.w->format(), 0);
    QVERIFY(f.w->explanation().startsWith(QStringLiteral("The sound format cannot change on air")));
    QVERIFY(!key->isChecked());
    QVERIFY(f.w->findChild<QPushButton *>(QStringLiteral("surroundFormat0"))->isChecked());
    // Shown while busy, the other formats are greyed with the reason as their tip.
    f.w->show();
    QVERIFY(!key->isEnabled());
    QVERIFY(key->toolTip().startsWith(QStringLiteral("The sound format cannot change on air")));
    QVERIFY(f.w->findChild<QPushButton *>(QStringLiteral("surroundFormat0"))->isEnabled());
    f.busy = false;
    // Nothing tells the window that busy has ended; it must notice by itself, so the check polls.
    QTRY_VERIFY(key->isEnabled());
    QVERIFY(key->toolTip().isEmpty());
}

void TestSurroundWindow::onlyChangedPansStored()
{
    Fixture f;
    f.w->setFormat(6);
    SurroundPan wide;
    // A half on purpose: the slider holds whole numbers and shows 27, while the pan keeps 27.5
    // until a slider is moved.
    wide.w = 27.5;
    f.w->setPan(QStringLiteral("microphone"), wide);
    // Equal to the default pan, so no entry may be stored for this channel.
    f.w->setPan(QStringLiteral("input:1:1"), SurroundPan());
    QCOMPARE(f.storedPans().keys(), QStringList{QStringLiteral("microphone")});
    f.make();
    f.w->selectChannel(QStringLiteral("microphone"));
    QCOMPARE(f.w->widthSlider()->value(), 27);
    // Moving one slider takes the width from its slider too, so w becomes 27.0, and 50 on this
    // slider gives l = 0.5.
    f.w->lfeSlider()->setValue(50);
    QCOMPARE(f.w->pan(QStringLiteral("microphone")).w, 27.0);
    QCOMPARE(f.w->pan(QStringLiteral("microphone")).l, 0.5);
    // Front is the default pan, which leaves the setting; at the front, the key is greyed.
    QPushButton *front = nullptr;
    for (QPushButton *b : f.w->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Front"))
            front = b;
    QVERIFY(front && front->isEnabled());
    front->click();
    // The microphone's was the only stored entry, so going back to the default must leave the
    // setting empty.
    QVERIFY(f.storedPans().isEmpty());
    QVERIFY(!front->isEnabled());
    f.w->selectChannel(QStringLiteral("input:1:4"));
    QVERIFY(!front->isEnabled());
    f.w->lfeSlider()->setValue(30);
    QVERIFY(front->isEnabled());
}

void TestSurroundWindow::dragStaysOnCircleAndFreesPin()
{
    Fixture f;
    f.w->setFormat(8);
    f.w->selectChannel(QStringLiteral("microphone"));
    SurroundPan pinned;
    // s is the index of the pinned speaker, and -1 means placed freely.
    pinned.s = 2;
    f.w->setPan(QStringLiteral("microphone"), pinned);
    QCOMPARE(f.w->speakerBox()->currentData().toInt(), 2);
    PanField *field = f.w->panField();
    field->resize(300, 300);
    QVERIFY(field->active());
    // The field's centre is 150, 150, so this point lies far outside, 500 to the right and 500 up.
    // It is drawn in along the same line to the circle, where x and y are both about 0.707. Up is
    // positive in the pan although screen y grows downwards.
    field->setFromPoint(QPointF(150 + 500, 150 - 500));
    const SurroundPan p = f.w->pan(QStringLiteral("microphone"));
    QCOMPARE(p.s, -1);
    QVERIFY(std::abs(std::hypot(p.x, p.y) - 1.0) < 1e-9);
    QVERIFY(std::abs(p.x - p.y) < 1e-9 && p.x > 0);
    QCOMPARE(f.w->speakerBox()->currentData().toInt(), -1);
}

void TestSurroundWindow::deviceChannelsPinned_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("5.1") << 6;
    QTest::newRow("7.1") << 8;
}

void TestSurroundWindow::deviceChannelsPinned()
{
    QFETCH(int, format);
    Fixture f;
    // Stereo has no speakers to pin to, so nothing is assigned.
    QCOMPARE(f.w->assignDeviceChannels(), 0); // stereo
    f.w->setFormat(format);
    // The return value counts the channels that were pinned: inputs 4 and 1.
    QCOMPARE(f.w->assignDeviceChannels(), 2);
    // Device channels count from 1 and speakers from 0, so input 4 goes to speaker 3. Input 9 is
    // beyond even the eight speakers of 7.1, and the microphone has no channel number, so both
    // stay free.
    QCOMPARE(f.w->pan(QStringLiteral("input:1:4")).s, 3);
    QCOMPARE(f.w->pan(QStringLiteral("input:1:1")).s, 0);
    QCOMPARE(f.w->pan(QStringLiteral("input:1:9")).s, -1);
    QCOMPARE(f.w->pan(QStringLiteral("microphone")).s, -1);
}

void TestSurroundWindow::metersFall()
{
    Fixture f;
    f.w->setFormat(6);
    f.w->show();
    // Eight values are passed whatever the format; 5.1 shows six meters.
    const float loud[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const float silent[8] = {};
    f.w->takeLevels(loud);
    QCOMPARE(f.w->meters()->level(0), 1.0f);
    float expected = 1.0f;
    for (int i = 0; i < 3; ++i) {
        f.w->takeLevels(silent);
        // Each silent reading keeps 0.82 of the last level: 0.82, 0.6724, about 0.5514. Using the
        // same float steps as expected value keeps the rounding alike.
        expected *= 0.82f;
        QCOMPARE(f.w->meters()->level(0), expected);
    }
    f.w->hide();
    f.w->takeLevels(loud); // hidden: nothing
    // Had the hidden window taken the loud reading, the meter would be back at 1.
    QCOMPARE(f.w->meters()->level(0), expected);
}

void TestSurroundWindow::noChannelSelected()
{
    Fixture f;
    f.list.clear();
    f.w->setFormat(6);
    // Reads the hook again; the window still holds the old channels until then.
    f.w->setChannels();
    QCOMPARE(f.w->channelTitle()->text(), QStringLiteral("No channel"));
    // 5.1 is set, so it is the lack of a channel, not the format, that turns the field off.
    QVERIFY(!f.w->panField()->isEnabled() && !f.w->panField()->active());
}

void TestSurroundWindow::listenOnSinks_data()
{
    QTest::addColumn<int>("sinkChannels");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("plays");
    QTest::addColumn<QString>("message");
    QTest::newRow("5.1 on 6 channels") << 6 << 6 << true << "";
    QTest::newRow("7.1 on 8 channels") << 8 << 8 << true << "";
    // A stereo sink cannot take six channels, so listening must be refused with a message that
    // names the format and the outputs needed.
    QTest::newRow("5.1 on stereo") << 2 << 6 << false << "does not play 5.1 at 48 kHz. Choose a card with 6 outputs";
}

void TestSurroundWindow::listenOnSinks()
{
    QFETCH(int, sinkChannels);
    QFETCH(int, format);
    QFETCH(bool, plays);
    QFETCH(QString, message);
    // The test loads sinks into a running sound server, so it runs only where the environment asks
    // for it.
    if (qgetenv("JORV_TEST_PULSE") != "1")
        QSKIP("needs the test sound server (JORV_TEST_PULSE=1)");
    // The channel count in the name gives each row a sink of its own.
    const QString name = QStringLiteral("surround%1").arg(sinkChannels);
    Fixture f;
    f.w->show();
    // Checked before the sink is loaded, so finding the name later proves that the list was
    // updated.
    QVERIFY(!f.w->deviceIds().contains(name));
    const testsupport::NullSink sink(name, sinkChannels);
    QVERIFY2(sink.loaded(), "pactl could not load a null sink");
    // The device list follows the sink appearing while the window is open.
    QTRY_VERIFY_WITH_TIMEOUT(f.w->deviceIds().contains(name), 5000);
    f.w->setFormat(format);
    f.w->chooseDevice(name);
    QCOMPARE(f.db.setting(QStringLiteral("surround/monitor")).toString(), name);
    QCOMPARE(f.w->setListening(true), plays);
    QCOMPARE(f.audio.surroundMonitorRunning.load(), plays);
    // A refused monitor leaves nothing running, so the part about stopping it does not apply.
    if (!plays) {
        QVERIFY2(f.w->explanation().contains(message), qPrintable(f.w->explanation()));
        return;
    }
    // A format change stops the monitor and unchecks Listen.
    QSignalSpy spy(f.w.get(), &SurroundWindow::formatChanged);
    // Switches to the other surround format, not to stereo, so the monitor must stop even though
    // the new format is surround as well.
    f.w->setFormat(format == 6 ? 8 : 6);
    QVERIFY(!f.w->listening());
    QVERIFY(!f.audio.surroundMonitorRunning.load());
    QCOMPARE(spy.count(), 1);
}

QTEST_MAIN(TestSurroundWindow)
#include "tst_surroundwindow.moc"
