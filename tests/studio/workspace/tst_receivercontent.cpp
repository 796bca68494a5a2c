// The network and NDI® viewers: SRT addresses built from their fields,
// settings clamped and the passphrase kept protected, titles, Watch, the
// 33 ms hand-over, stream lines, level bars, listening, the stand-in NDI
// runtime, and FFmpeg sending SRT to a listening panel.
#include "studio/workspace/levelbars.h"
#include "studio/workspace/pictureview.h"
#include "studio/workspace/receivercontent.h"
#include "studio/workspace/soundout.h"

#include "tests/support/freeport.h"
#include "tests/support/loglines.h"
#include "tests/support/nosecretkey.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QUdpSocket>
#include <QUrl>
#include <QUrlQuery>

class TestReceiverContent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void srtAddress_data();
    void srtAddress();
    void srtSettingsClampedAndProtected();
    void plainPassphraseStillRead();
    void passphraseThatCannotBeProtected();
    void titles_data();
    void titles();
    void watch();
    void newestPictureOnly();
    void streamLines();
    void levels();
    void listening();
    void ndiViewer();
    void srtFromFfmpeg();

private:
    // A member rather than a local, so the folder that the key file path points into lasts for all
    // test functions: a passphrase protected by one panel must be readable by the next.
    testsupport::TempDataDir m_dir;
};

namespace {

// An empty string means that no hint is set, as after a picture has been handed over.
QString hint(ReceiverContent &c)
{
    return c.view()->message;
}

// SRT runs over UDP, so a free TCP port would say nothing about whether a panel can listen there.
int freeUdpPort()
{
    return testsupport::freeUdpPort();
}

} // namespace

// Qt Test runs this once, ahead of all the test functions, so both variables are set before the
// first panel is made.
void TestReceiverContent::initTestCase()
{
    qputenv("JORV_SECRET_KEY_FILE", m_dir.filePath("secret.key").toLocal8Bit());
    qputenv("NDI_RUNTIME_DIR_V6", FAKE_NDI_DIR);
}

void TestReceiverContent::srtAddress_data()
{
    // Each row must give its values in the order of these columns, and QFETCH finds them by name
    // and exact type.
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("query");
    // Without a host or a mode the panel listens. The latency setting is in milliseconds, but the
    // address carries microseconds: the default 200 becomes 200000.
    QTest::newRow("new panel listens on 9000") << QJsonObject() << "0.0.0.0" << 9000 << "mode=listener&latency=200000";
    // The blanks around the host are dropped in the address, although titles() shows that the
    // title keeps them.
    QTest::newRow("caller") << QJsonObject{{"host", " 192.168.1.20 "}, {"port", 7001}, {"mode", "caller"}, {"latency", 120}}
                            << "192.168.1.20" << 7001 << "mode=caller&latency=120000";
    // A listener binds to every interface of the machine, so a typed host does not reach the
    // address.
    QTest::newRow("listener with a host") << QJsonObject{{"host", "192.168.1.20"}, {"port", 7001}, {"mode", "listener"}, {"latency", 120}}
                                          << "0.0.0.0" << 7001 << "mode=listener&latency=120000";
    // A host without a mode makes the panel a caller. An unescaped & would start a new query item
    // and an unescaped # would cut the query off, so both are percent-encoded; ~ needs no escape.
    QTest::newRow("passphrase with & and #") << QJsonObject{{"host", "sender"}, {"passphrase", "a&b#c d~"}}
                                             << "sender" << 9000 << "mode=caller&latency=200000&passphrase=a%26b%23c%20d~";
}

void TestReceiverContent::srtAddress()
{
    QFETCH(QJsonObject, settings);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, query);
    ReceiverContent c(8, settings, nullptr);
    // Strict mode yields an empty URL for a badly escaped address, so the comparisons below would
    // fail instead of passing on a silently repaired one.
    const QUrl url(c.streamAddress(), QUrl::StrictMode);
    QCOMPARE(url.scheme(), QStringLiteral("srt"));
    QCOMPARE(url.host(), host);
    QCOMPARE(url.port(), port);
    // Fully encoded, because the default form turns some escapes back into characters and would
    // hide whether they were written.
    QCOMPARE(url.query(QUrl::FullyEncoded), query);
}

