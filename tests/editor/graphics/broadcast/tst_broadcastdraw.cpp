// The shared routines of the broadcast painters and the generator they
// register: safe areas, ease, fitted fonts, crawl, monogram, logo pictures.
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastdraw.h"
#include "editor/graphics/broadcast/broadcastinstall.h"
#include "editor/graphics/broadcast/broadcastpainters.h"
#include "editor/graphics/broadcast/poolrelay.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <chrono>

using namespace editor;

namespace {

// Whether any pixel of the column range has some alpha.
bool paintedIn(const QImage &image, int x0, int x1)
{
    // x1 is exclusive, and both ends are clamped to the image, so a range reaching past an edge
    // can be asked for.
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

QImage transparent(int w, int h)
{
    // A new QImage holds undefined pixels, so the fill is needed before anything is drawn or
    // compared.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Words drawn over a half-clear ground, through the context or the painter's own drawText.
struct TextCase
{
    QSize size;
    QString family = QStringLiteral("Arial");
    int px = 34;
    int weight = 700;
    double opacity = 1;
    QTransform transform;
    // In image pixels, before the transform. The default, an invalid rectangle, means no clip.
    QRectF clip;
    bool antialiased = true;
    QRectF rect;
    int flags = 0;
    QString text;
};

// Both routes share the image, the painter state and the font, so a difference between two results
// can come only from how the text was drawn.
QImage drawnText(const TextCase &c, bool throughCtx)
{
    QImage picture(c.size, QImage::Format_ARGB32_Premultiplied);
    // A ground with colour and an alpha of 200 makes a wrong blend show in the colour channels as
    // well as in the alpha.
    picture.fill(QColor(30, 60, 90, 200));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, c.antialiased);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(c.opacity);
    if (c.clip.isValid())
        p.setClipRect(c.clip, Qt::IntersectClip);
    // Set after the clip, so the transform moves the text and leaves the clip where it is.
    p.setTransform(c.transform);
    QFont font(c.family);
    font.setWeight(QFont::Weight(c.weight));
    font.setPixelSize(c.px);
    p.setFont(font);
    p.setPen(QColor(250, 240, 200));
    if (throughCtx) {
        BroadcastCtx ctx;
        ctx.painter = &p;
        // The clip is passed along although the painter already holds it.
        ctx.drawText(c.rect, c.flags, c.text, c.clip);
    } else {
        p.drawText(c.rect, c.flags, c.text);
    }
    // The painter has to let go of the image before it is returned.
    p.end();
    return picture;
}

// A fixed moment for a generator: frame 50 at 25 a second, 2 s in, on a clear 320 x 180 canvas.
// The media, title and nested pictures are null, so what is painted comes from the generator
// itself.
class StubFrame : public GeneratorFrame
{
public:
    explicit StubFrame(const Clip &clip)
        : m_clip(clip)
    {
    }
    const Clip &clip() const override { return m_clip; }
    double frame() const override { return 50; }
    double sourceFrame() const override { return 50; }
    int fps() const override { return 25; }
    double scale() const override { return 1; }
    QSize size() const override { return {320, 180}; }
    QImage canvas() const override { return transparent(320, 180); }
    QImage mediaPicture() override { return {}; }
    QImage titlePicture() override { return {}; }
    QImage nestedPicture() override { return {}; }

private:
    // A reference, not a copy: the clip must outlive the frame.
    const Clip &m_clip;
};

} // namespace

class TstBroadcastDraw : public QObject
{
    Q_OBJECT

private slots:
    void safeBox43_data();
    void safeBox43();
    void ease_data();
    void ease();
    void fittedFontShrinks();
    void crawlEntersAtTheRight();
    void initials_data();
    void initials();
    void splitsAtTheFirstColon();
    void logoPictures();
    void generatorPaintsTheClip();
    void timedFromTheClipsStart_data();
    void timedFromTheClipsStart();
    void fadingTextSameBytes_data();
    void fadingTextSameBytes();
    void largeTextSameBytes_data();
    void largeTextSameBytes();
    void relayRunsJobsInTurnOnThePool();
    void relayRunsHereWithoutAPoolThread();
    void relayEndsAsItsThreadGivesUp();
};

void TstBroadcastDraw::safeBox43_data()
{
    QTest::addColumn<QRectF>("in");
    QTest::addColumn<QRectF>("out");
    // The widest 4:3 box of full height, centred: 1080 * 4 / 3 = 1440 wide, leaving (1920 - 1440)
    // / 2 = 240 on each side. The square is narrower than 4:3 and comes back whole.
    QTest::newRow("1080p") << QRectF(0, 0, 1920, 1080) << QRectF(240, 0, 1440, 1080);
    QTest::newRow("square") << QRectF(0, 0, 1000, 1000) << QRectF(0, 0, 1000, 1000);
}

void TstBroadcastDraw::safeBox43()
{
    QFETCH(QRectF, in);
    QTEST(actionSafeBox43(in), "out");
}

void TstBroadcastDraw::ease_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // A cubic ease: 4 * 0.25^3 = 0.0625 in the first half, 1 - 4 * (1 - 0.75)^3 = 0.9375 in the
    // second. Input outside 0 to 1 is held at the ends.
    QTest::newRow("below") << -1.0 << 0.0;
    QTest::newRow("0") << 0.0 << 0.0;
    QTest::newRow("quarter") << 0.25 << 0.0625;
    QTest::newRow("half") << 0.5 << 0.5;
    QTest::newRow("three quarters") << 0.75 << 0.9375;
    QTest::newRow("1") << 1.0 << 1.0;
    QTest::newRow("above") << 3.0 << 1.0;
}

