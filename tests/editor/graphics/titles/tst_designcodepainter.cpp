// Design-code painting: copies, entrances, exits, loops and the tool
// painters, as pixels at 1920x1080 and 1280x720; the shared caches and
// the picture reader's limits.
#include "editor/graphics/titles/designcodepainter.h"

#include "editor/graphics/titles/columnpaint.h"
#include "editor/model/project.h"
#include "inkmeasure.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace editor;

namespace {

// At a height of 1080 one design unit is one pixel, so sizes in the layers can be read as pixels
// here.
const QSize kFull(1920, 1080);

// Wraps a JSON array of layers into a whole design. Both palette colours are white and opaque, so
// a layer that names no colour of its own can be judged by its alpha. Text that does not parse
// leaves a design without layers.
DesignCode codeOf(const char *layers, double length = 5)
{
    QJsonObject o = QJsonDocument::fromJson(QByteArray("{\"layers\":") + layers + "}").object();
    o.insert(QStringLiteral("length"), length);
    o.insert(QStringLiteral("font"), QStringLiteral("DejaVu Sans"));
    o.insert(QStringLiteral("palette"),
             QJsonObject{{QStringLiteral("accent"), QStringLiteral("#ffffff")},
                         {QStringLiteral("text"), QStringLiteral("#ffffff")}});
    return DesignCode::fromJson(o);
}

// Paints one moment of the design on a transparent picture. The shift moves the painter only; the
// design is still laid out for the unshifted size.
QImage painted(const DesignCode &code, double time, QSize size = kFull, double length = 5, QPointF shift = {})
{
    QImage image = inkmeasure::canvas(size.width(), size.height());
    QPainter p(&image);
    p.translate(shift);
    DesignCode::paint(p, code, time, length, QSizeF(size));
    return image;
}

// The default point is the middle of the full frame, where centreRect lies.
int alphaAt(const DesignCode &code, double time, QPoint at = QPoint(960, 540), double length = 5)
{
    return qAlpha(painted(code, time, kFull, length).pixel(at));
}

// The marker after the height takes further fields, which must begin with a comma. With no x or y
// the rectangle sits in the middle of the frame: at 1920x1080 it covers 860 to 1059 across and 490
// to 589 down.
const char *kCentreRect = R"([{"tool":"rect","w":200,"h":100%1}])";

DesignCode centreRect(const QString &more)
{
    // The temporary bytes live until the end of this statement, by which time codeOf has parsed
    // them.
    return codeOf(QString::fromLatin1(kCentreRect).arg(more).toLatin1().constData());
}

} // namespace

class TestDesignCodePainter : public QObject
{
    Q_OBJECT
private slots:
    void nothingToDraw();
    void unitsFollowTheHeight_data();
    void unitsFollowTheHeight();
    void repeat_data();
    void repeat();
    void entranceFade_data();
    void entranceFade();
    void exitFade_data();
    void exitFade();
    void staggers();
    void eases_data();
    void eases();
    void blinkAndPop();
    void driftLoop();
    void typeShowsLetters();
    void maxwHalvesTheSize();
    void alignRight();
    void quarterRing();
    void skewHeld();
    void frameBrackets();
    void dots();
    void gradientWholeFrame();
    void fillWords_data();
    void fillWords();
    void runawayWords();
    void designCache();
    void pictures();
    void clipTime();
    void eightThreads();
    void imageOnEveryThread();
    void rowBandsAsOnePainter_data();
    void rowBandsAsOnePainter();
};

// An empty area and a design without layers both have to leave the pixels already there as they
// were.
void TestDesignCodePainter::nothingToDraw()
{
    QImage image = inkmeasure::canvas(10, 10);
    image.fill(QColor(1, 2, 3));
    // Shares its pixels with image until the painter first writes, which detaches image and leaves
    // this copy as it was.
    const QImage before = image;
    QPainter p(&image);
    DesignCode::paint(p, centreRect(QString()), 1, 5, QSizeF());
    DesignCode::paint(p, DesignCode(), 1, 5, QSizeF(10, 10));
    p.end();
    QCOMPARE(image, before);
}

