// The video signals page: the state of each input, its link, its alerts on
// Program or Preview, the programme and encoder rows and the counters.
#include "studio/diagnostics/videosignalspage.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One call of the page's alert hook, kept so that tests can count the alerts and check their text
// and key.
struct Alert
{
    int kind;
    QString text;
    QString key;
};

// A page with its surroundings replaced: the clock, the picture, the camera names and the alert
// hook. The hooks capture `this`, so a Page has to stay where it was made. `page` is declared
// after the clock, picture and alerts that its hooks use and is therefore destroyed before them.
struct Page
{
    qint64 now = 1000;
    QImage picture;
    QList<Alert> alerts;
    VideoSignalsPage page;
    QTableWidget *table = nullptr;
    Page()
    {
        page.setNow([this] { return now; });
        page.pictureSource = [this](const QString &) { return picture; };
        page.alertHook = [this](int kind, const QString &text, const QString &key) { alerts.append({kind, text, key}); };
        // The page asks with the part of the input id after "camera:", so "camera:dl" arrives here
        // as "dl".
        page.cameraDescription = [](const QString &id) {
            return id == QLatin1String("dl") ? QStringLiteral("DeckLink Mini Recorder")
                : id == QLatin1String("ndi") ? QStringLiteral("NDI Webcam Input (DeckLink)")
                                             : QStringLiteral("HD Webcam");
        };
        // Found by its object name. The table belongs to the page, so this pointer is not to be
        // deleted.
        table = page.findChild<QTableWidget *>(QStringLiteral("videoSignals"));
    }
    // One refresh a second for `seconds`, with the same signal.
    void run(const DiagnosticsWindow::InputSignal &s, const DiagnosticsWindow::Input &input, int seconds = 1)
    {
        // Time moves on after each refresh, so n refreshes span n - 1 seconds: from 1000, three of
        // them happen at 1000, 2000 and 3000. The ages in the tests below follow from this.
        for (int i = 0; i < seconds; ++i) {
            page.refresh({s}, {{s.id, input}});
            now += 1000;
        }
    }
    QString cell(int row, int column) const { return table->item(row, column)->text(); }
};

// A healthy 1080p50 input with a recent picture and no counts set. Each test changes just the
// fields it is about.
DiagnosticsWindow::InputSignal signalOf(const QString &id, qint64 ms = 40)
{
    DiagnosticsWindow::InputSignal s;
    s.id = id;
    s.msSinceLastPicture = ms;
    s.size = QSize(1920, 1080);
    s.measuredRate = 50;
    s.nominalRate = 50;
    return s;
}

QImage filled(QRgb color)
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// A picture that differs from step to step: every ninth row gets a red ramp shifted by 40 per
// step, modulo 256. It is neither black nor equal to the one before, so it ends a black or still
// run.
QImage moving(int step)
{
    QImage image = filled(qRgb(90, 90, 90));
    for (int x = 0; x < 320; ++x)
        for (int y = 0; y < 180; y += 9)
            image.setPixel(x, y, qRgb((x * 7 + step * 40) % 256, 50, 200));
    return image;
}

} // namespace

class TestVideoSignalsPage : public QObject
{
    Q_OBJECT
private slots:
    void states_data();
    void states();
    void links_data();
    void links();
    void blackAlertsOncePerRunOnAir();
    void frozenOnlyForCamerasAndStreams();
    void programmeAndEncoderRows();
    void blackProgramAlertsOnlyWithASceneOnIt();
    void countersReset();
    void lipSync_data();
    void lipSync();
    void report();
};

void TestVideoSignalsPage::states_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("soundOnly");
    QTest::addColumn<int>("broken");
    QTest::addColumn<QString>("state");
    // The rows go through the states of an input: an age of -1 means that no picture has come yet,
    // and 2001 ms is just past two seconds, when the signal counts as lost. Damage shows although
    // pictures still arrive on time.
    QTest::newRow("sound only") << "network:srt://a" << qint64(100) << true << 0 << "● sound only";
    QTest::newRow("waiting") << "camera:c" << qint64(-1) << false << 0 << "● waiting";
    QTest::newRow("no signal") << "camera:c" << qint64(2001) << false << 0 << "● NO SIGNAL";
    QTest::newRow("damaged") << "network:srt://a" << qint64(40) << false << 3 << "● damaged pictures";
    QTest::newRow("good") << "camera:c" << qint64(40) << false << 0 << "● good";
}