void TstBroadcastDraw::ease()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QCOMPARE(broadcastEaseInOut(x), y);
}

void TstBroadcastDraw::fittedFontShrinks()
{
    const QString text = QStringLiteral("A fairly long headline of the evening");
    // A width of 0 sets no limit, and the fraction of the size is cut off: 60.7 gives 60.
    const QFont wide = fittedFont(QStringLiteral("Arial"), 60.7, 700, text, 0);
    QCOMPARE(wide.pixelSize(), 60);
    QCOMPARE(wide.weight(), QFont::Weight(700));
    const double advance = QFontMetricsF(wide).horizontalAdvance(text);
    const QFont fitted = fittedFont(QStringLiteral("Arial"), 60, 700, text, advance / 2);
    // The size shrinks by the ratio of the widths, here to about 30. The arithmetic is written out
    // so that a result just under a whole number is cut the same way.
    QCOMPARE(fitted.pixelSize(), int(60 * (advance / 2) / advance));
    // Cut to a whole number, 0.2 would be 0, which is no valid pixel size, so 1 is the least. The
    // empty text also has no width to divide by.
    QCOMPARE(fittedFont(QStringLiteral("Arial"), 0.2, 400, QString(), 10).pixelSize(), 1);
}

void TstBroadcastDraw::crawlEntersAtTheRight()
{
    QImage image = transparent(1000, 60);
    QPainter painter(&image);
    BroadcastCtx c;
    c.painter = &painter;
    c.family = QStringLiteral("Arial");
    c.scale = 1;
    const QRectF rect(0, 0, 1000, 60);
    // The same 0.4 is passed to crawl as its start, so no time has passed and the text still waits
    // beyond the right edge.
    c.t = 0.4;
    c.crawl(rect, QStringLiteral("NEWS OF THE DAY"), 34, Qt::white, 0.4);
    painter.end();
    QVERIFY(!paintedIn(image, 0, 1000));

    // The painter was ended above, so the image can be replaced; it then needs a new begin. The
    // context keeps pointing at the same painter.
    image = transparent(1000, 60);
    painter.begin(&image);
    c.t = 2.4; // 2 s at 150 pixels a second
    c.crawl(rect, QStringLiteral("NEWS OF THE DAY"), 34, Qt::white, 0.4);
    painter.end();
    // 300 pixels of travel put the text's left end at 1000 - 300 = 700. The range stops one column
    // short of that, which leaves room for a softened edge.
    QVERIFY(!paintedIn(image, 0, 699));
    QVERIFY(paintedIn(image, 700, 740));

    image = transparent(1000, 60);
    painter.begin(&image);
    c.t = 400; // long past the left edge: the copies still cover the rectangle
    c.crawl(rect, QStringLiteral("NEWS OF THE DAY"), 34, Qt::white, 0.4);
    painter.end();
    // After 399.6 s the text has moved 59940 pixels, so paint in both halves can come only from
    // repeated copies.
    QVERIFY(paintedIn(image, 0, 500));
    QVERIFY(paintedIn(image, 500, 1000));
}