void TestDesignCodePainter::unitsFollowTheHeight_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("box");
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(860, 490, 200, 100);
    // At 720 rows a unit is 2/3 of a pixel: 200x100 becomes 133.3x66.7, with its corner at 573.3,
    // 326.7. The test allows one pixel either way for the rounding.
    QTest::newRow("1280x720") << QSize(1280, 720) << QRect(573, 327, 134, 66);
}

void TestDesignCodePainter::unitsFollowTheHeight()
{
    QFETCH(QSize, size);
    QFETCH(QRect, box);
    // With a threshold of 128, an edge pixel counts only when it is more than half covered.
    const QRect drawn = inkmeasure::box(painted(centreRect(QString()), 1, size), 128);
    QVERIFY2(
        qAbs(drawn.left() - box.left()) <= 1 && qAbs(drawn.top() - box.top()) <= 1
            && qAbs(drawn.width() - box.width()) <= 1 && qAbs(drawn.height() - box.height()) <= 1,
        qPrintable(
            QStringLiteral("%1,%2 %3x%4").arg(drawn.left()).arg(drawn.top()).arg(drawn.width()).arg(drawn.height())));
}

// The number of copies is rounded and held between 1 and 60: 0 and -3 still draw one, 2.5 draws
// three. 1e300 fits no integer type and must still end at 60. A string is worked out as a formula.
void TestDesignCodePainter::repeat_data()
{
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("copies");
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("-3") << "-3" << 1;
    QTest::newRow("2.5") << "2.5" << 3;
    QTest::newRow("100") << "100" << 60;
    QTest::newRow("1e300") << "1e300" << 60;
    QTest::newRow("formula") << "\"1+1\"" << 2;
}

void TestDesignCodePainter::repeat()
{
    QFETCH(QString, repeat);
    QFETCH(int, copies);
    const DesignCode code = codeOf(QStringLiteral(R"([{"tool":"rect","x":0.01,"w":4,"h":20,"stepx":10,"repeat":%1}])")
                                       .arg(repeat)
                                       .toLatin1()
                                       .constData());
    // Copies 4 wide stand 10 apart, so the box gives their number: three copies span 2 * 10 + 4 =
    // 24. The first one starts at 19.2 - 2 = 17.2, and sixty end near 611, well inside the frame.
    const QRect box = inkmeasure::box(painted(code, 1), 128);
    QCOMPARE(box.width(), (copies - 1) * 10 + 4);
}

void TestDesignCodePainter::entranceFade_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("alpha");
    QTest::newRow("at 0.5 invisible") << 0.5 << 0;
    // Halfway through the fade the default ease gives 1 - 0.5 * 0.5 * 0.5 = 0.875, and 0.875 * 255
    // is 223.
    QTest::newRow("at 1.0 0.875") << 1.0 << 223;
    QTest::newRow("full from 1.5") << 1.5 << 255;
    QTest::newRow("later") << 3.0 << 255;
}

void TestDesignCodePainter::entranceFade()
{
    QFETCH(double, time);
    QFETCH(int, alpha);
    QVERIFY(qAbs(alphaAt(centreRect(R"(,"in":{"move":"fade","at":0.5,"dur":1})"), time) - alpha) <= 1);
}

// An exit is placed from the end of the design: it is over "at" seconds before the end and starts
// "dur" before that. With a length of 5 and a dur of 0.6 it runs from 4.4 to 5, and with an "at"
// of 1 from 3.4 to 4.
void TestDesignCodePainter::exitFade_data()
{
    QTest::addColumn<QString>("exit");
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("alpha");
    QTest::newRow("full until 4.4") << R"({"move":"fade","dur":0.6})" << 4.4 << 255;
    QTest::newRow("gone at 5") << R"({"move":"fade","dur":0.6})" << 5.0 << 0;
    QTest::newRow("with at 1 gone at 4") << R"({"move":"fade","dur":0.6,"at":1})" << 4.0 << 0;
    QTest::newRow("with at 1 full at 3.4") << R"({"move":"fade","dur":0.6,"at":1})" << 3.4 << 255;
}

void TestDesignCodePainter::exitFade()
{
    QFETCH(QString, exit);
    QFETCH(double, time);
    QFETCH(int, alpha);
    QCOMPARE(alphaAt(centreRect(QStringLiteral(",\"out\":") + exit), time), alpha);
}

