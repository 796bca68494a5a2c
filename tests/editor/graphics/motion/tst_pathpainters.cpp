// Path animation looks: every look at three times and three sizes drawn the
// same way twice, on two threads and out of order; the look fallbacks and
// fallback words; "Connect the dots" and "Route line" checked by pixel.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Draws the path looks by two routes and checks them by comparing frames or reading single pixels.
// draw goes through MotionGraphics::paint with a kind number, as a clip would, and serves the
// tests of repeatability, text rules and geometry. drawLook calls one of the two painters
// directly, so it can pass look numbers outside their range. The pixel tests compute positions
// from fractions of the frame size, so a change to a look's layout has to be made here as well.
class TestPathPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallbacks_data();
    void lookFallbacks();
    void fallbackWords_data();
    void fallbackWords();
    void connectTheDots();
    void routeLinePin();
    void manyRaceLanes();
};

namespace {

// Look n is kind 140 + n: the 145 used below is look 5 and 156 is look 16.
constexpr int kFirstKind = 140;

QImage draw(int kind, QSize size, double t, const QString &text)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Clip clip;
    // The clip lasts as many frames as the kind's own length at 25 per second, so a look that
    // times its ending by the clip ends where it should.
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = text;
    MotionGraphics::paint(image, clip, t * 25, 25, 0);
    return image;
}

QImage drawLook(int look, QSize size, double t, const QString &text, bool more)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    Clip clip;
    clip.length = 250;
    // The kind stays the first one for each look, so two calls differ in the look number alone.
    // The clip is a fixed 250 frames, or 10 s.
    clip.fx->overlay = kFirstKind;
    clip.fx->text = text;
    Ctx c = motionContext(&p, size, clip, t * 25, 25, 0);
    (more ? drawPathMore : drawPath)(c, look);
    return image;
}

int inked(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Reading whole rows as QRgb fits the 32-bit format the images are created with, and
        // constScanLine avoids a copy of the picture.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(line[x]) > 0;
    }
    return n;
}

} // namespace

void TestPathPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    for (int look = 0; look < 20; ++look) {
        for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                         .arg(MotionGraphics::name(kFirstKind + look))
                                         .arg(size.width())
                                         .arg(size.height())))
                << kFirstKind + look << size;
        }
    }
}

void TestPathPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const QList<double> times = {0.0, 1.0, MotionGraphics::seconds(kind) - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Out of order and on two threads at once: the same bytes.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // Something shows once the look is under way.
    QVERIFY(inked(first.at(1)) > 0);
}

void TestPathPainters::lookFallbacks_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<bool>("more");
    QTest::addColumn<int>("drawnAs");
    // The first painter takes numbers outside its range, above or below, as look 5; the second
    // takes them as look 19.
    QTest::newRow("drawPath 9 is Connect the dots") << 9 << false << 5;
    QTest::newRow("drawPath -1 is Connect the dots") << -1 << false << 5;
    QTest::newRow("drawPathMore 2 is Boomerang") << 2 << true << 19;
    QTest::newRow("drawPathMore 40 is Boomerang") << 40 << true << 19;
}

void TestPathPainters::lookFallbacks()
{
    QFETCH(int, look);
    QFETCH(bool, more);
    QFETCH(int, drawnAs);
    const QString text = QStringLiteral("ONE\nTWO\nTHREE");
    // The same painter draws both sides, so the comparison concerns its own fallback and not the
    // choice between painters.
    QCOMPARE(drawLook(look, QSize(480, 270), 1.5, text, more), drawLook(drawnAs, QSize(480, 270), 1.5, text, more));
}

void TestPathPainters::fallbackWords_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Write on") << 151 << ""
                              << "JORV";
    QTest::newRow("Write on, blank line") << 151 << "   "
                                          << "JORV";
    QTest::newRow("Scribble underline") << 158 << ""
                                        << "JORV";
    QTest::newRow("Race lines") << 156 << ""
                                << "A\nB\nC";
    // Blank lines, also those made of spaces, are skipped, so four typed lines give the same route
    // as two.
    QTest::newRow("Route stops skip blanks") << 147 << "HOME\n\n  \nPARK"
                                             << "HOME\nPARK";
}

