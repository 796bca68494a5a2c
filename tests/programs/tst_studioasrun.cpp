// The as-run log of a show in the real studio program: a take from the main
// window's command path, a take and a playout start from the web remote, and
// a rundown with a clip that breaks. The log saved as CSV is read back with
// Python's csv reader, and each line that put something on air is found in
// the Program recording at its time, counted from "Recording started".
#include "studio/app/database.h"
#include "tests/support/csvrows.h"
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include "tests/support/loadbound.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTime>

#include <cmath>

namespace {

const QByteArray kPin = QByteArrayLiteral("482913");
constexpr int kClipSeconds = 2;
constexpr int kBrokenSeconds = 4;

// A colour by which channels are lit: red 4, green 2, blue 1.
int colourCode(const QColor &c)
{
    return (c.red() > 120 ? 4 : 0) | (c.green() > 90 ? 2 : 0) | (c.blue() > 120 ? 1 : 0);
}

bool makeClip(const QString &path, const QString &picture, int seconds, const QStringList &muxing = {})
{
    return testsupport::runFfmpeg(
        QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("%1:s=320x180:r=25:d=%2").arg(picture).arg(seconds), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-c:v"),
                    QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                    QStringLiteral("aac")}
        + muxing + QStringList{path});
}

testsupport::HttpReply remoteAction(quint16 port, const QJsonObject &body)
{
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return testsupport::HttpPeer(port).ask("POST /api/action HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nx-jorv-pin: " + kPin
                                           + "\r\nContent-Type: application/json\r\nContent-Length: "
                                           + QByteArray::number(json.size()) + "\r\n\r\n" + json);
}

// The row of the scene on Program as the web remote tells it; -1 when it does not answer.
int programRow(quint16 port)
{
    const testsupport::HttpReply reply =
        testsupport::HttpPeer(port).ask("GET /api/state HTTP/1.1\r\nHost: x\r\nx-jorv-pin: " + kPin + "\r\n\r\n");
    return reply.status == 200 ? reply.json().value(QLatin1String("program")).toInt(-1) : -1;
}

// Whether the scene of that row comes on Program within a bound that grows with the load.
bool untilOnProgram(quint16 port, int row)
{
    QDeadlineTimer deadline(testsupport::boundUnderLoad(20000));
    while (programRow(port) != row) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

} // namespace

class TestStudioAsRun : public QObject
{
    Q_OBJECT
private slots:
    void logHoldsTheShow();
};