// Entrances start 0.2 s apart, so copy 2 runs 0.4 s behind copy 0. Exits are staggered backwards
// from the end: copy 2 fades from 4.5 to 5 and copy 0 from 4.1 to 4.6, so the last copy finishes
// with the design.
void TestDesignCodePainter::staggers()
{
    const DesignCode code = codeOf(R"([{"tool":"rect","x":0.1,"w":20,"h":20,"stepx":100,"repeat":3,
        "in":{"move":"fade","dur":0.5,"ease":"linear","stagger":0.2},
        "out":{"move":"fade","dur":0.5,"ease":"linear","stagger":0.2}}])");
    // Copy 0 is centred at 0.1 * 1920 = 192, and copy 2 two steps of 100 further on.
    const QPoint copy0(192, 540);
    const QPoint copy2(392, 540);
    for (double x : {0.1, 0.25, 0.4}) {
        QCOMPARE(alphaAt(code, 0.4 + x, copy2), alphaAt(code, x, copy0));
        // Copy 0 leaves first: its state at 4.1 + x is copy 2's at 4.5 + x.
        QCOMPARE(alphaAt(code, 4.1 + x, copy0), alphaAt(code, 4.5 + x, copy2));
    }
    QCOMPARE(alphaAt(code, 4.6, copy0), 0);
    // Copy 2 is only 0.1 s into its fade of 0.5 s here, so most of its alpha is left.
    QVERIFY(alphaAt(code, 4.6, copy2) > 0);
}

void TestDesignCodePainter::eases_data()
{
    QTest::addColumn<QString>("ease");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("value");
    QTest::newRow("linear") << "linear" << 0.3 << 0.3;
    QTest::newRow("in") << "in" << 0.5 << 0.125;
    QTest::newRow("out") << "out" << 0.5 << 0.875;
    QTest::newRow("other word") << "wobbly" << 0.5 << 0.875;
    QTest::newRow("inout low") << "inout" << 0.25 << 0.0625;
    QTest::newRow("inout high") << "inout" << 0.75 << 0.9375;
    // This comes to about 1.08, so callers must cope with values above 1.
    QTest::newRow("back overshoots") << "back" << 0.7 << 1 + 2.70158 * -0.027 + 1.70158 * 0.09;
    QTest::newRow("elastic end") << "elastic" << 1.0 << 1.0;
    QTest::newRow("bounce start") << "bounce" << 0.2 << 7.5625 * 0.04;
    QTest::newRow("clamped") << "linear" << 3.0 << 1.0;
}

void TestDesignCodePainter::eases()
{
    QFETCH(QString, ease);
    QFETCH(double, x);
    QFETCH(double, value);
    QVERIFY(qAbs(DesignCode::ease(ease, x) - value) < 1e-9);
    // The checks below rest on the default duration of 0.6 s. At 4.7 of 5 s the exit is half done,
    // so the expected progress is "in" at 0.5, or 0.125; on the way out progress falls from 1 to
    // 0.
    DesignCode::Move slide;
    slide.move = QStringLiteral("slide");
    slide.ease = QStringLiteral("back");
    // The exit of an overshooting ease eases "in".
    QCOMPARE(slide.progressOut(4.7, 5, 0), DesignCode::ease(QStringLiteral("in"), 1 - (4.7 - 4.4) / 0.6));
    // 0.45 s is three quarters of the entrance, where "back" stands at about 1.06.
    QVERIFY(slide.progressIn(0.45, 0) > 1.0);
}

void TestDesignCodePainter::blinkAndPop()
{
    const DesignCode blink = centreRect(R"(,"in":{"move":"blink","dur":1,"ease":"linear"})");
    // 38 is 0.15 of full alpha.
    QVERIFY(qAbs(alphaAt(blink, 0.05) - 38) <= 1);
    QCOMPARE(alphaAt(blink, 0.12), 255);
    QCOMPARE(alphaAt(blink, 0.0), 0);
    const DesignCode pop = centreRect(R"(,"in":{"move":"pop","dur":1,"ease":"linear"})");
    // The threshold of 0 counts even the faintest pixel, so a pop that has barely begun must leave
    // no trace at all.
    QCOMPARE(inkmeasure::count(painted(pop, 0.0001), 0), 0);
    QVERIFY(inkmeasure::count(painted(pop, 0.5)) > 0);
}