void TstBroadcastDraw::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // The first letter of each word in upper case, and the fourth word is dropped. Spaces at the
    // ends add no letters.
    QTest::newRow("at most three") << "ab cd ef gh"
                                   << "ACE";
    QTest::newRow("one between spaces") << "  x  "
                                        << "X";
    QTest::newRow("empty") << ""
                           << "";
}

void TstBroadcastDraw::initials()
{
    QFETCH(QString, name);
    QTEST(monogramInitials(name), "initials");
}

void TstBroadcastDraw::splitsAtTheFirstColon()
{
    // Both parts are trimmed. A later colon stays in the value, as in 19:05, and text without a
    // colon becomes the label with an empty value.
    QCOMPARE(splitLabelValue(QStringLiteral("  Revenue : 2.4 ")),
             std::make_pair(QStringLiteral("Revenue"), QStringLiteral("2.4")));
    QCOMPARE(splitLabelValue(QStringLiteral("Time: 19:05")),
             std::make_pair(QStringLiteral("Time"), QStringLiteral("19:05")));
    QCOMPARE(splitLabelValue(QStringLiteral(" No colon ")), std::make_pair(QStringLiteral("No colon"), QString()));
}

void TstBroadcastDraw::logoPictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("logo.png"));
    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(QColor(10, 200, 30, 128));
    QVERIFY(logo.save(good));
    const QImage read = logoPicture(good);
    QCOMPARE(read.size(), QSize(40, 20));
    // The file was saved unpremultiplied and half clear; the picture comes back converted for
    // painting.
    QCOMPARE(read.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY(logoPicture(QString()).isNull());
    // A folder is not a picture file.
    QVERIFY(logoPicture(dir.path()).isNull());
    // Beyond the pixel cap the picture is not read at all.
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    // 17.64 million pixels at one bit each take about 2.2 MB in memory, so it is the pixel count
    // and not the byte size that goes past the cap.
    QImage big(4200, 4200, QImage::Format_Mono);
    big.fill(0);
    QVERIFY(big.save(huge));
    QVERIFY(logoPicture(huge).isNull());
    // A failed read is remembered: the path is not read again each frame.
    const QString later = dir.filePath(QStringLiteral("later.png"));
    QVERIFY(logoPicture(later).isNull());
    // The file is valid from here on. The null that still follows is the answer kept for this
    // path, which is why the path had to be asked for before the file existed.
    QVERIFY(logo.save(later));
    QVERIFY(logoPicture(later).isNull());
}

void TstBroadcastDraw::generatorPaintsTheClip()
{
    EditorContext context;
    // Registers the generator under the name looked up below; without it find() has nothing to
    // return.
    installBroadcast(context);
    const GeneratorKind *kind = context.generators().find(u"broadcast");
    QVERIFY(kind);
    Clip clip;
    clip.length = 250;
    clip.fx->overlay = 11; // colour bars cover the picture
    StubFrame frame(clip);
    const QImage picture = kind->paint(frame);
    QCOMPARE(picture.size(), QSize(320, 180));
    // Close to the two side edges: the leftmost bar is white, the rightmost black.
    QCOMPARE(QColor(picture.pixel(5, 5)), QColor(255, 255, 255));
    QCOMPARE(QColor(picture.pixel(315, 5)), QColor(0, 0, 0));
}

// A graphic's entrance and exit belong to the clip on the timeline: a clip
// trimmed at its head or played at another speed draws, frame for frame from
// its start, what the plain clip of its length draws.
void TstBroadcastDraw::timedFromTheClipsStart_data()
{
    QTest::addColumn<qint64>("in");
    QTest::addColumn<double>("speed");
    // "in" is the number of source frames cut from the head, so only the source position differs
    // from the plain clip, not the length on the timeline.
    QTest::newRow("head trimmed") << qint64(60) << 1.0;
    QTest::newRow("twice as fast") << qint64(0) << 2.0;
    QTest::newRow("trimmed and slowed") << qint64(30) << 0.5;
}

