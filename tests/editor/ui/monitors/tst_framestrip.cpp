// The frame strip: its rows, step button and wheel on a 200-frame clip, and
// its decoding of a frame-numbered FFV1 file read back from the painted strip.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/monitors/framestrip.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <sys/stat.h>

using namespace editor;
using namespace testsupport;

namespace {

constexpr int kFileFrames = 30;

// Returns the project and writes the id of its only clip, 200 frames from timeline frame 0, to
// clip.
Project longClip(int32_t *clip)
{
    Project p;
    *clip = put(p, addFile(p, 1000), V1, 0, 200);
    return p;
}

} // namespace

// Tests that only need layout build a strip on a clip whose file is never decoded by them; the
// others use a real file. Decoding runs beside the GUI thread, so those wait for hasFrame() or
// hold the decoder back with holdDecoding() to look at its queue.
class TstFrameStrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void stepAndWheel();
    void decodesTheShownFrames_data();
    void decodesTheShownFrames();
    void nearestRowsFirst();
    void theCacheKeepsTheLatest400();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
    void windowClosesWhileTheJobHangs();

private:
    TempDataDir m_dir;
    QString m_file;
};

void TstFrameStrip::initTestCase()
{
    VideoSpec spec;
    spec.width = 160;
    spec.height = 120;
    spec.frames = kFileFrames;
    // FFV1 is lossless, so the number drawn into each frame is still exact after decoding.
    spec.codec = QStringLiteral("ffv1");
    m_file = m_dir.filePath(QStringLiteral("numbered.mkv"));
    QString error;
    QVERIFY2(makeVideo(m_file, spec, &error), qPrintable(error));
}

void TstFrameStrip::rows_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<qint64>("playhead");
    QTest::addColumn<QList<qint64>>("frames");
    // A row takes 95 px, so 600 px hold six and 497 px hold five. The playhead's row is the third
    // in both: two frames stand before it.
    QTest::newRow("six rows in 600 px") << 600 << qint64(100) << QList<qint64>{98, 99, 100, 101, 102, 103};
    QTest::newRow("five rows around 100") << 497 << qint64(100) << QList<qint64>{98, 99, 100, 101, 102};
    // Two frames before 1 would begin at −1. The window moves to begin at 0 and still fills all
    // five rows.
    QTest::newRow("near the start") << 497 << qint64(1) << QList<qint64>{0, 1, 2, 3, 4};
    // At the end the window does not move back: the rows after the last frame, 199, are left out
    // and three remain.
    QTest::newRow("at the end") << 497 << qint64(199) << QList<qint64>{197, 198, 199};
    QTest::newRow("past the end clamps") << 497 << qint64(500) << QList<qint64>{197, 198, 199};
}

void TstFrameStrip::rows()
{
    QFETCH(int, height);
    QFETCH(qint64, playhead);
    QFETCH(QList<qint64>, frames);
    int32_t clip = 0;
    FrameStrip strip;
    strip.resize(150, height);
    strip.setProject(longClip(&clip));
    strip.setClip(clip);
    strip.setPlayhead(playhead);
    // The strip is 150 px wide and the picture 138; at 16:9 its height is 77.6, cut to 77.
    QCOMPARE(strip.thumbSize(), QSize(138, 77));
    QCOMPARE(strip.framesShown(), frames);
    const QList<FrameStrip::Row> rows = strip.rows();
    // The distance from row to row is the 77 px picture and 18 px below it.
    QCOMPARE(rows.at(1).rect.top() - rows.at(0).rect.top(), 95.0);
    QSignalSpy seeks(&strip, &FrameStrip::seekRequested);
    // 8 px under the last picture is still inside that row's 18 px, so the click must seek to the
    // row's frame.
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPointF(70, rows.last().rect.bottom() + 8).toPoint());
    QCOMPARE(seeks.size(), 1);
    QCOMPARE(seeks.last().at(0).toLongLong(), frames.last());
}

