// A project handed to the player while it plays: the run goes on with the
// new project from the next frame, frames it draws alike are kept, and a stop
// in the middle of the hand-over leaves the new project's picture.

#include "editor/render/framecache.h"
#include "editor/render/player.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace editor;

namespace {

// Frame f of the fixture video is grey 8·f (a white square at the top); with
// the clip hidden the picture is black.
int bottomGrey(const QImage &image)
{
    return image.isNull() ? -1 : qGray(image.pixel(image.width() / 2, image.height() - 2));
}

struct Shown
{
    qint64 frame = 0;
    int grey = 0;
};

Project clipProject(const QString &video, const QString &tone)
{
    return testsupport::pictureAndToneProject(video, tone);
}

Clip *videoClip(Project &p)
{
    for (Clip &c : p.clips)
        if (c.track == p.trackIds(0).constFirst())
            return &c;
    return nullptr;
}

Project hidden(Project p)
{
    videoClip(p)->fx->params[Opacity].value = 0;
    return p;
}

} // namespace

class TstPlayerSwap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void swapKeepsTheRun();
    void swapKeepsFramesDrawnAlike();
    void newRunOnlyForAnotherRateOrSequence_data();
    void newRunOnlyForAnotherRateOrSequence();
    void swapRemovingClips_data();
    void swapRemovingClips();
    void stopDuringSwap_data();
    void stopDuringSwap();

private:
    void record(Player &player);
    bool playUntil(qint64 frame, int timeoutMs = 10000);

    testsupport::TempDataDir m_home;
    QString m_video;
    QString m_tone;
    QList<Shown> m_shown;
};

void TstPlayerSwap::initTestCase()
{
    m_video = m_home.filePath(QStringLiteral("grey.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.frames = 50;
    QString error;
    QVERIFY2(testsupport::makeVideo(m_video, spec, &error), qPrintable(error));
    m_tone = m_home.filePath(QStringLiteral("tone.wav"));
    QVERIFY(testsupport::makeToneWav(m_tone, 1000.0, 2.0, 0.5));
}

void TstPlayerSwap::record(Player &player)
{
    m_shown.clear();
    connect(&player, &Player::frameShown, this, [this](qint64 frame, const QImage &image) {
        m_shown.append({frame, bottomGrey(image)});
    });
}

bool TstPlayerSwap::playUntil(qint64 frame, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (!m_shown.isEmpty() && m_shown.last().frame >= frame)
            return true;
        QTest::qWait(2);
    }
    return false;
}

// Grading while playing: no new run, every frame shown once and in turn,
// the new look from the frame after the hand-over (one frame of grace for
// a drawing already under way), and one report for the whole run.
void TstPlayerSwap::swapKeepsTheRun()
{
    Player player(QSize(320, 180));
    const Project before = clipProject(m_video, m_tone);
    player.setProject(before);
    player.seek(10);
    record(player);
    QSignalSpy playing(&player, &Player::playingChanged);
    QSignalSpy report(&player, &Player::playbackReport);
    QSignalSpy position(&player, &Player::positionChanged);
    player.play();
    QVERIFY(playUntil(15));
    const int atSwap = int(m_shown.size());
    const qint64 positionAtSwap = player.position();
    position.clear();
    player.setProject(hidden(before));
    QVERIFY(player.isPlaying());
    QCOMPARE(player.position(), positionAtSwap);
    QVERIFY(playUntil(27));
    player.stop();
    QCOMPARE(playing.count(), 2); // started once, stopped once
    for (const QList<QVariant> &p : std::as_const(position))
        QVERIFY(p.at(0).toLongLong() >= positionAtSwap);

    // The stopped picture comes after the run's own frames.
    const QList<Shown> run = m_shown;
    int runFrames = 0;
    for (int i = 0; i < run.size(); ++i) {
        if (i > 0 && run.at(i).frame <= run.at(i - 1).frame)
            break;
        ++runFrames;
    }
    QVERIFY(runFrames >= atSwap + 10);
    QCOMPARE(run.first().frame, 10);
    for (int i = 1; i < runFrames; ++i)
        QCOMPARE(run.at(i).frame, run.at(i - 1).frame + 1);
    for (int i = 0; i < atSwap; ++i)
        QVERIFY2(std::abs(run.at(i).grey - 8 * int(run.at(i).frame)) <= 12,
                 qPrintable(QStringLiteral("frame %1 grey %2").arg(run.at(i).frame).arg(run.at(i).grey)));
    for (int i = atSwap + 1; i < runFrames; ++i)
        QVERIFY2(run.at(i).grey <= 4,
                 qPrintable(QStringLiteral("frame %1 grey %2").arg(run.at(i).frame).arg(run.at(i).grey)));
    QCOMPARE(report.count(), 1);
    QCOMPARE(report.first().at(0).toLongLong(), runFrames);
    QCOMPARE(report.first().at(1).toLongLong(), 0);
}

// A change that leaves the pictures as they were (the sound's level) draws
// no queued frame again: the shared cache is never asked for one twice.
void TstPlayerSwap::swapKeepsFramesDrawnAlike()
{
    auto context = std::make_shared<EditorContext>();
    installFrameCaches(*context);
    Player player(QSize(320, 180), context);
    Project p = clipProject(m_video, m_tone);
    player.setProject(p);
    player.seek(10);
    record(player);
    player.play();
    QVERIFY(playUntil(14));
    MemoryFrameCache &memory = context->frameCaches()->memory;
    const qint64 hits = memory.hits;
    const qint64 misses = memory.misses;
    p.track(p.trackIds(1).constFirst())->volume = -6;
    player.setProject(p);
    QVERIFY(playUntil(24));
    QCOMPARE(memory.hits.load(), hits);
    player.stop();
    QVERIFY(memory.misses.load() > misses); // the run went on drawing new frames
    for (int i = 1; i < m_shown.size() && m_shown.at(i).frame > m_shown.at(i - 1).frame; ++i)
        QCOMPARE(m_shown.at(i).frame, m_shown.at(i - 1).frame + 1);
}

void TstPlayerSwap::newRunOnlyForAnotherRateOrSequence_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<bool>("newRun");
    QTest::newRow("same rate and sequence") << 25 << 0 << false;
    QTest::newRow("another rate") << 30 << 0 << true;
    QTest::newRow("another sequence") << 25 << 7 << true;
}