void TestPathPainters::fallbackWords()
{
    QFETCH(int, kind);
    QFETCH(QString, empty);
    QFETCH(QString, typed);
    // Three moments, so that both the drawing of the path and the finished state have to agree.
    for (double t : {0.5, 2.0, 3.5})
        QCOMPARE(draw(kind, QSize(640, 360), t, empty), draw(kind, QSize(640, 360), t, typed));
}

void TestPathPainters::connectTheDots()
{
    const QImage image = draw(145, QSize(1920, 1080), 4.0, QStringLiteral("IDEA\nPLAN\nLAUNCH"));
    // The first dot's centre: 0.12 * 1920 = 230.4 and (0.5 + 0.18 * 0.479) * 1080, about 633.2,
    // read as pixel 230, 633.
    const QPointF dot(0.12 * 1920, (0.5 + 0.18 * std::sin(0.5)) * 1080);
    const QColor k = MotionGraphics::colour(145);
    auto at = [&](double dx, double dy) {
        return QColor::fromRgba(image.pixel(qRound(dot.x() + dx), qRound(dot.y() + dy)));
    };
    // Samples go straight down from the centre: the kind's colour up to 5.5, white from 8.5 to 13.
    // The space between is skipped because smoothed edges mix the two colours there.
    for (double r : {0.0, 3.0, 5.5})
        QCOMPARE(at(0, r), k);
    for (double r : {8.5, 11.0, 13.0})
        QCOMPARE(at(0, r), QColor(Qt::white));
    // Clear of the dot below and to the left, where no connecting line runs, since the path leads
    // away to the right.
    QCOMPARE(at(0, 16).alpha(), 0);
    QCOMPARE(at(-16, 0).alpha(), 0);
    // One line still makes three points; ten make seven.
    const QImage one = draw(145, QSize(480, 270), 4.0, QStringLiteral("A"));
    const QImage three = draw(145, QSize(480, 270), 4.0, QStringLiteral("A\n\n"));
    QCOMPARE(one, three);
    // Lines past the seventh are ignored, so the spacing of the points stays that of seven.
    const QImage ten = draw(145, QSize(480, 270), 4.0, QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
    const QImage seven = draw(145, QSize(480, 270), 4.0, QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    QCOMPARE(ten, seven);
}

void TestPathPainters::routeLinePin()
{
    // A point inside the pin's head, 0.05 of the height above the route's end: x = 1728 and y =
    // 324 - 54 = 270.
    const QPoint pin(qRound(0.9 * 1920), qRound(0.3 * 1080 - 0.05 * 1080));
    const QColor k = MotionGraphics::colour(140);
    // The pin must stay hidden right up to 2.39 s and show its full colour by 3 s.
    for (double t : {1.0, 2.3, 2.39})
        QCOMPARE(qAlpha(draw(140, QSize(1920, 1080), t, QStringLiteral("A\nB")).pixel(pin)), 0);
    QCOMPARE(QColor::fromRgba(draw(140, QSize(1920, 1080), 3.0, QStringLiteral("A\nB")).pixel(pin)), k);
}

void TestPathPainters::manyRaceLanes()
{
    QStringList lines;
    // An odd count gives a middle lane: 5000 has as many lanes above it as below.
    for (int i = 0; i < 10001; ++i)
        lines.append(QStringLiteral("Lane %1").arg(i));
    // Lane 5000 lies on the centre line; only the lanes on show are drawn.
    const QImage many = draw(156, QSize(960, 540), 4.0, lines.join(QLatin1Char('\n')));
    // Lanes lie 54 pixels apart, a tenth of the height, so 216, 270 and 324 carry ink while 297,
    // halfway between two lanes, stays empty.
    for (int y : {270 - 54, 270, 270 + 54})
        QVERIFY(qAlpha(many.pixel(800, y)) > 0);
    QCOMPARE(qAlpha(many.pixel(800, 270 + 27)), 0);
}

QTEST_MAIN(TestPathPainters)
#include "tst_pathpainters.moc"