void TstFrameStrip::stepAndWheel()
{
    int32_t clip = 0;
    FrameStrip strip;
    strip.resize(150, 600);
    strip.setProject(longClip(&clip));
    strip.setClip(clip);
    strip.setPlayhead(3);
    QStringList texts{strip.stepText()};
    // Four clicks go once round the steps and come back to the first.
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(150 - 30, 10));
        texts << strip.stepText();
    }
    QCOMPARE(texts, (QStringList{"×1", "×2", "×5", "1 s", "×1"}));
    strip.setStep(50);
    // A step that the button does not offer can be set too. At 25 frames a second 50 frames read
    // as 2 s.
    QCOMPARE(strip.stepText(), QStringLiteral("2 s"));
    strip.setStep(5);
    QSignalSpy seeks(&strip, &FrameStrip::seekRequested);
    // 120 is one notch of a usual wheel. Turning up goes back in time, one step per notch.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(70, 100), strip.mapToGlobal(QPointF(70, 100)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&strip, &e);
    };
    wheel(120);
    // The strip only asks for a seek and keeps its own playhead until setPlayhead(). This request
    // therefore counts from 3, not from the 0 asked for before: 3 + 2 × 5 = 13.
    wheel(-240);
    strip.setPlayhead(40);
    wheel(120);
    QCOMPARE(seeks.size(), 3);
    // 3 − 5 would be −2; the request stops at the first frame.
    QCOMPARE(seeks.at(0).at(0).toLongLong(), 0);
    QCOMPARE(seeks.at(1).at(0).toLongLong(), 13);
    QCOMPARE(seeks.at(2).at(0).toLongLong(), 35);
}

void TstFrameStrip::decodesTheShownFrames_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("an absolute path") << false;
    QTest::newRow("a path relative to the project folder") << true;
}

void TstFrameStrip::decodesTheShownFrames()
{
    QFETCH(bool, relative);
    Project p = filmProject(relative ? QStringLiteral("numbered.mkv") : m_file, QSize(160, 120), kFileFrames, false);
    FrameStrip strip;
    strip.resize(150, 600);
    strip.setMediaFolder(relative ? m_dir.path() : QString());
    strip.setProject(p);
    strip.setClip(p.clips.first().id);
    strip.setPlayhead(12);
    strip.show();
    const QList<FrameStrip::Row> rows = strip.rows();
    QVERIFY(!rows.isEmpty());
    // Frames arrive one after another from the decoder; the picture may be taken only when every
    // row has its own.
    for (const FrameStrip::Row &row : rows)
        QTRY_VERIFY(strip.hasFrame(row.timelineFrame));
    const QImage painted = strip.grab().toImage();
    for (const FrameStrip::Row &row : rows)
        QCOMPARE(frameNumberOf(painted.copy(row.rect.toRect())), int(row.fileFrame));
}

void TstFrameStrip::nearestRowsFirst()
{
    Project p = filmProject(m_file, QSize(160, 120), kFileFrames, false);
    FrameStrip strip;
    strip.resize(150, 600);
    // Held before the project is set, so that no frame can leave the queue before it is looked at.
    strip.holdDecoding(5000);
    strip.setProject(p);
    strip.setClip(p.clips.first().id);
    strip.setPlayhead(12);
    strip.show();
    // Four rows of 121 px show 11…14; the decoder takes the playhead's row, then outwards.
    QCOMPARE(strip.framesShown(), (QList<qint64>{11, 12, 13, 14}));
    QCOMPARE(strip.queuedFrames(), (QList<qint64>{12, 11, 13, 14}));
    // A moved playhead replaces the queue instead of adding to it. At equal distance the earlier
    // frame goes first, 19 before 21.
    strip.setPlayhead(20);
    QCOMPARE(strip.queuedFrames(), (QList<qint64>{20, 19, 21, 22}));
    strip.holdDecoding(0);
    // 22 is last in the queue. Had 12 stayed in it, it would have been decoded before, so its
    // absence is certain here.
    QTRY_VERIFY(strip.hasFrame(22));
    QVERIFY(!strip.hasFrame(12));
}

