// A video layout chosen in the real studio program comes back on Program
// after a restart as it was at quit: its background (a colour or a built-in
// video) and the places of its pictures, read back from a recording of Program.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDir>
#include <QTest>

namespace {

// A start of the studio with nothing chosen: Program recorded from its first
// second to its fourth. The recording's path, empty when there is not one.
QString recordedStart(const testsupport::TempDataDir &home, QString *why)
{
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto run = testsupport::runProgram(QStringLiteral("Tremola"),
                                             {QStringLiteral("--test-record"), QStringLiteral("program"),
                                              QStringLiteral("--record-dir"), folder, QStringLiteral("--record-after"),
                                              QStringLiteral("1"), QStringLiteral("--quit-after"), QStringLiteral("4")},
                                             home, 90000);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    *why = QStringLiteral("code %1, %2 files: %3").arg(run.code).arg(files.size()).arg(run.err);
    return run.code == 0 && files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

} // namespace

class TestStudioVideoLayouts : public QObject
{
    Q_OBJECT
private slots:
    void layoutBackOnAirAfterRestart();
    void backgroundVideoBackOnAirAfterRestart();
};

void TestStudioVideoLayouts::layoutBackOnAirAfterRestart()
{
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
        db.addSource(db.addScene(QStringLiteral("Green")), testsupport::solidLayer(Qt::green));
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    // First run: the second picture, layout 2 (side by side across the
    // middle half), the two pictures swapped and a red background.
    const QStringList choices{
        QStringLiteral("second=1@600"),    QStringLiteral("vlayout=1@800"), QStringLiteral("vplaces=1,1,0@1000"),
        QStringLiteral("bg=#ff0000@1200"), QStringLiteral("quit@2500"),
    };
    const auto first =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--ui-test"), choices.join(QLatin1Char(';'))}, home, 90000);
    QVERIFY2(first.code == 0, qPrintable(QStringLiteral("code %1: %2").arg(first.code).arg(first.err)));

    // Second run: nothing chosen, Program recorded.
    QString why;
    const QString file = recordedStart(home, &why);
    QVERIFY2(!file.isEmpty(), qPrintable(why));

    // On the 640 × 360 canvas: the background above and below the pictures,
    // the second scene on the left, Program's scene on the right.
    struct Point
    {
        QPoint at;
        QColor color;
    };
    const QList<Point> points{{{320, 40}, Qt::red},
                              {{320, 320}, Qt::red},
                              {{160, 180}, Qt::green},
                              {{480, 180}, Qt::blue}};
    QStringList wrong;
    for (const Point &p : points) {
        const QList<QColor> track = testsupport::pixelTrack(file, p.at);
        QVERIFY(track.size() > 30);
        if (!testsupport::colorsNear(track.last(), p.color, 40))
            wrong.append(QStringLiteral("at %1,%2: %3 for %4")
                             .arg(p.at.x())
                             .arg(p.at.y())
                             .arg(track.last().name(), p.color.name()));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void TestStudioVideoLayouts::backgroundVideoBackOnAirAfterRestart()
{
    // What the studio keeps of a built-in background video chosen over a red colour.
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        db.addSource(db.addScene(QStringLiteral("Blue")), testsupport::solidLayer(Qt::blue));
        db.setSetting(QStringLiteral("output/height"), 360);
        db.setSetting(QStringLiteral("layout/video"), 1);
        db.setSetting(QStringLiteral("layout/backgroundColor"), QStringLiteral("#ff0000"));
        db.setSetting(QStringLiteral("layout/backgroundVideo"), QStringLiteral("Blue_Studio.mp4"));
        db.setSetting(QStringLiteral("layout/backgroundVideoColor"), QStringLiteral("#1e5ad8"));
    }
    QString why;
    const QString file = recordedStart(home, &why);
    QVERIFY2(!file.isEmpty(), qPrintable(why));
    const QList<QColor> track = testsupport::pixelTrack(file, QPoint(320, 40));
    QVERIFY(track.size() > 30);
    // The video in its colour, neither the colour under it nor black.
    const QColor c = track.last();
    QVERIFY2(c.blue() > c.red() + 40 && c.blue() > 60, qPrintable(c.name()));
}

QTEST_MAIN(TestStudioVideoLayouts)
#include "tst_studiovideolayouts.moc"
