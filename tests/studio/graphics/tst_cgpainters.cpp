/*
 * Draws objects and pages into off-screen images and judges the result by the pixels, mostly by
 * their alpha. Many tests go through drawObject, which puts one object on a page of 1920 x 1080
 * units and scales it to the image. The time of the frame and the time of the take are passed in,
 * so motions can be checked at exact moments without waiting. The text cache and the picture store
 * outlive a single test, which is why tests that count cached pictures clear the cache first.
 */
#include "studio/graphics/cgpage.h"

#include "studio/graphics/cgcharts.h"
#include "studio/graphics/cgpicturestore.h"
#include "studio/graphics/cgtextcache.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

#include <cmath>
#include <thread>

namespace {

// The moment of the take in milliseconds. It must not be 0, because a page with takenAt 0 counts
// as not taken: motions rest and timers show their starting value.
constexpr qint64 kTake = 1'800'000'000'000;

// The sheet starts transparent, so alpha alone tells whether something was drawn. The default size
// is a quarter of the page, so page point (400, 880) lands on pixel (100, 220).
QImage sheet(QSize size = QSize(480, 270), QColor fill = Qt::transparent)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// Draws one object the way a page does, on a sheet scaled to the picture.
QImage drawObject(const CgObject &o, qint64 now, qint64 takenAt, QSize size = QSize(480, 270))
{
    CgPage page;
    page.objects.append(o);
    // A cut has no entrance animation that could hide or move the object in frames close to the
    // take.
    page.entrance = int(CgEntrance::Cut);
    page.takenAt = takenAt;
    QImage image = sheet(size);
    QPainter p(&image);
    page.paintFlat(&p, QRectF(QPointF(0, 0), size), now);
    return image;
}

// Counts pixels more than half opaque, which passes over faint antialiased edges and soft shadows.
int lit(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

} // namespace

class TestCgPainters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void durations_data();
    void durations();
    void clockAndTimerTexts();
    void blink_data();
    void blink();
    void motions_data();
    void motions();
    void crawlRunsAsOneLine();
    void chartGlidesAlikeOnEveryThread();
    void opacityMultiplies();
    void shapes();
    void lineRunsThroughNegativeSizes();
    void outlinedTextDrawsFromOnePicture();
    void shadowPictureMatchesStrokes();
    void plainTextMatchesOutline();
    void picturesLoadOffTheDrawingThread();
    void changedPictureShownAfterLoad();
    void qrReadsBack();
};

void TestCgPainters::initTestCase()
{
    // Clock texts are in local time, so the zone has to be fixed before the first conversion. Qt
    // Test runs initTestCase ahead of the other tests.
    qputenv("TZ", "UTC");
}

void TestCgPainters::durations_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("300") << qint64(300) << "05:00";
    // 3909 seconds are 3600 + 5 x 60 + 9, giving 1:05:09. Hours appear only from 3600 seconds on
    // and without a leading zero, and negative durations show as 00:00.
    QTest::newRow("3909") << qint64(3909) << "1:05:09";
    QTest::newRow("hour") << qint64(3600) << "1:00:00";
    QTest::newRow("negative") << qint64(-5) << "00:00";
}

void TestCgPainters::durations()
{
    QFETCH(qint64, seconds);
    QTEST(durationText(seconds), "text");
}

void TestCgPainters::clockAndTimerTexts()
{
    CgObject timer = CgObject::ofKind(int(CgKind::Timer));
    // Before a take the timer stands at its full five minutes, whatever the current time.
    QCOMPARE(timer.displayText(kTake + 99999, 0), QStringLiteral("05:00"));
    // One second after the take 299 seconds remain, which is 04:59. From 300 seconds on it stays
    // at 00:00.
    QCOMPARE(timer.displayText(kTake + 1000, kTake), QStringLiteral("04:59"));
    QCOMPARE(timer.displayText(kTake + 300000, kTake), QStringLiteral("00:00"));
    QCOMPARE(timer.displayText(kTake + 400000, kTake), QStringLiteral("00:00"));
    // Counting up shows the time since the take, and five minutes is no limit to it.
    timer.down = false;
    QCOMPARE(timer.displayText(kTake + 3600000, kTake), QStringLiteral("1:00:00"));
    CgObject clock = CgObject::ofKind(int(CgKind::Clock));
    const qint64 at = QDateTime(QDate(2026, 1, 5), QTime(12, 34, 56), QTimeZone::utc()).toMSecsSinceEpoch();
    QCOMPARE(clock.displayText(at, 0), QStringLiteral("12:34:56"));
    clock.text = QStringLiteral("HH:mm");
    QCOMPARE(clock.displayText(at, 0), QStringLiteral("12:34"));
    // Capitals are applied to the finished date. Upper-casing the format first would turn d into
    // D, and the day number would be lost.
    clock.text = QStringLiteral("d MMMM");
    clock.caps = true;
    QCOMPARE(clock.displayText(at, 0), QStringLiteral("5 JANUARY"));
}

