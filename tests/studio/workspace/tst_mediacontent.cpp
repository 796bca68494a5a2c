// The video and audio players of the panels, on files the test makes: the
// list and its bounds, settings, transport, time texts, loops, drops, and
// real playback showing frames and running to the end.
#include "studio/workspace/mediacontent.h"
#include "studio/workspace/pictureview.h"

#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QApplication>
#include <QAudioOutput>
#include <QJsonArray>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

// Drives MediaContent, as kind 4 for video and kind 5 for audio, on a short clip and a tone that
// initTestCase makes before the other slots run. Some tests only read the state after
// construction; the playing ones start real playback and wait with QTRY macros, which keep the
// event loop turning while frames, errors and status changes arrive. One test starts this same
// program as a child process with a changed environment, which is why main passes the command line
// on to Qt Test. The tests share only the generated files, and each builds its own players.
class TestMediaContent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void timeText_data();
    void timeText();
    void settingsAndIndexBounds_data();
    void settingsAndIndexBounds();
    void previousAndNext();
    void playsAVideoToTheEnd();
    void loops();
    void missingFile();
    void drops();
    void deleteKeyAndHiding();
    void playsWithoutASoundOutput();

private:
    // A member, so the generated files' folder lasts as long as the test object. The two paths
    // below stay empty until initTestCase fills them.
    testsupport::TempDataDir m_dir;
    QString m_video;
    QString m_sound;
};

namespace {

// Finds a tool button anywhere below the widget by its exact text. Null is a useful answer: one
// test uses it to show that the audio player has no list button.
QToolButton *button(QWidget &w, const QString &text)
{
    for (QToolButton *b : w.findChildren<QToolButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The content as a drop target, without a drag session of the window system.
struct DropTarget : MediaContent
{
    using MediaContent::MediaContent;
    // Sends the two events a real drop would bring, in their order. The events only point to the
    // mime data, so it has to live until both handlers return. QVERIFY leaves this function alone
    // when it fails; the calling test goes on with the failure recorded.
    void drop(const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dragEnterEvent(&enter);
        // Holds for web addresses too: entering is accepted, and the choice of files is made at
        // the drop.
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropEvent(&event);
    }
};

} // namespace

// Qt Test runs this first and skips the other tests if it fails, so they can rely on both files
// being there.
void TestMediaContent::initTestCase()
{
    m_video = m_dir.filePath("clip.mp4");
    testsupport::VideoSpec clip;
    clip.frames = 20;
    clip.withTone = true;
    // Each frame is the same plain red, so playsAVideoToTheEnd can check whichever frame it
    // happens to catch.
    clip.painter = [](int) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        return image;
    };
    QString why;
    QVERIFY2(testsupport::makeVideo(m_video, clip, &why), qPrintable(why));
    m_sound = m_dir.filePath("tone.wav");
    QVERIFY2(testsupport::makeToneWav(m_sound, 440, 0.6, 0.3, 48000, 2, &why), qPrintable(why));
}

void TestMediaContent::timeText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // Parts of a second are cut off, not rounded: 59999 ms stays 00:59 and does not become 01:00.
    QTest::newRow("59 999") << qint64(59999) << "00:59";
    QTest::newRow("61 000") << qint64(61000) << "01:01";
    // The hours appear only from 3600 s on and without a leading zero, while minutes and seconds
    // keep two digits.
    QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
    QTest::newRow("10 h 2 min 3 s") << qint64(36123000) << "10:02:03";
    // A time below zero is shown as zero.
    QTest::newRow("negative") << qint64(-5000) << "00:00";
}

void TestMediaContent::timeText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(MediaContent::timeText(ms), text);
}

void TestMediaContent::settingsAndIndexBounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("current");
    // The index is pulled into the list's range: 9 becomes 2, the last of three, and -4 becomes 0.
    QTest::newRow("9 of 3") << 9 << 2;
    QTest::newRow("-4") << -4 << 0;
    QTest::newRow("1") << 1 << 1;
}