// A drift moves by its amount in units each second, 20 unless given: 5 a second for 2 s is 10. The
// speed of 9 in the second case must change nothing, or the difference would be larger.
void TestDesignCodePainter::driftLoop()
{
    const auto leftAt = [](const char *loop, double t) {
        const DesignCode code = centreRect(QStringLiteral(",\"loop\":") + QLatin1String(loop));
        return inkmeasure::box(painted(code, t), 128).left();
    };
    QCOMPARE(leftAt(R"({"move":"drift"})", 1) - leftAt(R"({"move":"drift"})", 0), 20);
    QCOMPARE(leftAt(R"({"move":"drift","amount":5,"speed":9})", 2) - leftAt(R"({"move":"drift","amount":5})", 0), 10);
}

// Ten letters over one second at 0.35 s make 3.5 letters, shown as four, so the right edge is
// compared with that of a text of four. The left edges must agree exactly, as both texts start at
// the same x.
void TestDesignCodePainter::typeShowsLetters()
{
    const DesignCode typed = codeOf(R"([{"tool":"text","text":"IIIIIIIIII","align":"left","x":0.1,
        "in":{"move":"type","dur":1,"ease":"linear"}}])");
    const DesignCode four = codeOf(R"([{"tool":"text","text":"IIII","align":"left","x":0.1}])");
    const QRect a = inkmeasure::box(painted(typed, 0.35), 128);
    const QRect b = inkmeasure::box(painted(four, 0.35), 128);
    QVERIFY2(qAbs(a.right() - b.right()) <= 2 && a.left() == b.left(),
             qPrintable(QStringLiteral("%1 %2").arg(a.right()).arg(b.right())));
}

void TestDesignCodePainter::maxwHalvesTheSize()
{
    // Find a text about 200 wide at 96, then hold it to half of that.
    const DesignCode plain = codeOf(R"([{"tool":"text","text":"Wide","size":96}])");
    // The width is measured rather than written down, because it depends on the installed font.
    const int wide = inkmeasure::box(painted(plain, 1), 100).width();
    QVERIFY(wide > 100);
    // A maxw below the natural width shrinks the whole text, so half the width should look like
    // half the size. Heights are compared because they show that the letters got smaller and were
    // not merely cut off or squeezed.
    const DesignCode held = codeOf(
        QStringLiteral(R"([{"tool":"text","text":"Wide","size":96,"maxw":%1}])").arg(wide / 2).toLatin1().constData());
    const DesignCode half = codeOf(R"([{"tool":"text","text":"Wide","size":48}])");
    QVERIFY(qAbs(inkmeasure::box(painted(held, 1), 100).height() - inkmeasure::box(painted(half, 1), 100).height())
            <= 3);
    // Blank words draw nothing.
    QCOMPARE(inkmeasure::count(painted(codeOf(R"([{"tool":"text","text":"{title}   "}])"), 1), 0), 0);
}

void TestDesignCodePainter::alignRight()
{
    const DesignCode right = codeOf(R"([{"tool":"text","text":"End","align":"right"}])");
    const int end = inkmeasure::box(painted(right, 1), 100).right();
    // Right-aligned text ends at its x, 960 by default. The 15 pixels of room are for the blank
    // space beside the last letter.
    QVERIFY2(end <= 960 && end >= 945, qPrintable(QString::number(end)));
    const DesignCode centred = codeOf(R"([{"tool":"text","text":"End","align":"middle"}])");
    QVERIFY(qAbs(inkmeasure::box(painted(centred, 1), 100).center().x() - 960) <= 6);
}

// The sweep is a share of the full circle and runs clockwise from the top, so 0.25 covers the
// upper right quarter. The probes lie on the ring's middle line: 540 - 200 = 340 is the top, and
// 141 is about 200 * 0.707, the diagonal.
void TestDesignCodePainter::quarterRing()
{
    const QImage ring = painted(codeOf(R"([{"tool":"ring","r":200,"width":20,"sweep":0.25}])"), 1);
    QVERIFY(qAlpha(ring.pixel(960, 340)) > 200);             // top
    QVERIFY(qAlpha(ring.pixel(960 + 141, 540 - 141)) > 200); // upper right
    QCOMPARE(qAlpha(ring.pixel(960 - 141, 540 - 141)), 0);   // upper left
    QCOMPARE(qAlpha(ring.pixel(960, 740)), 0);               // bottom
    const QImage full = painted(codeOf(R"([{"tool":"ring","r":200,"width":20,"sweep":1}])"), 1);
    QVERIFY(qAlpha(full.pixel(960, 740)) > 200);
}

