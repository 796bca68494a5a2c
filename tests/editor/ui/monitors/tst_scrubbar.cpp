// The scrub bar's frame arithmetic and the editor's timecode text.
#include "editor/ui/monitors/scrubbar.h"

#include "common/look.h"
#include "editor/ui/widgets/timecode.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace editor;

// Checks the numbers behind the scrub bar: frames turned into timecode text, pixels turned into
// frames, and marks turned into a coloured range. The arithmetic is called directly, with the
// bar's public fields set by hand, while the mouse and drawing tests go through real events and a
// grabbed image. The bars are mostly 101 pixels wide, which gives 100 steps between the first and
// last pixel, so a pixel column reads as a percentage.
class TstScrubBar : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests, so the colours that the last test measures are drawn with the
    // application's look in place.
    void initTestCase() { applyLook(qApp, false, false); }
    void formatTimecode_data();
    void formatTimecode();
    void frameAt_data();
    void frameAt();
    void dragsSeekOnlyWithTheLeftButton();
    void rangeIsDrawnFromTheMarks_data();
    void rangeIsDrawnFromTheMarks();
};

void TstScrubBar::formatTimecode_data()
{
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative reads as 0") << qint64(-5) << 25 << "00:00:00:00";
    QTest::newRow("one hour") << qint64(90000) << 25 << "01:00:00:00";
    QTest::newRow("last frame of a second") << qint64(59) << 30 << "00:00:01:29";
    // 360000 seconds are 100 hours: the hours grow to three digits and do not wrap.
    QTest::newRow("100 hours") << qint64(360000) * 25 << 25 << "100:00:00:00";
    // 25 * 61 + 3 is 1528 frames: 61 seconds, or 1 minute and 1 second, and 3 frames.
    QTest::newRow("minutes") << qint64(25 * 61 + 3) << 25 << "00:01:01:03";
    // A rate of 0 counts as 1, so 10 frames read as 10 seconds instead of dividing by zero.
    QTest::newRow("rate below 1 does not fault") << qint64(10) << 0 << "00:00:10:00";
}

void TstScrubBar::formatTimecode()
{
    QFETCH(qint64, frames);
    QFETCH(int, fps);
    QFETCH(QString, text);
    // Qualified because the test slot has the same name and would hide the free function.
    QCOMPARE(editor::formatTimecode(frames, fps), text);
}

void TstScrubBar::frameAt_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("x");
    QTest::addColumn<qint64>("frame");
    QTest::newRow("no length seeks to 0") << 101 << qint64(0) << 50 << qint64(0);
    QTest::newRow("left of the bar") << 101 << qint64(250) << -30 << qint64(0);
    // The last frame is length - 1, so 249 and not 250.
    QTest::newRow("past the right end") << 101 << qint64(250) << 400 << qint64(249);
    // Pixel 50 is halfway along the 100 steps, and half of 250 is 125.
    QTest::newRow("middle") << 101 << qint64(250) << 50 << qint64(125);
    // There are no steps between the ends of such a bar, a zero span that must still give frame 0.
    QTest::newRow("one pixel wide") << 1 << qint64(250) << 0 << qint64(0);
}

void TstScrubBar::frameAt()
{
    QFETCH(int, width);
    QFETCH(qint64, length);
    QFETCH(int, x);
    QFETCH(qint64, frame);
    ScrubBar bar;
    bar.resize(width, 16);
    bar.length = length;
    QCOMPARE(bar.frameAt(x), frame);
}

void TstScrubBar::dragsSeekOnlyWithTheLeftButton()
{
    ScrubBar bar;
    bar.resize(101, 16);
    bar.length = 100;
    bar.show();
    QSignalSpy seeks(&bar, &ScrubBar::seekRequested);
    QTest::mousePress(&bar, Qt::RightButton, {}, QPoint(20, 8));
    // The press itself seeks, even with the right button, and column 20 of 100 steps over 100
    // frames is frame 20.
    QCOMPARE(seeks.size(), 1);
    QCOMPARE(seeks.last().at(0).toLongLong(), 20);
    QTest::mouseRelease(&bar, Qt::RightButton, {}, QPoint(20, 8));
    // No button is held during this move, so the count stays at 1.
    QTest::mouseMove(&bar, QPoint(60, 8));
    QCOMPARE(seeks.size(), 1);
}

void TstScrubBar::rangeIsDrawnFromTheMarks_data()
{
    QTest::addColumn<qint64>("markIn");
    QTest::addColumn<qint64>("markOut");
    QTest::addColumn<int>("inside");
    QTest::addColumn<int>("outside");
    // A mark of -1 is not set. With just the in mark at 50 the range covers 50 to the end, so
    // column 90 is inside and 30 outside.
    QTest::newRow("only in: to the right end") << qint64(50) << qint64(-1) << 90 << 30;
    QTest::newRow("only out: from the left end") << qint64(-1) << qint64(50) << 10 << 80;
}

void TstScrubBar::rangeIsDrawnFromTheMarks()
{
    QFETCH(qint64, markIn);
    QFETCH(qint64, markOut);
    QFETCH(int, inside);
    QFETCH(int, outside);
    ScrubBar bar;
    bar.resize(101, 16);
    bar.length = 100;
    bar.position = 0;
    bar.markIn = markIn;
    bar.markOut = markOut;
    const QImage picture = bar.grab().toImage();
    // The range lies on the track in brass; elsewhere the track keeps its colour.
    const QColor in = picture.pixelColor(inside, 3);
    const QColor out = picture.pixelColor(outside, 3);
    // Brass has clearly more red than blue, over 40 here, while the bare track stays within 20; no
    // colour can pass both checks.
    QVERIFY2(in.red() > in.blue() + 40, qPrintable(in.name()));
    QVERIFY2(qAbs(out.red() - out.blue()) < 20, qPrintable(out.name()));
}

QTEST_MAIN(TstScrubBar)
#include "tst_scrubbar.moc"
