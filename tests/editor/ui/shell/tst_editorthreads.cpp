// The editor's threads over a working session on projects of many files,
// each clip from a file of its own: the program monitor is moved to every
// clip, the project plays a while, then the window sits idle. The threads
// the process holds then do not grow with the number of files.
#include "tests/editor/ui/windowfixture.h"

#include "editor/render/backgroundrender.h"
#include "editor/render/framecache.h"
#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "platform/threadpriority.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/projectbuilder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace editor;
using namespace testsupport;

namespace {

constexpr int kClipFrames = 25;
constexpr int kIdleMs = 5000;

// The process's threads by name, for a message.
QString threadNames()
{
    QMap<QString, int> names;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            ++names[QString::fromUtf8(comm.readAll()).trimmed()];
    }
    QStringList out;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    return out.join(QStringLiteral(", "));
}

} // namespace

class TstEditorThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void threadsLevelOff();

private:
    // The threads a session on a project of `files` picture and as many
    // sound files leaves beside those before it; -1 when it could not run.
    int threadsAfterSession(int files, QString *names);

    QTemporaryDir m_dir;
    QString m_film;
};

void TstEditorThreads::initTestCase()
{
    QVERIFY(m_dir.isValid());
    VideoSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.frames = kClipFrames;
    spec.withTone = true;
    m_film = m_dir.filePath(QStringLiteral("film.mp4"));
    QVERIFY(makeVideo(m_film, spec));
}

int TstEditorThreads::threadsAfterSession(int files, QString *names)
{
    Project p;
    p.size = QSize(640, 360);
    p.fps = 25;
    const int32_t pictures = p.trackIds(0).constFirst();
    const int32_t sounds = p.trackIds(1).constFirst();
    QDir().mkpath(m_dir.filePath(QString::number(files)));
    for (int i = 0; i < 2 * files; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("%1/%2.mp4").arg(files).arg(i));
        if (!QFile::exists(path) && !QFile::copy(m_film, path))
            return -1;
        Media m;
        m.path = path;
        m.hasVideo = i < files;
        m.hasAudio = true;
        m.size = p.size;
        m.fps = 25;
        m.durationUs = kClipFrames * 40000;
        Clip c;
        c.id = p.takeId();
        c.media = p.addMedia(m);
        c.track = i < files ? pictures : sounds;
        c.start = int64_t(i % files) * kClipFrames;
        c.length = kClipFrames;
        p.clips.append(c);
    }
    p.sortClips();
    const int before = int(platform::programThreadIds().size());
    WindowFixture f;
    // As the program's shell gives its windows: drawn frames are kept.
    installFrameCaches(*f.context);
    f.w().resize(1280, 800);
    f.w().show();
    if (!QTest::qWaitForWindowExposed(&f.w()))
        return -1;
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    Player *player = f.w().panels()->programMonitor()->player();
    qint64 shown = -1;
    connect(player, &Player::frameShown, this, [&shown](qint64 frame, const QImage &) { shown = frame; });
    // The monitor at every clip, as a user stepping through the cuts.
    for (int i = 0; i < files; ++i) {
        const qint64 at = qint64(i) * kClipFrames + kClipFrames / 2;
        player->seek(at);
        if (!QTest::qWaitFor([&] { return shown == at; }, boundUnderLoad(20000)))
            return -1;
    }
    // Then resting at every tenth clip, while the frames after it are drawn
    // ahead in the background.
    BackgroundRenderer *ahead = f.w().panels()->backgroundRenderer();
    bool worked = false;
    bool rested = false;
    connect(ahead, &BackgroundRenderer::progress, this, [&](qint64, bool working) {
        worked = worked || working;
        rested = worked && !working;
    });
    for (int i = 0; i < files; i += 10) {
        const qint64 at = qint64(i) * kClipFrames;
        worked = rested = false;
        player->seek(at);
        if (!QTest::qWaitFor([&] { return shown == at && rested; }, boundUnderLoad(60000)))
            return -1;
    }
    player->seek(0);
    player->play();
    QTest::qWait(3000);
    player->stop();
    QTest::qWait(kIdleMs);
    *names = threadNames();
    return int(platform::programThreadIds().size()) - before;
}

void TstEditorThreads::threadsLevelOff()
{
    QString fewNames, manyNames;
    const int few = threadsAfterSession(40, &fewNames);
    const int many = threadsAfterSession(200, &manyNames);
    qInfo("threads a session added: 40 files %d; 200 files %d (%s)", few, many, qPrintable(manyNames));
    QVERIFY(few >= 0 && many >= 0);
    // Pooled threads come and go with their pools' idle time: a decoder's
    // worth of threads, or a quarter, either way is the same figure.
    QVERIFY2(many <= few + std::max(16, few / 4), qPrintable(QStringLiteral("%1 threads with 40 files, %2 with 200").arg(few).arg(many)));
}

QTEST_MAIN(TstEditorThreads)
#include "tst_editorthreads.moc"