// The run's own count of shown frames starts again only with a new run.
void TstPlayerSwap::newRunOnlyForAnotherRateOrSequence()
{
    QFETCH(int, fps);
    QFETCH(int, sequence);
    QFETCH(bool, newRun);
    Player player(QSize(320, 180));
    Project p = clipProject(m_video, m_tone);
    player.setProject(p);
    player.seek(10);
    record(player);
    QSignalSpy stats(&player, &Player::frameStats);
    player.play();
    QVERIFY(playUntil(15));
    const qint64 shownBefore = stats.last().at(0).toLongLong();
    QVERIFY(shownBefore >= 5);
    p.fps = fps;
    p.sequenceId += sequence;
    stats.clear();
    player.setProject(p);
    QTRY_VERIFY_WITH_TIMEOUT(stats.size() >= 3, 5000);
    player.stop();
    QCOMPARE(stats.first().at(0).toLongLong() < shownBefore, newRun);
}

void TstPlayerSwap::swapRemovingClips_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the playing picture goes, the sound keeps the length") << QStringLiteral("picture");
    QTest::newRow("every clip goes") << QStringLiteral("all");
    QTest::newRow("both clips end just after the playhead") << QStringLiteral("shorter");
}

void TstPlayerSwap::swapRemovingClips()
{
    QFETCH(QString, change);
    Player player(QSize(320, 180));
    const Project before = clipProject(m_video, m_tone);
    player.setProject(before);
    player.seek(10);
    record(player);
    QSignalSpy playing(&player, &Player::playingChanged);
    player.play();
    QVERIFY(playUntil(14));
    Project after = before;
    const int32_t videoId = videoClip(after)->id;
    const qint64 newEnd = m_shown.last().frame + 3;
    if (change == QLatin1String("shorter")) {
        for (Clip &c : after.clips)
            c.length = newEnd;
    } else {
        after.clips.removeIf([&](const Clip &c) { return change == QLatin1String("all") || c.id == videoId; });
    }
    const int atSwap = int(m_shown.size());
    player.setProject(after);
    if (change == QLatin1String("picture")) {
        QCOMPARE(player.length(), 50);
        QVERIFY(playUntil(22));
        QVERIFY(player.isPlaying());
        QCOMPARE(playing.count(), 1);
        for (int i = atSwap + 1; i < m_shown.size(); ++i) {
            QCOMPARE(m_shown.at(i).frame, m_shown.at(i - 1).frame + 1);
            QVERIFY(m_shown.at(i).grey <= 4);
        }
        player.stop();
    } else if (change == QLatin1String("all")) {
        // Past the new end: the run stops at once and parks on the first frame.
        QCOMPARE(player.length(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 2000);
        QCOMPARE(playing.count(), 2);
        QCOMPARE(player.position(), 0);
    } else {
        // The run plays on to the new end, never past it, and parks on its last frame.
        QCOMPARE(player.length(), newEnd);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 2000);
        QCOMPARE(playing.count(), 2);
        QCOMPARE(player.position(), newEnd - 1);
        QVERIFY(m_shown.size() > atSwap);
        for (int i = atSwap; i < m_shown.size(); ++i)
            QVERIFY(m_shown.at(i).frame < newEnd);
    }
    QCOMPARE(playing.last().at(0).toBool(), false);
}

void TstPlayerSwap::stopDuringSwap_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("at once") << 0;
    QTest::newRow("1 ms after") << 1;
    QTest::newRow("15 ms after") << 15;
}

// The stopped picture is the new project's, nothing of the run follows it,
// and playing again goes on from there.
void TstPlayerSwap::stopDuringSwap()
{
    QFETCH(int, delayMs);
    Player player(QSize(320, 180));
    const Project before = clipProject(m_video, m_tone);
    player.setProject(before);
    player.seek(10);
    record(player);
    player.play();
    QVERIFY(playUntil(13));
    player.setProject(hidden(before));
    if (delayMs > 0)
        QTest::qWait(delayMs);
    player.stop();
    const qint64 at = player.position();
    const int atStop = int(m_shown.size());
    QTRY_VERIFY_WITH_TIMEOUT(m_shown.size() > atStop, 5000);
    QTest::qWait(150);
    QCOMPARE(m_shown.size(), atStop + 1);
    QCOMPARE(m_shown.last().frame, at);
    QVERIFY(m_shown.last().grey <= 4);
    QVERIFY(!player.isPlaying());

    player.setProject(before);
    player.play();
    QVERIFY(playUntil(at + 3));
    player.stop();
    QVERIFY(m_shown.at(atStop + 1).frame >= at);
    QVERIFY(std::abs(m_shown.at(atStop + 2).grey - 8 * int(m_shown.at(atStop + 2).frame)) <= 12);
}

QTEST_GUILESS_MAIN(TstPlayerSwap)
#include "tst_playerswap.moc"