void TstFrameStrip::theCacheKeepsTheLatest400()
{
    // 420 rows of 38 px on a strip 16,000 px high: one request queues 420 frames.
    VideoSpec spec;
    // Tiny frames keep writing and decoding 420 of them quick. The height of the rows follows the
    // size given in the project, not this one.
    spec.width = 64;
    spec.height = 8;
    spec.frames = 420;
    spec.codec = QStringLiteral("ffv1");
    const QString file = m_dir.filePath(QStringLiteral("long.mkv"));
    QString error;
    QVERIFY2(makeVideo(file, spec, &error), qPrintable(error));
    Project p = filmProject(file, QSize(1920, 200), 420, false);
    FrameStrip strip;
    strip.resize(150, 16000);
    strip.setProject(p);
    strip.setClip(p.clips.first().id);
    strip.show();
    QCOMPARE(strip.framesShown().size(), 420);
    // The last frame in the queue, so all 420 have passed through the cache by then. The limit is
    // raised because that can take longer than the usual five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(strip.hasFrame(419), 30000);
    // 420 − 400 = 20 frames had to go, the oldest first: 0 to 19. The checks sit on both sides of
    // that border.
    for (qint64 frame : {0, 19})
        QVERIFY(!strip.hasFrame(frame));
    for (qint64 frame : {20, 200, 418})
        QVERIFY(strip.hasFrame(frame));
}

void TstFrameStrip::refusesWhatIsNotAFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("a URL") << QStringLiteral("http://127.0.0.1:9/clip.mkv");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a protocol") << QStringLiteral("pipe:0");
}

void TstFrameStrip::refusesWhatIsNotAFile()
{
    QFETCH(QString, path);
    // The row holds a mark only; the FIFO itself is made here in the test's folder. Opening one to
    // read waits until something writes to it, which would hang a decoder.
    if (path == QLatin1String("fifo")) {
        path = m_dir.filePath(QStringLiteral("frames.fifo"));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    Project p = filmProject(path, QSize(160, 120), kFileFrames, false);
    FrameStrip strip;
    strip.resize(150, 600);
    strip.setProject(p);
    strip.setClip(p.clips.first().id);
    strip.show();
    // The queue is already empty right after show(): such a path is turned down before any
    // decoding starts.
    QVERIFY(strip.queuedFrames().isEmpty());
    QTest::qWait(50);
    QVERIFY(!strip.hasFrame(0));
}

void TstFrameStrip::windowClosesWhileTheJobHangs()
{
    WindowFixture f;
    const Project p = filmProject(m_file, QSize(160, 120), kFileFrames, false);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    f.w().show();
    f.w().panels()->programMonitor()->setFramesChecked(true);
    FrameStrip *strip = f.w().panels()->programMonitor()->frameStrip();
    QVERIFY(strip && strip->isVisible());
    // Longer than the strip waits at shutdown. Were the job to end sooner, the window would close
    // early and the lower time limit below would fail.
    strip->holdDecoding(1800);
    f.w().panels()->timeline()->setSelection({p.clips.first().id});
    strip->setPlayhead(5);
    QVERIFY(!strip->queuedFrames().isEmpty());
    QElapsedTimer clock;
    clock.start();
    // Closing with an uncommitted document asks a question; the fixture answers it with Discard,
    // so the measured time holds no waiting for a user.
    f.answers = {int(QMessageBox::Discard)};
    // Destroys the window and the strip with it; strip must not be used after this.
    f.window.reset();
    // The upper limit also keeps the final wait above zero: at most 1800 − 1999 + 200 = 1 ms.
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() >= FrameStrip::kShutdownWaitMs - 50);
    // The job, let go, finds the strip gone and ends; its state goes on the GUI thread.
    QTest::qWait(1800 - int(clock.elapsed()) + 200);
}

QTEST_MAIN(TstFrameStrip)
#include "tst_framestrip.moc"