// A skew is held to 60 degrees: at 90 the slant would have no finite size. The last check shows
// that a skew below the limit does change the picture.
void TestDesignCodePainter::skewHeld()
{
    QCOMPARE(painted(codeOf(R"([{"tool":"rect","skew":90}])"), 1),
             painted(codeOf(R"([{"tool":"rect","skew":60}])"), 1));
    QVERIFY(painted(codeOf(R"([{"tool":"rect","skew":30}])"), 1) != painted(codeOf(R"([{"tool":"rect"}])"), 1));
}

void TestDesignCodePainter::frameBrackets()
{
    // len above half the height: brackets of half the height.
    const QImage image = painted(codeOf(R"([{"tool":"frame","w":900,"h":200,"len":500,"width":4}])"), 1);
    // The frame's top left corner is at 510, 440. A bracket held to 100 ends at x = 610, so 95
    // along is still on it and 110 is past it.
    QVERIFY(qAlpha(image.pixel(960 - 450 + 95, 440)) > 100);
    QCOMPARE(qAlpha(image.pixel(960 - 450 + 110, 440)), 0);
}

// The number of dots is held to 400. Painting the same moment twice must give the same bytes, so
// the dots' places may depend on nothing but the design and the time; otherwise frames rendered
// apart would not fit together.
void TestDesignCodePainter::dots()
{
    const DesignCode many = codeOf(R"([{"tool":"dots","count":1000,"size":2}])");
    const DesignCode most = codeOf(R"([{"tool":"dots","count":400,"size":2}])");
    QCOMPARE(painted(many, 2.5), painted(most, 2.5));
    QCOMPARE(painted(many, 2.5), painted(many, 2.5));
    QVERIFY(painted(codeOf(R"([{"tool":"dots","count":300,"size":2}])"), 2.5) != painted(most, 2.5));
    // A low threshold, because dots this small may cover their pixels only in part.
    QVERIFY(inkmeasure::count(painted(most, 2.5), 10) > 200);
    // A grow entrance brings them in by number.
    const DesignCode growing = codeOf(R"([{"tool":"dots","count":400,"size":2,"in":{"move":"grow","dur":1}}])");
    QVERIFY(inkmeasure::count(painted(growing, 0.1), 10) < inkmeasure::count(painted(growing, 2), 10));
    QCOMPARE(painted(codeOf(R"([{"tool":"dots","count":1e300}])"), 1),
             painted(codeOf(R"([{"tool":"dots","count":400}])"), 1));
}

