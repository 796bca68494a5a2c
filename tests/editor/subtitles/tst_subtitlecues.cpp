/*
 * Checks the caption cue lists and the drawing of captions without exporting a film. The list
 * tests build small sets of cues and compare the results of lookup, sorting, shifting and
 * stretching with exact frames. The drawing tests paint text on an image in memory, then measure
 * where it is lit and how brightly. No state is shared between tests, so they can run alone or in
 * any order.
 */
#include "editor/subtitles/subtitlecues.h"
#include "editor/subtitles/subtitledrawing.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace editor;

namespace {

// Opaque black by default, so the red value of a pixel tells directly how strongly white text
// covers it.
QImage canvas(QSize size = {1920, 1080}, QColor background = Qt::black)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    return image;
}

// Times are in seconds. The default of -1 for both means no timing, which draws the text whole
// whatever its appearance.
QImage drawn(const QString &text, const SubtitleStyle &style, double elapsed = -1, double remaining = -1,
             QSize size = {1920, 1080}, int position = -1)
{
    QImage image = canvas(size);
    QPainter p(&image);
    drawSubtitle(p, QRectF(QPointF(0, 0), QSizeF(size)), text, style, position, elapsed, remaining);
    return image;
}

// Brightest red value within the columns [x0, x1) and rows [y0, y1).
int brightest(const QImage &image, QRect area = {})
{
    // A null rectangle, the default, stands for the whole image. Any other area must lie inside
    // the image, since rows and columns aren't clipped.
    if (area.isNull())
        area = image.rect();
    int best = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Reading a row as QRgb relies on 32 bits a pixel, which canvas provides.
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, qRed(row[x]));
    }
    return best;
}

// The smallest rectangle around pixels brighter than the threshold, or a null one if there are
// none. The default of 40 leaves out the faintest antialiased edges.
QRect ink(const QImage &image, int threshold = 40)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(row[x]) > threshold)
                r |= QRect(x, y, 1, 1);
        }
    }
    return r;
}

// The outline is off so that the measured area is that of the letters alone.
SubtitleStyle plain(int appear = 0, int appearMs = 400)
{
    SubtitleStyle s;
    s.outline = false;
    s.appear = appear;
    s.appearMs = appearMs;
    return s;
}

// Each pair is a start frame and an end frame, the end not included. Text and position are the
// same throughout, so comparing two such lists comes down to their times.
QList<SubtitleCue> cuesAt(const QList<QPair<qint64, qint64>> &times)
{
    QList<SubtitleCue> cues;
    for (const auto &t : times)
        cues.append({t.first, t.second, QStringLiteral("x"), -1});
    return cues;
}

// The size limits worked out from these metrics hold only while the drawing uses the same font
// families and weight.
QFontMetricsF metricsOf(int pixels)
{
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    font.setWeight(QFont::Bold);
    return QFontMetricsF(font);
}

} // namespace

class TestSubtitleCues : public QObject
{
    Q_OBJECT

private slots:
    void indexAt()
    {
        SubtitleTrack t;
        // An empty track gives -1, the same answer as a gap between cues.
        QCOMPARE(subtitleIndexAt(t, 0), -1);
        t.cues = cuesAt({{10, 20}, {15, 30}, {40, 41}});
        QCOMPARE(subtitleIndexAt(t, 10), 0);
        QCOMPARE(subtitleIndexAt(t, 17), 0); // overlapping: the first in the list wins
        // The end frame is outside the cue: at 20 the first cue is over, and the second, from 15
        // to 30, takes its place.
        QCOMPARE(subtitleIndexAt(t, 20), 1);
        QCOMPARE(subtitleIndexAt(t, 30), -1);
        QCOMPARE(subtitleIndexAt(t, 40), 2);
        QCOMPARE(subtitleIndexAt(t, 41), -1);
    }