void TestStudioAsRun::logHoldsTheShow()
{
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty()
        || testsupport::findProgram(QStringLiteral("python3")).isEmpty())
        QSKIP("ffmpeg and python3 are needed");
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(home.filePath(QStringLiteral("config/jorv/secret.key"))));
    const QString magenta = home.filePath(QStringLiteral("magenta.mp4"));
    const QString cyan = home.filePath(QStringLiteral("cyan.mp4"));
    const QString whole = home.filePath(QStringLiteral("green.mp4"));
    const QString broken = home.filePath(QStringLiteral("broken.mp4"));
    QVERIFY(makeClip(magenta, QStringLiteral("color=c=magenta"), kClipSeconds));
    QVERIFY(makeClip(cyan, QStringLiteral("color=c=cyan"), kClipSeconds));
    QVERIFY(makeClip(whole, QStringLiteral("color=c=green"), kBrokenSeconds,
                     {QStringLiteral("-movflags"), QStringLiteral("+faststart")}));
    {
        QFile in(whole);
        QFile out(broken);
        QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        const QByteArray bytes = in.readAll();
        QVERIFY(out.write(bytes.left(bytes.size() / 2)) > 0); // half of it: it breaks off while it plays
    }
    const quint16 port = testsupport::freeTcpPort();
    QVERIFY(port);
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        for (const auto &[name, colour] : {std::pair{"Red", QColor(Qt::red)}, std::pair{"Blue", QColor(Qt::blue)},
                                           std::pair{"Yellow", QColor(Qt::yellow)}}) {
            Source s = testsupport::solidLayer(colour);
            db.addSource(db.addScene(QString::fromLatin1(name)), s);
        }
        db.setSetting(QStringLiteral("output/height"), 240);
        db.setSetting(QStringLiteral("control/remote"),
                      QJsonDocument(QJsonObject{{"enabled", true}, {"port", port}, {"pin", QString::fromLatin1(kPin)}})
                          .toJson(QJsonDocument::Compact));
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const QString csv = home.filePath(QStringLiteral("as-run.csv"));
    // Room for the remote's takes to come late on a busy machine.
    const int seconds = 24 + testsupport::boundUnderLoad(4000) / 1000;
    const QStringList commands{QStringLiteral("poadd=%1@800").arg(magenta), QStringLiteral("poadd=%1@900").arg(broken),
                               QStringLiteral("poadd=%1@1000").arg(cyan), QStringLiteral("rundownsel=1@3000"),
                               QStringLiteral("take=fade,300@3200"),
                               QStringLiteral("asrunsave=%1@%2").arg(csv).arg(seconds * 1000 - 1500)};
    testsupport::RunningProgram studio(
        QStringLiteral("Tremola"),
        {QStringLiteral("--test-record"), QStringLiteral("program"), QStringLiteral("--record-dir"), folder,
         QStringLiteral("--record-after"), QStringLiteral("2"), QStringLiteral("--quit-after"), QString::number(seconds),
         QStringLiteral("--ui-test"), commands.join(QLatin1Char(';'))},
        home);
    QVERIFY(studio.started());
    QVERIFY2(studio.untilListening({port}, testsupport::boundUnderLoad(30000)), "the web remote does not listen");
    // After the main window's take: Yellow into Preview and cut, then the
    // rundown, each once the one before it is on Program and has been seen a while.
    QVERIFY2(untilOnProgram(port, 1), "the main window's take did not put Blue on Program");
    QTest::qWait(1500);
    QCOMPARE(remoteAction(port, {{"action", "key"}, {"id", "previewNext"}}).status, 200);
    QCOMPARE(remoteAction(port, {{"action", "key"}, {"id", "cut"}}).status, 200);
    QVERIFY2(untilOnProgram(port, 2), "the remote's cut did not put Yellow on Program");
    QTest::qWait(1500);
    QCOMPARE(remoteAction(port, {{"action", "po.play"}}).status, 200);
    QDeadlineTimer end(qint64(seconds) * 1000 + testsupport::boundUnderLoad(60000));
    while (studio.running() && !end.hasExpired())
        QTest::qWait(200);
    QString why;
    QVERIFY2(studio.stop(&why), qPrintable(why));

    const QList<QStringList> rows = testsupport::csvRows(csv, QLatin1Char(';'), &why);
    QVERIFY2(!rows.isEmpty(), qPrintable(why));
    QCOMPARE(rows.first(), (QStringList{QStringLiteral("Time"), QStringLiteral("What happened")}));
    QStringList texts;
    QList<int> times; // seconds of the day
    for (const QStringList &row : rows.mid(1)) {
        QCOMPARE(row.size(), 2);
        const QTime at = QTime::fromString(row[0].mid(6), QStringLiteral("HH:mm:ss"));
        QVERIFY2(at.isValid(), qPrintable(row[0]));
        times << at.msecsSinceStartOfDay() / 1000;
        texts << row[1];
    }
    const QString all = texts.join(QStringLiteral(" | "));
    qInfo("%s", qPrintable(all));

    // What went on air, in order, and the colour each shows on Program.
    const QList<QPair<QString, int>> shown{{QStringLiteral("On air: Blue"), 1},
                                           {QStringLiteral("On air: Yellow"), 6},
                                           {QStringLiteral("Clip started: magenta"), 5},
                                           {QStringLiteral("Clip started: broken"), 2},
                                           {QStringLiteral("Clip started: cyan"), 3},
                                           {QStringLiteral("Clip ended: cyan"), 6}};
    const qsizetype started = texts.indexOf(QStringLiteral("Recording started"));
    QVERIFY2(started >= 0, qPrintable(all));
    qsizetype line = started;
    for (const auto &[text, colour] : shown) {
        const qsizetype at = texts.indexOf(text, line + 1);
        QVERIFY2(at > line, qPrintable(QStringLiteral("no \"%1\" after line %2: %3").arg(text).arg(line).arg(all)));
        line = at;
    }
    QVERIFY2(texts.filter(QStringLiteral("Clip ended: magenta")).size() == 1, qPrintable(all));
    const QStringList skipped = texts.filter(QStringLiteral("Clip skipped: broken (breaks off after"));
    QVERIFY2(skipped.size() == 1, qPrintable(all));
    QVERIFY2(texts.filter(QStringLiteral("Clip ended: broken")).isEmpty(), qPrintable(all));

    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const testsupport::CentreTrack track = testsupport::centreTrack(QDir(folder).filePath(files.first()));
    QVERIFY(track.fps > 0);
    // The log has whole seconds, and the recording begins within a refresh of its line.
    const double allowed = 1.6 + testsupport::boundUnderLoad(500) / 1000.0;
    qsizetype frame = 0;
    for (const auto &[text, colour] : shown) {
        const double logged = times[texts.indexOf(text, started)] - times[started];
        while (frame < track.colors.size() && colourCode(track.colors[frame]) != colour)
            ++frame;
        QVERIFY2(frame < track.colors.size(), qPrintable(QStringLiteral("%1 never on Program").arg(text)));
        const double seen = frame / track.fps;
        qInfo("%s: logged at %.0f s, on Program from %.2f s", qPrintable(text), logged, seen);
        QVERIFY2(std::abs(seen - logged) <= allowed,
                 qPrintable(QStringLiteral("%1 logged at %2 s, on Program at %3 s").arg(text).arg(logged).arg(seen)));
    }
    // The broken clip is skipped as the next one comes on.
    const double skippedAt = times[texts.indexOf(skipped.first())] - times[started];
    const double cyanLogged = times[texts.indexOf(QStringLiteral("Clip started: cyan"))] - times[started];
    QVERIFY(std::abs(skippedAt - cyanLogged) <= 1);
}

QTEST_MAIN(TestStudioAsRun)
#include "tst_studioasrun.moc"