// Without w and h a gradient fills the frame, and the radius is not applied: the very corner stays
// opaque.
void TestDesignCodePainter::gradientWholeFrame()
{
    const QImage image =
        painted(codeOf(R"([{"tool":"gradient","colour":"#ff0000","colour2":"#0000ff","radius":50}])"), 1);
    QVERIFY(image.pixelColor(0, 0).red() > 240 && image.pixelColor(0, 0).alpha() == 255);
    QVERIFY(image.pixelColor(1919, 1079).blue() > 240);
    const QImage radial =
        painted(codeOf(R"([{"tool":"gradient","shape":"radial","x":0.25,"colour":"#ff0000","colour2":"#0000ff"}])"), 1);
    // A radial gradient has its first colour at its centre, here 0.25 * 1920 = 480.
    QVERIFY(radial.pixelColor(480, 540).red() > 240);
}

// A placeholder without a word does not behave the same for every name: {tag} leaves nothing
// behind, while {name} stays as written.
void TestDesignCodePainter::fillWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    QTest::newRow("title and tag") << "{title} - {tag}"
                                   << "Hello - ";
    QTest::newRow("other braces stay") << "{title} {name}"
                                       << "Hello {name}";
    QTest::newRow("case matters") << "{Title}"
                                  << "{Title}";
}

void TestDesignCodePainter::fillWords()
{
    QFETCH(QString, text);
    QFETCH(QString, filled);
    DesignCode code;
    code.words.insert(QStringLiteral("title"), QStringLiteral("Hello"));
    QCOMPARE(code.fillWords(text), filled);
}

void TestDesignCodePainter::runawayWords()
{
    // Sixteen words each holding the next one's placeholder many times over.
    DesignCode code;
    for (int k = 0; k < 16; ++k) {
        // The numbers are padded to two digits, so a placeholder has five characters and each word
        // repeats the next one forty times.
        const QString next = QStringLiteral("{w%1}").arg(k + 1, 2, 10, QLatin1Char('0'));
        code.words.insert(QStringLiteral("w%1").arg(k, 2, 10, QLatin1Char('0')), next.repeated(200 / next.size()));
    }
    const QString filled = code.fillWords(QStringLiteral("{w00}"));
    // Filled without a limit, the text would grow fortyfold at every level, so the result is held
    // to 4096 characters.
    QVERIFY(filled.size() <= 4096);
    // There is no word w16, so the chain ends in that placeholder left as it is; the start of the
    // text shows that all sixteen levels were followed.
    QVERIFY(filled.startsWith(QStringLiteral("{w16}")));
    const DesignCode drawn = codeOf(R"([{"tool":"text","text":"{a}"}])");
    DesignCode withWords = drawn;
    // A word that holds itself has no last level, so filling it has to stop by itself as well.
    withWords.words.insert(QStringLiteral("a"), QStringLiteral("{a}{a}{a}"));
    QVERIFY(withWords.fillWords(QStringLiteral("{a}")).size() <= 4096);
}

// Designs are cached by content: an equal object parsed anew gives the same pointer. The cache is
// bounded, and 66 newer designs push the first one out.
void TestDesignCodePainter::designCache()
{
    const QJsonObject o = DesignCode::toJson(centreRect(QString()));
    const std::shared_ptr<const DesignCode> first = DesignCode::cached(o);
    QCOMPARE(DesignCode::cached(QJsonDocument::fromJson(QJsonDocument(o).toJson()).object()).get(), first.get());
    for (int k = 0; k < 66; ++k) {
        QJsonObject other = o;
        other.insert(QStringLiteral("name"), QString::number(k));
        DesignCode::cached(other);
    }
    // Holding first keeps the dropped design alive, so its address cannot be used again and a
    // different pointer really means a new design.
    QVERIFY(DesignCode::cached(o).get() != first.get());
    QCOMPARE(first->layers.size(), 1);
}

void TestDesignCodePainter::pictures()
{
    QTemporaryDir dir;
    QImage big(8000, 4000, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QString bigPath = dir.filePath(QStringLiteral("big.png"));
    QVERIFY(big.save(bigPath));
    // The longer side is held to 3840 and the shape is kept: 8000x4000 times 0.48 is 3840x1920.
    QCOMPARE(loadDesignImage(bigPath).size(), QSize(3840, 1920));
    QVERIFY(loadDesignImage(dir.filePath(QStringLiteral("missing.png"))).isNull());
    // A FIFO is never opened: no reader waits on it.
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(loadDesignImage(fifo).isNull());
    // A directory is refused in the same way as a missing file, with a null picture.
    QVERIFY(loadDesignImage(dir.path()).isNull());
    // An image layer draws its picture fitted into its box.
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::green);
    const QString smallPath = dir.filePath(QStringLiteral("small.png"));
    QVERIFY(small.save(smallPath));
    DesignCode code = codeOf(R"([{"tool":"image","w":400,"h":400}])");
    // The path is set on the parsed layer and does not pass through the JSON.
    code.layers[0].image = smallPath;
    // 100x50 grows by 4 to fit the width of 400, so only 200 of the box's 400 rows are filled.
    const QRect box = inkmeasure::box(painted(code, 1), 128);
    QVERIFY(qAbs(box.width() - 400) <= 1 && qAbs(box.height() - 200) <= 1);
}

// paintClip takes a time-line frame and works out the design's time from the clip's start, speed
// and length. The rectangle fades over the last 0.6 s, so the alpha in the middle tells where the
// design believes its end to be.
void TestDesignCodePainter::clipTime()
{
    Clip clip;
    clip.start = 100;
    clip.length = 125;
    clip.in = 0;
    clip.fx->designCode = DesignCode::toJson(centreRect(R"(,"out":{"move":"fade","dur":0.6})"));
    const auto alphaOfClip = [&](double frame) {
        QImage image = inkmeasure::canvas(1920, 1080);
        DesignCode::paintClip(image, clip, frame, 25);
        return qAlpha(image.pixel(960, 540));
    };
    // Played over the clip's own length (5 s at 25 frames), whatever the design says.
    QCOMPARE(alphaOfClip(100 + 110), 255);
    // 110 frames in is 4.4 s, where the fade begins; 125 frames in is 5 s, the end.
    QCOMPARE(alphaOfClip(100 + 125), 0);
    clip.length = 250;
    // The clip now lasts 10 s, so 5 s in is long before the fade, although the design still gives
    // its own length as 5.
    QCOMPARE(alphaOfClip(100 + 125), 255);
    // At double speed the clip's length in the design halves its time line too.
    clip.speed = 2;
    // 62 frames at double speed cover 124 source frames, or 4.96 s, so the fade starts at 4.36 s.
    // 50 frames in is 4 s and still full, and 59 frames in is 4.72 s, partly faded.
    clip.length = 62;
    QCOMPARE(alphaOfClip(100 + 62), 0);
    QCOMPARE(alphaOfClip(100 + 50), 255);
    QVERIFY(alphaOfClip(100 + 59) < 255);
    // No object: untouched.
    clip.fx->designCode = QJsonObject();
    // Without a design nothing is painted and the canvas stays transparent.
    QCOMPARE(alphaOfClip(110), 0);
}

// Frames of one design painted at the same time must not disturb each other through what the
// painters share; the single painting made beforehand is the measure.
void TestDesignCodePainter::eightThreads()
{
    const DesignCode code = codeOf(R"([{"tool":"dots","count":200},{"tool":"text","text":"Eight",
        "in":{"move":"letters"},"loop":{"move":"shine"}},{"tool":"ring","sweep":"0.5+0.1*t"},
        {"tool":"gradient","w":600,"h":200,"shape":"radial"}])");
    const QImage one = painted(code, 1.3);
    // Sized before the threads start, so each one writes to its own element and the vector never
    // moves under them.
    std::vector<QImage> results(8);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k] { results[size_t(k)] = painted(code, 1.3); });
    // All threads are joined before the first comparison, since a failed check returns early and
    // destroying a running std::thread ends the program.
    for (std::thread &t : threads)
        t.join();
    for (const QImage &r : results)
        QCOMPARE(r, one);
}

