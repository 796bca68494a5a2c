// The real studio program streaming HLS to a playlist file and to an HTTP
// ingest server at once, stopped and started again to the same addresses:
// every version of each playlist as a player that reloads it meets it, and
// ffmpeg reading the list where the second run joins the first.
#include "studio/app/database.h"
#include "tests/support/freeport.h"
#include "tests/support/hlsversions.h"
#include "tests/support/loadbound.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/uploadreceiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <numeric>

class TestStudioHlsRestart : public QObject
{
    Q_OBJECT
private slots:
    void restartCarriesTheStreamOn();
};

namespace {

constexpr int kFps = 30;
constexpr int kRunSeconds = 24; // long enough for a discontinuity to leave a list of six 2 s segments

// One playlist address as a player meets it.
struct Watched
{
    QString name;
    QString segmentFolder; // where its segments are, as they are now
    QString joinCopy;      // a copy of the first list of the second run, with its segments
    QList<QByteArray> versions;
    QList<int> runOf;

    void note(const QByteArray &text, int run)
    {
        if (!versions.isEmpty() && versions.last() == text)
            return;
        versions.append(text);
        runOf.append(run);
    }
    // The first list of the second run, copied with its segments while they
    // are there (a later version lets the oldest go); the copy ends there, as
    // a recording of that list.
    void copyJoin()
    {
        const qsizetype first = runOf.indexOf(2);
        if (first < 0 || QFileInfo::exists(QDir(joinCopy).filePath(QStringLiteral("index.m3u8"))))
            return;
        const testsupport::HlsVersion v = testsupport::readHlsVersion(versions.at(first));
        QDir().mkpath(joinCopy);
        for (const QString &segment : v.segments)
            if (!QFileInfo::exists(QDir(segmentFolder).filePath(segment)))
                return; // not all there yet
        for (const QString &segment : v.segments)
            QFile::copy(QDir(segmentFolder).filePath(segment), QDir(joinCopy).filePath(segment));
        QFile list(QDir(joinCopy).filePath(QStringLiteral("index.m3u8")));
        if (list.open(QIODevice::WriteOnly))
            list.write(versions.at(first) + (versions.at(first).contains("#EXT-X-ENDLIST") ? "" : "#EXT-X-ENDLIST\n"));
    }
};

// What ffmpeg decodes of a playlist: its frames, or -1 with what it said.
int decodedFrames(const QString &playlist, QString *said)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), playlist,
                                            QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-f"),
                                            QStringLiteral("framecrc"), QStringLiteral("-")});
    if (!ffmpeg.waitForFinished(testsupport::boundUnderLoad(60000))) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
    }
    *said = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
    const QByteArray out = ffmpeg.readAllStandardOutput();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0 || !said->isEmpty())
        return -1;
    return int(out.count("\n0, ") + (out.startsWith("0, ") ? 1 : 0));
}

} // namespace

