// The real studio program on air while its frame loop is held: the frames
// Program never drew are counted as dropped by the stream and the recording
// alike, the recording keeps a frame for every frame time (the last picture
// repeated through the stand-still), and the "Dropped frames" alert is in
// the event log.
#include "studio/app/database.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>

class TestStudioHeldProgram : public QObject
{
    Q_OBJECT
private slots:
    void heldFramesCountAsDropped_data();
    void heldFramesCountAsDropped();
};

namespace {

constexpr int kFps = 30;

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct FrameTimes
{
    double largestStepMs = -1;
    double spanMs = 0; // from the first frame to the last
    int count = 0;
};

// The video frames' times of a file; count 0 when unread.
FrameTimes frameTimes(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), QStringLiteral("v:0"),
             QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"), QStringLiteral("-of"),
             QStringLiteral("csv=p=0"), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<double> times;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        times.append(line.trimmed().toDouble());
    std::sort(times.begin(), times.end());
    FrameTimes t;
    t.count = int(times.size());
    for (qsizetype i = 1; i < times.size(); ++i)
        t.largestStepMs = std::max(t.largestStepMs, (times[i] - times[i - 1]) * 1000.0);
    if (!times.isEmpty())
        t.spanMs = (times.last() - times.first()) * 1000.0;
    return t;
}

} // namespace

void TestStudioHeldProgram::heldFramesCountAsDropped_data()
{
    QTest::addColumn<int>("holdMs");
    QTest::newRow("held for 1.2 s") << 1200;
    QTest::newRow("held for 2.5 s") << 2500;
}

void TestStudioHeldProgram::heldFramesCountAsDropped()
{
    QFETCH(int, holdMs);
    const QByteArray port = qgetenv("JORV_TEST_RTMP_PORT");
    if (port.isEmpty())
        QSKIP("no local RTMP server (run through scripts/test)");
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
    }
    const QString report = home.filePath(QStringLiteral("report.txt"));
    const QString folder = home.subdir(QStringLiteral("rec"));
    const QString address = QStringLiteral("rtmp://127.0.0.1:%1/live/held%2x%3")
                                .arg(QString::fromLatin1(port))
                                .arg(QCoreApplication::applicationPid())
                                .arg(holdMs);
    QProcessEnvironment environment = testsupport::programEnvironment(home);
    // Held once, well after the broadcast and the recording have started.
    environment.insert(QStringLiteral("JORV_TICK_HOLD"), QStringLiteral("5000,%1").arg(holdMs));
    QProcess studio;
    studio.setProcessEnvironment(environment);
    const auto run = testsupport::runToEnd(
        studio, QStringLiteral(JORV_BIN_DIR "/Tremola"),
        {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--test-stream"), address,
         QStringLiteral("--height"), QStringLiteral("360"), QStringLiteral("--kbps"), QStringLiteral("800"),
         QStringLiteral("--live-after"), QStringLiteral("1"), QStringLiteral("--test-record"),
         QStringLiteral("program"), QStringLiteral("--record-dir"), folder, QStringLiteral("--record-height"),
         QStringLiteral("360"), QStringLiteral("--record-after"), QStringLiteral("1"), QStringLiteral("--quit-after"),
         QStringLiteral("11"), QStringLiteral("--report"), report},
        120000);
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(run.code).arg(run.err)));

    // The frames of the hold, less the one the held tick still gave, and a
    // few that a busy machine may lose besides.
    const int held = holdMs * kFps / 1000;
    const auto aboutHeld = [held](qint64 n) { return n >= held - 3 && n <= held + 15; };

    // What a viewer of the recording gets: a frame every frame time, the
    // hold's included, as many as its length holds.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const FrameTimes t = frameTimes(QDir(folder).filePath(files.first()));
    qInfo("%d frames over %.0f ms, the longest step %.1f ms", t.count, t.spanMs, t.largestStepMs);
    QVERIFY(t.count > holdMs * kFps / 1000);
    QVERIFY2(t.largestStepMs > 0 && t.largestStepMs < 1500.0 / kFps, qPrintable(QString::number(t.largestStepMs)));
    QCOMPARE(t.count, int(std::lround(t.spanMs * kFps / 1000)) + 1);

    // Each output counts those frames as lost.
    static const QRegularExpression lost(QStringLiteral("^lost-pictures=(\\d+) (.*)$"),
                                         QRegularExpression::MultilineOption);
    const QString reported = readAll(report);
    qInfo("%s", qPrintable(reported.trimmed()));
    int outputs = 0;
    for (auto it = lost.globalMatch(reported); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QVERIFY2(aboutHeld(m.captured(1).toLongLong()), qPrintable(reported));
        ++outputs;
    }
    QVERIFY2(outputs == 2, qPrintable(reported)); // the stream and the recording

    // The rule of 1 % in 10 s raises the alert with what the stream dropped.
    const QString log = testsupport::studioEventLog(home);
    static const QRegularExpression alert(
        QStringLiteral("Dropped frames: (\\d+) frames dropped in the last seconds \\(([0-9.]+) %\\)"));
    const QRegularExpressionMatch raised = alert.match(log);
    QVERIFY2(raised.hasMatch(), qPrintable(log));
    qInfo("%s", qPrintable(raised.captured(0)));
    QVERIFY2(aboutHeld(raised.captured(1).toLongLong()), qPrintable(raised.captured(0)));
    QVERIFY2(raised.captured(2).toDouble() >= 1.0, qPrintable(raised.captured(0)));
}

QTEST_GUILESS_MAIN(TestStudioHeldProgram)
#include "tst_studioheldprogram.moc"