void TestCgPainters::blink_data()
{
    QTest::addColumn<qint64>("takenAt");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<bool>("visible");
    // At speed 4 the box is shown for 300 ms and hidden for 300 ms, starting shown: 299 is the
    // last visible millisecond, 300 the first hidden one, and 600 begins the next round.
    QTest::newRow("1 ms") << kTake << qint64(1) << true;
    QTest::newRow("299 ms") << kTake << qint64(299) << true;
    QTest::newRow("300 ms") << kTake << qint64(300) << false;
    QTest::newRow("599 ms") << kTake << qint64(599) << false;
    QTest::newRow("600 ms") << kTake << qint64(600) << true;
    // kTake is a multiple of 600, so a blink counted from time 0 would be in its hidden half here.
    // The box must show because nothing has been taken.
    QTest::newRow("designer") << qint64(0) << qint64(300) << true;
}

void TestCgPainters::blink()
{
    QFETCH(qint64, takenAt);
    QFETCH(qint64, elapsed);
    CgObject box = CgObject::ofKind(int(CgKind::Box));
    box.motion = int(CgMotion::Blink);
    box.speed = 4;
    const QImage image = drawObject(box, kTake + elapsed, takenAt);
    QTEST(lit(image) > 0, "visible");
}

void TestCgPainters::motions_data()
{
    QTest::addColumn<int>("motion");
    QTest::addColumn<int>("speed");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QPointF>("probe");
    QTest::addColumn<bool>("lit");
    // A 400 x 80 box centred at (300, 540).
    QTest::newRow("spin still at the take") << int(CgMotion::Spin) << 10 << qint64(0) << QPointF(300, 420) << false;
    // The probe lies 120 units above the centre. The flat box reaches only 40 up, but after a
    // quarter turn its half width of 200 points upwards and covers the probe. Half a turn lays it
    // flat again.
    QTest::newRow("spin a quarter in 0.5 s") << int(CgMotion::Spin) << 10 << qint64(500) << QPointF(300, 420) << true;
    QTest::newRow("spin half in 1 s") << int(CgMotion::Spin) << 10 << qint64(1000) << QPointF(300, 420) << false;
    // One pulse lasts 5236 ms, so 1309 is a quarter and 3927 three quarters of it. The left edge
    // rests at 100: covering 92 takes about 4 percent of growth, and uncovering 104 about 2
    // percent of shrinking.
    QTest::newRow("pulse at its widest") << int(CgMotion::Pulse) << 1 << qint64(1309) << QPointF(92, 540) << true;
    QTest::newRow("pulse at its narrowest") << int(CgMotion::Pulse) << 1 << qint64(3927) << QPointF(104, 540) << false;
    QTest::newRow("pulse once round") << int(CgMotion::Pulse) << 1 << qint64(5236) << QPointF(92, 540) << false;
}

void TestCgPainters::motions()
{
    QFETCH(int, motion);
    QFETCH(int, speed);
    QFETCH(qint64, elapsed);
    QFETCH(QPointF, probe);
    CgObject box = CgObject::ofKind(int(CgKind::Box));
    box.rect = QRectF(100, 500, 400, 80);
    box.corner = 0;
    box.motion = motion;
    box.speed = speed;
    // At full page size one unit is one pixel, so the probe can be used as a pixel position
    // directly.
    const QImage image = drawObject(box, kTake + elapsed, kTake, QSize(1920, 1080));
    QTEST(qAlpha(image.pixel(probe.toPoint())) > 128, "lit");
}

