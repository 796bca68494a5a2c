// Sport designs: text forms, the running clock, logos loaded off the drawing
// thread, and geometry of the score rows, tables and comparison bars.
#include "studio/engine/gfx/gfxsport.h"

#include "common/picturestore.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxitem.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kW = 1280;
constexpr int kH = 720;
const QColor kAccent(255, 0, 0);
const QColor kSecond(0, 0, 255);

// Pure red and pure blue let a single pixel show which of the two colours a design used. The
// entrance keeps its default, so the tests draw at 3000 ms, once the graphic stands still.
GfxItem sportItem(int index)
{
    GfxItem item = GfxItem::defaults(gfxExtendedType(8, index));
    item.accent = kAccent;
    item.color2 = kSecond;
    return item;
}

// Paints on opaque black, so scoreBarWidth() can find the end of a bar by looking for exact black.
// The last two arguments bound the area a graphic is placed in: 0.05 * 720 = 36 down to 0.93 * 720
// = 669.6.
QImage draw(const GfxItem &item, double timeMs)
{
    QImage picture(kW, kH, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    QPainter p(&picture);
    renderGfx(item, p, QRectF(0, 0, kW, kH), timeMs, -1, 0.05, 0.93);
    return picture;
}

bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestGfxSport : public QObject
{
    Q_OBJECT

private slots:
    void clockText_data();
    void clockText();
    void sides_data();
    void sides();
    void cellsAndNumbers();
    void resultLines_data();
    void resultLines();
    void scoreBarWidth_data();
    void scoreBarWidth();
    void scoreRowColumns_data();
    void scoreRowColumns();
    void rankColours_data();
    void rankColours();
    void comparisonBars();
    void logoShowsAfterItsLoad();
    void svgLogoAndRefusedFiles();
};

// Indexes 0 and 35 add the running time to the base, 5 and 20 subtract it: 600 - 75 = 525 s shows
// as 08:45, 1200 - 61 = 1139 s as 18:59. A negative running time is this table's mark for a
// stopped clock.
void TestGfxSport::clockText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("baseSec");
    QTest::addColumn<qint64>("runningMs");
    QTest::addColumn<QString>("shown");
    // index: Football 0, Basketball 5, Ice hockey 20, Handball 35.
    QTest::newRow("basketball 75 s") << 5 << 600 << qint64(75000) << "08:45";
    // The elapsed time is cut to whole seconds before the subtraction; cutting the remaining 524.1
    // s instead would show 08:44.
    QTest::newRow("basketball 75.9 s truncates") << 5 << 600 << qint64(75900) << "08:45";
    QTest::newRow("basketball runs out") << 5 << 600 << qint64(601000) << "00:00";
    QTest::newRow("football 3725 s") << 0 << 0 << qint64(3725000) << "62:05";
    // Minutes are not carried into hours: 5400 + 600 = 6000 s takes a third minute digit.
    QTest::newRow("football past 99 minutes") << 0 << 5400 << qint64(600000) << "100:00";
    QTest::newRow("hockey counts down") << 20 << 1200 << qint64(61000) << "18:59";
    QTest::newRow("handball counts up") << 35 << 1800 << qint64(5000) << "30:05";
    QTest::newRow("stopped shows the typed clock") << 5 << 600 << qint64(-1) << "10:00";
}

void TestGfxSport::clockText()
{
    QFETCH(int, index);
    QFETCH(int, baseSec);
    QFETCH(qint64, runningMs);
    QFETCH(QString, shown);
    GfxItem item = sportItem(index);
    item.clockBaseSec = baseSec;
    const qint64 now = 1767000000000;
    // A start of 0 stands for a stopped clock, for which the text passed as the third argument is
    // shown.
    item.clockStartMs = runningMs < 0 ? 0 : now - runningMs;
    QCOMPARE(sportClockText(item, now, QStringLiteral("10:00")), shown);
}

