// Type showcase pieces: the word schedule, the lines after the heading, the
// background grid, the pills and the kicker.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/showcasepieces.h"

#include <QPainter>
#include <QtTest>

using namespace editor;

// Checks the parts the type showcase looks are built from, each on a context with only the needed
// fields set. The schedule and the line list are plain calculations and need no painter. The
// drawing parts paint through the pointer in the context, so it must point to an active painter
// before each call.
class TestShowcasePieces : public QObject
{
    Q_OBJECT

private slots:
    void schedule_data();
    void schedule();
    void linesFrom();
    void background();
    void pillsAndKicker();
};

void TestShowcasePieces::schedule_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("position");
    QTest::newRow("holding the first") << 4 << 8.3 << 1.0 << 0 << 0.0;
    // The numbers fit 2 s a word with the last 0.25 of it spent moving: the move runs from 1.5 to
    // 2 s, and 1.75 is its middle.
    QTest::newRow("half-way to the second") << 4 << 8.3 << 1.75 << 0 << 0.5;
    QTest::newRow("the last stays") << 4 << 8.3 << 7.9 << 3 << 3.0;
    QTest::newRow("long after the end") << 4 << 8.3 << 40.0 << 3 << 3.0;
    // A short clip keeps 0.6 s a word: the fifth never shows.
    QTest::newRow("short clip") << 5 << 2.0 << 1.9 << 3 << 3.0 + 0.0;
    // There is no second word to move to, so the position must stay at 0.
    QTest::newRow("one word") << 1 << 5.0 << 3.0 << 0 << 0.0;
}

void TestShowcasePieces::schedule()
{
    QFETCH(int, n);
    QFETCH(double, length);
    QFETCH(double, t);
    QFETCH(int, index);
    QFETCH(double, position);
    Ctx c;
    c.length = length;
    c.t = t;
    const RollerStep r = rollerSchedule(c, n, 0.25);
    QCOMPARE(r.index, index);
    // The position is a calculated fraction, hence the small tolerance; the index must match
    // exactly.
    QVERIFY2(qAbs(r.position - position) < 1e-9, qPrintable(QString::number(r.position)));
    QVERIFY(r.fraction >= 0 && r.fraction <= 1);
}

void TestShowcasePieces::linesFrom()
{
    Ctx c;
    c.lines = {"TITLE"};
    // Nothing is left after the title, so the fallback list is used whole.
    QCOMPARE(c.linesFrom(1, {"A", "B"}), QStringList({"A", "B"}));
    c.lines = {"TITLE", "   ", " third "};
    // Blank lines are dropped and the others trimmed. One real line is enough to keep the fallback
    // out.
    QCOMPARE(c.linesFrom(1, {"A"}), QStringList({"third"}));
}

void TestShowcasePieces::background()
{
    QImage plain(200, 100, QImage::Format_ARGB32_Premultiplied);
    // The copy shares its pixels only until one of the two is painted on; painting then separates
    // them.
    QImage grid = plain;
    Ctx c;
    c.width = 200;
    c.height = 100;
    c.centre = QPointF(100, 50);
    {
        QPainter p(&plain);
        c.painter = &p;
        // At strength 0 no grid line may show, so every sample must be the bare colour.
        c.showcaseBackground(QColor(20, 30, 40), 0);
    }
    for (int x = 0; x < 200; x += 7)
        QCOMPARE(QColor(plain.pixel(x, 37)), QColor(20, 30, 40));
    {
        QPainter p(&grid);
        c.painter = &p;
        c.showcaseBackground(QColor(20, 30, 40), 1);
    }
    // A line passes through the centre.
    QCOMPARE(QColor(grid.pixel(100, 20)), QColor(Qt::white));
}

void TestShowcasePieces::pillsAndKicker()
{
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage blank = image.copy();
    Ctx c;
    c.width = 400;
    c.height = 200;
    c.centre = QPointF(200, 100);
    QPainter p(&image);
    c.painter = &p;
    // No pills and an empty label must leave the image untouched.
    c.progressPills(0, 0, Qt::white);
    c.kickerLabel(QString(), QPointF(200, 50), Qt::white, Qt::red, true);
    p.end();
    QCOMPARE(image, blank);
    // Starting again resets the painter's settings, so antialiasing is set after this. The context
    // still points to the same painter.
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    c.progressPills(3, 1, Qt::white);
    c.kickerLabel(QStringLiteral("heading"), QPointF(200, 50), Qt::white, Qt::red, true);
    p.end();
    QVERIFY(image != blank);
}

QTEST_MAIN(TestShowcasePieces)
#include "tst_showcasepieces.moc"
