// Badge text: the style words, the text pieces and the badge outlines.

#include "editor/graphics/motion/badgetext.h"

#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

using namespace editor;

// Feeds fixed strings, fonts and angles to the badge text helpers and compares the parsed style,
// the text pieces and the outline geometry with worked values. Several style checks parse twice
// into one BadgeStyle, so a word must change its own field and leave earlier settings alone. radii
// takes its rows from radii_data, which Qt Test calls first; the other tests stand alone. Nothing
// is painted, but measuring text needs the GUI application that QTEST_MAIN creates.
class TestBadgeText : public QObject
{
    Q_OBJECT

private slots:
    void styleWords();
    void colours();
    void inkWords();
    void pieces();
    void radii_data();
    void radii();
    void morphPath();
};

void TestBadgeText::styleWords()
{
    BadgeStyle s;
    // Cleared first, so that only the word "Letters" can turn it on; the string also mixes case
    // and separators.
    s.letters = false;
    parseBadgeStyle(s, QStringLiteral("Star, Letters; SPIN=90"));
    QCOMPARE(s.shape, 4);
    QVERIFY(s.letters);
    QCOMPARE(s.spin, 90.0);

    BadgeStyle speed;
    // The number is a percentage held to 0.25..4: 1000 would be 10 and 10 would be 0.1. Without a
    // number the old speed stays.
    parseBadgeStyle(speed, QStringLiteral("speed 1000"));
    QCOMPARE(speed.speed, 4.0);
    parseBadgeStyle(speed, QStringLiteral("speed 10"));
    QCOMPARE(speed.speed, 0.25);
    speed.speed = 1.5;
    parseBadgeStyle(speed, QStringLiteral("speed"));
    QCOMPARE(speed.speed, 1.5);

    BadgeStyle size;
    parseBadgeStyle(size, QStringLiteral("size hex"));
    QCOMPARE(size.size, 0.5);
    QCOMPARE(size.shape, 0); // "hex" was consumed by "size"

    BadgeStyle random;
    parseBadgeStyle(random, QStringLiteral("random 50"));
    QCOMPARE(random.random, 0.5);
    BadgeStyle order;
    // The hyphenated word is read whole: it picks an order and leaves the random amount at 0.
    parseBadgeStyle(order, QStringLiteral("random-order"));
    QCOMPARE(order.order, 3);
    QCOMPARE(order.random, 0.0);

    BadgeStyle look;
    parseBadgeStyle(look, QStringLiteral("flat outline"));
    QVERIFY(!look.shadows);
    QVERIFY(look.outline);
    parseBadgeStyle(look, QStringLiteral("solid right centre"));
    QVERIFY(!look.outline);
    QCOMPARE(look.order, 2);

    BadgeStyle untouched;
    untouched.gap = 0.3;
    parseBadgeStyle(untouched, QString());
    QCOMPARE(untouched.gap, 0.3);
    QCOMPARE(untouched.shape, 0);
}

void TestBadgeText::colours()
{
    BadgeStyle s;
    // The first two # colours fill A and B; a third, or one without #, must not overwrite them.
    parseBadgeStyle(s, QStringLiteral("#ff0000 #00ff00 #0000ff ff00ff"));
    QCOMPARE(s.colourA, QColor(255, 0, 0));
    QCOMPARE(s.colourB, QColor(0, 255, 0));
}

void TestBadgeText::inkWords()
{
    BadgeStyle s;
    parseBadgeStyle(s, QStringLiteral("ink white"));
    QCOMPARE(s.ink, QColor(Qt::white));
    // Red marks the old ink: "circle" is no colour, so the ink stays and the word still sets the
    // shape.
    s.ink = Qt::red;
    parseBadgeStyle(s, QStringLiteral("ink circle"));
    QCOMPARE(s.ink, QColor(Qt::red));
    QCOMPARE(s.shape, 2); // read on its own
    parseBadgeStyle(s, QStringLiteral("ink #123"));
    QCOMPARE(s.ink, QColor(0x11, 0x22, 0x33));
}

void TestBadgeText::pieces()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(40);
    const QList<TextPiece> words = textPieces(QStringLiteral("HELLO WORLD"), f, QPointF(200, 100), false, 0);
    QCOMPARE(words.size(), 2);
    QCOMPARE(words.at(0).text, QStringLiteral("HELLO"));
    QVERIFY(words.at(0).box.right() < words.at(1).box.left());
    QVERIFY(textPieces(QStringLiteral("   "), f, QPointF(), false, 0).isEmpty());
    const QList<TextPiece> letters = textPieces(QStringLiteral("A B"), f, QPointF(200, 100), true, 0);
    QCOMPARE(letters.size(), 2);
    QCOMPARE(letters.at(1).text, QStringLiteral("B"));
    const QFontMetricsF m(f);
    // The line is centred on x 200. The space makes no piece, yet its advance still pushes B to
    // the right.
    const double x0 = 200 - m.horizontalAdvance(QStringLiteral("A B")) / 2;
    QVERIFY(std::abs(letters.at(1).box.left() - (x0 + m.horizontalAdvance(QStringLiteral("A ")))) < 1e-9);
    QCOMPARE(letters.at(0).centre, letters.at(0).box.center());
    // A letter with its combining mark is one piece.
    QCOMPARE(textPieces(QStringLiteral("e\u0301"), f, QPointF(), true, 0).size(), 1);
}

void TestBadgeText::radii_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("radius");
    QTest::newRow("star point") << 4 << 0.0 << 1.0;
    QTest::newRow("star dip") << 4 << M_PI / 6 << 0.66;
    QTest::newRow("hex corner") << 5 << M_PI / 6 << 0.92;
    QTest::newRow("square") << 1 << 0.0 << 0.86;
    QTest::newRow("burst") << 7 << 0.0 << 1.0;
    QTest::newRow("flower") << 3 << 0.0 << 1.0;
    QTest::newRow("circle") << 2 << 1.0 << 1.0;
    // A shape number without an outline of its own gets the circle's radius.
    QTest::newRow("other") << 11 << 1.0 << 1.0;
}

void TestBadgeText::radii()
{
    QFETCH(int, shape);
    QFETCH(double, angle);
    QFETCH(double, radius);
    QVERIFY2(std::abs(shapeRadius(shape, angle, 0) - radius) < 1e-9,
             qPrintable(QString::number(shapeRadius(shape, angle, 0))));
}

void TestBadgeText::morphPath()
{
    const QPainterPath circle = morphShapePath(2, 4, 0, QPointF(0, 0), 10, 5, 0);
    QCOMPARE(circle.elementCount(), 97 + 1);
    // Element 24 of 96 steps is a quarter turn, so its y is the vertical radius 5.
    QVERIFY(std::abs(circle.elementAt(24).y - 5) < 1e-9);
    const QPainterPath star = morphShapePath(2, 4, 1, QPointF(0, 0), 10, 10, 0);
    QVERIFY(std::abs(QPointF(star.elementAt(8)).manhattanLength() - 0) > 0);
    // Element 8 is 30 degrees round, where the star dips to 0.66 of the radius 10.
    QVERIFY(std::abs(std::hypot(star.elementAt(8).x, star.elementAt(8).y) - 6.6) < 1e-9);
}

QTEST_MAIN(TestBadgeText)
#include "tst_badgetext.moc"