// Takes values below the ranges and a mode in the wrong case, and checks what is written back:
// port 0 becomes 1, latency 10 becomes 20. The saved object then goes into a second panel to prove
// the round trip.
void TestReceiverContent::srtSettingsClampedAndProtected()
{
    ReceiverContent c(8, {{"port", 0}, {"latency", 10}, {"mode", "Listener"}, {"passphrase", "s3cret pass"}}, nullptr);
    const QJsonObject saved = c.settings();
    QCOMPARE(saved.value("port").toInt(), 1);
    QCOMPARE(saved.value("latency").toInt(), 20);
    QCOMPARE(saved.value("mode").toString(), QStringLiteral("caller")); // the comparison is exact
    QCOMPARE(saved.value("host").toString(), QString());
    // Never in clear, and read back the same.
    const QString stored = saved.value("passphrase").toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains("s3cret"));
    // Also rules out a passphrase that is merely base64-encoded, which the plain text search above
    // would miss.
    QVERIFY(!QByteArray::fromBase64(stored.toLatin1()).contains("s3cret"));
    ReceiverContent again(8, saved, nullptr);
    QVERIFY(again.streamAddress().contains("passphrase=s3cret%20pass"));
    // No passphrase is stored as an empty string, so a reader can tell "none" from a protected
    // one.
    QCOMPARE(ReceiverContent(8, {}, nullptr).settings().value("passphrase").toString(), QString());
    QCOMPARE(c.title(), QStringLiteral("SRT player"));
}

// A passphrase in clear is used as it stands, and the next settings() call writes it in protected
// form. The passphrase is the last item of the query, which is why endsWith() is enough.
void TestReceiverContent::plainPassphraseStillRead()
{
    ReceiverContent c(8, {{"host", "h"}, {"passphrase", "typed-in-clear"}}, nullptr);
    QVERIFY(c.streamAddress().endsWith("passphrase=typed-in-clear"));
    QVERIFY(!c.settings().value("passphrase").toString().contains("typed-in-clear"));
}

// Stores one passphrase while the key works, types another, then takes the key away before saving.
// The order matters: the panel has to read the old passphrase before the key goes, and the log is
// emptied just before settings() so that only its own lines are counted.
void TestReceiverContent::passphraseThatCannotBeProtected()
{
    const QJsonObject before = ReceiverContent(8, {{"host", "h"}, {"passphrase", "old pass"}}, nullptr).settings();
    QJsonObject saved;
    {
        ReceiverContent c(8, before, nullptr);
        // The panel has other line edits too; the passphrase field is told apart by its echo mode.
        QLineEdit *edit = nullptr;
        for (QLineEdit *e : c.findChildren<QLineEdit *>())
            if (e->echoMode() == QLineEdit::Password)
                edit = e;
        QVERIFY(edit);
        edit->setText(QStringLiteral("new pass"));
        // Lives only to the end of this block, so the key is back when the last panel reads the
        // stored passphrase.
        testsupport::NoSecretKey noKey;
        QVERIFY(noKey.isValid());
        testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
        log.taken(); // what was logged before the test
        saved = c.settings();
        // Refused: the passphrase stored before stays, and the panel and the event log say why.
        QCOMPARE(saved.value("passphrase"), before.value("passphrase"));
        QVERIFY2(hint(c).startsWith("Not stored, so it lasts only until the studio closes: ")
                     && hint(c).contains(noKey.folder()),
                 qPrintable(hint(c)));
        QVERIFY(c.streamAddress().endsWith("passphrase=new%20pass")); // still used until the studio closes
        const QStringList lines = log.taken().filter("Workspace: The passphrase");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith("2 Workspace: The passphrase of a receiver was not stored, the one stored "
                                          "before is kept: "),
                 qPrintable(lines.first()));
        QVERIFY(!lines.first().contains("pass "));
    }
    // The next start has the passphrase stored before.
    QVERIFY(ReceiverContent(8, saved, nullptr).streamAddress().endsWith("passphrase=old%20pass"));
}

