/*
 * Paints subtitles into transparent images and measures the result by its pixels: any alpha above
 * zero counts as ink, and the bounds of the ink are compared with positions worked out from the
 * same font metrics the painter uses. Font size, line breaking and the kept picture are checked as
 * well. Because the expected positions come from metrics, they hold for whatever font is
 * installed, with a pixel or two allowed for rounding.
 */
#include "studio/captions/subtitlepainter.h"
#include "tests/support/firstdifference.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// The size behind the numbers in these tests: an edge of 7 per cent puts the bottom line at 1080 ×
// 0.93 = 1004.4.
const QSize kPicture(1920, 1080);

// The fill is needed, since a new QImage has undefined contents and stray alpha would count as
// ink.
QImage paint(const QString &text, const SubtitleLook &look, QSize size = kPicture)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintSubtitle(p, QRectF(QPointF(0, 0), size), text, look);
    return image;
}

// The first and last rows with anything drawn in column x (or anywhere when x < 0); -1 when none.
QPair<int, int> inkedRows(const QImage &image, int x = -1)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        // With a column given the range holds just that one; otherwise the row is scanned until
        // its first inked pixel.
        for (int c = x < 0 ? 0 : x; c < (x < 0 ? image.width() : x + 1) && !ink; ++c)
            ink = qAlpha(image.pixel(c, y)) > 0;
        if (ink) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

// The leftmost and rightmost drawn columns of row y.
QPair<int, int> inkedColumns(const QImage &image, int y)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

// edge is in per cent of the picture's height, measured from the bottom, or from the top when top
// is set.
SubtitleLook look(int design, bool top = false, double edge = 7)
{
    SubtitleLook l;
    l.design = design;
    l.top = top;
    l.edgePercent = edge;
    return l;
}

} // namespace