void TestMediaContent::settingsAndIndexBounds()
{
    QFETCH(int, index);
    QFETCH(int, current);
    // The third file is never made. It must stay in the list and in the saved settings, marked by
    // its colour, and can even be the current one, as in the first row.
    const QJsonArray files{m_video, m_sound, m_dir.filePath("gone.mp4")};
    MediaContent c(4, {{"files", files}, {"index", index}, {"loop", true}, {"volume", 35}, {"device", "no-such"}}, nullptr);
    QCOMPARE(c.kind, 4);
    QCOMPARE(c.current(), current);
    QCOMPARE(c.list()->currentRow(), current);
    QCOMPARE(c.list()->item(current)->font().weight(), QFont::Bold);
    QCOMPARE(c.player()->source(), QUrl::fromLocalFile(files[current].toString()));
    QVERIFY(c.player()->playbackState() != QMediaPlayer::PlayingState); // loaded, not played
    // Settings hold the volume as a percentage, the audio output as a float from 0 to 1, hence the
    // tolerance.
    QVERIFY(qAbs(c.output()->volume() - 0.35) < 0.01);
    QCOMPARE(c.list()->item(2)->foreground().color(), QColor(200, 90, 80));
    QCOMPARE(c.list()->item(0)->text(), QStringLiteral("clip.mp4"));
    QCOMPARE(c.list()->item(0)->toolTip(), m_video);
    const QJsonObject saved = c.settings();
    QCOMPARE(saved.value("files").toArray(), files);
    QCOMPARE(saved.value("index").toInt(), current);
    QCOMPARE(saved.value("loop").toBool(), true);
    QCOMPARE(saved.value("volume").toInt(), 35);
    QVERIFY(saved.value("device").toString() != QStringLiteral("no-such")); // the default output instead
    QCOMPARE(c.title(), "Video player: " + c.list()->item(current)->text());
    // With no files nothing is chosen.
    MediaContent empty(5, {{"index", 3}}, nullptr);
    QCOMPARE(empty.title(), QStringLiteral("Audio player"));
    QVERIFY(empty.player()->source().isEmpty());
    QCOMPARE(empty.remainingText(), QStringLiteral("00:00"));
    QCOMPARE(empty.settings().value("volume").toInt(), 80);
    QVERIFY(!button(empty, "☰"));
}

void TestMediaContent::previousAndNext()
{
    MediaContent c(5, {{"files", QJsonArray{m_sound, m_sound}}}, nullptr);
    c.previous(); // the first file starts again
    QCOMPARE(c.current(), 0);
    c.next();
    QCOMPARE(c.current(), 1);
    // Attached only after the step from 0 to 1, so it counts just the second next(), which must do
    // nothing since loop is off.
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    c.next(); // the last: nothing
    QCOMPARE(c.current(), 1);
    QCOMPARE(changed.size(), 0);
    c.player()->stop();
}

void TestMediaContent::playsAVideoToTheEnd()
{
    MediaContent c(4, {{"files", QJsonArray{m_video}}}, nullptr);
    c.resize(480, 360);
    QCOMPARE(c.view()->message, QString()); // a file was chosen
    c.playOrPause();
    // Playback starts asynchronously, so the button's text is waited for rather than read at once.
    QTRY_COMPARE_WITH_TIMEOUT(c.playButton()->text(), QStringLiteral("⏸"), 5000);
    // The frames reach the picture view.
    QTRY_VERIFY_WITH_TIMEOUT(!c.view()->image.isNull(), 10000);
    const QColor centre = c.view()->image.pixelColor(c.view()->image.width() / 2, c.view()->image.height() / 2);
    // Video coding shifts colours a little, so the centre is compared with a tolerance of 40
    // instead of exactly.
    QVERIFY2(testsupport::colorsNear(centre, QColor(200, 30, 30), 40), qPrintable(centre.name()));
    // Without loop the single file ends, and playback stops there.
    QTRY_COMPARE_WITH_TIMEOUT(c.player()->mediaStatus(), QMediaPlayer::EndOfMedia, 10000);
    QCOMPARE(c.playButton()->text(), QStringLiteral("▶"));
    QVERIFY(c.timeLabelText().endsWith(" / 00:00"));
}