void TstBroadcastDraw::timedFromTheClipsStart()
{
    QFETCH(qint64, in);
    QFETCH(double, speed);
    constexpr int kFps = 25;
    for (const int kind : {4, 2, 23}) { // a strap, a bumper, a countdown
        Clip plain;
        plain.length = 200;
        plain.fx->overlay = kind;
        plain.fx->text = QStringLiteral("Ada Lovelace\nMathematician");
        Clip changed = plain;
        // The changed clip also sits elsewhere on the timeline, so a graphic timed from frame 0
        // instead of the clip's start would differ.
        changed.start = 500;
        changed.in = in;
        changed.speed = speed;
        // The frame is counted on the timeline: frame k of the changed clip is 500 + k, that of
        // the plain clip is k.
        const auto at = [](const Clip &clip, double frame) {
            QImage picture = transparent(640, 360);
            drawBroadcast(picture, clip, frame, kFps, 0);
            return picture;
        };
        // If the graphic stood still, the comparisons below would hold whatever the timing, so
        // movement is checked first.
        QVERIFY2(at(plain, 2) != at(plain, 60), "the entrance moves");
        // Frames from the start, the middle and the end of the clip; 199 is the last of its 200.
        for (const int k : {0, 2, 6, 12, 100, 190, 199})
            QVERIFY2(at(changed, double(changed.start + k)) == at(plain, k),
                     qPrintable(QStringLiteral("kind %1, frame %2 of the clip").arg(kind).arg(k)));
    }
}

// Fonts and text drawing need a QGuiApplication, which QTEST_MAIN sets up and the guiless main
// would not.
QTEST_MAIN(TstBroadcastDraw)
// Text under an opacity is laid out on the frame's thread and filled from a
// pool thread: the same bytes as the painter's own drawText, clipped or not,
// wrapped or not, small enough for the glyph cache or drawn as outlines.
void TstBroadcastDraw::fadingTextSameBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("flags");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QRectF>("clip");
    QTest::addColumn<double>("grow");
    // Kept as int because a row's value must have exactly the type of its column.
    const int centre = Qt::AlignCenter;
    const int wrapped = Qt::AlignCenter | Qt::TextWordWrap;
    // Cyrillic, Armenian and Latin letters with a minus and a degree sign, so that one string
    // mixes several scripts.
    const QString words = QStringLiteral("Ереван, Երևան and Paris: \u221212\u00b0");
    QTest::newRow("small") << words << 34 << centre << 0.55 << QRectF() << 1.0;
    QTest::newRow("outlines") << QStringLiteral("Paris and Lyon") << 96 << centre << 0.3 << QRectF() << 1.0;
    QTest::newRow("outlines, wider than the rectangle") << words << 96 << centre << 0.3 << QRectF() << 1.0;
    QTest::newRow("small, wider than the rectangle")
        << QStringLiteral("Paris and Lyon and Marseille and Toulouse and Nice and Nantes and Lille") << 34 << centre
        << 0.3 << QRectF() << 1.0;
    QTest::newRow("Armenian") << QStringLiteral("Երևան") << 34 << centre << 0.3 << QRectF() << 1.0;
    // The clip's edges fall between pixels, where rounding could differ between the two routes.
    QTest::newRow("clipped") << words << 46 << int(Qt::AlignLeft | Qt::AlignVCenter) << 0.8
                             << QRectF(130.5, 40.25, 301.5, 90) << 1.0;
    QTest::newRow("wrapped") << QStringLiteral("A quote long enough to wrap over more than one line of the card") << 40
                             << wrapped << 0.65 << QRectF() << 1.0;
    QTest::newRow("growing") << QStringLiteral("Paris and Lyon") << 96 << centre << 0.45 << QRectF() << 1.27;
    // Full opacity, for comparison with the fading rows.
    QTest::newRow("opaque") << words << 34 << centre << 1.0 << QRectF() << 1.0;
}

void TstBroadcastDraw::fadingTextSameBytes()
{
    QFETCH(QString, text);
    QFETCH(int, px);
    QFETCH(int, flags);
    QFETCH(double, opacity);
    QFETCH(QRectF, clip);
    QFETCH(double, grow);
    TextCase c;
    c.size = QSize(760, 300);
    c.px = px;
    c.opacity = opacity;
    // Grows about the centre of the 760 x 300 image: the point (380, 150) stays in place. A grow
    // of 1 changes nothing.
    c.transform = QTransform::fromTranslate(380, 150).scale(grow, grow).translate(-380, -150);
    c.clip = clip;
    c.rect = QRectF(20.5, 30.25, 700, 220);
    c.flags = flags;
    c.text = text;
    const QImage own = drawnText(c, false);
    QVERIFY(own != transparent(760, 300));
    // Compared as whole images, so one differing pixel fails the row.
    QCOMPARE(drawnText(c, true), own);
}

