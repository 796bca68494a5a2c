// London: every look at three times and three sizes drawn the same way
// twice, on two threads and out of order; presets and style words, the text
// fallback, the look fallback, grapheme pieces, exits and the caption.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/londonpieces.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motionroutines.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the London looks at two levels: the style parser alone, by comparing the fields that
// londonStyle returns, and the finished picture, by comparing whole frames. The text of a clip
// carries up to three lines, the words to show, a line of style words and a caption, and the tests
// vary one line at a time against a reference frame. Many cases assert that two different inputs
// give equal pixels, so they depend on drawing being repeatable, which everyLook establishes. No
// state is kept between tests.
class TestLondonPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallback();
    void styles_data();
    void styles();
    void colours();
    void textFallback();
    void graphemes();
    void exits();
    void caption();
};

namespace {

// Must equal the number of kinds in category 22; everyLook_data checks this before it adds rows.
constexpr int kLooks = 8;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;

int firstKind()
{
    return paintertest::firstKindIn(22);
}

// Draws one frame t seconds into the clip, at 25 frames a second. The look goes straight to
// drawLondon while the clip keeps the first kind of the category, so indices outside the catalogue
// can be drawn too.
QImage drawLook(int look, double t, const QString &text, double seconds = 8, QSize size = QSize(960, 540))
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    drawLondon(c, look);
    return image;
}

} // namespace

void TestLondonPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QCOMPARE(MotionGraphics::kindsIn(22), kLooks);
    for (int look = 0; look < kLooks; ++look) {
        for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                         .arg(MotionGraphics::name(firstKind() + look))
                                         .arg(size.width())
                                         .arg(size.height())))
                << firstKind() + look << size;
        }
    }
}

void TestLondonPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    // The added words get no line break of their own; they form a separate line only where the
    // sample text ends in a break.
    const QString text = MotionGraphics::sampleText(kind) + QStringLiteral("A caption");
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Goes through the times backwards, two jobs for each, against frames drawn forwards on this
    // thread; a result that depended on the thread or on the frame before would not match.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // Only the frame at 1 s must show something; the first and the last may be empty while pieces
    // enter or leave.
    QVERIFY(first.at(1) != blank(size));
}

void TestLondonPainters::lookFallback()
{
    // The look index also seeds the jitter: without jitter every other index draws look 7.
    for (int look : {8, -1, 99})
        QCOMPARE(drawLook(look, 2, QStringLiteral("NIGHT\nrandom 0")),
                 drawLook(7, 2, QStringLiteral("NIGHT\nrandom 0")));
    // With the preset's jitter left on, the different seeds of 8 and 7 must show.
    QVERIFY(drawLook(8, 2, QStringLiteral("NIGHT")) != drawLook(7, 2, QStringLiteral("NIGHT")));
    // The parser falls back in the same way: index 12 gets the preset of look 7, with its outline
    // and without shadows.
    const LondonStyle s = londonStyle(12, Qt::red, QString());
    QCOMPARE(s.shape, 5);
    QVERIFY(s.outline);
    QVERIFY(!s.shadows);
}

void TestLondonPainters::styles_data()
{
    // Rows without words pin the presets; the others start from the preset of their look, and a
    // field that no word touches must keep its value.
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("words");
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<double>("random");
    QTest::addColumn<double>("spin");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("motion");
    QTest::newRow("word pills preset") << 0 << "" << 0 << false << 0.0 << 0.0 << 1.0 << 1.0 << 0;
    QTest::newRow("bead drop preset") << 2 << "" << 2 << true << 0.15 << 0.0 << 1.0 << 1.0 << 1;
    QTest::newRow("wild tiles preset") << 5 << "" << 1 << true << 0.9 << 30.0 << 1.0 << 1.0 << 4;
    // Words are read from left to right, so square replaces circle.
    QTest::newRow("last of two shapes wins") << 1 << "circle square" << 1 << true << 0.2 << 0.0 << 1.0 << 1.0 << 0;
    // Commas, semicolons and equals signs part words as blanks do. Speed is a percentage, so 200
    // becomes 2.0.
    QTest::newRow("any case and separators")
        << 1 << "FLOWER, Words; speed=200" << 3 << false << 0.2 << 0.0 << 2.0 << 1.0 << 0;
    // Each number lands on a limit: spin 1000 becomes 720, speed 10 would be 0.1 and is raised to
    // 0.25, size 500 would be 5.0 and is lowered to 2.0, and random -5 becomes 0.
    QTest::newRow("clamped numbers") << 1 << "spin 1000 speed 10 size 500 random -5" << 1 << true << 0.0 << 720.0
                                     << 0.25 << 2.0 << 0;
    // With nothing after it, spin takes its default of 180.
    QTest::newRow("a number word standing last") << 3 << "spin" << 3 << true << 0.3 << 180.0 << 1.0 << 1.0 << 0;
    // Here spin takes the next word as its value. It is not a number, so the spin is 0, and the
    // word is used up: letters stays true although "words" alone would turn it off.
    QTest::newRow("a number word before a word") << 3 << "spin words" << 3 << true << 0.3 << 0.0 << 1.0 << 1.0 << 0;
    QTest::newRow("the style words keep the motion") << 6 << "star" << 4 << true << 0.2 << 0.0 << 1.0 << 1.0 << 3;
}

