// The aspect guides: the seven entries and their placement inside a picture,
// the safe-area insets, and the monitor view drawing them where they say.
#include "editor/ui/monitors/aspectguides.h"
#include "editor/ui/monitors/videoview.h"

#include <QApplication>
#include <QTest>

using namespace editor;

// Checks the table of guide ratios, the arithmetic that centres a guide in a picture, and the
// safe-area insets, then grabs a rendered monitor view and measures its pixels. The pixel check
// takes its expected size from the same guideRect that the table-driven test verifies with worked
// numbers, so a failure there should be resolved first. Qt Test runs each slot ending in _data
// before its namesake to supply the rows.
class TstAspectGuides : public QObject
{
    Q_OBJECT

private slots:
    void sevenGuides();
    void guideRect_data();
    void guideRect();
    void safeAreas();
    void monitorDrawsGuideAtGuideRect_data();
    void monitorDrawsGuideAtGuideRect();
};

void TstAspectGuides::sevenGuides()
{
    const QList<AspectGuide> &g = safeAreaGuides();
    // A wrong size ends the test here, before the loop indexes seven entries.
    QCOMPARE(g.size(), 7);
    const QList<QPair<QString, double>> expected = {{"4:3", 4.0 / 3.0},
                                                    {"14:9 (shoot and protect)", 14.0 / 9.0},
                                                    {"1.85:1 (cinema)", 1.85},
                                                    {"2.39:1 (cinemascope)", 2.39},
                                                    {"1:1 (square)", 1.0},
                                                    {"4:5 (portrait feed)", 0.8},
                                                    {"9:16 (vertical)", 0.5625}};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(QString::fromLatin1(g.at(i).name), expected.at(i).first);
        QCOMPARE(g.at(i).ratio, expected.at(i).second);
    }
    // Comparing addresses demands the very same list object; an equal copy would fail.
    QCOMPARE(&safeAreaGuides(), &aspectGuides()); // one list for the monitors and the output window
}

void TstAspectGuides::guideRect_data()
{
    QTest::addColumn<QRectF>("picture");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRectF>("expected");
    // Full width gives a height of 1920 / 2.39, about 803.3, centred on y = 540.
    QTest::newRow("2.39 on 16:9 spans the width")
        << QRectF(0, 0, 1920, 1080) << 2.39 << QRectF(0, 540 - 1920 / 2.39 / 2, 1920, 1920 / 2.39);
    QTest::newRow("9:16 on 16:9 spans the height")
        << QRectF(0, 0, 1920, 1080) << 0.5625 << QRectF(960 - 303.75, 0, 607.5, 1080);
    // 450 high at 4:3 is 600 wide; the spare 200 is split evenly, so x is 100 + 100 = 200.
    QTest::newRow("4:3 in an offset picture") << QRectF(100, 50, 800, 450) << 4.0 / 3.0 << QRectF(200, 50, 600, 450);
    QTest::newRow("same ratio fills it") << QRectF(10, 20, 160, 90) << 16.0 / 9.0 << QRectF(10, 20, 160, 90);
}

void TstAspectGuides::guideRect()
{
    QFETCH(QRectF, picture);
    QFETCH(double, ratio);
    QFETCH(QRectF, expected);
    // The qualifier is needed because the slot of the same name hides the free function. The
    // absolute tolerance below also works where the expected value is 0, which a relative one
    // would not.
    const QRectF r = editor::guideRect(picture, ratio);
    QVERIFY2(std::abs(r.x() - expected.x()) < 1e-9 && std::abs(r.y() - expected.y()) < 1e-9
                 && std::abs(r.width() - expected.width()) < 1e-9 && std::abs(r.height() - expected.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    QCOMPARE(r.center(), picture.center());
}

void TstAspectGuides::safeAreas()
{
    // Action safe trims 3.5 % of each dimension per side (35 and 28); title safe trims 5 % (50 and
    // 40), added to the picture's own offset.
    QCOMPARE(actionSafeRect(QRectF(0, 0, 1000, 800)), QRectF(35, 28, 930, 744));
    QCOMPARE(titleSafeRect(QRectF(100, 0, 1000, 800)), QRectF(150, 40, 900, 720));
}

void TstAspectGuides::monitorDrawsGuideAtGuideRect_data()
{
    QTest::addColumn<int>("guide");
    QTest::addColumn<QSize>("view");
    // Guide numbers count from 1, so 4 is the 2.39:1 entry at index 3.
    for (int g : {1, 4, 5, 7}) {
        QTest::addRow("guide %d, wide view", g) << g << QSize(640, 360);
        QTest::addRow("guide %d, tall view", g) << g << QSize(400, 500);
    }
}

// The view darkens what lies outside the guide: the lit run through the
// picture's centre must be guideRect's, in both directions.
void TstAspectGuides::monitorDrawsGuideAtGuideRect()
{
    QFETCH(int, guide);
    QFETCH(QSize, view);
    VideoView v;
    v.resize(view);
    v.setFrameSize({1280, 720});
    QImage grey(1280, 720, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    v.setPicture(grey);
    // The guide number sits in the bits from 8 upwards.
    v.guides = guide << 8;
    const QImage shot = v.grab().toImage();
    const QRectF r = v.pictureRect();
    const QRectF expected = editor::guideRect(r, safeAreaGuides().at(guide - 1).ratio);
    const int cx = int(r.center().x()) + 1, cy = int(r.center().y()) + 1;
    int litRows = 0, litColumns = 0;
    // The picture is a flat 128 grey, so a pixel above 100 counts as lit and a darkened one must
    // fall to 100 or below.
    for (int y = int(r.top()); y < int(r.bottom()); ++y)
        litRows += qGray(shot.pixel(cx, y)) > 100;
    for (int x = int(r.left()); x < int(r.right()); ++x)
        litColumns += qGray(shot.pixel(x, cy)) > 100;
    // Two pixels of slack absorb the rounding of fractional guide edges to whole pixels.
    QVERIFY2(std::abs(litRows - expected.height()) <= 2, qPrintable(QString::number(litRows)));
    QVERIFY2(std::abs(litColumns - expected.width()) <= 2, qPrintable(QString::number(litColumns)));
    QVERIFY(litRows < r.height() - 4 || litColumns < r.width() - 4); // the guide cuts something off
}

QTEST_MAIN(TstAspectGuides)
#include "tst_aspectguides.moc"
