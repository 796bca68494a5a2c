// The studio program's broadcast calendar, run unattended on the real clock:
// events start and stop a programme recording of the planned length (a past
// one does nothing), and a calendar-started playlist cuts its scenes in order
// for their times and logs each cut.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>

namespace {

// The calendar's stored action numbers used here.
constexpr int kStartRecording = 4;
constexpr int kStopRecording = 5;
constexpr int kStartPlaylist = 6;

QJsonObject calendarEvent(qint64 id, const QDateTime &when, int action)
{
    return {{QStringLiteral("id"), QString::number(id)},
            {QStringLiteral("when"), when.toString(Qt::ISODate)},
            {QStringLiteral("action"), action},
            {QStringLiteral("repeat"), 0}};
}

QString text(const QJsonArray &a)
{
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

qint64 colorScene(Database &db, const QString &name, const QColor &color)
{
    const qint64 scene = db.addScene(name);
    Source s;
    s.kind = int(SourceKind::SolidColor);
    s.name = name;
    s.color = color;
    s.visible = true;
    db.addSource(scene, s);
    return scene;
}

double seconds(const QJsonObject &probe)
{
    return probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
}

QString readLogs(const QString &folder)
{
    QString all;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("events-*.log")}, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
    }
    return all;
}

// Runs of one colour along a pixel's track: (colour index, first frame, frames).
struct Run
{
    int color;
    int first;
    int frames;
};

QList<Run> colorRuns(const QList<QColor> &track, const QList<QColor> &colors)
{
    QList<Run> runs;
    for (int i = 0; i < track.size(); ++i) {
        int which = -1;
        for (int c = 0; c < colors.size(); ++c)
            if (testsupport::colorsNear(track[i], colors[c], 40))
                which = c;
        if (which < 0)
            continue;
        if (!runs.isEmpty() && runs.last().color == which && runs.last().first + runs.last().frames == i)
            ++runs.last().frames;
        else
            runs.append({which, i, 1});
    }
    return runs;
}

} // namespace

class TestStudioCalendar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void recordingOfPlannedLength();
    void playlistCutsInOrder();
};

void TestStudioCalendar::initTestCase()
{
    if (testsupport::findProgram(QStringLiteral("ffprobe")).isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
}

void TestStudioCalendar::recordingOfPlannedLength()
{
    testsupport::TempDataDir home;
    const QString folder = home.subdir(QStringLiteral("rec"));
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds are whole in the calendar: the plan starts on the next one.
    const QDateTime base = now.addMSecs(1000 - now.time().msec());
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        colorScene(db, QStringLiteral("Grey"), QColor(128, 128, 128));
        db.setSetting(QStringLiteral("output/height"), 240);
        db.setSetting(QStringLiteral("record/folder"), folder);
        // Past by more than the 120 s a late start still runs within.
        db.setSetting(QStringLiteral("schedule/events"),
                      text({calendarEvent(1, base.addSecs(6), kStartRecording),
                            calendarEvent(2, base.addSecs(11), kStopRecording),
                            calendarEvent(3, base.addSecs(-150), kStartRecording)}));
    }
    const auto run = testsupport::runProgram(QStringLiteral("Tremola"),
                                             {QStringLiteral("--quit-after"), QStringLiteral("16")}, home, 90000);
    QVERIFY2(run.code == 0, qPrintable(run.err));

    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const double length = seconds(testsupport::probe(QDir(folder).filePath(files.first())));
    qInfo("recording of %.2f s (5 s planned)", length);
    // The calendar looks once a second and the encoders take a moment to
    // start; the past start would have made it 11 s.
    QVERIFY2(length >= 3.5 && length <= 6.0, qPrintable(QString::number(length)));

    const QString logs = readLogs(home.filePath(QStringLiteral("data/logs")));
    QVERIFY2(logs.contains(QStringLiteral("Recording started")), qPrintable(logs));
    QVERIFY2(logs.contains(QStringLiteral("Recording stopped after")), qPrintable(logs));

    Database db;
    QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
    const QJsonArray stored =
        QJsonDocument::fromJson(db.setting(QStringLiteral("schedule/events")).toByteArray()).array();
    QHash<QString, QString> last;
    for (const QJsonValue &v : stored)
        last.insert(v[QStringLiteral("id")].toVariant().toString(), v[QStringLiteral("last")].toString());
    const QString today = base.date().toString(Qt::ISODate);
    QCOMPARE(last.value(QStringLiteral("1")), today);
    QCOMPARE(last.value(QStringLiteral("2")), today);
    QCOMPARE(last.value(QStringLiteral("3")), QString());
}