// Parts are trimmed and padded to at least two, so both sides can be read even from an empty text;
// a third part is kept. The star after a name is dropped unless keepStar is set.
void TestGfxSport::sides_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepStar");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("teams") << " Home |  Away " << false << QStringList{"Home", "Away"};
    QTest::newRow("serve removed") << "Nadal* | Federer" << false << QStringList{"Nadal", "Federer"};
    QTest::newRow("serve kept") << "Nadal* | Federer" << true << QStringList{"Nadal*", "Federer"};
    QTest::newRow("empty") << "" << false << QStringList{"", ""};
    QTest::newRow("one side") << "2" << false << QStringList{"2", ""};
    QTest::newRow("info") << "Q4 | 02:45 | 14" << false << QStringList{"Q4", "02:45", "14"};
    QTest::newRow("empty part kept") << "| 1" << false << QStringList{"", "1"};
}

void TestGfxSport::sides()
{
    QFETCH(QString, text);
    QFETCH(bool, keepStar);
    QFETCH(QStringList, parts);
    QCOMPARE(splitSportSides(text, keepStar), parts);
}

// Numbers are split at runs of white space and leave no empty parts. Cells are split at semicolons
// and keep blank ones, so later cells stay in their columns. An empty text therefore gives no
// numbers but one empty cell.
void TestGfxSport::cellsAndNumbers()
{
    QCOMPARE(splitSportNumbers(QStringLiteral(" 6  4\t30 ")), (QStringList{"6", "4", "30"}));
    QCOMPARE(splitSportNumbers(QString()), QStringList());
    QCOMPARE(splitSportCells(QString()), QStringList{QString()});
    QCOMPARE(splitSportCells(QStringLiteral(" Arsenal ; ;12")), (QStringList{"Arsenal", "", "12"}));
}

// A line without semicolons is cut around two numbers joined by a colon or dash, so team names may
// hold spaces. A time such as 19:00 has the same form and becomes the middle cell too; with no
// such pair the line stays whole.
void TestGfxSport::resultLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("score") << "Home 2:1 Away" << QStringList{"Home", "2:1", "Away"};
    QTest::newRow("dash") << "Red Star 10 - 9 Blue Town" << QStringList{"Red Star", "10 - 9", "Blue Town"};
    QTest::newRow("kick-off") << "North 19:00 South" << QStringList{"North", "19:00", "South"};
    QTest::newRow("no score") << "North against South" << QStringList{"North against South"};
    QTest::newRow("cells") << "A;3:0;B" << QStringList{"A", "3:0", "B"};
    QTest::newRow("two cells") << "A;3:0" << QStringList{"A", "3:0"};
}

void TestGfxSport::resultLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    QCOMPARE(splitSportResultLine(line), cells);
}

void TestGfxSport::scoreBarWidth_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("period");
    QTest::addColumn<double>("right");
    // Short names: cells of 0.07 W; a score takes 1.96 bar heights, a dot 0.5.
    const double h = 0.058 * kH;
    const double w = 0.07 * kW;
    // With h = 41.76 and w = 89.6 the right end is 70.4 + 179.2 + 81.85 + 96.05 + 12.53 = 440.03.
    // The dot in the next row takes 20.88 in place of 81.85 and moves it to 379.06.
    QTest::newRow("score") << "2 | 1"
                           << "Q4" << 0.055 * kW + 2 * w + 1.96 * h + 2.3 * h + 0.3 * h;
    QTest::newRow("no score") << " "
                              << "" << 0.055 * kW + 2 * w + 0.5 * h + 2.3 * h + 0.3 * h;
}

// Probes 3 px to either side of the expected right end, near the top of the bar at y = 46. The tab
// is probed at y = 90, below the bar's lower edge at 86.4, and must be missing when the period is
// empty.
void TestGfxSport::scoreBarWidth()
{
    QFETCH(QString, score);
    QFETCH(QString, period);
    QFETCH(double, right);
    GfxItem item = sportItem(0);
    item.text1 = QStringLiteral("A | B");
    item.text2 = score;
    item.text3 = period + QStringLiteral(" | 10:00");
    const QImage picture = draw(item, 3000);
    const double h = 0.058 * kH;
    const int y = int(0.05 * kH + 0.012 * kH + 0.05 * h);
    QVERIFY(picture.pixelColor(int(right - 3), y) != QColor(Qt::black));
    QCOMPARE(picture.pixelColor(int(right + 3), y), QColor(Qt::black));
    // The period's tab hangs under the clock cell, at least as wide as it.
    const QColor tab = picture.pixelColor(int(right - 2.3 * h + 2), int(0.05 * kH + 0.012 * kH + 1.1 * h));
    QCOMPARE(near(tab, kAccent), !period.isEmpty());
}

