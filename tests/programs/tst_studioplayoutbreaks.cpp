// Playout clips that break while they play, in the real studio program: a
// timed rundown of a good red clip, a broken green one and a good blue one.
// Cut short at a tenth, half or nine tenths of its bytes, without its index,
// with sound that ends before its picture, or a pipe fed for two seconds and
// then left open: the Program recording, read back with ffmpeg, shows the
// blue clip within the dead-air time of the green one's last new picture, the
// event log names the broken file, and the as-run log, read with a CSV
// reader, tells it skipped, and started only when some of it went on air.
#include "studio/app/database.h"
#include "studio/model/videoend.h"
#include "tests/support/csvrows.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <cmath>

namespace {

constexpr int kGoodSeconds = 2;
constexpr int kBrokenSeconds = 4;
// The rundown starts once the playout window is there.
constexpr int kPlayAtMs = 1500;
// The window commands count from a moment after the run's own clock starts:
// the as-run log is saved this long before the run ends.
constexpr int kSaveToQuitS = 3;

enum class Hue { Other, Red, Green, Blue };

Hue hueOf(const QColor &c)
{
    if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
        return Hue::Red;
    if (c.green() > 90 && c.red() < 90 && c.blue() < 90)
        return Hue::Green;
    if (c.blue() > 150 && c.red() < 90 && c.green() < 90)
        return Hue::Blue;
    return Hue::Other;
}

// A clip of one colour with a tone, of the given seconds; the green one
// blinks between two greens each frame, so each new picture shows.
bool makeClip(const QString &path, const QString &colour, int seconds, int soundSeconds,
              const QStringList &muxing = {})
{
    // Green blinks between two greens.
    const QString blink = colour == QLatin1String("green")
        ? QStringLiteral(",drawbox=x=0:y=0:w=iw:h=ih:color=0x00f000:t=fill:enable='eq(mod(n\\,2)\\,1)'")
        : QString();
    return testsupport::runFfmpeg(
        QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("color=c=%1:s=320x180:r=25:d=%2%3").arg(colour).arg(seconds).arg(blink),
                    QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:duration=%1").arg(soundSeconds), QStringLiteral("-c:v"),
                    QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                    QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac")}
        + muxing + QStringList{path});
}

const QString kBlinkingGreen = QStringLiteral("green");

bool copyHead(const QString &from, const QString &to, double share)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray whole = in.readAll();
    return out.write(whole.left(qsizetype(whole.size() * share))) > 0;
}

} // namespace

class TestStudioPlayoutBreaks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void brokenClipGivesWayToTheNext_data();
    void brokenClipGivesWayToTheNext();

private:
    testsupport::TempDataDir m_fixtures;
    QString m_red, m_blue;
    QString m_green;      // whole, its index first
    QString m_greenPlain; // whole, its index at its end as ffmpeg writes it
    QString m_greenTs;
    QString m_shortSound;
};

void TestStudioPlayoutBreaks::initTestCase()
{
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is needed");
    m_red = m_fixtures.filePath(QStringLiteral("red.mp4"));
    m_blue = m_fixtures.filePath(QStringLiteral("blue.mp4"));
    m_green = m_fixtures.filePath(QStringLiteral("green.mp4"));
    m_greenPlain = m_fixtures.filePath(QStringLiteral("greenplain.mp4"));
    m_greenTs = m_fixtures.filePath(QStringLiteral("green.ts"));
    m_shortSound = m_fixtures.filePath(QStringLiteral("shortsound.mp4"));
    QVERIFY(makeClip(m_red, QStringLiteral("red"), kGoodSeconds, kGoodSeconds));
    QVERIFY(makeClip(m_blue, QStringLiteral("blue"), kGoodSeconds, kGoodSeconds));
    QVERIFY(makeClip(m_green, kBlinkingGreen, kBrokenSeconds, kBrokenSeconds,
                     {QStringLiteral("-movflags"), QStringLiteral("+faststart")}));
    QVERIFY(makeClip(m_greenPlain, kBlinkingGreen, kBrokenSeconds, kBrokenSeconds));
    QVERIFY(makeClip(m_greenTs, kBlinkingGreen, kBrokenSeconds, kBrokenSeconds));
    QVERIFY(makeClip(m_shortSound, kBlinkingGreen, kBrokenSeconds, 1));
}