void TestCgPainters::crawlRunsAsOneLine()
{
    CgObject text = CgObject::ofKind(int(CgKind::Text));
    text.text = QStringLiteral("first\nsecond");
    text.motion = int(CgMotion::Crawl);
    text.speed = 1;
    text.rect = QRectF(0, 0, 1920, 200);
    // At the take the line starts just past the right edge: nothing shows.
    QCOMPARE(lit(drawObject(text, kTake, kTake)), 0);
    // 45 units a second: after 10 s the line has come 450 units in, on one row.
    const QImage in = drawObject(text, kTake + 10000, kTake, QSize(1920, 1080));
    // The bounds start at the opposite ends, so the first lit pixel sets them. If nothing is lit,
    // left stays at 1920 and the check below fails.
    int left = 1920, top = 1080, bottom = 0;
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            if (qAlpha(in.pixel(x, y)) > 128) {
                left = std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The line should begin at 1920 - 450 = 1470; the 8 units of slack leave room for the blank
    // space beside the first letter.
    QVERIFY2(std::abs(left - (1920 - 450)) <= 8, qPrintable(QString::number(left)));
    // Had the line break been kept, the second line would sit on a row of its own and add to this
    // height.
    QVERIFY(bottom - top < 90);
}

void TestCgPainters::chartGlidesAlikeOnEveryThread()
{
    CgPage page;
    page.objects.append(CgObject::ofKind(int(CgKind::Chart)));
    page.takenAt = kTake;
    CgPage changed = page;
    changed.objects[0].text = QStringLiteral("Yes: 40%\nNo: 50%\nUndecided: 10%");
    // The new chart takes over the old one's values and the moment of change, 3000 ms after the
    // take. The JSON is made afterwards, so the glide has to travel in the page text, which is all
    // a drawing thread receives.
    cgCarryChartGlide(page.objects[0], changed.objects[0], kTake + 3000, kTake);
    const QString json = changed.toJsonText();
    const auto frame = [&](qint64 at) {
        QImage image = sheet();
        QPainter p(&image);
        paintCgSource(&p, json, QRectF(0, 0, 480, 270), at);
        return image;
    };
    // A thread that has drawn nothing before and the thread that has drawn the page frame.
    frame(kTake + 2000);
    QImage other;
    std::thread t([&] { other = frame(kTake + 3350); });
    // Joining first makes sure the other thread has finished writing its picture before it is
    // compared.
    t.join();
    QCOMPARE(frame(kTake + 3350), other);
    // 3350 is halfway through the glide and 3700 its end. The frames must differ, or the equal
    // pictures above could come from a chart that never moves.
    QVERIFY(frame(kTake + 3350) != frame(kTake + 3700));
    QCOMPARE(frame(kTake + 3700), frame(kTake + 4500)); // the glide ends after 700 ms
}

void TestCgPainters::opacityMultiplies()
{
    CgObject box = CgObject::ofKind(int(CgKind::Box));
    box.op = 50;
    box.fill = Qt::white;
    QImage image = sheet();
    QPainter p(&image);
    p.scale(0.25, 0.25);
    p.setOpacity(0.5);
    paintCgObject(&p, box, 0, 0);
    p.end();
    // Half of half is a quarter, and 255 / 4 is about 64. If the object replaced the painter's
    // opacity instead of multiplying it, the alpha would be near 128.
    QVERIFY(std::abs(qAlpha(image.pixel(100, 220)) - 64) <= 2);
}

void TestCgPainters::shapes()
{
    CgObject poly = CgObject::ofKind(int(CgKind::Polygon));
    poly.points = 2;
    // Two points are raised to three. The path holds one element per corner and one more that
    // closes it.
    QCOMPARE(poly.shapePath().elementCount(), 3 + 1);
    CgObject star = CgObject::ofKind(int(CgKind::Star));
    star.points = 30;
    // A star has an outer and an inner corner for each point, so 48 corners mean that 30 points
    // were cut to 24.
    QCOMPARE(star.shapePath().elementCount(), 48 + 1);
    // The first corner points straight up.
    QCOMPARE(star.shapePath().elementAt(0).y, star.rect.top());
    CgObject box = CgObject::ofKind(int(CgKind::Box));
    box.rect = QRectF(0, 0, 200, 80);
    // The radius is limited to half the shorter side, here 40, with the corner's centre at (40,
    // 40). Point (12.5, 12.5) is 38.9 away from it and inside, (11, 11) is 41 away and outside.
    box.corner = 500;
    const QPainterPath b = box.shapePath();
    QVERIFY(b.contains(QPointF(12.5, 12.5)));
    QVERIFY(!b.contains(QPointF(11, 11)));
    QVERIFY(b.contains(QPointF(100, 1)));
}

void TestCgPainters::lineRunsThroughNegativeSizes()
{
    CgObject line = CgObject::ofKind(int(CgKind::Line));
    // The line runs from (100, 100) to (50, 300). If the rect were normalized it would follow the
    // other diagonal and pass y 280 at x 95 instead of 55.
    line.rect = QRectF(100, 100, -50, 200);
    line.strokeW = 8;
    line.fill = Qt::white;
    const QImage image = drawObject(line, 0, 0, QSize(1920 / 4, 1080 / 4));
    // A quarter scale: the middle (75, 200) falls at (18.75, 50), (55, 280) at (13.75, 70).
    QVERIFY(qAlpha(image.pixel(18, 50)) + qAlpha(image.pixel(19, 50)) > 200);
    // The line is about two pixels wide at this scale and may straddle pixel borders, so two
    // neighbours are added up.
    QVERIFY(qAlpha(image.pixel(13, 70)) + qAlpha(image.pixel(14, 70)) > 200);
    QCOMPARE(qAlpha(image.pixel(25, 70)), 0);
    // This pixel lies at about (20, 312) on the page, beyond the end of the line.
    QCOMPARE(qAlpha(image.pixel(5, 78)), 0);
}

void TestCgPainters::outlinedTextDrawsFromOnePicture()
{
    // The cache is shared by the whole process, so entries left by earlier tests would spoil the
    // counts below.
    cgClearTextCache();
    CgObject text = CgObject::ofKind(int(CgKind::Text));
    text.text = QStringLiteral("Outlined words\nsecond line");
    text.strokeW = 4;
    text.stroke = Qt::black;
    text.shadow = true;
    CgPage page;
    page.objects.append(text);
    page.entrance = int(CgEntrance::SlideUp);
    page.takenAt = kTake;
    QImage cached = sheet();
    // The page slides during these frames, yet the cached pictures must be reused at each new
    // position. The last frame is 39 x 40 = 1560 ms after the take, with the page at rest.
    for (int frame = 0; frame < 40; ++frame) {
        cached.fill(Qt::transparent);
        QPainter p(&cached);
        page.paintFlat(&p, QRectF(0, 0, 480, 270), kTake + frame * 40);
    }
    // The layout with and without the page scale, nothing per frame.
    QVERIFY2(cgTextCacheCount() <= 2, qPrintable(QString::number(cgTextCacheCount())));
    // The settled picture matches the outline drawn directly.
    QImage direct = sheet();
    {
        QPainter p(&direct);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.scale(0.25, 0.25);
        cgSetTargetScale(0, 0);
        paintCgObject(&p, text, kTake + 2000, kTake);
    }
    int worst = 0;
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 480; ++x)
            worst = std::max(worst, std::abs(qAlpha(cached.pixel(x, y)) - qAlpha(direct.pixel(x, y))));
    QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
    // Two blank sheets would also match, so this makes sure that text was drawn.
    QVERIFY(lit(cached) > 500);
    // Once the page is no longer drawn its pictures go.
    const CgPage other;
    // The page time stays at kTake throughout, so old pictures must go without that time
    // advancing.
    for (int frame = 0; frame < 400; ++frame) {
        QPainter p(&cached);
        other.paintFlat(&p, QRectF(0, 0, 480, 270), kTake);
    }
    QCOMPARE(cgTextCacheCount(), 0);
}