// Frames drawn at once on several threads, the first asking for a picture
// nobody has read yet: each frame has the picture, none waits for nothing.
void TestDesignCodePainter::imageOnEveryThread()
{
    QTemporaryDir dir;
    constexpr int kThreads = 6;
    constexpr int kRounds = 3;
    // Each round has a new seed and a new file name, so no earlier round can have left the picture
    // in the cache.
    for (int round = 0; round < kRounds; ++round) {
        // Large and noisy, so that its read takes long enough for the others to come asking.
        QImage noise(3000, 3000, QImage::Format_RGB32);
        quint32 seed = 7u + quint32(round);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                // Unsigned arithmetic wraps, so the sequence is well defined and the same on each
                // run.
                seed = seed * 1664525u + 1013904223u;
                // The top seven bits give a green from 128 to 255 and the top eight a blue from 0
                // to 255.
                line[x] = qRgb(0, 128 + int(seed >> 25), int(seed >> 24));
            }
        }
        const QString path = dir.filePath(QStringLiteral("noise%1.png").arg(round));
        QVERIFY(noise.save(path));
        DesignCode code = codeOf(R"([{"tool":"image","w":400,"h":400}])");
        code.layers[0].image = path;
        std::vector<QImage> results(kThreads);
        std::vector<std::thread> threads;
        // Each thread counts itself in and waits until all six have done so, which makes them ask
        // for the picture at nearly the same moment.
        std::atomic<int> ready{0};
        for (int k = 0; k < kThreads; ++k)
            threads.emplace_back([&, k] {
                ready.fetch_add(1);
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                results[size_t(k)] = painted(code, 1);
            });
        for (std::thread &t : threads)
            t.join();
        for (int k = 0; k < kThreads; ++k) {
            // The square picture fills its box, 400x400. A frame painted without it would have an
            // empty box and fail here.
            const QRect box = inkmeasure::box(results[size_t(k)], 128);
            QVERIFY2(
                qAbs(box.width() - 400) <= 1 && qAbs(box.height() - 400) <= 1,
                qPrintable(
                    QStringLiteral("round %1, thread %2: %3x%4").arg(round).arg(k).arg(box.width()).arg(box.height())));
            QCOMPARE(results[size_t(k)], results[0]);
        }
    }
}

