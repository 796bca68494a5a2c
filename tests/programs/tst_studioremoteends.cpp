// Far sides that go away while on Program, in the real studio program: an
// RTMP camera, an SRT caller, a camera the studio calls and a browser guest
// are ended abruptly (killed, or the guest's page left or reloaded), and the
// Program recording shows the layer under them again within a short hold, not
// their last picture (or the guest again, once back); the studio says so in
// its event log soon after. And the guest's page, when the studio's side goes
// silent, no longer says it is connected.
#include "studio/app/database.h"
#include "studio/engine/receiver.h"
#include "tests/studio/guests/guestbrowser.h"
#include "tests/studio/guests/guestdevices.h"
#include "tests/support/freeport.h"
#include "tests/support/loadbound.h"
#include "tests/support/loopbacksender.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <signal.h>

namespace {

constexpr int kFps = 30;
// How long the far side is on air before it ends.
constexpr int kOnAirMs = 6000;
// What must be left of the recording after the end: the studio's short hold
// through a drop, and two seconds to judge.
constexpr int kAfterEndMs = 9000;
// The studio's hold through a drop.
constexpr double kHoldS = 3;
// A guest's last new picture is told only by its blink: the square may have
// stood half a second before the end.
constexpr double kBlinkHalfS = 0.5;
// Room for the last picture's way onto Program, longer on a busy machine,
// where Program itself may stand still a moment.
constexpr int kRoomMs = 1000;
// A lost signal or a guest's call is told once it is seen gone: a stream after
// its short silence, a guest when its browser's checks stop (10 s).
constexpr double kToldWithinS = 15;
// Blue with a white square at the top left in the first half of every
// second, as the guest's camera blinks.
const QString kBlinkingBlue = QStringLiteral("color=c=blue:size=640x360:rate=30,drawbox=x=0:y=0:w=%1:h=%1:color=white:"
                                             "t=fill:enable='lt(mod(n,30),15)'")
                                  .arg(guestpeers::kBlinkSize);
// A stream sender's picture: the blinking blue with a grey patch at the
// bottom right a step lighter on every picture, so that the recording tells
// each new picture from one held.
const QString kStreamPicture =
    kBlinkingBlue
    + QStringLiteral(
        "[b];color=c=black:size=32x32:rate=30,format=gray,geq=lum='mod(N,6)*50'[t];[b][t]overlay=x=600:y=320");
const QPoint kStepAt(616, 336);
// How long into a drop the guest's page is read.
constexpr int kDropMs = 3000;

enum class Peer { RtmpCamera, SrtCaller, CalledCamera, Guest };
enum class Ending { Killed, PageLeft, PageReloaded };

QString firstFile(const QString &folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

} // namespace

Q_DECLARE_METATYPE(Peer)
Q_DECLARE_METATYPE(Ending)

class TestStudioRemoteEnds : public QObject
{
    Q_OBJECT
private slots:
    void endedFarSideShowsWhatLiesUnder_data();
    void endedFarSideShowsWhatLiesUnder();
    void guestPageSaysADrop_data();
    void guestPageSaysADrop();
};

void TestStudioRemoteEnds::endedFarSideShowsWhatLiesUnder_data()
{
    QTest::addColumn<Peer>("peer");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("said"); // in the studio's event log
    QTest::addColumn<bool>("back");    // the far side is on Program again at the end
    QTest::newRow("RTMP camera killed") << Peer::RtmpCamera << Ending::Killed << "No signal from Far side" << false;
    QTest::newRow("SRT caller killed") << Peer::SrtCaller << Ending::Killed << "No signal from Far side" << false;
    QTest::newRow("network camera the studio calls, killed")
        << Peer::CalledCamera << Ending::Killed << "No signal from Far side" << false;
    QTest::newRow("guest's browser killed") << Peer::Guest << Ending::Killed << "Guest 1 dropped out" << false;
    QTest::newRow("guest leaves the page") << Peer::Guest << Ending::PageLeft << "Guest 1 left." << false;
    QTest::newRow("guest reloads the page") << Peer::Guest << Ending::PageReloaded << "Guest 1 left." << true;
}

void TestStudioRemoteEnds::endedFarSideShowsWhatLiesUnder()
{
    QFETCH(Peer, peer);
    QFETCH(Ending, ending);
    QFETCH(QString, said);
    QFETCH(bool, back);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (peer == Peer::Guest
        && (chromium.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty()))
        QSKIP("chromium and chromedriver are not installed");
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", home.filePath(QStringLiteral("secret.key")).toUtf8());
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    const bool srt = peer != Peer::RtmpCamera;
    const quint16 port = peer == Peer::Guest ? guestpeers::freePort()
        : srt                                ? testsupport::freeUdpPort()
                                             : testsupport::freeTcpPort();
    QVERIFY(port > 0);
    const QString token = QStringLiteral("abcdefgh23");
    QString address;
    QString senderUrl;
    switch (peer) {
    case Peer::RtmpCamera:
        address = receiver::listenerUrl(false, port, QStringLiteral("studiocam1"), {});
        senderUrl = QStringLiteral("rtmp://127.0.0.1:%1/live/studiocam1").arg(port);
        break;
    case Peer::SrtCaller:
        address = receiver::listenerUrl(true, port, {}, {});
        senderUrl = QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(port);
        break;
    case Peer::CalledCamera:
        address = QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(port);
        senderUrl = QStringLiteral("srt://127.0.0.1:%1?mode=listener").arg(port);
        break;
    case Peer::Guest:
        address = QStringLiteral("guest:1");
        guestpeers::writeLinks(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("pelmo")),
                               QJsonObject{{QStringLiteral("port"), int(port)}, {QStringLiteral("1"), token}});
        break;
    }
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Far side"));
        db.addSource(scene, testsupport::solidLayer(Qt::red));
        db.addSource(scene, testsupport::namedLayer(SourceKind::Network, QStringLiteral("Far side"), address));
        db.setSetting(QStringLiteral("output/height"), 360);
    }

    // The called camera listens before the studio calls it.
    std::unique_ptr<QProcess> sender;
    if (peer == Peer::CalledCamera)
        sender = testsupport::startLoopbackSender(senderUrl, kStreamPicture, true);
    const int seconds = peer == Peer::Guest ? 50 : 25;
    const QString folder = home.subdir(QStringLiteral("rec"));
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--test-record"),
                  QStringLiteral("program"), QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                  QStringLiteral("0"), QStringLiteral("--quit-after"), QString::number(seconds)});
    QVERIFY(studio.waitForStarted());

    std::unique_ptr<guestpeers::Browser> browser;
    if (peer == Peer::Guest) {
        QTRY_VERIFY_WITH_TIMEOUT(
            [port] {
                QTcpSocket s;
                s.connectToHost(QStringLiteral("127.0.0.1"), port);
                return s.waitForConnected(200);
            }(),
            30000);
        const QString camera = home.filePath(QStringLiteral("camera.y4m"));
        const QString voice = home.filePath(QStringLiteral("voice.wav"));
        QVERIFY(guestpeers::writeCamera(camera, true) && guestpeers::writeVoice(voice));
        browser = std::make_unique<guestpeers::Browser>();
        QVERIFY(browser->start(chromium, QStringLiteral("en"),
                               {QStringLiteral("--allow-loopback-in-peer-connection"),
                                QStringLiteral("--use-file-for-fake-video-capture=") + camera,
                                QStringLiteral("--use-file-for-fake-audio-capture=") + voice}));
        browser->open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(port).arg(token));
        // In the call once Program, which is the guest, comes back to the page.
        QTRY_VERIFY_WITH_TIMEOUT(browser->script(QStringLiteral("return String(document.getElementById('back')"
                                                                ".videoWidth);"))
                                         .toInt()
                                     > 0,
                                 40000);
    } else if (peer != Peer::CalledCamera) {
        QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(port, srt), 20000);
        sender = testsupport::startLoopbackSender(senderUrl, kStreamPicture, srt);
    }
    QTest::qWait(kOnAirMs);
    const int saidBefore = int(testsupport::studioEventLog(home).count(said));
    const qint64 endedAt = clock.elapsed();
    if (peer != Peer::Guest) {
        testsupport::stopSender(sender); // SIGKILL: no end of stream reaches the studio
    } else if (ending == Ending::Killed) {
        for (const qint64 pid : browser->processes())
            ::kill(pid_t(pid), SIGKILL);
    } else if (ending == Ending::PageLeft) {
        browser->open(QStringLiteral("about:blank"));
    } else {
        browser->call("POST", QStringLiteral("/session/%1/refresh").arg(browser->session)); // joins again
    }
    QVERIFY2(endedAt + kAfterEndMs < seconds * 1000, qPrintable(QString::number(endedAt)));
    // The studio says so while it runs, soon after the end.
    const bool told = QTest::qWaitFor([&] { return testsupport::studioEventLog(home).count(said) > saidBefore; },
                                      int(seconds * 1000 - endedAt));
    const double toldAfterS = double(clock.elapsed() - endedAt) / 1000.0;
    QVERIFY(studio.waitForFinished(seconds * 1000 + 60000));
    QCOMPARE(studio.exitCode(), 0);
    browser.reset();

    // What the viewer of Program saw: the far side's picture while it was
    // there, then the red under it to the end, not a frozen last picture
    // (or the far side again, once it is back).
    const QString file = firstFile(folder);
    QVERIFY(!file.isEmpty());
    const QPoint at = peer == Peer::Guest ? QPoint(160, 180) : QPoint(320, 180);
    const QColor farColor = peer == Peer::Guest ? QColor(255, 0, 255) : QColor(Qt::blue);
    const QList<QColor> track = testsupport::pixelTrack(file, at);
    QVERIFY(track.size() > (kOnAirMs + kAfterEndMs) / 1000 * kFps);
    qsizetype seen = 0, last = -1;
    for (qsizetype i = 0; i < track.size(); ++i)
        if (testsupport::colorsNear(track[i], farColor, 60)) {
            ++seen;
            last = i;
        }
    // Its last picture held: from the square's last blink to the red.
    const QList<QColor> corner =
        testsupport::pixelTrack(file, QPoint(guestpeers::kBlinkSize / 2, guestpeers::kBlinkSize / 2));
    const auto white = [&corner](qsizetype i) { return testsupport::colorsNear(corner.value(i), Qt::white, 60); };
    qsizetype lastBlink = last;
    while (lastBlink > 0 && white(lastBlink) == white(lastBlink - 1))
        --lastBlink;
    // A stream's picture says which is new: its last new one, not its last blink.
    qsizetype lastNew = lastBlink;
    if (peer != Peer::Guest) {
        const QList<QColor> steps = testsupport::pixelTrack(file, kStepAt);
        lastNew = last;
        while (lastNew > 0 && testsupport::colorsNear(steps.value(lastNew), steps.value(lastNew - 1), 20))
            --lastNew;
    }
    const double heldS = double(last + 1 - lastNew) / kFps;
    const double heldAtMostS =
        kHoldS + (peer == Peer::Guest ? kBlinkHalfS : 0) + testsupport::boundUnderLoad(kRoomMs) / 1000.0;
    qInfo("far side on Program for %.1f s, its last picture held %.1f s, red for the last %.1f s; told after %.1f s",
          double(seen) / kFps, heldS, double(track.size() - 1 - last) / kFps, toldAfterS);
    QVERIFY2(seen > kFps, qPrintable(QString::number(seen)));
    QVERIFY2(lastBlink > 0, "the far side's picture never blinked");
    if (!back)
        QVERIFY2(heldS < heldAtMostS, qPrintable(QStringLiteral("%1 s, at most %2 s").arg(heldS).arg(heldAtMostS)));
    for (const QColor &c : track.mid(track.size() - 2 * kFps))
        QVERIFY2(back ? testsupport::colorsNear(c, farColor, 60) : testsupport::colorsNear(c, Qt::red, 40),
                 qPrintable(c.name()));

    QVERIFY2(told, qPrintable(testsupport::studioEventLog(home).right(3000)));
    QVERIFY2(toldAfterS < kToldWithinS, qPrintable(QString::number(toldAfterS)));
}

