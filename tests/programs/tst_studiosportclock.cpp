// The studio program's running sport clock, read back from a recording of
// Program: a counting-down basketball score over a red scene, its clock
// started before the run as the GFX window stores it, read by OCR.
#include "studio/app/database.h"
#include "studio/graphics/gfx/gfxitem.h"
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

namespace {

constexpr int kBasketballScoreRows = 1805; // counts down from its base

Source sportScore(qint64 clockStartMs)
{
    GfxItem item = GfxItem::defaults(kBasketballScoreRows);
    item.text3 = QStringLiteral("Q4 | 10:00");
    item.clockBaseSec = 600;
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
    QTest::addColumn<QString>("shown");
    // Recorded from 1 s after the start, read at 2 s of the recording: about
    // 78 s after the clock's start, plus the program's start-up.
    QTest::newRow("75 s into ten minutes") << 75 << QStringLiteral("08:4\\d");
    QTest::newRow("run out") << 601 << QStringLiteral("00:00");
}

void TestStudioSportClock::clockReadsBackFromTheRecording()
{
    QFETCH(int, startedAgoS);
    QFETCH(QString, shown);
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        QSKIP("tesseract is not installed");

    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Red"));
        db.addSource(scene, testsupport::solidLayer(Qt::red));
        // The window stores the clock's start as wall-clock epoch ms.
        db.addSource(scene, sportScore(QDateTime::currentMSecsSinceEpoch() - startedAgoS * 1000LL));
        db.setSetting(QStringLiteral("output/height"), 1080);
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto r = runStudio(home,
                             {QStringLiteral("--test-record"), QStringLiteral("program"),
                              QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                              QStringLiteral("1"), QStringLiteral("--quit-after"), QStringLiteral("4")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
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
    QVERIFY2(QRegularExpression(QStringLiteral("(^|\\D)%1($|\\D)").arg(shown)).match(read).hasMatch(),
             qPrintable(read));
}

QTEST_MAIN(TestStudioSportClock)
#include "tst_studiosportclock.moc"