// Text of 64 pixels and more, which the engine fills as outlines, drawn through the context
// against the painter's own drawText, with the cases that go the painter's way among them.
void TstBroadcastDraw::largeTextSameBytes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("weight");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<QRectF>("clip");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("antialiased");
    const QString city = QStringLiteral("Lyon 21\u00b0");
    // The default transform moves nothing, and the null rectangle below it means no clip.
    const QTransform none;
    const QRectF open;
    const QTransform grown = QTransform::fromTranslate(400, 200).scale(1.3, 1.3).translate(-400, -200);
    // 63, 64 and 65 pixels lie on both sides of the size at which cached glyphs give way to
    // outlines.
    QTest::newRow("63 px, cached glyphs")
        << QStringLiteral("Arial") << 63 << 700 << 1.0 << none << open << city << true;
    QTest::newRow("64 px, cached glyphs")
        << QStringLiteral("Arial") << 64 << 700 << 1.0 << none << open << city << true;
    QTest::newRow("65 px") << QStringLiteral("Arial") << 65 << 700 << 1.0 << none << open << city << true;
    QTest::newRow("72 px serif") << QStringLiteral("DejaVu Serif") << 72 << 400 << 1.0 << none << open << city << true;
    QTest::newRow("120 px, fading") << QStringLiteral("Arial") << 120 << 900 << 0.45 << none << open << city << true;
    QTest::newRow("200 px") << QStringLiteral("Liberation Serif") << 200 << 700 << 1.0 << none << open
                            << QStringLiteral("Rain") << true;
    QTest::newRow("off the right edge") << QStringLiteral("Liberation Serif") << 150 << 700 << 1.0 << none << open
                                        << QStringLiteral("Weather map") << true;
    QTest::newRow("wider than the rectangle, the painter's way")
        << QStringLiteral("Liberation Serif") << 200 << 700 << 1.0 << none << open << QStringLiteral("Weather map")
        << true;
    // 56 * 1.3 = 72.8 pixels on the image: the transform takes the text past the limit, though the
    // font's own size is below it.
    QTest::newRow("56 px grown past 64") << QStringLiteral("Arial") << 56 << 700 << 1.0 << grown << open << city
                                         << true;
    // A shift by fractions of a pixel, so the outlines start between pixels.
    QTest::newRow("moved") << QStringLiteral("DejaVu Sans") << 90 << 600 << 1.0
                           << QTransform::fromTranslate(-37.3, 11.6) << open << city << true;
    QTest::newRow("turned, the painter's way")
        << QStringLiteral("Arial") << 96 << 700 << 1.0 << QTransform().rotate(7) << open << city << true;
    QTest::newRow("clipped, the painter's way")
        << QStringLiteral("Arial") << 110 << 700 << 1.0 << none << QRectF(90.5, 60.25, 300, 140) << city << true;
    QTest::newRow("Cyrillic and Armenian") << QStringLiteral("Liberation Sans") << 100 << 400 << 1.0 << none << open
                                           << QStringLiteral("Ереван Երևան") << true;
    QTest::newRow("clipped and fading") << QStringLiteral("Arial") << 110 << 700 << 0.7 << none
                                        << QRectF(90.5, 60.25, 300, 140) << city << true;
    QTest::newRow("a fallback font for the Chinese") << QStringLiteral("Liberation Sans") << 100 << 400 << 1.0 << none
                                                     << open << QStringLiteral("Tokyo \u4e1c\u4eac") << true;
    // Turns off the painter's general antialiasing; drawnText leaves the text hint on.
    QTest::newRow("text antialiasing only")
        << QStringLiteral("Arial") << 100 << 400 << 1.0 << none << open << city << false;
}