void TestMediaContent::loops()
{
    // Two files with loop on: the end of the last goes back to the first.
    MediaContent c(5, {{"files", QJsonArray{m_sound, m_sound}}, {"index", 1}, {"loop", true}}, nullptr);
    c.playOrPause();
    // It starts at index 1, the last file, so reaching 0 can only come from the wrap at its end.
    // Playing is checked separately, because choosing a file does not by itself start it.
    QTRY_COMPARE_WITH_TIMEOUT(c.current(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(c.player()->playbackState(), QMediaPlayer::PlayingState, 5000);
    c.player()->stop();
    // The audio kind counts the time left.
    MediaContent one(5, {{"files", QJsonArray{m_sound}}, {"loop", true}}, nullptr);
    QSignalSpy changed(&one, &WorkspaceContent::changed);
    one.playOrPause();
    // With one file the index stays 0 before and after the loop, so the changed signal is what
    // reveals the restart.
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 1, 10000); // played again from the start
    QCOMPARE(one.current(), 0);
    one.player()->stop();
}

void TestMediaContent::missingFile()
{
    MediaContent c(4, {{"files", QJsonArray{m_dir.filePath("gone.mp4")}}}, nullptr);
    c.playOrPause();
    // The failure arrives only after playback was asked for, so the message is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(c.view()->message, QStringLiteral("This file cannot be played"), 10000);
}

void TestMediaContent::drops()
{
    DropTarget c(5, {}, nullptr);
    QVERIFY(c.acceptDrops());
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    // Only local files are taken: a web address adds nothing and emits no changed signal.
    c.drop({QUrl("https://example.org/a.mp3")});
    QCOMPARE(c.list()->count(), 0);
    QCOMPARE(changed.size(), 0);
    // In a mixed drop the web address is passed over, and the local file still gets in, as the
    // first of the list.
    c.drop({QUrl("https://example.org/b.mp3"), QUrl::fromLocalFile(m_sound)});
    QCOMPARE(c.list()->count(), 1);
    QCOMPARE(c.player()->source(), QUrl::fromLocalFile(m_sound)); // an empty player starts the first dropped
    QTRY_COMPARE_WITH_TIMEOUT(c.player()->playbackState(), QMediaPlayer::PlayingState, 5000);
    QVERIFY(changed.size() >= 1);
    c.player()->stop();
}

void TestMediaContent::deleteKeyAndHiding()
{
    MediaContent c(5, {{"files", QJsonArray{m_sound, m_video}}}, nullptr);
    // Selects the second row while the first file is the current one, so the key must remove the
    // selected row. The spy comes afterwards and counts the removal only.
    c.list()->setCurrentRow(1);
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    QTest::keyClick(c.list(), Qt::Key_Delete);
    QCOMPARE(c.list()->count(), 1);
    QCOMPARE(changed.size(), 1);
    c.playOrPause();
    QTRY_COMPARE_WITH_TIMEOUT(c.player()->playbackState(), QMediaPlayer::PlayingState, 5000);
    c.setActive(false);
    QCOMPARE(c.player()->playbackState(), QMediaPlayer::PausedState);
    c.setActive(true);
    // Hiding pauses, but showing again does not resume; it takes the user's key, sent here to the
    // content itself and not to its list.
    QCOMPARE(c.player()->playbackState(), QMediaPlayer::PausedState);
    QTest::keyClick(&c, Qt::Key_Space);
    QCOMPARE(c.player()->playbackState(), QMediaPlayer::PlayingState);
    c.player()->stop();
}

void TestMediaContent::playsWithoutASoundOutput()
{
    // This program's playing tests again where no sound server answers: the
    // video and its sound play to the end, unheard, and the program ends as usual.
    testsupport::TempDataDir run;
    // The changes go into a copy given to the child, so the tests in this process keep their own
    // sound output.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fresh runtime folder hides sound server sockets that would be found in the usual one, and
    // PULSE_SERVER names a socket that this test never creates.
    env.insert("XDG_RUNTIME_DIR", run.subdir("run"));
    env.insert("PULSE_SERVER", "unix:" + run.filePath("no-server"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Arguments to a Qt Test program name the functions to run. This one is not among them, or
    // each child would start another.
    child.start(QCoreApplication::applicationFilePath(), {"playsAVideoToTheEnd", "drops", "deleteKeyAndHiding"});
    // Two minutes instead of QProcess's default of 30 seconds, since the child really plays its
    // files.
    QVERIFY(child.waitForFinished(120000));
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    // Catches a crash, also one while the program shuts down; the exit code below tells of failed
    // tests. The child's output serves as the message for both.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, out.constData());
    QVERIFY2(child.exitCode() == 0, out.constData());
    // The three named tests plus initTestCase and cleanupTestCase, which Qt Test counts too, make
    // 5.
    QVERIFY2(out.contains("Totals: 5 passed, 0 failed"), out.constData());
}

// Written out instead of QTEST_MAIN, because the variable must be set before Qt Multimedia loads
// its back end. A value already set from outside wins, and the child process inherits whichever
// applies.
int main(int argc, char **argv)
{
    // The GStreamer back end here lacks the decoders and the sound sink; FFmpeg's has them.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    // Built after the application and so destroyed before it.
    TestMediaContent test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mediacontent.moc"