// Both rows get as many number columns as the side with more numbers, and one even without a
// score. In the first case the second side has two numbers but is still checked for a third
// column.
void TestGfxSport::scoreRowColumns_data()
{
    QTest::addColumn<QString>("score");
    QTest::addColumn<int>("columns");
    QTest::newRow("6 4 30 against 3 5") << "6 4 30 | 3 5" << 3;
    QTest::newRow("two against two") << "1 2 | 3 4" << 2;
    QTest::newRow("one against none") << "1 |" << 1;
    QTest::newRow("empty") << "" << 1;
}

void TestGfxSport::scoreRowColumns()
{
    QFETCH(QString, score);
    QFETCH(int, columns);
    // Basketball's two-row design with short names: name column 0.11 W from
    // x0 = 0.055 W; rows of 0.048 H from top + 0.012 H; number columns 1.05 rows wide.
    GfxItem item = sportItem(5);
    item.text1 = QStringLiteral("A | B");
    item.text2 = score;
    item.text3.clear();
    const QImage picture = draw(item, 3000);
    // Here c = 34.56, u = 36.29 and first = 211.2. Only the last column has the accent, so for
    // three columns x = 286 must show it, while 323 beyond and 250 before must not.
    const double c = 0.048 * kH;
    const double u = 1.05 * c;
    const double first = 0.055 * kW + 0.11 * kW;
    const double rows[2] = {0.05 * kH + 0.012 * kH, 0.05 * kH + 0.012 * kH + c + 2};
    for (double y : rows) {
        const int top = int(y + 3);
        const int last = int(first + (columns - 1) * u + 3);
        QVERIFY2(near(picture.pixelColor(last, top), kAccent), qPrintable(picture.pixelColor(last, top).name()));
        const int beyond = int(first + columns * u + 3);
        QVERIFY(!near(picture.pixelColor(beyond, top), kAccent));
        if (columns > 1) {
            const int before = int(first + (columns - 2) * u + 3);
            QVERIFY(!near(picture.pixelColor(before, top), kAccent));
        }
    }
}

// In the league table the fourth row has a lightened second colour: 38 is 0.15 * 255, blue moved
// that far towards white. The leaderboard's first row is gold, and by the fourth the accent is
// back.
void TestGfxSport::rankColours_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("firstRow");
    QTest::addColumn<QColor>("fourthRow");
    QTest::newRow("league table") << 3 << kAccent << QColor(38, 38, 255);
    QTest::newRow("leaderboard with medals") << 30 << QColor(232, 190, 60) << kAccent;
}

void TestGfxSport::rankColours()
{
    QFETCH(int, index);
    QFETCH(QColor, firstRow);
    QFETCH(QColor, fourthRow);
    GfxItem item = sportItem(index);
    item.text1 = QStringLiteral("Table");
    item.text2 = QStringLiteral("A;1;3 | B;1;3 | C;1;1 | D;1;0");
    item.text3 = QStringLiteral("Team;P;Pts");
    const QImage picture = draw(item, 3000);
    // Four rows in the band 36-669.6: row height 41.76, table 263.1 high from y 221.25, 0.6 W wide.
    const double o = 41.76;
    const double left = 0.2 * kW;
    const double firstY = 221.25 + 1.3 * o + o;
    const int x = int(left + 0.15 * o + 3);
    QVERIFY2(near(picture.pixelColor(x, int(firstY + 0.12 * o + 3)), firstRow),
             qPrintable(picture.pixelColor(x, int(firstY + 0.12 * o + 3)).name()));
    QVERIFY2(near(picture.pixelColor(x, int(firstY + 3 * o + 0.12 * o + 3)), fourthRow),
             qPrintable(picture.pixelColor(x, int(firstY + 3 * o + 0.12 * o + 3)).name()));
}

