// Bounce and land: every look at three times and three sizes drawn the same
// way twice, on two threads and out of order; typed landing points, hop
// timing, the hop states and the empty-text fallbacks.

#include "paintertest.h"

#include "editor/graphics/motion/bouncepieces.h"
#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the bouncing ball titles from the arithmetic up to the finished picture. Landing points,
// hop lengths, the ball's state at a moment and the word boxes are compared with worked values.
// Whole frames are then compared pixel for pixel: against repeated draws, against the text a look
// falls back to, and between two texts that must mean the same. In these texts the first three
// lines hold words and the fourth the landing numbers. Rows come from the _data partner of a test,
// which Qt Test calls first.
class TestBouncePainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallback();
    void landings_data();
    void landings();
    void hopDurations_data();
    void hopDurations();
    void hopStates_data();
    void hopStates();
    void velocity();
    void wordLayout();
    void landingPointsFromText();
    void fallbacks_data();
    void fallbacks();
    void samePictures_data();
    void samePictures();
};

namespace {

// Must equal the size of category 20, which everyLook_data checks before it adds any row.
constexpr int kLooks = 8;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;

int firstKind()
{
    return paintertest::firstKindIn(20);
}

// Passes the look straight to drawBounceLand, so numbers outside 0..7 can be tried. The clip has
// the first kind and lasts 8 seconds for every look, which keeps the hop timing comparable.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(960, 540))
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, 8), t * 25, 25, 0);
    drawBounceLand(c, look);
    return image;
}

} // namespace

void TestBouncePainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    QCOMPARE(MotionGraphics::kindsIn(20), kLooks);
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

void TestBouncePainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Repeats the times in reverse, two threads at once, so that a frame depending on an earlier
    // one or on shared state would differ.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // Time 0 is left out because the ball and words may not have entered yet.
    QVERIFY(first.at(1) != blank(size));
    QVERIFY(first.at(2) != blank(size));
}

void TestBouncePainters::lookFallback()
{
    const QString text = QStringLiteral("MARA VOSS\nProducer\nTbilisi");
    for (int look : {8, -1, 99})
        QCOMPARE(drawLook(look, 2, text), drawLook(7, 2, text));
}

void TestBouncePainters::landings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPolygonF>("points");
    // The numbers are pairs of percentages of a 2000 x 1000 frame: 12 across is 240 and 30 down is
    // 300.
    QTest::newRow("labels and separators ignored")
        << "Landings: 12 30; 30 72" << QPolygonF({QPointF(240, 300), QPointF(600, 720)});
    // Values are held to -10..110, so a ball can land just outside the frame: 110 % of 2000 is
    // 2200 and -10 % of 1000 is -100.
    QTest::newRow("150 is 110 %, -40 is -10 %") << "150 -40" << QPolygonF({QPointF(2200, -100)});
    QTest::newRow("a fifth number is ignored") << "10 10 20 20 30" << QPolygonF({QPointF(200, 100), QPointF(400, 200)});
    QTest::newRow("decimal comma") << "12,5 30.5" << QPolygonF({QPointF(250, 305)});
    // A point needs both numbers, so a single one yields an empty list.
    QTest::newRow("one number gives none") << "Landing 7" << QPolygonF();
    QTest::newRow("empty") << "" << QPolygonF();
}

void TestBouncePainters::landings()
{
    QFETCH(QString, text);
    QFETCH(QPolygonF, points);
    const QPolygonF got = parseLandings(text, 2000, 1000);
    QCOMPARE(got.size(), points.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        QVERIFY2(std::abs(got.at(i).x() - points.at(i).x()) < 1e-9, qPrintable(QString::number(got.at(i).x())));
        QVERIFY2(std::abs(got.at(i).y() - points.at(i).y()) < 1e-9, qPrintable(QString::number(got.at(i).y())));
    }
}

void TestBouncePainters::hopDurations_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("hops");
    QTest::addColumn<double>("seconds");
    // The time left after 0.2 and 1.2 s is shared among the hops: (4 - 1.4) / 4 = 0.65.
    QTest::newRow("in range") << 4.0 << 4 << 0.65;
    QTest::newRow("long clip, at most 0.95") << 30.0 << 4 << 0.95;
    // Here the time left is negative, -0.4 s, and the lower limit keeps the hop from running
    // backwards.
    QTest::newRow("short clip, at least 0.38") << 1.0 << 4 << 0.38;
    // Counting no hops as one avoids dividing by zero: (2 - 1.4) / 1 = 0.6.
    QTest::newRow("no hops counts one") << 2.0 << 0 << 0.6;
}