void TestVideoSignalsPage::states()
{
    QFETCH(QString, id);
    QFETCH(qint64, ms);
    QFETCH(bool, soundOnly);
    QFETCH(int, broken);
    QFETCH(QString, state);
    Page p;
    DiagnosticsWindow::InputSignal s = signalOf(id, ms);
    // Sound without a picture size is what makes the input sound only. Its format cell then shows
    // the sound, and the size cell a dash.
    if (soundOnly) {
        s.sound = QStringLiteral("aac 48000 Hz 2 ch");
        s.size = QSize();
    }
    p.run(s, {id, QStringLiteral("In"), false, false});
    int step = 1;
    // The picture changes between the two refreshes, so the page has no reason to call it still.
    p.picture = moving(step++);
    s.brokenTotal += broken; // the first refresh took the baseline
    p.run(s, {id, QStringLiteral("In"), false, false});
    QCOMPARE(p.cell(0, 3), state);
    if (soundOnly) {
        QCOMPARE(p.cell(0, 4), QStringLiteral("aac 48000 Hz 2 ch"));
        QCOMPARE(p.cell(0, 5), QStringLiteral("—"));
    }
    // One input row, followed by the fixed programme and encoder rows.
    QCOMPARE(p.table->rowCount(), 3);
}

void TestVideoSignalsPage::links_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<QString>("link");
    // The 3G-SDI in the text comes from the 1080p50 format that signalOf() sets. The card itself
    // is recognised by its description.
    QTest::newRow("a DeckLink at 1080p50") << "camera:dl" << ""
                                          << "SDI/HDMI card, 3G-SDI · DeckLink Mini Recorder";
    // The description contains both names, so the order of the checks matters: looking for
    // DeckLink first would show this network source as a card.
    QTest::newRow("NDI wins over a card's name") << "camera:ndi" << "" << "NDI · NDI Webcam Input (DeckLink)";
    QTest::newRow("a USB camera") << "camera:usb" << "" << "Camera (USB) · HD Webcam";
    QTest::newRow("SRT") << "network:srt://host:9000" << "" << "SRT";
    QTest::newRow("NMOS") << "network:nmos:abc-123" << "" << "NMOS receiver abc-123";
    QTest::newRow("SDP") << "network:/streams/cam.sdp" << "" << "ST 2110 / AES67 (SDP)";
    // A text supplied by the receiver replaces whatever would be worked out from the id.
    QTest::newRow("the receiver's own text") << "network:rtmp://x" << "RTMP, 2 ms" << "RTMP, 2 ms";
    QTest::newRow("a screen") << "screen:0" << "" << "Screen";
    QTest::newRow("a file") << "video:/a.mp4" << "" << "File";
    QTest::newRow("a page") << "web:https://x" << "" << "Web page";
}

void TestVideoSignalsPage::links()
{
    QFETCH(QString, id);
    QFETCH(QString, linkText);
    QFETCH(QString, link);
    Page p;
    DiagnosticsWindow::InputSignal s = signalOf(id);
    s.linkText = linkText;
    p.run(s, {});
    QCOMPARE(p.cell(0, 2), link);
    QCOMPARE(p.cell(0, 4), QStringLiteral("1080p50"));
    QCOMPARE(p.cell(0, 5), QStringLiteral("16:9  1920×1080"));
}

void TestVideoSignalsPage::blackAlertsOncePerRunOnAir()
{
    Page p;
    const QString id = QStringLiteral("camera:c");
    p.picture = filled(qRgb(0, 0, 0));
    // The refreshes are at 1000 and 2000, so the black run is one second old and the input still
    // reads good.
    p.run(signalOf(id), {id, QStringLiteral("Cam A"), true, false}, 2); // black since the first, 1 s old
    QCOMPARE(p.cell(0, 3), QStringLiteral("● good"));
    p.run(signalOf(id), {id, QStringLiteral("Cam A"), true, false}); // 2 s: black
    QCOMPARE(p.cell(0, 3), QStringLiteral("● BLACK"));
    QCOMPARE(p.alerts.size(), 1);
    QCOMPARE(p.alerts[0].text, QStringLiteral("Cam A sends a black picture."));
    QCOMPARE(p.alerts[0].key, id);
    // Three more black refreshes belong to the same run and must stay silent.
    p.run(signalOf(id), {id, QStringLiteral("Cam A"), true, false}, 3);
    QCOMPARE(p.alerts.size(), 1); // one alert a run
    p.picture = moving(1);
    // One moving picture ends the run. The three black refreshes after it reach two seconds again,
    // and that gives the second alert.
    p.run(signalOf(id), {id, QStringLiteral("Cam A"), true, false});
    p.picture = filled(qRgb(0, 0, 0));
    p.run(signalOf(id), {id, QStringLiteral("Cam A"), true, false}, 3);
    QCOMPARE(p.alerts.size(), 2); // a new run
    Page ready;
    ready.picture = filled(qRgb(0, 0, 0));
    // With both flags false the state still turns to BLACK, but no alert goes out.
    ready.run(signalOf(id), {id, QStringLiteral("Cam B"), false, false}, 4);
    QCOMPARE(ready.cell(0, 3), QStringLiteral("● BLACK"));
    QVERIFY(ready.alerts.isEmpty()); // neither on Program nor in Preview
}