void TstBroadcastDraw::largeTextSameBytes()
{
    QFETCH(QString, family);
    QFETCH(int, px);
    QFETCH(int, weight);
    QFETCH(double, opacity);
    QFETCH(QTransform, transform);
    QFETCH(QRectF, clip);
    QFETCH(QString, text);
    QFETCH(bool, antialiased);
    TextCase c;
    c.size = QSize(800, 400);
    c.family = family;
    c.px = px;
    c.weight = weight;
    c.opacity = opacity;
    c.transform = transform;
    c.clip = clip;
    c.antialiased = antialiased;
    // Reaches to 1040.5, past the 800 pixels of the image, so a text can run off the picture and
    // still fit its rectangle.
    c.rect = QRectF(40.5, 20.25, 1000, 360);
    c.flags = Qt::AlignLeft | Qt::AlignVCenter;
    c.text = text;
    const QImage own = drawnText(c, false);
    QVERIFY(own != transparent(800, 400));
    // The bytes are compared, not the route, so the rows named for the painter's way have to match
    // as well.
    QCOMPARE(drawnText(c, true), own);
}

// A frame's pool jobs through one relay: each on a pool thread, in the order given, finished when run
// returns, also after the waiting thread has left; and the thread goes back to the pool at the end.
void TstBroadcastDraw::relayRunsJobsInTurnOnThePool()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    QList<int> order;
    int onPool = 0;
    {
        // The inner block ends the relay before the counts are checked, so its thread can be back
        // in the pool by then.
        PoolRelay relay;
        for (int i = 0; i < 300; ++i) {
            // Five pauses, after jobs 58, 118, 178, 238 and 298. The waiting thread leaves in
            // each, and the next job has to get a pool thread anew.
            if (i % 60 == 59)
                QThread::msleep(3); // longer than the thread waits for more
            // run() returns after the job has finished, so the list and the counter need no lock
            // although another thread changes them.
            relay.run([&, i] {
                order.append(i);
                onPool += pool->contains(QThread::currentThread());
            });
        }
    }
    QCOMPARE(onPool, 300);
    QCOMPARE(order.size(), 300);
    for (int i = 0; i < 300; ++i)
        QCOMPARE(order.at(i), i);
    // A thread still held for the relay would make this wait time out or leave the active count
    // above 0.
    QVERIFY(pool->waitForDone(5000));
    QCOMPARE(pool->activeThreadCount(), 0);
}

// From a pool thread, or with none free, the job runs on the calling thread.
void TstBroadcastDraw::relayRunsHereWithoutAPoolThread()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    PoolRelay relay;
    QThread *caller = nullptr, *ran = nullptr;
    QSemaphore done;
    // The inner run() is called from a pool thread. Had it waited for a second one, a full pool
    // could wait for itself.
    pool->start([&] {
        caller = QThread::currentThread();
        relay.run([&] { ran = QThread::currentThread(); });
        done.release();
    });
    // Waits for the job, so both thread pointers are set before they are compared.
    done.acquire();
    QCOMPARE(ran, caller);
    // The global pool is shared with the other tests, so its size is kept and put back at the end.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore holding, release;
    pool->start([&] {
        holding.release();
        release.acquire();
    });
    // Waits until the pool's one thread is taken. Without this the relay might still find it free,
    // and the job would not run here.
    holding.acquire();
    relay.run([&] { ran = QThread::currentThread(); });
    QCOMPARE(ran, QThread::currentThread());
    // Frees the blocked thread, which would otherwise keep waitForDone waiting until its time is
    // up.
    release.release();
    QVERIFY(pool->waitForDone(5000));
    pool->setMaxThreadCount(threads);
}

// A relay ending just as its waiting thread gives up (about a tenth of a millisecond after the last
// job): the thread leaves without running any job again.
void TstBroadcastDraw::relayEndsAsItsThreadGivesUp()
{
    int ran = 0;
    for (int i = 0; i < 20000; ++i) {
        PoolRelay relay;
        relay.run([&] { ++ran; });
        // From 90 to 110 microseconds in steps of one, over and over, so that the relay's end
        // falls just before, at and just after the moment the thread gives up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(90 + i % 21);
        // A busy loop, because a sleep would overshoot a span this short.
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    // All pool threads must be done before the count is read, so that a job run twice, even late,
    // shows as more than 20000.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
    QCOMPARE(ran, 20000);
}

#include "tst_broadcastdraw.moc"