class TestSubtitlePainter : public QObject
{
    Q_OBJECT
private slots:
    void nothingToDraw_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("    ");
        QTest::newRow("empty lines") << QStringLiteral("\n\n \n");
    }
    void nothingToDraw()
    {
        QFETCH(QString, text);
        // Designs with a box or band matter most here: blank text must not leave an empty
        // background behind.
        for (int design = 0; design < SubtitleLook::kDesigns; ++design)
            QCOMPARE(inkedRows(paint(text, look(design))).first, -1);
        // An empty rectangle draws nothing either.
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        paintSubtitle(p, QRectF(0, 0, 64, 0), QStringLiteral("Hello"), look(1));
        p.end();
        QCOMPARE(inkedRows(image).first, -1);
    }

    // The band is (n + 0.5) L high and ends 0.25 L below the edge line.
    void bandGeometry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << QStringLiteral("Good evening") << 1;
        QTest::newRow("two lines") << QStringLiteral("Good evening\nand welcome") << 2;
        // Empty lines do not add to the height, so this text counts as three lines and gives a
        // band of 3.5 L.
        QTest::newRow("three lines, an empty one dropped") << QStringLiteral("One\n\nTwo\nThree") << 3;
    }
    void bandGeometry()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        const SubtitleLook l = look(1);
        const QFontMetricsF m(subtitleFont(l, kPicture.height()));
        const double L = m.height() * 1.08;
        const double edgeLine = kPicture.height() * (1 - l.edgePercent / 100);
        const QPair<int, int> rows = inkedRows(paint(text, l), 2); // the band reaches the picture's edge
        // rows.second is the last inked row, so adding 1 gives the lower edge. One rounded edge
        // allows a pixel of difference; the height below depends on two edges and allows two.
        QVERIFY(qAbs(rows.second + 1 - (edgeLine + 0.25 * L)) <= 1.0);
        QVERIFY(qAbs(rows.second + 1 - rows.first - (lines + 0.5) * L) <= 2.0);
    }

    void bottomGrowsUpTopGrowsDown()
    {
        const QString one = QStringLiteral("First line");
        const QString two = QStringLiteral("First line\nSecond line");
        // Design 0 fills a box for every line, so the ink bounds follow the line height and not
        // the shapes of the letters. The edge next to the border must stay put while the other
        // moves by about a line; 20 pixels is well under one.
        const QPair<int, int> b1 = inkedRows(paint(one, look(0)));
        const QPair<int, int> b2 = inkedRows(paint(two, look(0)));
        QVERIFY(b2.first < b1.first - 20);
        QCOMPARE(b2.second, b1.second);
        const QPair<int, int> t1 = inkedRows(paint(one, look(0, true)));
        const QPair<int, int> t2 = inkedRows(paint(two, look(0, true)));
        QCOMPARE(t2.first, t1.first);
        QVERIFY(t2.second > t1.second + 20);
    }

    void sixPixelMinimum()
    {
        // The look's default size is 5 per cent of the height: 54 at 1080, but only 2.5 at 50,
        // where the minimum of 6 takes over.
        QCOMPARE(subtitleFont(look(0), 50).pixelSize(), 6);
        QCOMPARE(subtitleFont(look(0), 1080).pixelSize(), 54);
        SubtitleLook l = look(2);
        l.sizePercent = 2.5;
        QCOMPARE(subtitleFont(l, 100).pixelSize(), 6);   // 2.5 rounds away from zero to 3, then 6
        QCOMPARE(subtitleFont(l, 1020).pixelSize(), 26); // 25.5 to 26
        QCOMPARE(subtitleFont(look(1), 1080).weight(), QFont::DemiBold);
        QCOMPARE(subtitleFont(look(4), 1080).weight(), QFont::Bold);
    }

    // Design 0 puts every line on a box of its own width.
    void boxPerLine()
    {
        const SubtitleLook l = look(0);
        const QImage image = paint(QStringLiteral("A\nA much longer second line"), l);
        const QFontMetricsF m(subtitleFont(l, kPicture.height()));
        const double L = m.height() * 1.18;
        // The text has two lines and ends at the edge line, so the first box starts two line
        // heights above it.
        const double y0 = kPicture.height() * (1 - l.edgePercent / 100) - 2 * L;
        // Two rows below a box's top the scan crosses the whole box, so its ends are the box's
        // sides: the text's advance plus 0.32 of the font height on either side.
        const QPair<int, int> first = inkedColumns(image, int(y0 + 2));
        const QPair<int, int> second = inkedColumns(image, int(y0 + L + 2));
        const double pad = 0.32 * m.height();
        QVERIFY(qAbs(first.second - first.first + 1 - (m.horizontalAdvance(QStringLiteral("A")) + 2 * pad)) <= 2);
        QVERIFY(second.second - second.first > 4 * (first.second - first.first));
        // Box pixels away from the letters are black at alpha 200.
        QCOMPARE(image.pixelColor(first.first + 1, int(y0 + 2)), QColor(0, 0, 0, 200));
    }

    void cinemaIsYellow()
    {
        SubtitleLook l = look(4);
        // Red is set so that it would show if this design used the look's colour; design 2 below
        // must use it.
        l.color = Qt::red;
        // 12 per cent of 1080 is about 130 pixels. Strokes that thick have many fully covered
        // pixels, and only those match a colour exactly; blended edges do not count.
        l.sizePercent = 12;
        const QImage image = paint(QStringLiteral("MMM"), l);
        int yellow = 0;
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                yellow += c == QColor(255, 222, 40);
                red += c == QColor(Qt::red);
            }
        QVERIFY(yellow > 1000);
        QCOMPARE(red, 0);
        // Design 2 draws in the look's colour.
        l.design = 2;
        const QImage outlined = paint(QStringLiteral("MMM"), l);
        int outlinedRed = 0;
        for (int y = 0; y < outlined.height(); ++y)
            for (int x = 0; x < outlined.width(); ++x)
                outlinedRed += outlined.pixelColor(x, y) == QColor(Qt::red);
        QVERIFY(outlinedRed > 1000);
    }

    void lineBreaking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        // A width of 10000 rules out wrapping, so only explicit line breaks split the text here.
        QTest::newRow("spaces collapse") << QStringLiteral("one    two") << 10000.0 << QStringList{"one two"};
        QTest::newRow("tabs stay in words") << QStringLiteral("a\tb c") << 10000.0 << QStringList{"a\tb c"};
        QTest::newRow("an empty line vanishes") << QStringLiteral("one\n\ntwo") << 10000.0 << QStringList{"one", "two"};
        // Nothing fits into a width of 1, so every word gets a line of its own, and one that is
        // too long is neither cut nor dropped.
        QTest::newRow("long words stand whole")
            << QStringLiteral("a extraordinarily b") << 1.0 << QStringList{"a", "extraordinarily", "b"};
        QTest::newRow("only spaces") << QStringLiteral("   \n  ") << 100.0 << QStringList{};
    }
    void lineBreaking()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QStringList, lines);
        const QFontMetricsF m(subtitleFont(look(0), 1080));
        QCOMPARE(breakSubtitleLines(text, m, width), lines);
    }

    void wrapsAt84PerCent()
    {
        const QFontMetricsF m(subtitleFont(look(0), 1080));
        const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog again and again and again");
        // 84 per cent of 1920 is 1612.8 pixels.
        const QStringList lines = breakSubtitleLines(words, m, 0.84 * 1920);
        QVERIFY(lines.size() >= 2);
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY(m.horizontalAdvance(lines.at(i)) <= 0.84 * 1920);
            // Checks that lines are filled greedily: each must be too long once the first word of
            // the next is added. The last line has no next word.
            if (i + 1 < lines.size()) // the next word did not fit
                QVERIFY(m.horizontalAdvance(lines.at(i) + QLatin1Char(' ') + lines.at(i + 1).section(' ', 0, 0))
                        > 0.84 * 1920);
        }
        // Joining the lines gives the text back, so no word was lost, doubled or moved by the
        // wrapping.
        QCOMPARE(lines.join(QLatin1Char(' ')), words);
    }

    // The kept picture of a subtitle lands exactly where and as the drawing would.
    void keptPictureMatchesTheDrawing_data()
    {
        QTest::addColumn<int>("design");
        QTest::addColumn<QRectF>("rect");
        for (int d = 0; d < SubtitleLook::kDesigns; ++d) {
            QTest::addRow("design %d", d) << d << QRectF(0, 0, 960, 540);
            // Fractions in position and size test that the kept picture is placed like the direct
            // drawing even when the rectangle does not start on a whole pixel.
            QTest::addRow("design %d, a rectangle off the grid", d) << d << QRectF(10.25, 20.5, 700.5, 400.75);
        }
    }
    void keptPictureMatchesTheDrawing()
    {
        QFETCH(int, design);
        QFETCH(QRectF, rect);
        SubtitleLook l = look(design, design == 3);
        l.color = QColor(30, 200, 120);
        const QString text = QStringLiteral("Kept pictures\nand a second, longer line of words");
        // Every run starts on the same opaque background, so translucent parts are compared after
        // blending, as they would appear on a picture.
        auto draw = [&](bool kept, int times) {
            QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(40, 60, 80));
            QPainter p(&image);
            for (int i = 0; i < times; ++i)
                kept ? paintSubtitle(p, rect, text, l) : paintSubtitleDirectly(p, rect, text, l);
            return image;
        };
        const QImage direct = draw(false, 1);
        const QImage first = draw(true, 1); // drawn and kept
        const QImage again = draw(true, 1); // the kept picture
        // Drawing with the kept picture must repeat exactly, while against the direct drawing each
        // channel may be off by up to 2 of 255.
        QCOMPARE(first, again);
        const int worst = largestChannelDifference(direct, again);
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        // A painter that scales draws afresh.
        QImage scaled(480, 270, QImage::Format_ARGB32_Premultiplied);
        scaled.fill(Qt::transparent);
        QPainter p(&scaled);
        p.scale(0.5, 0.5);
        paintSubtitle(p, rect, text, l);
        p.end();
        // Only checks that something appears under the scale; the exact pixels are not compared.
        QVERIFY(inkedRows(scaled).first >= 0);
    }

    void painterStateKept()
    {
        QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        const QPen pen(Qt::green, 3);
        const QBrush brush(Qt::blue);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        p.setPen(pen);
        p.setBrush(brush);
        p.setFont(font);
        // One painter goes through every design in turn, so a pen, brush, font or hint left behind
        // by any of them shows up in the checks after the loop.
        for (int design = 0; design < SubtitleLook::kDesigns; ++design)
            paintSubtitle(p, QRectF(0, 0, 320, 180), QStringLiteral("Hello there"), look(design));
        QCOMPARE(p.pen(), pen);
        QCOMPARE(p.brush(), brush);
        QCOMPARE(p.font(), font);
        // Antialiasing is off in a new painter, so finding it on would mean that the drawing had
        // not restored it.
        QVERIFY(!p.testRenderHint(QPainter::Antialiasing));
    }
};

// Fonts and their metrics need a running QGuiApplication, which this main() creates before the
// tests.
QTEST_MAIN(TestSubtitlePainter)
#include "tst_subtitlepainter.moc"