void TestVideoSignalsPage::frozenOnlyForCamerasAndStreams()
{
    for (const char *id : {"camera:c", "network:srt://a", "screen:0", "video:/a.mp4"}) {
        Page p;
        // A plain colour that is far from black, so the black check cannot answer before the one
        // for a still picture.
        p.picture = filled(qRgb(120, 60, 30));
        const QString key = QLatin1String(id);
        p.run(signalOf(key), {key, QStringLiteral("In"), false, true}, 4); // still since the second: 3 s at the fifth
        // A still screen, file or page is normal, so it reads "still picture" and raises no alert.
        // A camera or stream that stands still for three seconds is reported as frozen.
        const bool watched = key.startsWith(QLatin1String("camera")) || key.startsWith(QLatin1String("network"));
        QCOMPARE(p.cell(0, 3), QStringLiteral("● good"));
        p.run(signalOf(key), {key, QStringLiteral("In"), false, true});
        QCOMPARE(p.cell(0, 3), watched ? QStringLiteral("● FROZEN") : QStringLiteral("● still picture"));
        QCOMPARE(p.alerts.size(), watched ? 1 : 0);
        if (watched)
            QCOMPARE(p.alerts[0].text, QStringLiteral("The picture of In does not move."));
    }
}

void TestVideoSignalsPage::programmeAndEncoderRows()
{
    Page p;
    // Even without inputs the programme and encoder rows are there. No programme picture has come
    // yet, hence "not updating".
    p.page.refresh({}, {});
    QCOMPARE(p.table->rowCount(), 2);
    QCOMPARE(p.cell(0, 0), QStringLiteral("Program out"));
    QCOMPARE(p.cell(0, 3), QStringLiteral("● not updating"));
    QCOMPARE(p.cell(1, 0), QStringLiteral("Broadcast / recording"));
    QCOMPARE(p.cell(1, 3), QStringLiteral("● off"));
    // Four pictures 40 ms apart give the page something to work out a rate from.
    for (int i = 0; i < 4; ++i) {
        p.now += 40;
        p.page.setProgramPicture(filled(qRgb(0, 0, 0)));
    }
    p.page.setEncoderState(true, 50, 6000, 7, QStringLiteral("nvenc"));
    // The refreshes fall at 1160, 2160 and 3160, so the third is two seconds after the first and
    // the programme reads BLACK. A new picture before each later refresh keeps the row from
    // falling back to "not updating".
    for (int s = 0; s < 3; ++s) {
        p.page.refresh({}, {});
        p.now += 1000;
        p.page.setProgramPicture(filled(qRgb(0, 0, 0)));
    }
    QCOMPARE(p.cell(0, 3), QStringLiteral("● BLACK"));
    QVERIFY(p.cell(0, 6) != QStringLiteral("—")); // a rate is shown
    QCOMPARE(p.alerts.size(), 1);
    QCOMPARE(p.alerts[0].text, QStringLiteral("Program is black."));
    QCOMPARE(p.alerts[0].key, QStringLiteral("program"));
    QCOMPARE(p.cell(1, 2), QStringLiteral("nvenc"));
    QCOMPARE(p.cell(1, 7), QStringLiteral("7"));
    QCOMPARE(p.cell(1, 12), QStringLiteral("6000 kbit/s"));
    // A dropped total that fell from 7 to 2 cannot be the same run. It is taken as a new one, and
    // its 2 drops are shown instead of a negative difference.
    p.page.setEncoderState(true, 50, 6000, 2, QStringLiteral("nvenc")); // a new run counts in full
    p.page.refresh({}, {});
    QCOMPARE(p.cell(1, 7), QStringLiteral("2"));
}

