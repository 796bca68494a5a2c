// Logo animation: every look at four times and three sizes drawn the same
// way twice, on two threads and out of order, with ink in the kind's colour;
// the mark's fallbacks and sizes, the look fallbacks, the looks' worked edge
// cases and the per-thread point cache.

#include "paintertest.h"

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/graphics/motion/motiontext.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

using namespace editor;

// Checks the logo painters by drawing single frames into memory and comparing their pixels. Most
// cases go through drawLook, which builds a context for one moment and calls the painter that owns
// the look index; everyLook works by catalogue kind through paintertest::draw instead. A kind is
// firstKind() plus the look index, which ties the two numberings together. The tests keep no
// members, but they run on one thread whose point cache outlives each of them, so pointCache
// measures growth from a starting value.
class TestLogoPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void markFallback_data();
    void markFallback();
    void shortMarksNotLarger();
    void lookFallback();
    void outlineDrawStartsUnfilled();
    void glitchSettles();
    void lettersAboveAtTheStart();
    void shortClipBurstsAtOnce();
    void neonSteadyAfterFlicker();
    void pointCache();
};

namespace {

// Must equal the number of kinds in category 4, which everyLook_data checks; the loops below count
// from firstKind() and would run into another category if it were too large.
constexpr int kLooks = 20;

using paintertest::blank;
using paintertest::clipOf;
using paintertest::draw;
using paintertest::hasColour;
using paintertest::hasHue;
using paintertest::inkBox;

int firstKind()
{
    return paintertest::firstKindIn(4);
}

// Draws one frame t seconds into a clip of the given length. The context takes frames, so at 25
// per second t = 2 becomes frame 50. The clip has the first kind of the category whatever the
// look, which lets a test pass an index outside the catalogue.
QImage drawLook(int look, double t, const QString &text, QSize size = QSize(480, 270), bool more = false,
                double seconds = 4)
{
    // Looks from 6 up belong to drawLogoMore, so the flag matters only below 6, where it sends the
    // index to the painter that does not own it.
    more = more || look >= 6;
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Ctx c = motionContext(&p, image.size(), clipOf(firstKind(), text, seconds), t * 25, 25, 0);
    if (more)
        drawLogoMore(c, look);
    else
        drawLogo(c, look);
    return image;
}

} // namespace

void TestLogoPainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    // A failed QCOMPARE returns at once, so no rows are made from a wrong count.
    QCOMPARE(MotionGraphics::kindsIn(4), kLooks);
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

void TestLogoPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const double length = MotionGraphics::seconds(kind);
    const QList<double> times = {0.0, 1.0, length / 2, length - 0.1};
    // The reference frames are drawn first, in time order and on this thread; the loop after them
    // goes backwards, so anything a painter carried over from an earlier frame would change the
    // pixels.
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        // result() waits for the job, and the images must then match exactly, without tolerance.
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    // One of the two frames may be empty, as a look can be between its entrance and its exit
    // there, but not both.
    QVERIFY(first.at(1) != blank(size) || first.at(2) != blank(size));
    // The 176 x 99 rows skip the colour check; the portrait rows, 1080 wide, still take it. One
    // frame out of the four with the colour is enough.
    if (size.width() >= 1080) {
        bool coloured = false;
        for (const QImage &image : first)
            coloured = coloured || hasColour(image, MotionGraphics::colour(kind));
        const QString name = MotionGraphics::name(kind);
        // These two looks may pass on hue alone when the exact colour is not found.
        if (name == QLatin1String("Glow") || name == QLatin1String("Neon")) {
            for (const QImage &image : first)
                coloured = coloured || hasHue(image, MotionGraphics::colour(kind));
        }
        QVERIFY(coloured);
    }
}

void TestLogoPainters::markFallback_data()
{
    QTest::addColumn<int>("look");
    for (int look = 0; look < kLooks; ++look)
        QTest::newRow(qPrintable(MotionGraphics::name(firstKind() + look))) << look;
}