void TestStudioPlayoutBreaks::brokenClipGivesWayToTheNext_data()
{
    QTest::addColumn<QString>("form");    // how the green clip is broken
    QTest::addColumn<double>("share");    // of its bytes, where it is cut
    QTest::addColumn<bool>("broken");     // taken off and named in the log; false: it plays whole
    QTest::addColumn<bool>("greenShown"); // some of it reaches Program
    QTest::newRow("cut at 10 %") << "cut" << 0.1 << true << true;
    QTest::newRow("cut at 50 %") << "cut" << 0.5 << true << true;
    QTest::newRow("cut at 90 %") << "cut" << 0.9 << true << true;
    QTest::newRow("cut at 50 %, its index at its end") << "plain" << 0.5 << true << false;
    QTest::newRow("its sound ends before its picture") << "shortsound" << 1.0 << false << true;
    QTest::newRow("a pipe fed for 2 s, then stalled") << "pipe" << 0.5 << true << true;
}

void TestStudioPlayoutBreaks::brokenClipGivesWayToTheNext()
{
    QFETCH(QString, form);
    QFETCH(double, share);
    QFETCH(bool, broken);
    QFETCH(bool, greenShown);
    testsupport::TempDataDir home;
    QString clip;
    QProcess feeder;
    if (form == QLatin1String("cut")) {
        clip = home.filePath(QStringLiteral("broken.mp4"));
        QVERIFY(copyHead(m_green, clip, share));
    } else if (form == QLatin1String("plain")) {
        clip = home.filePath(QStringLiteral("broken.mp4"));
        QVERIFY(copyHead(m_greenPlain, clip, share));
    } else if (form == QLatin1String("shortsound")) {
        clip = m_shortSound;
    } else {
        // Half of a 4 s stream, then the writer holds the pipe open and sends nothing.
        clip = home.filePath(QStringLiteral("stalls.ts"));
        QCOMPARE(::mkfifo(QFile::encodeName(clip).constData(), 0600), 0);
        const qint64 bytes = qint64(QFileInfo(m_greenTs).size() * share);
        feeder.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 3>\"$1\"; head -c %1 \"$2\" >&3; exec sleep 600").arg(bytes),
                      QStringLiteral("feeder"), clip, m_greenTs});
        QVERIFY(feeder.waitForStarted());
    }
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.setSetting(QStringLiteral("output/height"), 240);
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    // The three clips, the green one's dead air, and room for a busy machine.
    const int seconds = (kPlayAtMs + (2 * kGoodSeconds + kBrokenSeconds) * 1000 + int(kVideoDeadAirMs)
                         + testsupport::boundUnderLoad(3000))
            / 1000
        + 1;
    const QString csv = home.filePath(QStringLiteral("as-run.csv"));
    const QStringList commands{QStringLiteral("poadd=%1@800").arg(m_red), QStringLiteral("poadd=%1@900").arg(clip),
                               QStringLiteral("poadd=%1@1000").arg(m_blue),
                               QStringLiteral("poplay@%1").arg(kPlayAtMs),
                               QStringLiteral("asrunsave=%1@%2").arg(csv).arg(seconds * 1000)};
    const auto run = testsupport::runProgram(
        QStringLiteral("Tremola"),
        {QStringLiteral("--test-record"), QStringLiteral("program"), QStringLiteral("--record-dir"), folder,
         QStringLiteral("--record-after"), QStringLiteral("0"), QStringLiteral("--quit-after"),
         QString::number(seconds + kSaveToQuitS), QStringLiteral("--ui-test"), commands.join(QLatin1Char(';'))},
        home, 120000);
    if (feeder.state() != QProcess::NotRunning) {
        feeder.kill();
        feeder.waitForFinished();
    }
    QVERIFY2(run.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(run.code).arg(run.err)));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const testsupport::CentreTrack track = testsupport::centreTrack(QDir(folder).filePath(files.first()));
    QVERIFY(track.fps > 0);
    QList<Hue> hues;
    for (const QColor &c : track.colors)
        hues.append(hueOf(c));

    // Red plays whole, then green (or nothing), then blue.
    const qsizetype red = hues.indexOf(Hue::Red);
    QVERIFY2(red >= 0, "the first clip never went on air");
    const qsizetype blue = hues.indexOf(Hue::Blue, red);
    QVERIFY2(blue > red, "the clip after the broken one never went on air");
    const qsizetype lastRed = hues.lastIndexOf(Hue::Red, blue);
    QVERIFY2((lastRed - red + 1) / track.fps > kGoodSeconds - 0.5, qPrintable(QString::number(lastRed - red + 1)));
    // The green clip's last new picture, or the red one's end when none showed.
    qsizetype lastNew = lastRed;
    qsizetype greens = 0;
    for (qsizetype i = lastRed + 1; i < blue; ++i) {
        if (hues[i] != Hue::Green)
            continue;
        ++greens;
        if (hues[i - 1] != Hue::Green || std::abs(track.colors[i].green() - track.colors[i - 1].green()) > 50)
            lastNew = i;
    }
    QCOMPARE(greens > 0, greenShown);
    const double gap = (blue - lastNew) / track.fps;
    const double allowed = (kVideoDeadAirMs + testsupport::boundUnderLoad(1500)) / 1000.0;
    qInfo("green %lld frames, %.2f s from its last new picture to the next clip", qlonglong(greens), gap);
    QVERIFY2(gap <= allowed, qPrintable(QStringLiteral("%1 s of dead air").arg(gap)));
    if (!broken) // played whole
        QVERIFY2(greens / track.fps > kBrokenSeconds - 0.8, qPrintable(QString::number(greens)));
    // The blue clip plays on after it.
    QVERIFY2((hues.lastIndexOf(Hue::Blue) - blue + 1) / track.fps > kGoodSeconds - 0.8,
             qPrintable(QString::number(hues.lastIndexOf(Hue::Blue) - blue + 1)));

    const QStringList skipped =
        testsupport::studioEventLog(home).split(QLatin1Char('\n')).filter(QStringLiteral("the next item goes on"));
    if (broken)
        QVERIFY2(skipped.filter(clip).size() == 1, qPrintable(skipped.join(QLatin1Char('\n'))));
    else
        QVERIFY2(skipped.isEmpty(), qPrintable(skipped.join(QLatin1Char('\n'))));

    // The as-run log says what went on air: a clip of which nothing came is
    // never said to have started.
    QString why;
    const QList<QStringList> rows = testsupport::csvRows(csv, QLatin1Char(';'), &why);
    QVERIFY2(!rows.isEmpty(), qPrintable(why));
    QStringList texts;
    for (const QStringList &row : rows.mid(1))
        texts << row.value(1);
    const QString all = texts.join(QStringLiteral(" | "));
    const QString name = QFileInfo(clip).completeBaseName();
    QVERIFY2(texts.count(QStringLiteral("Clip started: ") + name) == (greenShown ? 1 : 0), qPrintable(all));
    QVERIFY2(texts.filter(QStringLiteral("Clip skipped: %1 (").arg(name)).size() == (broken ? 1 : 0), qPrintable(all));
    QVERIFY2(texts.count(QStringLiteral("Clip ended: ") + name) == (broken ? 0 : 1), qPrintable(all));
    for (const QString &whole : {m_red, m_blue})
        QVERIFY2(texts.count(QStringLiteral("Clip started: ") + QFileInfo(whole).completeBaseName()) == 1,
                 qPrintable(all));
}

QTEST_MAIN(TestStudioPlayoutBreaks)
#include "tst_studioplayoutbreaks.moc"