// The bars grow outwards from the middle at x = 640, so their ends are at 640 - 0.58 * 358.4 =
// 432.1 and 640 + 0.42 * 358.4 = 790.5; each is probed 4 px inside and outside.
void TestGfxSport::comparisonBars()
{
    GfxItem item = sportItem(4);
    item.text2 = QStringLiteral("Possession %;58;42");
    const QImage picture = draw(item, 3000);
    // One row: row height 0.062 H, header 1.5 rows; the bar 0.62 rows down the row.
    const double h = 0.062 * kH;
    // The block of 3.1 rows is centred in the area, which puts its top at 283.6 and the probe at y
    // = 395.
    const double top = 0.5 * (0.05 * kH + 0.93 * kH) - 0.5 * (h + 1.5 * h + 0.6 * h);
    const int y = int(top + 1.5 * h + 0.3 * h + 0.7 * h);
    const double half = 0.5 * 0.56 * kW;
    QVERIFY(near(picture.pixelColor(int(640 - 0.58 * half + 4), y), kAccent));
    QVERIFY(!near(picture.pixelColor(int(640 - 0.58 * half - 4), y), kAccent));
    // The away bar is a paler accent: green and blue rise from 0 to 115, about 0.45 * 255.
    const QColor awayFill = picture.pixelColor(int(640 + 0.42 * half - 4), y);
    QVERIFY2(near(awayFill, QColor(255, 115, 115), 4), qPrintable(awayFill.name()));
    QVERIFY(!near(picture.pixelColor(int(640 + 0.42 * half + 4), y), awayFill, 4));
}

// Drawing requests the logo and goes on without it, so the order matters: a first drawing starts
// the load, the wait lets it finish, and a second drawing finds the picture.
void TestGfxSport::logoShowsAfterItsLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("home.png"));
    // Larger than the kept size and twice as wide as high, to show that the longer side is cut to
    // 256 and the shape kept. PNG is lossless, so the colour can be compared exactly.
    QImage logo(1000, 500, QImage::Format_RGB32);
    logo.fill(QColor(0, 255, 0));
    QVERIFY(logo.save(path));

    GfxItem item = sportItem(0);
    item.homeLogo = path;
    // The home logo square: 0.8 bar heights from the cell's left + 0.18, 0.1 down the bar.
    const double h = 0.058 * kH;
    const QPoint centre(int(0.055 * kW + 0.18 * h + 0.4 * h), int(0.05 * kH + 0.012 * kH + 0.5 * h));
    // The first frame does not wait for the file.
    QVERIFY(!near(draw(item, 3000).pixelColor(centre), QColor(0, 255, 0)));
    QVERIFY(gfxLogoStore().waitForIdle(5000));
    const QImage loaded = teamLogoImage(path);
    QCOMPARE(loaded.size(), QSize(256, 128));
    QCOMPARE(draw(item, 3000).pixelColor(centre), QColor(0, 255, 0));

    // A changed file shows once the store has seen its new time.
    QTest::qWait(gfxLogoStore().limits().recheckMs + 50);
    logo.fill(QColor(255, 0, 255));
    QVERIFY(logo.save(path));
    // This request makes the store notice the new file time and read again. Without it the wait
    // below would have nothing to wait for, and the drawing would still show the green logo.
    teamLogoImage(path);
    QVERIFY(gfxLogoStore().waitForIdle(5000));
    QCOMPARE(draw(item, 3000).pixelColor(centre), QColor(255, 0, 255));
}

void TestGfxSport::svgLogoAndRefusedFiles()
{
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("away.svg"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='1024' height='512' viewBox='0 0 2 1'>"
               "<rect width='2' height='1' fill='#00ff00'/></svg>");
    file.close();
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    // A first request returns an empty picture while its load is pending, so all three are made
    // before the one wait.
    QVERIFY(teamLogoImage(svg).isNull());
    QVERIFY(teamLogoImage(dir.path()).isNull());
    QVERIFY(teamLogoImage(missing).isNull());
    QVERIFY(gfxLogoStore().waitForIdle(5000));
    // Vector logos are drawn at the cache's size, not their own.
    const QImage logo = teamLogoImage(svg);
    QCOMPARE(logo.size(), QSize(256, 128));
    QCOMPARE(logo.pixelColor(128, 64), QColor(0, 255, 0));
    // A folder and a missing file stay empty without a new read each frame.
    QVERIFY(teamLogoImage(dir.path()).isNull());
    QVERIFY(teamLogoImage(missing).isNull());
    // A wait of 0 ms succeeds only if the two requests above left no work pending, which shows
    // that failed loads are remembered.
    QVERIFY(gfxLogoStore().waitForIdle(0));
}

QTEST_MAIN(TestGfxSport)
#include "tst_gfxsport.moc"
