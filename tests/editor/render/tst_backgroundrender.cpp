#include "editor/model/editorcontext.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/framecache.h"
#include "editor/render/player.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace editor;

class TstBackgroundRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rendersAfterQuietTime();
    void neverWhilePlaying();
    void seekRestartsFromPlayhead();
    void switchedOff();
    void playheadAtEnd();
    void sizeFollowsScale();
    void workerIsNiced();

private:
    bool cached(qint64 frame, QSize target = QSize(160, 90), int scale = 1, bool proxies = false) const
    {
        FrameSignature s;
        frameSignature(s, m_project, {}, *m_context);
        return m_context->frameCaches()->memory.contains(
            frameKey(s, frame, renderSize(target, m_project.size, scale), proxies));
    }
    void setBackground(bool on, int scale = 1)
    {
        PerformanceSettings s;
        s.cacheDir = m_home.subdir(QStringLiteral("cache"));
        s.ramCacheMb = 100;
        s.diskCache = false;
        s.backgroundRender = on;
        s.playbackScale = scale;
        m_performance->setSettings(s);
    }

    std::shared_ptr<FixedPerformance> m_performance = std::make_shared<FixedPerformance>();
    std::shared_ptr<EditorContext> m_context = std::make_shared<EditorContext>();
    testsupport::TempDataDir m_home;
    Project m_project;
};

void TstBackgroundRender::initTestCase()
{
    m_context->setPerformance(m_performance);
    installFrameCaches(*m_context);
    const QString video = m_home.filePath(QStringLiteral("v.mp4"));
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 40;
    QVERIFY(testsupport::makeVideo(video, spec));
    m_project.size = QSize(160, 90);
    Media m;
    m.path = video;
    m.hasVideo = true;
    m.size = QSize(160, 90);
    m.fps = 25;
    m.durationUs = 1600000;
    Clip c;
    c.media = m_project.addMedia(m);
    c.id = m_project.takeId();
    c.track = m_project.trackIds(0).constFirst();
    c.length = 40;
    m_project.clips.append(c);
}

void TstBackgroundRender::init()
{
    setBackground(true);
    m_context->frameCaches()->memory.clear();
}

void TstBackgroundRender::rendersAfterQuietTime()
{
    BackgroundRenderer bg(m_context);
    QSignalSpy progress(&bg, &BackgroundRenderer::progress);
    bg.setTarget(QSize(160, 90), false);
    bg.setProject(m_project);
    bg.setPosition(10);
    QTest::qWait(300); // well inside the quiet time
    QCOMPARE(bg.rendered(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && !progress.last().at(1).toBool(), 10000);
    QCOMPARE(progress.last().at(0).toLongLong(), 30); // frames 10..39
    QVERIFY(progress.count() >= 4); // every tenth frame, then the end
    QVERIFY(!cached(9));
    for (qint64 f = 10; f < 40; ++f)
        QVERIFY(cached(f));
    QCOMPARE(bg.rendered(), 30);
    // A finished run is not repeated until something changes.
    QTest::qWait(1200);
    QCOMPARE(bg.rendered(), 30);
    bg.setPosition(5);
    QTRY_COMPARE_WITH_TIMEOUT(bg.rendered(), 35, 10000); // only 5..9 were missing
}

void TstBackgroundRender::neverWhilePlaying()
{
    BackgroundRenderer bg(m_context);
    bg.setTarget(QSize(160, 90), false);
    bg.setProject(m_project);
    bg.setPlaying(true);
    QTest::qWait(1500);
    QCOMPARE(bg.rendered(), 0);
    bg.setPlaying(false);
    QTRY_VERIFY_WITH_TIMEOUT(cached(0), 10000);
}

void TstBackgroundRender::seekRestartsFromPlayhead()
{
    BackgroundRenderer bg(m_context);
    bg.setTarget(QSize(160, 90), false);
    bg.setProject(m_project);
    QTRY_VERIFY_WITH_TIMEOUT(cached(0), 10000); // the first run is under way or done
    bg.setPosition(30); // abandons a run after the current frame
    QTRY_VERIFY_WITH_TIMEOUT(cached(39), 10000);
    // The run from the new playhead may start only after the first one ended,
    // so wait for it rather than for the first idle moment.
    QTRY_VERIFY_WITH_TIMEOUT(!bg.isWorking() && bg.readyAhead() == 10, 10000);
    QTest::qWait(300);
    QCOMPARE(bg.readyAhead(), 10);
}

void TstBackgroundRender::switchedOff()
{
    setBackground(false);
    BackgroundRenderer bg(m_context);
    bg.setTarget(QSize(160, 90), false);
    bg.setProject(m_project);
    QTest::qWait(1500);
    QCOMPARE(bg.rendered(), 0);
    QVERIFY(!cached(0));
}

void TstBackgroundRender::playheadAtEnd()
{
    BackgroundRenderer bg(m_context);
    QSignalSpy progress(&bg, &BackgroundRenderer::progress);
    bg.setTarget(QSize(160, 90), false);
    bg.setProject(m_project);
    bg.setPosition(40);
    QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 10000);
    QCOMPARE(progress.last().at(1).toBool(), false);
    QCOMPARE(bg.rendered(), 0);
    // The empty run counts as finished: no second one.
    const qsizetype reports = progress.count();
    QTest::qWait(1000);
    QCOMPARE(progress.count(), reports);
    // The same playhead again is no change: no new run, no new report.
    bg.setPosition(40);
    QTest::qWait(1200);
    QCOMPARE(progress.count(), reports);
}

void TstBackgroundRender::sizeFollowsScale()
{
    setBackground(true, 2);
    BackgroundRenderer bg(m_context);
    bg.setTarget(QSize(160, 90), true);
    bg.setProject(m_project);
    bg.setPosition(35);
    QTRY_VERIFY_WITH_TIMEOUT(cached(39, QSize(160, 90), 2, true), 10000);
    QVERIFY(!cached(39, QSize(160, 90), 1, true));
    QVERIFY(!cached(39, QSize(160, 90), 2, false));
}

// Nice values of this process's threads, from /proc.
static QList<int> threadNiceValues()
{
    QList<int> out;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // Fields after the command's closing parenthesis; nice is field 19.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            out.append(fields.at(16).toInt());
    }
    return out;
}

void TstBackgroundRender::workerIsNiced()
{
    QVERIFY(!threadNiceValues().contains(10));
    BackgroundRenderer bg(m_context);
    QTRY_VERIFY_WITH_TIMEOUT(threadNiceValues().contains(10), 5000);
}

QTEST_GUILESS_MAIN(TstBackgroundRender)
#include "tst_backgroundrender.moc"