void TestLondonPainters::styles()
{
    QFETCH(int, look);
    QFETCH(QString, words);
    const LondonStyle s = londonStyle(look, QColor(0xffff3d9a), words);
    QTEST(s.shape, "shape");
    QTEST(s.letters, "letters");
    QTEST(s.random, "random");
    QTEST(s.spin, "spin");
    QTEST(s.speed, "speed");
    QTEST(s.size, "size");
    QTEST(s.motion, "motion");
    // None of the rows has a word that changes the gap.
    QCOMPARE(s.gap, 0.18);
}

void TestLondonPainters::colours()
{
    const QColor base(0xff7a5cff);
    LondonStyle s = londonStyle(1, base, QString());
    QCOMPARE(s.colourA, base);
    // Without typed colours the second one is derived from the base colour.
    QCOMPARE(s.colourB, vividHue(base, 315));
    QCOMPARE(s.ink, QColor(Qt::white));
    // The first two colours fill A and B in order; a third must not displace either.
    s = londonStyle(1, base, QStringLiteral("#ff3d9a #7a5cff #000000"));
    QCOMPARE(s.colourA, QColor(0xffff3d9a));
    QCOMPARE(s.colourB, QColor(0xff7a5cff));
    s = londonStyle(1, base, QStringLiteral("#00ff00"));
    QCOMPARE(s.colourA, QColor(0, 255, 0));
    // One typed colour replaces A only. B still comes from the base colour, not from the new A.
    QCOMPARE(s.colourB, vividHue(base, 315));
    // The word after ink is read as its colour, and reading then goes on, so outline still counts.
    s = londonStyle(1, base, QStringLiteral("ink yellow outline"));
    QCOMPARE(s.ink, QColor(Qt::yellow));
    QVERIFY(s.outline);
    // An unknown colour name leaves the ink white and does not stop the words after it.
    s = londonStyle(1, base, QStringLiteral("ink nocolour flat"));
    QCOMPARE(s.ink, QColor(Qt::white));
    QVERIFY(!s.shadows);
}

void TestLondonPainters::textFallback()
{
    for (int look = 0; look < kLooks; ++look) {
        QCOMPARE(drawLook(look, 1.5, QString()), drawLook(look, 1.5, QStringLiteral("LONDON")));
        QCOMPARE(drawLook(look, 1.5, QStringLiteral("   ")), drawLook(look, 1.5, QStringLiteral("LONDON")));
        // The style line is trimmed; an empty one leaves the preset.
        QCOMPARE(drawLook(look, 1.5, QStringLiteral("LONDON\n  ")), drawLook(look, 1.5, QStringLiteral("LONDON")));
    }
}

void TestLondonPainters::graphemes()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(60);
    // Four code units but three graphemes: A, an e followed by a combining acute accent, and an
    // Armenian capital. Splitting by code unit would give four pieces and part the accent from its
    // letter.
    const QString decomposed = QStringLiteral("A") + QStringLiteral("e\u0301") + QStringLiteral("\u0531");
    const QList<TextPiece> pieces = textPieces(decomposed, font, QPointF(500, 300), true, 0);
    QCOMPARE(pieces.size(), 3);
    QCOMPARE(pieces.at(1).text, QStringLiteral("e\u0301"));
    const QImage a = drawLook(1, 2, decomposed);
    QCOMPARE(a, drawLook(1, 2, decomposed));
    QVERIFY(a != blank(a.size()));
}

void TestLondonPainters::exits()
{
    // A 1 s clip: the first piece starts leaving at 0.3 s while it still enters
    // and is gone at 0.65 s; the second would enter only at 1.35 s.
    const QImage leaving = drawLook(1, 0.5, QStringLiteral("AB\nleft"), 1);
    QVERIFY(leaving != blank(leaving.size()));
    // Just after 0.65 s the frame is empty. The clip ends at 1 s, before the second piece would
    // enter, so that piece is never seen.
    QCOMPARE(drawLook(1, 0.66, QStringLiteral("AB\nleft"), 1), blank(leaving.size()));
}

void TestLondonPainters::caption()
{
    // An empty third line counts as no caption.
    QCOMPARE(drawLook(1, 3, QStringLiteral("LONDON\nsquare\n")), drawLook(1, 3, QStringLiteral("LONDON\nsquare")));
    QVERIFY(drawLook(1, 3, QStringLiteral("LONDON\nsquare\nCaption"))
            != drawLook(1, 3, QStringLiteral("LONDON\nsquare")));
    // Before the stagger span has passed the caption is not yet there.
    QCOMPARE(drawLook(1, 0.2, QStringLiteral("LONDON\nsquare\nCaption")),
             drawLook(1, 0.2, QStringLiteral("LONDON\nsquare")));
}

// Creates the application object before any test runs; fonts cannot be used without it.
QTEST_MAIN(TestLondonPainters)
#include "tst_londonpainters.moc"