// A studio with no scene has nothing on air: its black programme is said
// plainly; the alert comes once a scene has been black on Program its while.
void TestVideoSignalsPage::blackProgramAlertsOnlyWithASceneOnIt()
{
    Page p;
    bool scene = false;
    p.page.sceneOnProgram = [&scene] { return scene; };
    // Each second is 25 pictures 40 ms apart and then one refresh, so the programme is up to date
    // each time its state is judged.
    const auto blackSeconds = [&p](int seconds) {
        for (int s = 0; s < seconds; ++s) {
            for (int i = 0; i < 25; ++i) {
                p.now += 40;
                p.page.setProgramPicture(filled(qRgb(0, 0, 0)));
            }
            p.page.refresh({}, {});
        }
    };
    blackSeconds(10);
    QCOMPARE(p.cell(0, 3), QStringLiteral("● no scene on Program"));
    QVERIFY(p.alerts.isEmpty());
    scene = true;
    // The ten black seconds without a scene must not count. If they did, BLACK and its alert would
    // come in this first second.
    blackSeconds(1);
    QVERIFY(p.cell(0, 3) != QStringLiteral("● BLACK"));
    QVERIFY(p.alerts.isEmpty());
    blackSeconds(2);
    QCOMPARE(p.cell(0, 3), QStringLiteral("● BLACK"));
    QCOMPARE(p.alerts.size(), 1);
    QCOMPARE(p.alerts[0].text, QStringLiteral("Program is black."));
}

void TestVideoSignalsPage::countersReset()
{
    Page p;
    DiagnosticsWindow::InputSignal s = signalOf(QStringLiteral("network:srt://a"));
    // brokenTotal is a running total: the first reading, 10, is the baseline, and 13 later gives
    // 3. missedSinceLast is a count for one refresh and is added up.
    s.brokenTotal = 10;
    p.run(s, {});
    s.missedSinceLast = 4;
    s.brokenTotal = 13;
    p.run(s, {});
    QCOMPARE(p.cell(0, 7), QStringLiteral("4"));
    QCOMPARE(p.cell(0, 8), QStringLiteral("3"));
    p.page.setEncoderState(true, 50, 6000, 9, {});
    p.page.resetCounters();
    // The missed count has to go back to 0 here, or this refresh would add 4 again. brokenTotal
    // stays at 13, which the reset has taken as the new baseline.
    s.missedSinceLast = 0;
    p.run(s, {});
    QCOMPARE(p.cell(0, 7), QStringLiteral("0"));
    QCOMPARE(p.cell(0, 8), QStringLiteral("0"));
    QCOMPARE(p.cell(1 + 0, 7), QStringLiteral("—")); // the programme row has no counters
    // The reset also covers the encoder: its 9 drops are now the baseline, so the row shows 0.
    QCOMPARE(p.cell(2, 7), QStringLiteral("0"));
}

void TestVideoSignalsPage::lipSync_data()
{
    QTest::addColumn<qint64>("soundMs");
    QTest::addColumn<double>("rise");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("offered");
    // The flash comes at 3000 ms, so a sound at 2880 is 120 ms early. This is the one case with a
    // button, because holding back the sound can correct it.
    QTest::newRow("sound 120 ms first") << qint64(2880) << 0.8 << "The sound comes 120 ms before the picture." << true;
    // An offset of 25 ms either way still counts as together. The sign in the message tells the
    // side: negative when the sound is first.
    QTest::newRow("25 ms later is together") << qint64(3025) << 0.8 << "Picture and sound are together (25 ms)." << false;
    QTest::newRow("25 ms first is together") << qint64(2975) << 0.8 << "Picture and sound are together (-25 ms)." << false;
    // Delaying the sound of this input would make a late sound later still, so the row gets advice
    // and no button.
    QTest::newRow("sound later") << qint64(3300) << 0.8
                                 << "The sound comes 300 ms after the picture: delay the other sources' sound, or check "
                                    "the camera's own delay."
                                 << false;
    // The times equal those of the first row, but the level only goes from 0.01 to 0.06, too small
    // a step to pass for a clap.
    QTest::newRow("no clear clap") << qint64(2880) << 0.05
                                   << "No clear clap was found. Clap once, closer to the camera and the microphone, "
                                      "and try again."
                                   << false;
}