void TestBouncePainters::hopDurations()
{
    QFETCH(double, length);
    QFETCH(int, hops);
    Ctx c;
    c.length = length;
    QTEST(c.hopDuration(hops, 0.2, 1.2), "seconds");
}

void TestBouncePainters::hopStates_data()
{
    QTest::addColumn<QPolygonF>("points");
    QTest::addColumn<double>("time");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("squash");
    QTest::addColumn<double>("lift");
    QTest::addColumn<int>("index");
    // Hops of 0.5 s from 1 s, base height 10, radius 5.
    const QPolygonF three({QPointF(0, 100), QPointF(100, 100), QPointF(200, 50)});
    // The ball's centre rests one radius above its point, 100 - 5 = 95.
    QTest::newRow("before the start: on the first point") << three << 0.5 << QPointF(0, 95) << 0.0 << 0.0 << 0;
    // The hop rises 0.32 * 100 + 10 = 42 above the line between the points, so the centre is at
    // 100 - 42 - 5 = 53.
    QTest::newRow("mid-hop: 0.32 of the width plus the base") << three << 1.25 << QPointF(50, 53) << 0.0 << 1.0 << 0;
    QTest::newRow("landing: fully squashed") << three << 1.5 << QPointF(100, 95) << 1.0 << 0.0 << 1;
    // 0.07 s is 0.14 of the hop, and the lift is 4 * 0.14 * 0.86 = 0.4816. The squash fades over
    // 0.14 s, so half is left.
    QTest::newRow("taking off: half squashed after 0.07 s")
        << three << 1.57 << QPointF(114, 93 - 0.4816 * 67 - 5) << 0.5 << 0.4816 << 1;
    // The climb is 50 and half of it is added to the height: 42 + 25 = 67. The line between the
    // points is at y 75 midway.
    QTest::newRow("up hop gets half the climb") << three << 1.75 << QPointF(150, 75 - 67 - 5) << 0.0 << 1.0 << 1;
    // Two hops of 0.5 s from 1 s end at 2 s, so this is 0.07 s after the last landing.
    QTest::newRow("last landing settles") << three << 2.07 << QPointF(200, 45) << 0.5 << 0.0 << 2;
    QTest::newRow("after the last landing") << three << 4.0 << QPointF(200, 45) << 0.0 << 0.0 << 2;
    const QPolygonF one({QPointF(10, 20)});
    // With one point there is no hop: the ball sits squashed on it until the start and then rounds
    // out.
    QTest::newRow("one point: squashed before the start") << one << 0.5 << QPointF(10, 15) << 1.0 << 0.0 << 0;
    QTest::newRow("one point: half after 0.07 s") << one << 1.07 << QPointF(10, 15) << 0.5 << 0.0 << 0;
    QTest::newRow("one point: round after 0.14 s") << one << 1.2 << QPointF(10, 15) << 0.0 << 0.0 << 0;
    // An empty list must give a plain zero state, as there is no first point to read.
    QTest::newRow("no points: zero state") << QPolygonF() << 1.5 << QPointF() << 0.0 << 0.0 << 0;
}

void TestBouncePainters::hopStates()
{
    QFETCH(QPolygonF, points);
    QFETCH(double, time);
    QFETCH(QPointF, pos);
    QFETCH(double, squash);
    QFETCH(double, lift);
    QFETCH(int, index);
    const BallState s = hopState(points, 1, 0.5, time, 5, 10);
    QVERIFY2(std::abs(s.pos.x() - pos.x()) < 1e-6 && std::abs(s.pos.y() - pos.y()) < 1e-6,
             qPrintable(QStringLiteral("%1, %2").arg(s.pos.x()).arg(s.pos.y())));
    QVERIFY2(std::abs(s.squash - squash) < 1e-9, qPrintable(QString::number(s.squash)));
    QVERIFY2(std::abs(s.lift - lift) < 1e-9, qPrintable(QString::number(s.lift)));
    QCOMPARE(s.index, index);
}

void TestBouncePainters::velocity()
{
    const QPolygonF points({QPointF(0, 100), QPointF(100, 100)});
    const BallState s = hopState(points, 0, 0.5, 0.25, 5, 10);
    // 100 pixels in 0.5 s is 200 a second. Halfway the ball is at its peak, so it hardly moves up
    // or down.
    QVERIFY(std::abs(s.velocity.x() - 200) < 1e-6);
    QVERIFY(std::abs(s.velocity.y()) < 10);
    // At 3 s the only hop, which ended at 0.5 s, is long over and the ball is at rest.
    QCOMPARE(hopState(points, 0, 0.5, 3, 5, 10).velocity, QPointF(0, 0));
}

