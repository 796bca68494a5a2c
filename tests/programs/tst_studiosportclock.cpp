// The studio program's running sport clock, read back from a recording of
// Program: a counting-down basketball score over a red scene, its clock
// started before the run as the GFX window stores it, read by OCR.
#include "studio/app/database.h"
#include "studio/engine/gfx/gfxitem.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kBasketballScoreRows = 1805; // counts down from its base
constexpr int kClockBaseS = 600;

Source sportScore(qint64 clockStartMs)
{
    GfxItem item = GfxItem::defaults(kBasketballScoreRows);
    item.text3 = QStringLiteral("Q4 | 10:00");
    item.clockBaseSec = kClockBaseS;
    item.clockStartMs = clockStartMs;
    Source gfx;
    gfx.kind = int(SourceKind::Gfx);
    gfx.name = QStringLiteral("Score");
    gfx.path = item.toJson();
    gfx.text = QStringLiteral("0.05;0.93");
    gfx.rect = QRectF(0, 0, 1, 1);
    gfx.visible = true;
    return gfx;
}

testsupport::ProgramRun runStudio(const testsupport::TempDataDir &home, const QStringList &args)
{
    return testsupport::runProgram(QStringLiteral("Tremola"), args, home, 90000);
}

// Runs a command to its end; its standard output, or empty on a failure.
QString output(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestStudioSportClock : public QObject
{
    Q_OBJECT
private slots:
    void clockReadsBackFromTheRecording_data();
    void clockReadsBackFromTheRecording();
};

void TestStudioSportClock::clockReadsBackFromTheRecording_data()
{
    QTest::addColumn<int>("startedAgoS");
    QTest::newRow("75 s into ten minutes") << 75;
    QTest::newRow("run out") << 601;
}

void TestStudioSportClock::clockReadsBackFromTheRecording()
{
    QFETCH(int, startedAgoS);
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        QSKIP("tesseract is not installed");

    const qint64 clockStartMs = QDateTime::currentMSecsSinceEpoch() - startedAgoS * 1000LL;
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Red"));
        db.addSource(scene, testsupport::solidLayer(Qt::red));
        // The window stores the clock's start as wall-clock epoch ms.
        db.addSource(scene, sportScore(clockStartMs));
        db.setSetting(QStringLiteral("output/height"), 1080);
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto r = runStudio(home,
                             {QStringLiteral("--test-record"), QStringLiteral("program"),
                              QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                              QStringLiteral("1"), QStringLiteral("--quit-after"), QStringLiteral("4")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const qint64 endedMs = QDateTime::currentMSecsSinceEpoch();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QVERIFY(!files.isEmpty());

    // The period and clock strip under the two score rows, at 1080 lines;
    // scaled up and made black on white for the reader.
    const QString cell = home.filePath(QStringLiteral("clock.png"));
    output(QStringLiteral("ffmpeg"),
           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"), QStringLiteral("2"),
            QStringLiteral("-i"), QDir(folder).filePath(files.first()), QStringLiteral("-frames:v"),
            QStringLiteral("1"), QStringLiteral("-vf"),
            QStringLiteral("crop=360:56:90:170,scale=iw*3:ih*3:flags=bicubic,format=gray,negate"), QStringLiteral("-y"),
            cell});
    QVERIFY(QFile::exists(cell));
    const QString read =
        output(QStringLiteral("tesseract"), {cell, QStringLiteral("-"), QStringLiteral("--psm"), QStringLiteral("7")})
            .trimmed();
    qInfo("read \"%s\"", qPrintable(read));
    // Read at 2 s of a recording begun 1 s after the start: at least 3 s after
    // the clock's start was stored, and no later than the program's end,
    // which on a busy machine comes seconds after its own timers say.
    const qint64 earliestS = startedAgoS + 3;
    const qint64 latestS = (endedMs - clockStartMs) / 1000 + 1;
    QStringList shown;
    for (qint64 left = std::max<qint64>(0, kClockBaseS - latestS);
         left <= std::max<qint64>(0, kClockBaseS - earliestS + 1); ++left)
        shown.append(
            QStringLiteral("%1:%2").arg(left / 60, 2, 10, QLatin1Char('0')).arg(left % 60, 2, 10, QLatin1Char('0')));
    QVERIFY2(QRegularExpression(QStringLiteral("(^|\\D)(%1)($|\\D)").arg(shown.join(QLatin1Char('|'))))
                 .match(read)
                 .hasMatch(),
             qPrintable(QStringLiteral("read \"%1\" where one of %2 stands").arg(read, shown.join(QLatin1Char(' ')))));
}

QTEST_MAIN(TestStudioSportClock)
#include "tst_studiosportclock.moc"