void TestCgPainters::shadowPictureMatchesStrokes()
{
    cgClearTextCache();
    CgObject box = CgObject::ofKind(int(CgKind::Box));
    box.shadow = true;
    box.shadowD = 14;
    box.shadowS = 22;
    box.corner = 18;
    const QImage cached = drawObject(box, 0, 0);
    // A box needs just one cached picture, the one for its shadow.
    QCOMPARE(cgTextCacheCount(), 1);
    QImage direct = sheet();
    {
        QPainter p(&direct);
        p.setRenderHints(QPainter::Antialiasing);
        p.scale(0.25, 0.25);
        // The shadow goes first so that the fill covers the part beneath the box, as in the cached
        // drawing.
        paintCgShadow(&p, box.shapePath(), box, false, false);
        p.setPen(Qt::NoPen);
        p.setBrush(box.fillBrush());
        p.drawPath(box.shapePath());
    }
    int worst = 0;
    for (int y = 0; y < 270; ++y)
        for (int x = 0; x < 480; ++x)
            worst = std::max(worst, std::abs(qAlpha(cached.pixel(x, y)) - qAlpha(direct.pixel(x, y))));
    QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
    // The probe is 12 units to the right of the box, where the fill does not reach, so any alpha
    // there comes from the shadow.
    QVERIFY(qAlpha(cached.pixel(int((box.rect.right() + 12) / 4), int(box.rect.center().y() / 4))) > 0);
}