void TestReceiverContent::titles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QString>("title");
    // Only host and port reach the title; the path and the query, which may hold a token, are left
    // out.
    QTest::newRow("rtsp host and port") << 7 << QJsonObject{{"address", "rtsp://cam.local:8554/live/main?token=1"}}
                                        << "RTSP viewer: cam.local:8554";
    // Text without a host is shown itself, cut at the question mark.
    QTest::newRow("rtsp without a host") << 7 << QJsonObject{{"address", "studio camera?x=1"}} << "RTSP viewer: studio camera";
    QTest::newRow("rtsp empty") << 7 << QJsonObject() << "RTSP viewer";
    QTest::newRow("stream without port") << 6 << QJsonObject{{"address", "https://cdn.example.org/live.m3u8"}}
                                         << "Stream player: cdn.example.org";
    // The typed blank is kept, hence two blanks after the colon.
    QTest::newRow("srt host as typed") << 8 << QJsonObject{{"host", " far.example.org"}} << "SRT player:  far.example.org";
    QTest::newRow("ndi source") << 9 << QJsonObject{{"source", "A-cam"}} << "NDI® viewer: A-cam";
}

void TestReceiverContent::titles()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, settings);
    QFETCH(QString, title);
    ReceiverContent c(kind, settings, nullptr);
    QCOMPARE(c.kind, kind);
    QCOMPARE(c.title(), title);
}

// watch() takes the text of the field, stores it and announces the change; whether reception
// starts depends on the address being usable and the panel being active. The steps go through a
// bad address, a good one while inactive, activation and release.
void TestReceiverContent::watch()
{
    ReceiverContent c(6, {}, nullptr);
    QCOMPARE(hint(c), QStringLiteral("Enter the address and press Watch"));
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    auto *edit = c.findChild<QLineEdit *>();
    edit->setText("not an address at all");
    c.watch();
    QCOMPARE(hint(c), QStringLiteral("This address cannot be watched. Check how it is written."));
    // The change is announced even for an address that cannot be watched, since it is stored all
    // the same.
    QCOMPARE(changed.size(), 1);
    c.setActive(true);
    QVERIFY(!c.isReceiving());
    QCOMPARE(c.settings().value("address").toString(), QStringLiteral("not an address at all"));
    // Watch while inactive only stores the address; the next show starts it.
    c.setActive(false);
    edit->setText("  srt://127.0.0.1:9?mode=caller");
    c.watch();
    QCOMPARE(changed.size(), 2);
    QVERIFY(!c.isReceiving());
    QCOMPARE(hint(c), QString());
    // Stored with its leading blanks as typed, yet the address still starts below.
    QCOMPARE(c.settings().value("address").toString(), QStringLiteral("  srt://127.0.0.1:9?mode=caller"));
    c.setActive(true);
    QVERIFY(c.isReceiving());
    // Read straight after activation, before any event is processed, so a failed connection cannot
    // have replaced the hint yet.
    QCOMPARE(hint(c), QStringLiteral("Connecting..."));
    c.release();
    QVERIFY(!c.isReceiving());
}