    // Every cue due is shown: those of one place joined, earlier above later.
    void shownAtJoinsTheCuesDue()
    {
        SubtitleTrack t;
        t.cues = {{10, 40, "first", -1}, {20, 40, "second", -1}, {25, 30, "top", 1}, {30, 50, "third", -1}};
        // Writes each entry as text@position elapsed+remaining, in frames, so one string
        // comparison covers all four values.
        const auto texts = [&t](qint64 frame) {
            QStringList out;
            for (const ShownSubtitle &s : subtitlesShownAt(t, frame))
                out << QStringLiteral("%1@%2 %3+%4").arg(s.text).arg(s.position).arg(s.elapsed).arg(s.remaining);
            return out;
        };
        QCOMPARE(texts(5), QStringList());
        QCOMPARE(texts(15), QStringList{"first@-1 5+25"});
        // The joined entry counts from its earliest start: 26 - 10 = 16 frames gone, though the
        // second cue began at 20. The cue at the top has its own place and so its own entry and
        // times.
        QCOMPARE(texts(26), (QStringList{"first\nsecond@-1 16+14", "top@1 1+4"}));
        // What remains runs to the latest end: the third cue ends at 50, so 50 - 35 = 15, while
        // the other two have 5 frames left.
        QCOMPARE(texts(35), QStringList{"first\nsecond\nthird@-1 25+15"});
        QCOMPARE(texts(45), QStringList{"third@-1 15+5"});
    }

    void sortIsStable()
    {
        // Cues a and b both start at frame 10 and must keep their order in the list; c starts
        // later and moves from first to last.
        QList<SubtitleCue> cues = {{30, 40, "c", -1}, {10, 20, "a", -1}, {10, 25, "b", -1}};
        sortCues(cues);
        QCOMPARE(cues.at(0).text, QStringLiteral("a"));
        QCOMPARE(cues.at(1).text, QStringLiteral("b"));
        QCOMPARE(cues.at(2).text, QStringLiteral("c"));
    }

    void shift_data()
    {
        QTest::addColumn<qint64>("delta");
        QTest::addColumn<qint64>("moved");
        QTest::newRow("later") << qint64(25) << qint64(25);
        // The earliest cue starts at 40, so a shift of -100 is cut to -40 for the whole list. The
        // cues become 0 to 20 and 60 to 90, and the gap between them is kept.
        QTest::newRow("earlier, held at frame 0") << qint64(-100) << qint64(-40);
        QTest::newRow("earlier within") << qint64(-10) << qint64(-10);
    }
    void shift()
    {
        QFETCH(qint64, delta);
        QFETCH(qint64, moved);
        QList<SubtitleCue> cues = cuesAt({{40, 60}, {100, 130}});
        shiftCues(cues, delta);
        QCOMPARE(cues, cuesAt({{40 + moved, 60 + moved}, {100 + moved, 130 + moved}}));
        // An empty list has no earliest start to hold at 0 and must simply stay empty.
        QList<SubtitleCue> none;
        shiftCues(none, -5);
        QVERIFY(none.isEmpty());
    }

    void stretch_data()
    {
        QTest::addColumn<QList<SubtitleCue>>("cues");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QList<SubtitleCue>>("expected");
        const QList<SubtitleCue> three = cuesAt({{100, 150}, {200, 250}, {300, 350}});
        // The first start goes to 100 and the last to 400, so the factor is (400 - 100) / (300 -
        // 100) = 1.5. The start at 200 becomes 100 + 100 x 1.5 = 250. Ends scale too, so a length
        // of 50 becomes 75.
        QTest::newRow("f = 1.5") << three << qint64(100) << qint64(400) << true
                                 << cuesAt({{100, 175}, {250, 325}, {400, 475}});
        // A single cue has no distance between first and last start to scale by, so the call
        // returns false and leaves the list alone. Cues that all share one start fail for the same
        // reason.
        QTest::newRow("one cue") << cuesAt({{100, 150}}) << qint64(100) << qint64(400) << false << cuesAt({{100, 150}});
        QTest::newRow("from equal to to") << three << qint64(200) << qint64(200) << false << three;
        QTest::newRow("all at one start") << cuesAt({{100, 150}, {100, 120}}) << qint64(0) << qint64(400) << false
                                          << cuesAt({{100, 150}, {100, 120}});
        // The factor is 10 / 1000 = 0.01, which would bring each cue's end down onto its start.
        // The end is then held one frame after the start.
        QTest::newRow("squeezed ends stay a frame long")
            << cuesAt({{0, 1}, {1000, 1001}}) << qint64(0) << qint64(10) << true << cuesAt({{0, 1}, {10, 11}});
    }
    void stretch()
    {
        QFETCH(QList<SubtitleCue>, cues);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(bool, done);
        QFETCH(QList<SubtitleCue>, expected);
        // The list is changed in place, so the comparison below sees the result of this call.
        // Where it returns false, that comparison shows that nothing was touched.
        QCOMPARE(stretchCues(cues, from, to), done);
        QCOMPARE(cues, expected);
    }