void TestLogoPainters::markFallback()
{
    QFETCH(int, look);
    for (double t : {0.5, 1.5, 3.0}) {
        const QImage typed = drawLook(look, t, QStringLiteral("JORV"));
        QCOMPARE(drawLook(look, t, QString()), typed);
        // Blanks around a line break leave both the mark and the tagline line empty, and this too
        // must give the default mark.
        QCOMPARE(drawLook(look, t, QStringLiteral("   \n  ")), typed);
    }
    // The tagline shows under the mark once it has faded in.
    QVERIFY(drawLook(look, 2.2, QStringLiteral("JORV\nCREATE")) != drawLook(look, 2.2, QStringLiteral("JORV")));
}

void TestLogoPainters::shortMarksNotLarger()
{
    // In a narrow frame the size is 1.5 w / max(n, 3): two letters as large as three, four smaller.
    const QSize narrow(300, 1080);
    // The frame is 300 wide, so two and three letters both get 1.5 * 300 / 3 = 150 and four get
    // 1.5 * 300 / 4 = 112.5. Repeating one letter keeps the ink height a measure of the size
    // alone.
    const int two = inkBox(drawLook(6, 3, QStringLiteral("II"), narrow)).height();
    const int three = inkBox(drawLook(6, 3, QStringLiteral("III"), narrow)).height();
    const int four = inkBox(drawLook(6, 3, QStringLiteral("IIII"), narrow)).height();
    QCOMPARE(two, three);
    QVERIFY(four < three);
    // 112.5 / 150 is 0.75; the 3 pixels leave room for edges rounded to whole pixels.
    QVERIFY(std::abs(four - three * 0.75) <= 3);
}

void TestLogoPainters::lookFallback()
{
    const QString text = QStringLiteral("JORV\nCREATE");
    QImage viaFirst = blank(QSize(480, 270));
    {
        // The inner scope ends the painter before the image is compared. drawLogo is called
        // directly because drawLook would send index 11 to drawLogoMore; frame 50 is the 2 s used
        // for look 5 below.
        QPainter p(&viaFirst);
        p.setRenderHint(QPainter::Antialiasing);
        Ctx c = motionContext(&p, viaFirst.size(), clipOf(firstKind(), text, 4), 50, 25, 0);
        drawLogo(c, 11);
    }
    QCOMPARE(viaFirst, drawLook(5, 2, text));
    for (double t : {1.0, 3.0}) {
        // Past its end drawLogoMore draws look 19, and it does the same for an index below its
        // range, here 2.
        QCOMPARE(drawLook(20, t, text), drawLook(19, t, text));
        QCOMPARE(drawLook(2, t, text, QSize(480, 270), true), drawLook(19, t, text));
    }
}

void TestLogoPainters::outlineDrawStartsUnfilled()
{
    // At 0 s only the dots where each outline starts show; the fill is still transparent.
    const QSize size(1920, 1080);
    // Counts pixels with alpha above 10, so the faintest edge pixels are left out; each comparison
    // adds 0 or 1.
    const auto inked = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(image.pixel(x, y)) > 10;
        return n;
    };
    const int start = inked(drawLook(2, 0, QStringLiteral("OOOO"), size));
    const int end = inked(drawLook(2, 3, QStringLiteral("OOOO"), size));
    QVERIFY(start > 0);
    // The starting dots must cover less than a fiftieth of the finished mark: with 50000 pixels at
    // the end, fewer than 1000 at the start.
    QVERIFY2(start * 50 < end, qPrintable(QStringLiteral("%1 %2").arg(start).arg(end)));
}