void TestStudioHlsRestart::restartCarriesTheStreamOn()
{
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    {
        Database db;
        QVERIFY(db.open(data, nullptr));
        db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    }
    const quint16 port = testsupport::freeTcpPort();
    QVERIFY(port != 0);
    testsupport::UploadReceiver server(home.subdir(QStringLiteral("server")), port);
    QVERIFY(server.isListening());
    const QString served = QStringLiteral("/live/index.m3u8");
    const QString file = home.filePath(QStringLiteral("hls/live/index.m3u8"));

    Watched onDisk{QStringLiteral("file"), QFileInfo(file).absolutePath(), home.filePath(QStringLiteral("join-file"))};
    Watched onServer{QStringLiteral("server"), QFileInfo(server.filePath(served)).absolutePath(),
                     home.filePath(QStringLiteral("join-server"))};
    qsizetype serverTaken = 0;
    const auto look = [&](int run) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            if (text.endsWith('\n'))
                onDisk.note(text, run);
        }
        const QList<QByteArray> bodies = server.bodies(served);
        for (; serverTaken < bodies.size(); ++serverTaken)
            onServer.note(bodies.at(serverTaken), run);
        onDisk.copyJoin();
        onServer.copyJoin();
    };

    for (int run = 1; run <= 2; ++run) {
        QProcess studio;
        studio.setProcessEnvironment(testsupport::programEnvironment(home));
        studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                     {QStringLiteral("--data-dir"), data, QStringLiteral("--test-stream"),
                      file + QLatin1Char(',') + server.url() + served, QStringLiteral("--height"),
                      QStringLiteral("360"), QStringLiteral("--fps"), QString::number(kFps), QStringLiteral("--kbps"),
                      QStringLiteral("800"), QStringLiteral("--live-after"), QStringLiteral("1"),
                      QStringLiteral("--quit-after"), QString::number(kRunSeconds)});
        QVERIFY(studio.waitForStarted());
        const bool ended = QTest::qWaitFor(
            [&] {
                look(run);
                return studio.state() == QProcess::NotRunning;
            },
            testsupport::boundUnderLoad((kRunSeconds + 40) * 1000));
        if (!ended) {
            studio.kill();
            studio.waitForFinished();
        }
        QVERIFY2(ended && studio.exitStatus() == QProcess::NormalExit && studio.exitCode() == 0,
                 qPrintable(QString::fromUtf8(studio.readAllStandardError())));
        // The run's last lists: the server's may still be on its way in.
        QVERIFY(QTest::qWaitFor(
            [&] {
                look(run);
                return onServer.versions.value(onServer.versions.size() - 1).contains("#EXT-X-ENDLIST");
            },
            testsupport::boundUnderLoad(5000)));
    }

    for (Watched *watched : {&onDisk, &onServer}) {
        const QString &name = watched->name;
        QVERIFY2(watched->runOf.count(1) >= 6 && watched->runOf.count(2) >= 6,
                 qPrintable(QStringLiteral("%1: %2 versions").arg(name).arg(watched->versions.size())));
        const testsupport::HlsRunsRead runs = testsupport::readHlsRuns(watched->versions, watched->runOf);
        QVERIFY2(runs.fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + runs.fault));
        QVERIFY2(runs.read.last().ended, qPrintable(name));
        // Each list saw a discontinuity leave its front: the first run's start
        // on the server, the join in the file.
        QVERIFY2(runs.discontinuitiesGone >= 1, qPrintable(name));
        QVERIFY2(runs.read.last().discontinuitySequence > runs.read.first().discontinuitySequence, qPrintable(name));

        // A player reads the list where the second run begins, and the last
        // one, from end to end.
        const QString joinList = QDir(watched->joinCopy).filePath(QStringLiteral("index.m3u8"));
        QVERIFY2(QFileInfo::exists(joinList), qPrintable(name));
        const QList<QPair<QString, testsupport::HlsVersion>> lists{
            {joinList, testsupport::readHlsVersion(watched->versions.at(watched->runOf.indexOf(2)))},
            {name == QLatin1String("file") ? file : server.filePath(served), runs.read.last()}};
        for (const auto &[path, version] : lists) {
            QString said;
            const int frames = decodedFrames(path, &said);
            const double seconds = std::accumulate(version.durations.cbegin(), version.durations.cend(), 0.0);
            QVERIFY2(frames >= int(seconds * kFps * 0.9), qPrintable(QStringLiteral("%1: %2 frames of %3 s: %4")
                                                                        .arg(path)
                                                                        .arg(frames)
                                                                        .arg(seconds)
                                                                        .arg(said)));
        }
    }
    // Where the file carries its list on, the join is in the middle of one.
    const testsupport::HlsVersion fileJoin = testsupport::readHlsVersion(onDisk.versions.at(onDisk.runOf.indexOf(2)));
    QVERIFY2(fileJoin.segments.size() >= 2 && fileJoin.discontinuous.last() && !fileJoin.discontinuous.first(),
             onDisk.versions.at(onDisk.runOf.indexOf(2)).constData());
}

QTEST_GUILESS_MAIN(TestStudioHlsRestart)
#include "tst_studiohlsrestart.moc"