    void languages()
    {
        QCOMPARE(subtitleLanguages().size(), 20);
        QCOMPARE(subtitleLanguages().constFirst().code, QStringLiteral("hy"));
        QCOMPARE(subtitleLanguages().constLast().iso, QStringLiteral("dut"));
        // The three-letter codes are the bibliographic ones of ISO 639-2, such as arm and geo, not
        // hye and kat. The lookup is case-sensitive, and unknown or empty codes give und.
        QCOMPARE(subtitleLanguageCode(QStringLiteral("hy")), QStringLiteral("arm"));
        QCOMPARE(subtitleLanguageCode(QStringLiteral("ka")), QStringLiteral("geo"));
        QCOMPARE(subtitleLanguageCode(QStringLiteral("HY")), QStringLiteral("und"));
        QCOMPARE(subtitleLanguageCode(QStringLiteral("xx")), QStringLiteral("und"));
        QCOMPARE(subtitleLanguageCode(QString()), QStringLiteral("und"));
        // The order matters: a name's index is the appear value that the drawing tests below pass,
        // 0 for at once up to 3 for word by word.
        QCOMPARE(subtitleAppearanceName(), QStringList({"At once", "Fade", "Soft wipe", "Word by word"}));
    }

    void removesTrack()
    {
        Project p;
        const int a = p.addSubtitleTrack(QStringLiteral("A"), QStringLiteral("hy"));
        const int b = p.addSubtitleTrack(QStringLiteral("B"), QStringLiteral("ru"));
        p.addSubtitleTrack(QStringLiteral("C"), QStringLiteral("en"));
        // Takes the track's id, not its place in the list. Removing the middle one shows that both
        // neighbours stay and keep their order.
        removeSubtitleTrack(p, b);
        QCOMPARE(p.subtitles.size(), 2);
        QCOMPARE(p.subtitles.at(0).id, a);
        QCOMPARE(p.subtitles.at(1).name, QStringLiteral("C"));
    }

    void drawsNothing()
    {
        // Lines of nothing but spaces count as blank, so there is no text left to draw.
        QCOMPARE(ink(drawn(QStringLiteral("  \n \n "), plain())), QRect());
        QCOMPARE(ink(drawn(QStringLiteral("Hello"), plain(), -1, -1, QSize(200, 7))), QRect());
        // The image is 20 rows high but the target rectangle only 7.5, so it's the rectangle's
        // height that decides, and it isn't rounded up first.
        QImage image = canvas({200, 20});
        QPainter p(&image);
        drawSubtitle(p, QRectF(0, 0, 200, 7.5), QStringLiteral("Hello"), plain(), -1, -1, -1);
        // Painting is ended before the pixels are read.
        p.end();
        QCOMPARE(ink(image), QRect());
    }

    void sizeAndPlace()
    {
        // 1080 x 55 / 1000 = 59.4: a 59-pixel font whose block ends the margin above the bottom.
        const QRect r = ink(drawn(QStringLiteral("Hello"), plain()));
        const QFontMetricsF fm = metricsOf(59);
        const double L = fm.height() * 1.12;
        // The margin is 1080 x 80 / 1000 = 86.4 rows.
        const double bottom = 1080 - 86.4;
        QVERIFY2(r.bottom() <= bottom && r.top() >= bottom - L, qPrintable(QString::number(r.top())));
        // The word has capital-height letters and no descenders, so its ink is about as tall as a
        // capital and less than a full line.
        QVERIFY(r.height() > fm.capHeight() * 0.9 && r.height() < L);
        QVERIFY(qAbs(r.center().x() - 960) <= 2);

        SubtitleStyle tiny = plain();
        tiny.size = 1; // 1.08 pixels: held at 6
        // Letters this small are mostly soft edges, so the threshold is lowered to 20 to find
        // them.
        const QRect t = ink(drawn(QStringLiteral("Hello"), tiny), 20);
        QVERIFY(!t.isNull());
        QVERIFY(t.height() >= 3 && t.height() <= 7);

        const QRect top = ink(drawn(QStringLiteral("Hello"), plain(), -1, -1, {1920, 1080}, 1));
        // The block starts at 86.4, so the pixel row 86 may already be touched.
        QVERIFY(top.top() >= 86 && top.bottom() <= 86.4 + L);
        const QRect middle = ink(drawn(QStringLiteral("Hello"), plain(), -1, -1, {1920, 1080}, 2));
        QVERIFY(middle.top() >= 540 - L / 2 && middle.bottom() <= 540 + L / 2);

        SubtitleStyle left = plain();
        left.align = 1;
        // Left-aligned text starts at the side margin, 0.08 x 1920 = 153.6. The 12 pixels allow
        // for the blank space in front of the letter.
        QVERIFY(qAbs(ink(drawn(QStringLiteral("Hello"), left)).left() - 0.08 * 1920) < 12);
    }