void TestCgPainters::plainTextMatchesOutline()
{
    cgClearTextCache();
    CgObject text = CgObject::ofKind(int(CgKind::Text));
    text.text = QStringLiteral("Plain");
    text.align = 2;
    const QImage plain = drawObject(text, 0, 0);
    // Grows a rectangle over all clearly visible pixels. The conversion to QRectF matters: its
    // right() is the true outer edge, while QRect's is one pixel less.
    const QRectF drawn = [&] {
        QRect r;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (qAlpha(plain.pixel(x, y)) > 100)
                    r |= QRect(x, y, 1, 1);
        return QRectF(r);
    }();
    // The outline is in page units, so it is brought to the image's quarter scale before the edges
    // are compared.
    const QRectF path = QTransform::fromScale(0.25, 0.25).mapRect(text.textPath(text.text).boundingRect());
    QVERIFY2(std::abs(drawn.right() - path.right()) < 2 && std::abs(drawn.top() - path.top()) < 2,
             qPrintable(QStringLiteral("%1 %2 / %3 %4").arg(drawn.right()).arg(drawn.top()).arg(path.right()).arg(path.top())));
    // With align 2 the text must end within two pixels of the right side of its rect.
    QVERIFY(text.rect.right() * 0.25 - drawn.right() < 2);
}

void TestCgPainters::picturesLoadOffTheDrawingThread()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    // Opening a pipe for reading normally blocks until someone writes to it, and nobody does here.
    // A loader that opened it would hang.
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big.png"));
    {
        // The block closes the file before anything tries to load it. resize gives it a length one
        // byte over the limit without writing picture data.
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(CgPictureStore::kMaxFileBytes + 1));
    }
    CgObject pic = CgObject::ofKind(int(CgKind::Picture));
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : {fifo, big}) {
        pic.path = path;
        for (int i = 0; i < 5; ++i)
            drawObject(pic, kTake + i * 40, kTake);
    }
    // Ten frames must be done within half a second, so drawing cannot be waiting for either file.
    QVERIFY(timer.elapsed() < 500);
    // A loader stuck on the pipe would not become idle, and this wait would run out after five
    // seconds.
    QVERIFY(CgPictureStore::instance().waitForIdle(5000)); // the pipe is never opened
    QVERIFY(CgPictureStore::instance().picture(fifo).isNull());
    QVERIFY(CgPictureStore::instance().picture(big).isNull());
    // On air a missing picture draws nothing; the designer shows a dashed frame.
    QCOMPARE(lit(drawObject(pic, kTake, kTake)), 0);
}

void TestCgPainters::changedPictureShownAfterLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    // The picture has the page's own 16:9 shape, so it covers the full rect and the pixel probed
    // below lies well inside it.
    QImage red(32, 18, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(path));
    CgObject pic = CgObject::ofKind(int(CgKind::Picture));
    pic.path = path;
    pic.rect = QRectF(0, 0, 1920, 1080);
    QCOMPARE(lit(drawObject(pic, kTake, kTake)), 0); // nothing until loaded
    QVERIFY(CgPictureStore::instance().waitForIdle(5000));
    QCOMPARE(QColor(drawObject(pic, kTake, kTake).pixel(100, 100)), QColor(Qt::red));
    QImage blue(32, 18, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Keeps the two saves apart in time, as both write a picture of the same size to the same
    // path.
    QTest::qWait(20);
    QVERIFY(blue.save(path));
    // The store looks at a known file again only after kRecheckMs, so a frame drawn sooner would
    // not notice the change.
    QTest::qWait(CgPictureStore::kRecheckMs + 50);
    drawObject(pic, kTake, kTake); // the due check queues a load
    QVERIFY(CgPictureStore::instance().waitForIdle(5000));
    QCOMPARE(QColor(drawObject(pic, kTake, kTake).pixel(100, 100)), QColor(Qt::blue));
}

void TestCgPainters::qrReadsBack()
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        QSKIP("zbarimg is not installed");
    CgObject qr = CgObject::ofKind(int(CgKind::QrCode));
    qr.text = QStringLiteral("  https://example.org/cg?x=1  ");
    qr.rect = QRectF(560, 140, 800, 800);
    QImage image = drawObject(qr, 0, 0, QSize(960, 540));
    // The code is drawn on a transparent sheet; laying it on white gives the reader an opaque
    // picture.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The temporary painter ends with this statement, so the picture is complete before it is
    // saved.
    QPainter(&flat).drawImage(0, 0, image);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(flat.save(file));
    QProcess p;
    // In raw mode the tool prints only the decoded text; the line break after it is trimmed before
    // the comparison.
    p.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("https://example.org/cg?x=1"));
}

// Drawing text needs fonts and therefore a GUI application, unlike the page data tests.
QTEST_MAIN(TestCgPainters)
#include "tst_cgpainters.moc"