void TestBouncePainters::wordLayout()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const QFontMetricsF m(font);
    // The empty line makes no box, so two words and one word give three. The expected values come
    // from the font's own metrics and hold with a substitute font too.
    const QList<WordBox> boxes = layoutWords({"AB CD", "", "EF"}, font, QPointF(500, 300), 1.0);
    QCOMPARE(boxes.size(), 3);
    const double gap = 1.4 * m.horizontalAdvance(QLatin1Char(' '));
    QCOMPARE(boxes.at(1).rect.left() - boxes.at(0).rect.right(), gap);
    QCOMPARE(boxes.at(0).rect.left() + (boxes.at(1).rect.right() - boxes.at(0).rect.left()) / 2, 500.0);
    // Three lines centred on y 300 put the first one line height above it and the last one below.
    QCOMPARE(boxes.at(0).rect.center().y(), 300 - m.height());
    QCOMPARE(boxes.at(2).rect.center().y(), 300 + m.height()); // the empty line still takes its height
    QCOMPARE(boxes.at(2).rect.height(), m.capHeight());
}

void TestBouncePainters::landingPointsFromText()
{
    Ctx c;
    c.lines = QStringList({"A", "B", "", "Landings: 50 50; 10 20"});
    const QList<WordBox> boxes = {{"A", QRectF(10, 10, 20, 20)}};
    // The given start comes first and typed points follow: 50 % of 1920 x 1080 is (960, 540), and
    // 10 and 20 % are (192, 216). The word boxes are not used.
    QCOMPARE(landingPoints(c, 3, boxes, QPointF(-5, 0)),
             QPolygonF({QPointF(-5, 0), QPointF(960, 540), QPointF(192, 216)}));
    c.lines = QStringList({"A", "B", "", "7"});
    // A lone number makes no pair, so the ball lands on the words instead, at the top middle of
    // the box: x 10 + 20 / 2, y 10.
    QCOMPARE(landingPoints(c, 3, boxes, QPointF(-5, 0)), QPolygonF({QPointF(-5, 0), QPointF(20, 10)}));
}

void TestBouncePainters::fallbacks_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("words");
    QTest::newRow("Paper hop") << 0 << "BOUNCE\nAND LAND\nMADE WITH JORV EDITOR";
    QTest::newRow("Word by word") << 1 << "EVERY WORD\nGETS ITS MOMENT";
    QTest::newRow("Landing map") << 2 << "EVERY LANDING IS A POINT YOU CHOOSE";
    QTest::newRow("Drop title") << 3 << "DROP IN\nA title that lands with weight";
    QTest::newRow("Lens ball") << 4 << "LOOK\nCLOSER";
    QTest::newRow("Three balls") << 5 << "PLAN MAKE SHARE\nTHREE STEPS, ONE STORY";
    QTest::newRow("Logo drop") << 6 << "JORV\nSTUDIO\nMotion that lands";
    QTest::newRow("Lower third hop") << 7 << "ANI PETROSYAN\nDirector\nYerevan";
}

void TestBouncePainters::fallbacks()
{
    QFETCH(int, look);
    QFETCH(QString, words);
    // Three moments are compared, so a fallback that differs only in timing would show as well.
    for (double t : {1.2, 2.6, 4.0}) {
        QCOMPARE(drawLook(look, t, QString()), drawLook(look, t, words));
        QCOMPARE(drawLook(look, t, QStringLiteral("  \n \n  ")), drawLook(look, t, words));
    }
}

void TestBouncePainters::samePictures_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Typing the six built-in points must give the same picture as leaving the fourth line out.
    QTest::newRow("map: typed points like the fixed six")
        << 2 << "T\n\n\nLandings: 12 30; 30 72; 46 58; 63 78; 80 55; 90 70"
        << "T";
    QTest::newRow("map: fewer than two numbers use the fixed six") << 2 << "T\n\n\n42"
                                                                   << "T";
    // Each missing word of the three is replaced by a middle dot.
    QTest::newRow("three balls: one word gets two dots") << 5 << "SOLO"
                                                         << "SOLO \u00b7 \u00b7";
    QTest::newRow("three balls: only three words") << 5 << "A B C D E"
                                                   << "A B C";
    // Two pairs give two landings; the 70 has no partner and is dropped.
    QTest::newRow("words: a fifth number is ignored") << 1 << "A B\nC\n\n10 50 30 50 70"
                                                      << "A B\nC\n\n10 50 30 50";
}

void TestBouncePainters::samePictures()
{
    QFETCH(int, look);
    QFETCH(QString, a);
    QFETCH(QString, b);
    for (double t : {0.9, 2.1})
        QCOMPARE(drawLook(look, t, a), drawLook(look, t, b));
}

QTEST_MAIN(TestBouncePainters)
#include "tst_bouncepainters.moc"