    void wrapping()
    {
        // One word wider than the limit stands alone on one line.
        const QString word(80, QLatin1Char('W'));
        const QRect one = ink(drawn(word, plain()));
        QVERIFY(one.width() > 0.84 * 1920);
        QVERIFY(one.height() < metricsOf(59).height());
        // Two words that do not fit one line become two lines; blank lines vanish.
        const QString half(24, QLatin1Char('W'));
        const QRect two = ink(drawn(half + QLatin1Char(' ') + half, plain()));
        // A run of line breaks must give the very same two lines as wrapping at the space, with no
        // gap for the empty ones.
        const QRect broken = ink(drawn(half + QStringLiteral("\n\n\n") + half, plain()));
        QVERIFY(two.height() > metricsOf(59).height());
        QCOMPARE(broken, two);
    }

    void appearance_data()
    {
        QTest::addColumn<int>("appear");
        QTest::addColumn<int>("appearMs");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("opacity");
        // Opacity is the time gone or left over the fade time: 0.2 / 0.4 = 0.5 coming in, 0.1 /
        // 0.4 = 0.25 going out. A time of 0 ms is raised to 40, so 0.02 / 0.04 is again 0.5.
        QTest::newRow("fade in half") << 1 << 400 << 0.2 << 5.0 << 0.5;
        QTest::newRow("fade out quarter") << 1 << 400 << 5.0 << 0.1 << 0.25;
        QTest::newRow("fade at the start") << 1 << 400 << 0.0 << 5.0 << 0.0;
        QTest::newRow("0 ms as 40 ms") << 1 << 0 << 0.02 << 5.0 << 0.5;
        // A negative elapsed or remaining time turns the effect off, and the text is drawn whole.
        QTest::newRow("fade, no time") << 1 << 400 << -1.0 << 5.0 << 1.0;
        QTest::newRow("fade, past its end") << 1 << 400 << 0.2 << -0.1 << 1.0;
        QTest::newRow("at once") << 0 << 400 << 0.0 << 0.0 << 1.0;
        QTest::newRow("wipe at the start") << 2 << 400 << 0.0 << 5.0 << 0.0;
        QTest::newRow("wipe done") << 2 << 400 << 0.4 << 5.0 << 1.0;
        QTest::newRow("word by word at the start") << 3 << 400 << 0.0 << 5.0 << 0.0;
    }
    void appearance()
    {
        QFETCH(int, appear);
        QFETCH(int, appearMs);
        QFETCH(double, elapsed);
        QFETCH(double, remaining);
        QFETCH(double, opacity);
        const int whole = brightest(drawn(QStringLiteral("HELLO"), plain()));
        // Full white in the untimed text is what makes opacity x 255 the right value to expect
        // below.
        QCOMPARE(whole, 255);
        const QImage image = drawn(QStringLiteral("HELLO"), plain(appear, appearMs), elapsed, remaining);
        QVERIFY2(qAbs(brightest(image) - opacity * 255) <= 4, qPrintable(QString::number(brightest(image))));
        // At full opacity the timed drawing must match the plain one pixel for pixel. The finished
        // wipe is held to its brightness alone.
        if (opacity == 1.0 && appear != 2)
            QCOMPARE(image, drawn(QStringLiteral("HELLO"), plain()));
    }