// A picture that stirs a little every tick and flashes white at 3 s; a sound
// that steps up at soundMs.
void TestVideoSignalsPage::lipSync()
{
    QFETCH(qint64, soundMs);
    QFETCH(double, rise);
    QFETCH(QString, message);
    QFETCH(bool, offered);
    Page p;
    const QString id = QStringLiteral("camera:usb");
    QList<QPair<QString, int>> delays;
    qint64 start = 0;
    // Between flashes the upper left quarter switches between grey 100 and 104 every 15 ms. This
    // small movement stands for camera noise, and the measurement must not take it for the clap.
    p.page.pictureSource = [&p, &start](const QString &) {
        const qint64 t = p.now - start;
        QImage image = filled(qRgb(100, 100, 100));
        if (t >= 3000 && t < 3045)
            image.fill(Qt::white);
        else if ((t / 15) % 2)
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 160; ++x)
                    image.setPixel(x, y, qRgb(104, 104, 104));
        return image;
    };
    p.page.soundLevel = [&p, &start, soundMs, rise](const QString &) {
        return float(p.now - start >= soundMs ? 0.01 + rise : 0.01);
    };
    p.page.addSoundDelay = [&delays](const QString &key, int ms) { delays.append({key, ms}); };
    // Started before any refresh, the page knows no inputs yet and has to say so instead of
    // measuring.
    p.page.startLipSync();
    QCOMPARE(p.page.lipSyncMessage(), QStringLiteral("No camera or stream with sound is running."));
    p.run(signalOf(id), {id, QStringLiteral("Cam"), true, false});
    QCOMPARE(p.page.lipSyncInputs()->count(), 1);
    // Set after the refresh, which moves the clock, so that the flash and the sound step are
    // counted from the moment the measurement starts.
    start = p.now;
    p.page.startLipSync();
    for (qint64 t = 0; t < 10000 + 5; t += 5) { // finer than the timer, so offsets land on the millisecond
        p.now = start + t;
        p.page.lipSyncTick();
    }
    QCOMPARE(p.page.lipSyncMessage(), message);
    // isHidden() is asked because the page is never shown: isVisible() would be false for the
    // button in every row.
    QCOMPARE(!p.page.lipSyncDelayButton()->isHidden(), offered);
    if (offered) {
        QCOMPARE(p.page.lipSyncDelayButton()->text(), QStringLiteral("Delay the sound by 120 ms"));
        p.page.applyLipSyncDelay();
        // The delay goes out once, with the id of the input as its key. The extra parentheses keep
        // the commas from splitting the macro's arguments.
        QCOMPARE(delays, (QList<QPair<QString, int>>{{id, 120}}));
        QCOMPARE(p.page.lipSyncMessage(), QStringLiteral("The sound of this input now waits 120 ms longer."));
    }
}

void TestVideoSignalsPage::report()
{
    Page p;
    QTemporaryDir dir;
    p.run(signalOf(QStringLiteral("camera:usb")), {});
    QVERIFY(p.page.writeReport(dir.filePath(QStringLiteral("video.txt"))));
    QFile f(dir.filePath(QStringLiteral("video.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines[0], QStringLiteral("JORV Tremola - Video report"));
    QCOMPARE(lines[2], QString());
    QVERIFY(lines[3].startsWith(QStringLiteral("Input | Where | Link | State")));
    // Four lines up to and including the column heads, three rows, and the empty piece after the
    // last newline.
    QCOMPARE(lines.size(), 4 + 3 + 1);
    // Twelve separators in the heading and in each row mean thirteen columns, so an empty value
    // still has to keep its place.
    for (int i = 3; i < 7; ++i)
        QCOMPARE(lines[i].count(QStringLiteral(" | ")), 12);
    QVERIFY(lines[5].startsWith(QStringLiteral("Program out | Output | Studio | ● not updating")));
    QVERIFY(lines[6].startsWith(QStringLiteral("Broadcast / recording")));
    // A missing folder makes the write return false. It is not created.
    QVERIFY(!p.page.writeReport(dir.filePath(QStringLiteral("no/such/video.txt"))));
}

QTEST_MAIN(TestVideoSignalsPage)
#include "tst_videosignalspage.moc"