void TestStudioCalendar::playlistCutsInOrder()
{
    testsupport::TempDataDir home;
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
    const QStringList names{QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")};
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime base = now.addMSecs(1000 - now.time().msec());
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        colorScene(db, QStringLiteral("Grey"), QColor(128, 128, 128));
        QJsonArray items;
        const int lengths[] = {2, 3, 2};
        for (int i = 0; i < colors.size(); ++i)
            items.append(QJsonObject{{QStringLiteral("s"), QString::number(colorScene(db, names[i], colors[i]))},
                                     {QStringLiteral("t"), lengths[i]},
                                     {QStringLiteral("f"), false}});
        db.setSetting(QStringLiteral("playlist/items"), text(items));
        db.setSetting(QStringLiteral("playlist/loop"), false);
        db.setSetting(QStringLiteral("output/height"), 240);
        db.setSetting(QStringLiteral("schedule/events"), text({calendarEvent(1, base.addSecs(5), kStartPlaylist)}));
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto run =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--test-record"), QStringLiteral("program"),
                                 QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                 QStringLiteral("1"), QStringLiteral("--quit-after"), QStringLiteral("14")},
                                home, 90000);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(folder).filePath(files.first());
    const testsupport::CentreTrack centre = testsupport::centreTrack(file);
    const double fps = centre.fps;
    QVERIFY(fps > 0);
    const QList<Run> runs = colorRuns(centre.colors, colors);
    QString seen;
    for (const Run &r : runs)
        seen += QStringLiteral("%1@%2+%3 ").arg(r.color).arg(r.first / fps, 0, 'f', 2).arg(r.frames / fps, 0, 'f', 2);
    qInfo("%s", qPrintable(seen));
    // Red for 2 s, green for 3 s, then blue stays: the playlist does not loop.
    QCOMPARE(runs.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(runs[i].color, i);
    // Red's whole length shows where the recording had begun before the cut
    // to it: a busy machine may start the program so late that the calendar's
    // time comes first, and then red can only have been shorter.
    const bool sawTheCutToRed =
        !centre.colors.isEmpty() && testsupport::colorsNear(centre.colors.first(), QColor(128, 128, 128), 40);
    if (sawTheCutToRed)
        QVERIFY2(std::abs(runs[0].frames / fps - 2.0) <= 0.5, qPrintable(seen));
    else
        QVERIFY2(runs[0].first == 0 && runs[0].frames / fps <= 2.5, qPrintable(seen));
    QVERIFY2(std::abs(runs[1].frames / fps - 3.0) <= 0.5, qPrintable(seen));
    QVERIFY2(runs[2].frames / fps >= 2.0, qPrintable(seen));
    // The as-run log names each cut, in the order they went to air.
    const QString logs = readLogs(home.filePath(QStringLiteral("data/logs")));
    qsizetype at = -1;
    for (const QString &name : names) {
        const qsizetype next = logs.indexOf(QStringLiteral("  Cut: ") + name, at + 1);
        QVERIFY2(next > at, qPrintable(name + QStringLiteral(" not cut after the one before:\n") + logs));
        at = next;
    }
}

QTEST_GUILESS_MAIN(TestStudioCalendar)
#include "tst_studiocalendar.moc"