    void softWipe()
    {
        const SubtitleStyle wipe = plain(2, 400);
        const QString text = QStringLiteral("HELLO HELLO\nHELLO HELLO");
        const QRect whole = ink(drawn(text, plain()));
        // With two equal lines, the middle of the ink falls between them and divides the picture
        // into one area a line.
        const int mid = whole.center().y();
        const QRect upper(whole.left(), whole.top(), whole.width(), mid - whole.top());
        const QRect lower(whole.left(), mid + 1, whole.width(), whole.bottom() - mid);
        // At 0.2 s the first line is under way and the second waits until 0.24 s.
        const QImage early = drawn(text, wipe, 0.2, 5.0);
        QVERIFY(brightest(early, upper) > 200);
        QCOMPARE(brightest(early, lower), 0);
        // Revealed from the left: the left end shows before the right end.
        const QRect leftEnd(whole.left(), whole.top(), whole.width() / 5, upper.height());
        // The outer fifths of the first line are compared, far enough apart for the soft edge of
        // the wipe to show a difference.
        const QRect rightEnd(whole.right() - whole.width() / 5, whole.top(), whole.width() / 5, upper.height());
        const QImage start = drawn(text, wipe, 0.12, 5.0);
        QVERIFY(brightest(start, leftEnd) > brightest(start, rightEnd));
        // Leaving, in the last 0.4 s: the letters go from the left.
        const QImage leaving = drawn(text, wipe, 5.0, 0.2);
        QVERIFY(brightest(leaving, leftEnd) < 40);
        QVERIFY(brightest(leaving, rightEnd) > 200);
    }

    void wordByWord()
    {
        const SubtitleStyle words = plain(3, 400);
        const QString text = QStringLiteral("WWWW WWWW WWWW");
        const QRect whole = ink(drawn(text, plain()));
        const int third = whole.width() / 3;
        // The three words are alike, so each fills about a third of the width. Sampling the middle
        // half of a third keeps clear of the spaces and of the next word's edge.
        const auto word = [&](int k) {
            return QRect(whole.left() + k * third + third / 4, whole.top(), third / 2, whole.height());
        };
        const QImage soon = drawn(text, words, 0.05, 5.0);
        QVERIFY(brightest(soon, word(0)) > 0);
        QCOMPARE(brightest(soon, word(1)), 0);
        const QImage second = drawn(text, words, 0.3, 5.0); // the second word began at 0.2 s
        QCOMPARE(brightest(second, word(0)), 255);
        // Between 0 and 255 means the second word is still fading in, while the first is complete
        // and the third hasn't begun.
        QVERIFY(brightest(second, word(1)) > 0 && brightest(second, word(1)) < 255);
        QCOMPARE(brightest(second, word(2)), 0);
        QVERIFY(brightest(drawn(text, words, 0.45, 5.0), word(2)) > 0);
    }

    void teletextLook()
    {
        // On grey: teletext boxes are opaque black, plain outlined text leaves no pure black.
        SubtitleStyle tt;
        tt.teletext = true;
        tt.outline = true;
        // With the box switched off, any black box must come from the teletext setting itself.
        tt.box = false;
        const auto blackPixels = [](const SubtitleStyle &style) {
            // On grey, pixels that aren't painted don't count as black. The count masks out alpha
            // and takes exact zero in all three colours, so dark but not black outline pixels are
            // left out.
            QImage image = canvas({960, 540}, QColor(128, 128, 128));
            QPainter p(&image);
            drawSubtitle(p, QRectF(0, 0, 960, 540), QStringLiteral("Hello"), style, -1, -1, -1);
            p.end();
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    n += (image.pixel(x, y) & 0xFFFFFF) == 0;
            }
            return n;
        };
        QVERIFY(blackPixels(tt) > 2000);
        QCOMPARE(blackPixels(SubtitleStyle()), 0);
    }

    void keepsPainterState()
    {
        QImage image = canvas({320, 180});
        QPainter p(&image);
        p.setOpacity(0.7);
        // At 0.1 s of a 0.4 s fade the text is drawn at a quarter of full opacity, so the
        // painter's own 0.7 is really put at risk. Afterwards it must be back, and antialiasing
        // off as it was before the call.
        SubtitleStyle fade = plain(1);
        drawSubtitle(p, QRectF(0, 0, 320, 180), QStringLiteral("Hi"), fade, -1, 0.1, 3);
        QCOMPARE(p.opacity(), 0.7);
        QVERIFY(!p.testRenderHint(QPainter::Antialiasing));
    }
};

// The font metrics and text drawing need the GUI application this macro sets up.
QTEST_MAIN(TestSubtitleCues)
#include "tst_subtitlecues.moc"