void TestStudioRemoteEnds::guestPageSaysADrop_data()
{
    QTest::addColumn<int>("signal"); // what befalls the studio
    QTest::newRow("studio paused, then back") << int(SIGSTOP);
    QTest::newRow("studio gone") << int(SIGKILL);
}

void TestStudioRemoteEnds::guestPageSaysADrop()
{
    QFETCH(int, signal);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromedriver")).isEmpty())
        QSKIP("chromium and chromedriver are not installed");
    testsupport::TempDataDir home;
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    const quint16 port = guestpeers::freePort();
    const QString token = QStringLiteral("abcdefgh23");
    guestpeers::writeLinks(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("pelmo")),
                           QJsonObject{{QStringLiteral("port"), int(port)}, {QStringLiteral("1"), token}});
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.addSource(db.addScene(QStringLiteral("Guest")),
                     testsupport::namedLayer(SourceKind::Network, QStringLiteral("Guest 1"),
                                             QStringLiteral("guest:1")));
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    testsupport::RunningProgram studio(QStringLiteral("Tremola"), {}, home);
    QVERIFY(studio.started());
    QVERIFY(studio.untilListening({port}, 30000));
    const QString camera = home.filePath(QStringLiteral("camera.y4m"));
    const QString voice = home.filePath(QStringLiteral("voice.wav"));
    QVERIFY(guestpeers::writeCamera(camera) && guestpeers::writeVoice(voice));
    guestpeers::Browser browser;
    QVERIFY(browser.start(chromium, QStringLiteral("en"),
                          {QStringLiteral("--allow-loopback-in-peer-connection"),
                           QStringLiteral("--use-file-for-fake-video-capture=") + camera,
                           QStringLiteral("--use-file-for-fake-audio-capture=") + voice}));
    browser.open(QStringLiteral("https://127.0.0.1:%1/g/%2#join").arg(port).arg(token));
    const auto state = [&browser] {
        return browser.script(QStringLiteral("return document.getElementById('stateText').textContent + '|' +"
                                             "document.getElementById('note').textContent;"));
    };
    const QString live = QStringLiteral("Connected to the studio|");
    QTRY_VERIFY_WITH_TIMEOUT(state().startsWith(live), 40000);
    // The studio's picture is on the page: its media flows.
    QTRY_VERIFY_WITH_TIMEOUT(
        browser.script(QStringLiteral("return String(document.getElementById('back').videoWidth);")).toInt() > 0,
        20000);

    // The studio goes silent at once, as when the way to it breaks (or it is
    // gone): its picture and sound stop reaching the page.
    const qint64 pid = studio.processId();
    QVERIFY(pid > 0);
    ::kill(pid_t(pid), signal);
    QElapsedTimer drop;
    drop.start();
    const bool changed = QTest::qWaitFor([&] { return !state().startsWith(live); }, kDropMs);
    const double saidAfterS = double(drop.elapsed()) / 1000.0;
    (void)QTest::qWaitFor([&] { return drop.elapsed() >= kDropMs; }, kDropMs);
    const QString dropped = state();
    if (signal == SIGSTOP)
        ::kill(pid_t(pid), SIGCONT);
    qInfo("%s; %d s into the drop the page says: %s",
          changed ? qPrintable(
              QStringLiteral("the page stopped saying it is connected %1 s into the drop").arg(saidAfterS, 0, 'f', 1))
                  : "the page still said it was connected",
          kDropMs / 1000, qPrintable(dropped));
    QCOMPARE(dropped, QStringLiteral("Connecting\u2026|The connection was lost. Connecting again\u2026"));
    if (signal != SIGSTOP)
        return;
    // ... and says it is back once the studio's media comes again.
    QTRY_VERIFY2_WITH_TIMEOUT(state().startsWith(live), qPrintable(state()), 20000);
    QString why;
    QVERIFY2(studio.stop(&why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestStudioRemoteEnds)
#include "tst_studioremoteends.moc"
