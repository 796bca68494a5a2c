// Text routines: caption fonts, numbers, counter lines, wrapping, the
// typewriter and the per-thread text-point cache.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motiontext.h"

#include <QPainter>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <cstring>

using namespace editor;

using Values = QList<double>;

// Compares the text routines with fixed results and, for outlines, with what Qt itself builds. A
// test with a _data partner runs once per row, so a failure names its row. The outline tests call
// textPath and set it against metrics or a path made by QPainterPath::addText. The last three
// tests call textImage, which keeps its clouds in a cache of the calling thread, so the thread a
// call is made on is part of what is tested.
class TestMotionText : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void counters_data();
    void counters();
    void blankLineGivesNoRow();
    void wrapping();
    void typewriter();
    void fonts();
    void centredPath();
    void keptPathsAreQtsOwn_data();
    void keptPathsAreQtsOwn();
    void pointCloud();
    void cacheKeepsWeightApart();
    void cacheEmptiesOnTheTwentySixth();
};

namespace {

// Sizes are in pixels, not points, so the widths and outlines measured with this font do not
// change with the screen's resolution.
QFont sans(int px, int weight = QFont::Normal)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

void TestMotionText::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("7") << 7.0 << "7";
    QTest::newRow("12.34") << 12.34 << "12.3";
    QTest::newRow("1250000.4") << 1250000.4 << "1250000";
    // The number of decimals is chosen before rounding: 99.96 is below 100, keeps one decimal and
    // rounds up to 100.0, while 100.4 in the next row is past 100 and loses its decimal.
    QTest::newRow("99.96") << 99.96 << "100.0";
    QTest::newRow("100.4") << 100.4 << "100";
    QTest::newRow("2.5") << 2.5 << "2.5";
    // A value this close to a whole number prints without a decimal, where 2.5 keeps its own.
    QTest::newRow("3.0000001") << 3.0000001 << "3";
    // The value fed is -250.5: its size is over 100, so it has no decimal, and the half goes away
    // from zero to -251, not up to -250.
    QTest::newRow("-2.5 rounds away") << -250.5 << "-251";
}

void TestMotionText::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(formatNumber(value), text);
}

void TestMotionText::counters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Values>("values");
    QTest::newRow("colon") << "Views: 120"
                           << "Views" << Values{120};
    QTest::newRow("list") << "Yes: 40, 52, 61"
                          << "Yes" << Values{40, 52, 61};
    QTest::newRow("trailing number") << "Growth 12.5"
                                     << "Growth" << Values{12.5};
    // The per cent sign after the digits stops the trailing number from being read, so the whole
    // line becomes the label and the values fall back to a single 0.
    QTest::newRow("per cent matches nothing") << "Growth 12.5%"
                                              << "Growth 12.5%" << Values{0};
    QTest::newRow("no number") << "Hello"
                               << "Hello" << Values{0};
    // A part that is no number is dropped without leaving a 0, so later values move up. The nan
    // and inf parts in the last row do parse, and keep their places as 0.
    QTest::newRow("bad part skipped") << "A: x, 5"
                                      << "A" << Values{5};
    // A comma separates values even inside a thousands group, so 1,250 is read as 1 and 250.
    QTest::newRow("comma splits") << "Total: 1,250"
                                  << "Total" << Values{1, 250};
    QTest::newRow("last colon") << "At 10:30: 4"
                                << "At 10:30" << Values{4};
    QTest::newRow("not finite reads 0") << "A: nan, 5, inf, -inf"
                                        << "A" << Values{0, 5, 0, 0};
}

void TestMotionText::counters()
{
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(Values, values);
    const QList<CounterRow> rows = splitCounter({line});
    // Must come before the calls to first(), which need a row to be there; a failed QCOMPARE
    // leaves the test at once.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().label, label);
    QCOMPARE(rows.first().values, values);
}

void TestMotionText::blankLineGivesNoRow()
{
    QCOMPARE(splitCounter({"  ", "A: 1", ""}).size(), 1);
}

void TestMotionText::wrapping()
{
    const QFont f = sans(20);
    QVERIFY(wrapWords(QString(), f, 100).isEmpty());
    // A word wider than the limit, here 5 pixels, is not broken but gets a line to itself.
    QCOMPARE(wrapWords(QStringLiteral("Extraordinarily"), f, 5), QStringList({"Extraordinarily"}));
    // The limit is measured with the same font, so it holds whatever the font's real widths are:
    // one pixel more than the first two words fits them but not a third. The double space before
    // the third word must vanish at the break.
    const double w = textWidth(QStringLiteral("one two"), f);
    QCOMPARE(wrapWords(QStringLiteral("one two  three"), f, w + 1), QStringList({"one two", "three"}));
}