void TestLogoPainters::glitchSettles()
{
    // From 1.3 s the passes coincide; only the plain fill shows, unshifted.
    const QSize size(960, 540);
    const QImage glitch = drawLook(3, 2, QStringLiteral("JORV"), size);
    const QImage plain = drawLook(6, 2, QStringLiteral("JORV"), size);
    QCOMPARE(inkBox(glitch, 200), inkBox(plain, 200));
    // Counts pixels whose alpha differs by more than 64. Up to 399 of the 518400 may do so, since
    // the two looks need not have identical edges.
    int apart = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            apart += std::abs(qAlpha(glitch.pixel(x, y)) - qAlpha(plain.pixel(x, y))) > 64;
    QVERIFY2(apart < 400, qPrintable(QString::number(apart)));
    // While the glitch still runs, frames a tenth of a second apart must differ; otherwise a look
    // that never moved would pass the checks above.
    QVERIFY(drawLook(3, 0.4, QStringLiteral("JORV"), size) != drawLook(3, 0.5, QStringLiteral("JORV"), size));
}

void TestLogoPainters::lettersAboveAtTheStart()
{
    // Equality with the blank frame means that not even the edge of a letter may reach into the
    // picture at 0 s.
    QCOMPARE(drawLook(4, 0, QStringLiteral("JORV")), blank(QSize(480, 270)));
}

void TestLogoPainters::shortClipBurstsAtOnce()
{
    // A clip of 1.6 s bursts from its first frame; a longer one starts unfilled.
    QVERIFY(drawLook(19, 0, QStringLiteral("JORV"), QSize(480, 270), true, 1.6) != blank(QSize(480, 270)));
    QCOMPARE(drawLook(19, 0, QStringLiteral("JORV"), QSize(480, 270), true, 4), blank(QSize(480, 270)));
}

void TestLogoPainters::neonSteadyAfterFlicker()
{
    const QString text = QStringLiteral("JORV\nCREATE");
    // The tagline is part of the text, so it too must have come to rest by 2 s.
    QCOMPARE(drawLook(18, 2, text), drawLook(18, 3.5, text));
}

void TestLogoPainters::pointCache()
{
    // Frames of one clip share this thread's points; another weight gets its own.
    const int before = textImageCacheSize();
    drawLook(11, 0.5, QStringLiteral("CACHE"));
    const int once = textImageCacheSize();
    QCOMPARE(once, before + 1);
    drawLook(11, 1.5, QStringLiteral("CACHE"));
    drawLook(11, 2.5, QStringLiteral("CACHE"));
    QCOMPARE(textImageCacheSize(), once);
    QFont bold(QStringLiteral("Liberation Sans"));
    bold.setPixelSize(40);
    bold.setWeight(QFont::Bold);
    QFont regular = bold;
    regular.setWeight(QFont::Normal);
    // The two fonts differ in weight alone. If the cache took them for the same entry, the second
    // call would return the first cloud and the sizes would be equal.
    const QPolygonF a = textPoints(QStringLiteral("WEIGHT"), bold, QSize(480, 270), 2);
    const QPolygonF b = textPoints(QStringLiteral("WEIGHT"), regular, QSize(480, 270), 2);
    QVERIFY(a.size() > b.size());
    // A new thread starts with an empty cache of its own.
    int fresh = -1;
    // The thread is joined before fresh is read. The starting value of -1 cannot be a size, so 0
    // also proves that the lambda ran.
    QThread *thread = QThread::create([&fresh] { fresh = textImageCacheSize(); });
    thread->start();
    thread->wait();
    delete thread;
    QCOMPARE(fresh, 0);
    // No cloud holds more than 3500 points.
    QFont huge = bold;
    huge.setPixelSize(400);
    QVERIFY(textPoints(QStringLiteral("WWW"), huge, QSize(1920, 1080), 2).size() <= 3500);
    // The lower bound keeps the limit from being met by thinning the cloud to almost nothing.
    QVERIFY(textPoints(QStringLiteral("WWW"), huge, QSize(1920, 1080), 2).size() > 1700);
}

// Supplies main with the application object that font and image drawing need. The moc include
// after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestLogoPainters)
#include "tst_logopainters.moc"