// onPicture(), onState() and onStreamLine() only leave their news behind, and refresh() brings it
// to the view. Two pictures before one refresh() therefore show only the second.
void TestReceiverContent::newestPictureOnly()
{
    ReceiverContent c(6, {}, nullptr);
    QImage first(8, 8, QImage::Format_RGB32);
    first.fill(Qt::red);
    QImage second(8, 8, QImage::Format_RGB32);
    second.fill(Qt::green);
    c.onPicture(first);
    c.onPicture(second);
    c.refresh();
    QCOMPARE(c.view()->image.pixelColor(1, 1), QColor(Qt::green));
    QCOMPARE(hint(c), QString());
    // Lost after a picture, and before any.
    c.onState(false);
    c.refresh();
    QCOMPARE(hint(c), QStringLiteral("The signal was lost. Waiting for it to come back..."));
    // A second panel is needed because the first has had a picture, and the wording for a lost
    // signal depends on that.
    ReceiverContent fresh(7, {}, nullptr);
    fresh.onState(false);
    fresh.refresh();
    QCOMPARE(hint(fresh), QStringLiteral("No signal yet. Waiting..."));
    // The stream line becomes the caption of the network kinds.
    fresh.onStreamLine("RTSP · 640×360 · 25 fps · h264 · 800 kb/s");
    fresh.refresh();
    QCOMPARE(fresh.view()->caption, QStringLiteral("RTSP · 640×360 · 25 fps · h264 · 800 kb/s"));
}

void TestReceiverContent::streamLines()
{
    // An empty sound part is left out together with its separator, and a whole frame rate is
    // written without decimals.
    QCOMPARE(ReceiverContent::streamLineOf("SRT", 1280, 720, false, 25, "h264", 2500, ""),
             QStringLiteral("SRT · 1280×720 · 25 fps · h264 · 2500 kb/s"));
    // The true flag marks interlaced video and puts an "i" after the height.
    QCOMPARE(ReceiverContent::streamLineOf("RTMP", 1920, 1080, true, 29.97, "h264", 6000, "aac 48000 Hz 2 ch"),
             QStringLiteral("RTMP · 1920×1080i · 29.97 fps · h264 · 6000 kb/s · aac 48000 Hz 2 ch"));
}

void TestReceiverContent::levels()
{
    ReceiverContent c(6, {}, nullptr);
    // Two interleaved pairs, left then right. The bar takes the largest magnitude of a side: 1.0
    // on the left, 0.001 on the right, and 20·log10(0.001) is -60 dB, the bottom of the scale.
    const float loud[] = {1.0f, -0.001f, 0.2f, 0.0005f};
    c.onSound(loud, 2);
    c.refresh();
    QCOMPARE(c.levels()->left, 1.0);
    QVERIFY(c.levels()->right < 1e-6); // -60 dBFS (as near as a float holds it) and below
    c.refresh(); // the sound stopped: the bar falls
    // Each refresh() without new sound multiplies the bar by 0.85: 1.0, 0.85, 0.7225.
    QVERIFY(qAbs(c.levels()->left - 0.85) < 1e-9);
    c.refresh();
    QVERIFY(qAbs(c.levels()->left - 0.85 * 0.85) < 1e-9);
    QCOMPARE(c.levels()->width(), 16);
    LevelBars alone;
    alone.resize(16, 100);
    alone.left = 1;
    alone.right = 0.5;
    // grab() renders the widget without showing it, so the pixels can be read with no window open.
    const QImage bars = alone.grab().toImage();
    QCOMPARE(bars.pixelColor(0, 50), QColor(8, 10, 14));
    QCOMPARE(bars.pixelColor(10, 20), QColor(8, 10, 14)); // the right bar is half high
    QVERIFY(bars.pixelColor(10, 80).green() > 150);
    QVERIFY(bars.pixelColor(3, 1).red() > 200); // red near the top
}

void TestReceiverContent::listening()
{
    ReceiverContent c(6, {}, nullptr);
    // Picked as the last tool button among the children, so a tool button added after it would
    // break this test.
    auto *listen = c.findChildren<QToolButton *>().last();
    QCOMPARE(listen->text(), QStringLiteral("🔈"));
    listen->setChecked(true);
    QCOMPARE(listen->text(), QStringLiteral("🔊"));
    QVERIFY(c.hasSoundOut());
    const float sound[] = {0.1f, 0.1f, 0.2f, 0.2f};
    // Two pairs per call make 120000 samples in all, far above the limit, so the queue has to drop
    // some.
    for (int i = 0; i < 30000; ++i)
        c.onSound(sound, 2);
    QVERIFY(c.soundOut()->queued() <= 48000); // at most half a second is kept
    listen->setChecked(false);
    QVERIFY(!c.hasSoundOut());
    listen->setChecked(true);
    QVERIFY(c.soundOut()->queued() < 48000); // a fresh one, without the old queue
    // Nothing has been fed since the restart, so the figure cannot come from the queue alone.
    QVERIFY(c.soundOut()->bytesAvailable() >= 4096);
}