void TestMotionText::typewriter()
{
    QCOMPARE(typewriterText(QStringLiteral("HELLO"), 1, 0.5, 10), QString());
    // Typing starts at 1 s with 10 letters a second: 0.25 s gives 2.5, cut down to 2 letters.
    // Before the start the text is empty, and long after it the count stops at the text's length.
    QCOMPARE(typewriterText(QStringLiteral("HELLO"), 1, 1.25, 10), QStringLiteral("HE"));
    QCOMPARE(typewriterText(QStringLiteral("HELLO"), 1, 100, 10), QStringLiteral("HELLO"));
}

void TestMotionText::fonts()
{
    const QFont serif = MotionGraphics::captionFont(20.5, 700, true);
    QCOMPARE(serif.family(), QStringLiteral("Georgia"));
    QVERIFY(serif.families().contains(QStringLiteral("DejaVu Serif")));
    QCOMPARE(serif.pixelSize(), 21);
    QCOMPARE(serif.weight(), QFont::Bold);
    QVERIFY(!serif.italic());
    // 0.2 would round to a pixel size of 0, which QFont does not accept, so 1 is the smallest size
    // given.
    const QFont plain = MotionGraphics::captionFont(0.2, 900, false);
    QCOMPARE(plain.family(), QStringLiteral("Segoe UI"));
    QCOMPARE(plain.pixelSize(), 1);
    QCOMPARE(plain.weight(), QFont::Black);
}

void TestMotionText::centredPath()
{
    const QFont f = sans(40);
    // The word reads the same from both ends, so its outline should sit evenly about the centre.
    // The vertical limit is looser because the line is placed by the font's ascent and descent,
    // not by the height of these letters.
    const QRectF box = textPath(QStringLiteral("HOH"), f, QPointF(200, 100)).boundingRect();
    QVERIFY(qAbs(box.center().x() - 200) < 3);
    QVERIFY(qAbs(box.center().y() - 100) < 8);
    QVERIFY(textPath(QString(), f, QPointF()).isEmpty());
}

void TestMotionText::keptPathsAreQtsOwn_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");
    // The answer expected from textPathIsKept. Rows with false must still match Qt's path exactly.
    QTest::addColumn<bool>("kept");
    // Labels, names and titles; accents, ligatures and kerning; a letter from a
    // fallback font, right-to-left letters, blanks; synthesized slant; a font
    // with cubic outlines (left to Qt).
    QTest::newRow("values") << "Segoe UI" << 26 << true << false << "0 1 2 3 4 5 6 7 8 9 10 16 -0.5" << true;
    QTest::newRow("names") << "DejaVu Sans" << 26 << false << false << "R99999" << true;
    QTest::newRow("title") << "Segoe UI" << 50 << true << false << "Revenue by channel" << true;
    QTest::newRow("money") << "DejaVu Sans" << 13 << false << false << "$7.8M, 1,000 & 12%" << true;
    QTest::newRow("kerning") << "Liberation Sans" << 41 << true << false << "AVAWAY Ta To office" << true;
    QTest::newRow("accents") << "DejaVu Serif" << 33 << false << false << "Ąćęłńóśźż Ünïcödé" << true;
    QTest::newRow("slanted") << "DejaVu Sans" << 37 << true << true << "Slanted 42" << true;
    QTest::newRow("tiny") << "DejaVu Sans" << 1 << false << false << "tiny" << true;
    QTest::newRow("large") << "Liberation Serif" << 230 << false << false << "Big" << true;
    QTest::newRow("fallback") << "DejaVu Sans" << 30 << false << false << "a★b 漢字" << false;
    QTest::newRow("right to left") << "DejaVu Sans" << 30 << false << false << "abc שלום 12" << false;
    QTest::newRow("blanks") << "DejaVu Sans" << 30 << false << false << "   " << true;
    QTest::newRow("one stroke") << "DejaVu Sans" << 30 << false << false << "-" << true;
    QTest::newRow("cubic outlines") << "Nimbus Sans" << 28 << false << false << "Nimbus 123" << false;
}