// Each row mixes shapes whose edges cross many rows of pixels, at moments that include unfinished
// entrances.
void TestDesignCodePainter::rowBandsAsOnePainter_data()
{
    QTest::addColumn<QByteArray>("layers");
    QTest::addColumn<double>("time");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPointF>("shift");
    const QPointF none;
    QTest::newRow("thin ring pens") << QByteArray(R"([{"tool":"ring","x":0.3,"r":50,"width":0.7,"colour2":"text"},
            {"tool":"ring","x":0.6,"r":300,"width":1.2,"colour2":"text","in":{"move":"pop"}}])")
                                    << 0.2 << kFull << none;
    QTest::newRow("thin outlines") << QByteArray(
        R"([{"tool":"text","text":"Thin outline","size":140,"outline":0.8,"colour2":"text"},
            {"tool":"circle","x":0.8,"r":240,"outline":0.6,"colour2":"text"},
            {"tool":"frame","w":1500,"h":800,"width":0.5,"outline":1,"colour2":"text"}])")
                                   << 1.0 << QSize(1280, 720) << none;
    QTest::newRow("wide pens, letters") << QByteArray(
        R"([{"tool":"text","text":"Letters in","size":150,"outline":5,"colour2":"text",
            "in":{"move":"letters","stagger":0.08},"shadow":4},
            {"tool":"ring","y":0.3,"r":200,"width":3,"colour2":"text","in":{"move":"spin"}}])")
                                        << 0.45 << kFull << none;
    QTest::newRow("gradients") << QByteArray(
        R"([{"tool":"gradient","colour":"text","shape":"radial","in":{"move":"slide","from":"up"}},
            {"tool":"gradient","x":0.3,"y":0.3,"w":500,"h":300,"radius":30,"angle":30},
            {"tool":"gradient","x":0.7,"y":0.4,"w":500,"h":301.3,"shape":"radial"},
            {"tool":"gradient","x":0.5,"y":0.7,"w":333.3,"h":277.7}])")
                               << 0.37 << kFull << none;
    // The odd height of 1137 does not divide evenly into two or four bands.
    QTest::newRow("dots over the bands") << QByteArray(R"([{"tool":"dots","count":400,"size":9},
            {"tool":"rect","w":1500,"h":700,"radius":12,"skew":20,"colour2":"accent","opacity":0.6}])")
                                         << 2.2 << QSize(640, 1137) << none;
    QTest::newRow("wipes and shines") << QByteArray(
        R"([{"tool":"text","text":"Wiped","size":200,"in":{"move":"wipe","from":"down"}},
            {"tool":"rect","y":0.7,"w":1200,"h":400,"loop":{"move":"shine"}}])")
                                      << 0.2 << kFull << none;
    // The shift by parts of a pixel keeps the design's rows from lining up with the picture's.
    QTest::newRow("moved painter") << QByteArray(R"([{"tool":"gradient","colour":"text"},
            {"tool":"circle","r":400,"outline":2,"colour2":"text"},
            {"tool":"text","text":"Moved","size":300,"shadow":8}])")
                                   << 1.0 << kFull << QPointF(7.5, 3.25);
}

// Copies that may be painted in row bands give the bytes of one painter.
void TestDesignCodePainter::rowBandsAsOnePainter()
{
    QFETCH(QByteArray, layers);
    QFETCH(double, time);
    QFETCH(QSize, size);
    QFETCH(QPointF, shift);
    const DesignCode code = codeOf(layers.constData());
    const QImage split = painted(code, time, size, 5, shift);
    // Made only after the split painting and kept to the end of the test. Placed any earlier it
    // would cover both paintings, and comparing them would prove nothing.
    const OnePainterScope one;
    const QImage whole = painted(code, time, size, 5, shift);
    // Ink lower than a quarter of the frame, 270 rows of 1080, might not reach across bands; this
    // also stops a row that draws nothing from passing.
    QVERIFY(inkmeasure::box(whole, 1).height() > size.height() / 4);
    QCOMPARE(split, whole);
}

QTEST_MAIN(TestDesignCodePainter)
#include "tst_designcodepainter.moc"
