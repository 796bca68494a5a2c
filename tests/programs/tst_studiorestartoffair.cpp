// What the real studio shows on Program at its next start after graphics were
// taken to air: each came back alike, off air, read from both recordings, and
// the ticker's text and the clock's face are kept for the next take.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

// Picked with drawnShare's margin in mind: a pixel counts as drawn once one channel is more than
// 40 away from this colour. (75, 150, 230) still passes as backdrop, its differences being 35, 30
// and 30, while (81, 120, 200) counts as drawn.
const QColor kBackdrop(40, 120, 200);
// Halfway through a run that quits after seven seconds.
constexpr double kFrameSeconds = 3.5;

// The share of the area's pixels that are not the backdrop.
double drawnShare(const QImage &picture, const QRectF &fraction)
{
    // Rounded outwards to whole pixels, then cut to the picture. In a picture 1280 wide, the CG
    // page's area runs from 972.8 to 1036.8 and becomes columns 972 to 1036, 65 in all.
    const QRect area = QRectF(fraction.x() * picture.width(), fraction.y() * picture.height(),
                              fraction.width() * picture.width(), fraction.height() * picture.height())
                           .toAlignedRect()
                           .intersected(picture.rect());
    int drawn = 0;
    // QRect's bottom() and right() are the last row and column inside, hence <=. An empty area has
    // them before top() and left(), so nothing is counted.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            drawn += std::abs(c.red() - kBackdrop.red()) > 40 || std::abs(c.green() - kBackdrop.green()) > 40
                    || std::abs(c.blue() - kBackdrop.blue()) > 40
                ? 1
                : 0;
        }
    // A missing picture gives 0 here, which would read as "off air"; the test therefore compares
    // the picture's size before it trusts a share.
    return area.isEmpty() ? 0 : double(drawn) / (area.width() * area.height());
}

// One run of the studio recording Program; the frame at kFrameSeconds.
QImage recordedRun(const testsupport::TempDataDir &home, const QString &name, const QStringList &extra)
{
    // A folder for each run, so that the first file found below is this run's recording. The home
    // stays the same between runs, which is what makes the second one a restart.
    const QString folder = home.subdir(name);
    const QStringList args = QStringList{QStringLiteral("--test-record"),  QStringLiteral("program"),
                                         QStringLiteral("--record-dir"),   folder,
                                         QStringLiteral("--record-after"), QStringLiteral("0"),
                                         QStringLiteral("--quit-after"),   QStringLiteral("7")}
        + extra;
    const auto r = testsupport::runProgram(QStringLiteral("Tremola"), args, home, 90000);
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    // Without a recording the null image fails the caller's size check.
    return files.isEmpty() ? QImage() : testsupport::frameAt(QDir(folder).filePath(files.first()), kFrameSeconds);
}

} // namespace

class TestStudioRestartOffAir : public QObject
{
    Q_OBJECT
private slots:
    void graphicsComeBackOffAir_data();
    void graphicsComeBackOffAir();
};

// The areas are fractions of the picture, chosen where the graphic fills more than 0.3 of them.
// The row names matter: the test compares "ticker" and "overlay clock" as text to decide which
// settings to check at the end.
void TestStudioRestartOffAir::graphicsComeBackOffAir_data()
{
    QTest::addColumn<QStringList>("take"); // what the first run takes to air
    QTest::addColumn<QRectF>("area");      // where it stands
    // The text is set at 300 and the ticker taken at 600, so it goes to air with its words already
    // in place.
    QTest::newRow("ticker") << QStringList{QStringLiteral("--ui-test"),
                                           QStringLiteral("tickertext=Polls close at eight@300;ticker=1@600")}
                            << QRectF(0, 0.85, 1, 0.15);
    QTest::newRow("CG page") << QStringList{QStringLiteral("--cg-take"), QStringLiteral("3@1")}
                             << QRectF(0.76, 0.8, 0.05, 0.05);
    QTest::newRow("GFX corner tag") << QStringList{QStringLiteral("--ui-test"), QStringLiteral("gfxtake=25@500")}
                                    << QRectF(0.6, 0.05, 0.34, 0.05);
    // As with the ticker, the person is filled in before the title is taken.
    QTest::newRow("name title") << QStringList{QStringLiteral("--ui-test"),
                                               QStringLiteral("titleperson=Ann Lee|Host@300;titleon=0@600")}
                                << QRectF(0.07, 0.83, 0.1, 0.05);
    QTest::newRow("overlay clock") << QStringList{QStringLiteral("--ui-test"), QStringLiteral("clock=1,1@500")}
                                   << QRectF(0.85, 0.05, 0.1, 0.04);
}

// Runs the studio twice on one home, first taking the row's graphic and then taking nothing, and
// compares the same area of both recordings.
void TestStudioRestartOffAir::graphicsComeBackOffAir()
{
    QFETCH(QStringList, take);
    QFETCH(QRectF, area);
    testsupport::TempDataDir home;
    {
        // The scope closes the test's database before the studio starts on the same folder.
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Blue"));
        // The plain layer fills the scene, so whatever differs from it in the area is a graphic.
        db.addSource(scene, testsupport::solidLayer(kBackdrop));
        db.setSetting(QStringLiteral("output/height"), 720);
    }
    const QImage onAir = recordedRun(home, QStringLiteral("first"), take);
    QCOMPARE(onAir.size(), QSize(1280, 720));
    const double before = drawnShare(onAir, area);
    // Proves that the graphic stood in this area; otherwise an empty area after the restart would
    // prove nothing.
    QVERIFY2(before > 0.3, qPrintable(QStringLiteral("%1 of the area drawn in the first run").arg(before)));

    // No take is passed this time, so a graphic seen here could come only from what the first run
    // saved.
    const QImage again = recordedRun(home, QStringLiteral("second"), {});
    QCOMPARE(again.size(), QSize(1280, 720));
    const double after = drawnShare(again, area);
    // A hundredth leaves room for stray pixels from video compression: of the ticker's 1280 by 108
    // pixels, about 1,380.
    QVERIFY2(after < 0.01, qPrintable(QStringLiteral("%1 of the area drawn after the restart").arg(after)));

    if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("ticker")) {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        QVERIFY(db.setting(QStringLiteral("ticker/main")).toString().contains(QStringLiteral("Polls close at eight")));
    }
    if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("overlay clock")) {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        QVERIFY(db.setting(QStringLiteral("clock/date")).toBool()); // its face kept for the next take
    }
}

QTEST_MAIN(TestStudioRestartOffAir)
#include "tst_studiorestartoffair.moc"