void TestReceiverContent::ndiViewer()
{
    // A new viewer with an empty source looks at once.
    ReceiverContent c(9, {}, nullptr);
    QCOMPARE(hint(c), QStringLiteral("Looking for NDI® sources..."));
    // The search runs in the background; this macro keeps processing events until the hint changes
    // or the time is up.
    QTRY_COMPARE_WITH_TIMEOUT(hint(c), QStringLiteral("Choose a source and press Watch"), 8000);
    QCOMPARE(c.sourceBox()->count(), 3);
    QCOMPARE(c.sourceBox()->itemText(0), QStringLiteral("A-cam"));
    c.sourceBox()->setCurrentText("A-cam");
    c.setActive(true);
    // The panel is already active, so watch() starts reception at once instead of leaving it to
    // the next activation.
    c.watch();
    QVERIFY(c.isReceiving());
    QTRY_VERIFY_WITH_TIMEOUT(!c.view()->image.isNull(), 5000);
    QCOMPARE(c.view()->image.pixel(1, 1), qRgb(0, 0, 255));
    QCOMPARE(c.view()->caption, QStringLiteral("NDI® · 4×4"));
    QCOMPARE(c.settings(), (QJsonObject{{"source", "A-cam"}}));
    // A typed name stays when the search ends.
    c.sourceBox()->setCurrentText("studio-x");
    c.findNdi();
    // Waits for the end of the search and not for one particular result, as only the typed name
    // matters here.
    QTRY_VERIFY_WITH_TIMEOUT(hint(c) != QStringLiteral("Looking for NDI® sources..."), 8000);
    QCOMPARE(c.sourceBox()->currentText(), QStringLiteral("studio-x"));
    c.release();
}

void TestReceiverContent::srtFromFfmpeg()
{
    // A listening panel on a free port, and FFmpeg calling it with colour bars and a tone.
    const int port = freeUdpPort();
    // No host is given, so the panel listens. It must be active before FFmpeg starts, because
    // FFmpeg is the caller.
    ReceiverContent c(8, {{"port", port}, {"latency", 120}}, nullptr);
    c.setActive(true);
    QVERIFY(c.isReceiving());
    QProcess ffmpeg;
    // -re sends at playing speed instead of as fast as possible, and -g 25 at 25 frames per second
    // gives a key frame each second, so decoding can begin soon after the connection.
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                            "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                            "-t", "12", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-c:a", "aac", "-f",
                            "mpegts", QStringLiteral("srt://127.0.0.1:%1?mode=caller&latency=120000").arg(port)});
    QVERIFY(ffmpeg.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!c.view()->image.isNull(), 15000);
    QCOMPARE(c.view()->image.size(), QSize(320, 240));
    QCOMPARE(hint(c), QString());
    // Only the start is compared, as the bit rate varies from run to run.
    QTRY_VERIFY_WITH_TIMEOUT(c.view()->caption.startsWith("SRT · 320×240 · 25 fps · h264"), 8000);
    QTRY_VERIFY_WITH_TIMEOUT(c.levels()->left > 0.3, 5000);
    c.setActive(false);
    QVERIFY(!c.isReceiving());
    // FFmpeg may still have part of its 12 seconds to send. Waiting for its end keeps the QProcess
    // from being destroyed while the process runs.
    ffmpeg.kill();
    ffmpeg.waitForFinished();
}

// The class with Q_OBJECT stands in this source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestReceiverContent)
#include "tst_receivercontent.moc"