// A kept text is built again at each new place: element for element and
// pixel for pixel it must be the path QPainterPath::addText gives there.
void TestMotionText::keptPathsAreQtsOwn()
{
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, text);
    QFETCH(bool, kept);
    QFont f;
    // DejaVu Sans follows as the second family, so a row still has a font to draw with where its
    // first family is not installed.
    f.setFamilies({family, QStringLiteral("DejaVu Sans")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    const QFontMetricsF m(f);
    // A fixed seed gives the same places on each run, so a failing try can be repeated. The
    // unsigned product wraps at 32 bits, and the upper 24 bits divided by 2^24 give a number from
    // 0 up to but not including 1. The first is 342300 / 16777216, about 0.02.
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1 << 24);
    };
    for (int k = 0; k < 60; ++k) {
        const QPointF centre(-50 + 1300 * next(), -20 + 700 * next());
        const QPainterPath kept = textPath(text, f, centre);
        QPainterPath qt;
        // addText wants the left end of the baseline, not the centre. The text starts half its
        // advance to the left, and with an ascent of 28 and a descent of 8 the baseline lies 10
        // below the centre.
        qt.addText(centre.x() - m.horizontalAdvance(text) / 2, centre.y() + (m.ascent() - m.descent()) / 2, f, text);
        // Equal counts are needed before the loop, which reads both paths with the same index.
        QCOMPARE(kept.elementCount(), qt.elementCount());
        QCOMPARE(kept.fillRule(), qt.fillRule());
        for (int i = 0; i < qt.elementCount(); ++i) {
            const QPainterPath::Element a = kept.elementAt(i), b = qt.elementAt(i);
            QCOMPARE(a.type, b.type);
            // Compares the bits of the coordinates, since QCOMPARE accepts doubles that are merely
            // close. Even 0.0 and -0.0 count as different here.
            QVERIFY2(std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0,
                     qPrintable(QStringLiteral("element %1 at try %2").arg(i).arg(k)));
        }
        // What a later line joins to.
        QPainterPath a = kept, b = qt;
        // After a closed outline QPainterPath puts in a move before the next line. If the kept
        // path lost that state, its elements would match so far, but this line would add a
        // different number of them.
        a.lineTo(centre);
        b.lineTo(centre);
        QCOMPARE(a.elementCount(), b.elementCount());
        // Paints tries 0, 10, 20, 30, 40 and 50 only, and skips texts such as blanks that leave no
        // outline to fill.
        if (k % 10 == 0 && !qt.isEmpty()) {
            // Grows the bounds outward to whole pixels and adds 2 more on each side, so
            // antialiased edges are not cut off.
            const QRect box = qt.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
            const auto fill = [&box](const QPainterPath &path) {
                QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.translate(-box.topLeft());
                p.fillPath(path, Qt::white);
                // The image is returned while p is still in scope, so painting has to be finished
                // explicitly first.
                p.end();
                return image;
            };
            QCOMPARE(fill(kept), fill(qt));
        }
    }
    QCOMPARE(textPathIsKept(text, f), kept);
}

void TestMotionText::pointCloud()
{
    const QFont f = sans(60, QFont::Bold);
    const QPolygonF a = textImage(QStringLiteral("JORV"), f, QSize(400, 200), 1);
    QVERIFY(a.size() > 100);
    for (const QPointF &p : a) {
        QCOMPARE(int(p.x()) % 2, 0);
        QCOMPARE(int(p.y()) % 2, 0);
    }
    // A step of 1 gives the same cloud as 2, which is why the points above all lie on even
    // coordinates.
    QCOMPARE(textImage(QStringLiteral("JORV"), f, QSize(400, 200), 2), a);
    QCOMPARE(textImage(QStringLiteral("JORV"), f, QSize(400, 200), 1), a);
    QVERIFY(textImage(QString(), f, QSize(400, 200), 4).isEmpty());
    // Big text: the cloud halves until it has at most 3500 points.
    QFont big = sans(400, QFont::Black);
    QVERIFY(textImage(QStringLiteral("MM"), big, QSize(1200, 600), 2).size() <= 3500);
    // Each thread has its own cache and the same cloud.
    const QPolygonF other =
        QtConcurrent::run([f] { return textImage(QStringLiteral("JORV"), f, QSize(400, 200), 1); }).result();
    QCOMPARE(other, a);
}

void TestMotionText::cacheKeepsWeightApart()
{
    const QPolygonF regular = textImage(QStringLiteral("WEIGHT"), sans(60), QSize(500, 120), 3);
    const QPolygonF bold = textImage(QStringLiteral("WEIGHT"), sans(60, QFont::Bold), QSize(500, 120), 3);
    // The calls differ only in weight. Bold strokes cover more grid points, so a cache that left
    // weight out of its key would hand back the regular cloud and fail here.
    QVERIFY(bold.size() > regular.size());
    QFont italic = sans(60);
    italic.setItalic(true);
    // A slant moves points without having to change how many there are, so the clouds themselves
    // are compared.
    QVERIFY(textImage(QStringLiteral("WEIGHT"), italic, QSize(500, 120), 3) != regular);
}

void TestMotionText::cacheEmptiesOnTheTwentySixth()
{
    // A thread of its own starts with an empty cache.
    QList<int> sizes;
    QThread *thread = QThread::create([&sizes] {
        const QFont f = sans(20);
        // Fills the cache with 25 different texts. The next new text empties it and is stored
        // alone, so the size falls to 1, and asking for that text again adds nothing.
        for (int i = 0; i < 25; ++i)
            textImage(QString::number(i), f, QSize(60, 40), 3);
        sizes.append(textImageCacheSize());
        textImage(QStringLiteral("26th"), f, QSize(60, 40), 3);
        sizes.append(textImageCacheSize());
        textImage(QStringLiteral("26th"), f, QSize(60, 40), 3);
        sizes.append(textImageCacheSize());
    });
    thread->start();
    // The sizes are written by the other thread, so they may be read, and the thread object
    // deleted, only once it has finished.
    thread->wait();
    delete thread;
    QCOMPARE(sizes, QList<int>({25, 1, 1}));
}

// Fonts need a gui application object, which this macro creates before the tests run.
QTEST_MAIN(TestMotionText)
#include "tst_motiontext.moc"
