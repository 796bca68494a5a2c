// Type showcase looks: every look at three times and three sizes drawn the
// same way twice, on two threads and out of order; the fallback lists, blank
// items and the look fallback.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

using namespace editor;

// Draws the type showcase looks off screen and checks them by comparing whole images, mostly two
// drawings that ought to be identical. The usual way in is the public paint call with an overlay
// kind; only the look fallback calls the painter function itself, with numbers outside the range
// of looks. The typed text is the main input: its leading lines are headings and the rest are the
// items a look shows in turn.
class TestShowcasePainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void fallbackLists_data();
    void fallbackLists();
    void blankItemsSkipped();
    void lookFallback();
    void oneItemNeverMoves();
};

namespace {

// Look n is overlay kind 300 + n; the nine looks take 300 to 308.
constexpr int kFirstKind = 300;

// The clip gets the kind's own length, rounded to whole frames at 25 a second, so a moment counted
// back from the end falls where the look expects it.
QImage draw(int kind, QSize size, double t, const QString &text)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Clip clip;
    clip.length = std::llround(MotionGraphics::seconds(kind) * 25);
    clip.fx->overlay = kind;
    clip.fx->text = text;
    MotionGraphics::paint(image, clip, t * 25, 25, 0);
    return image;
}

// The overlay stays at the first kind for every look number, so only that number can make two
// pictures differ.
QImage drawLook(int look, double t, const QString &text)
{
    QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Clip clip;
    clip.length = 200;
    clip.fx->overlay = kFirstKind;
    clip.fx->text = text;
    Ctx c = motionContext(&p, image.size(), clip, t * 25, 25, 0);
    drawTypeShowcase(c, look);
    return image;
}

// Any alpha above 0 counts, so this tells an empty picture from a faint one.
int inked(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(line[x]) > 0;
    }
    return n;
}

} // namespace

void TestShowcasePainters::everyLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("size");
    for (int look = 0; look < 9; ++look) {
        for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3")
                                         .arg(MotionGraphics::name(kFirstKind + look))
                                         .arg(size.width())
                                         .arg(size.height())))
                << kFirstKind + look << size;
        }
    }
}

void TestShowcasePainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QString text = MotionGraphics::sampleText(kind);
    const QList<double> times = {0.0, 1.0, MotionGraphics::seconds(kind) - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, text));
    // Later moments are redrawn first, each on two threads, so state kept between frames or shared
    // by threads would show as a difference.
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), text); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    QVERIFY(inked(first.at(1)) > 0);
}

void TestShowcasePainters::fallbackLists_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("typed");
    // An empty text must draw the same as the built-in words typed out. The leading line breaks
    // leave the headings blank, so the items land where the look reads them: after two lines for
    // the word roller, after one for the others.
    QTest::newRow("Word roller") << 0 << "\n\nDESIGN\nBUILD\nLAUNCH";
    QTest::newRow("Card deck") << 1 << "\nIDEAS\nSTORY\nLIGHT";
    QTest::newRow("Numbered list") << 2 << "\nEditing\nColour\nSound";
    QTest::newRow("Tag grid") << 3 << "\nFilm\nNews\nSport\nMusic";
    QTest::newRow("Slice line") << 4 << "\nCUT\nMIX\nPLAY";
    QTest::newRow("Selection frame") << 5 << "\nIdea\nScript\nShoot";
    QTest::newRow("Orbit tags") << 6 << "\nOur favourite things\nFilm\nMusic\nBooks\nTravel";
    QTest::newRow("Split-flap board") << 7 << "\nHELLO\nBAREV\nCIAO";
    QTest::newRow("Mood wipe") << 8 << "\nBOLD\nCALM\nREADY";
}

void TestShowcasePainters::fallbackLists()
{
    QFETCH(int, look);
    QFETCH(QString, typed);
    // Three moments, so that the comparison does not rest on the first item alone.
    for (double t : {1.0, 3.5, 6.0})
        QCOMPARE(draw(kFirstKind + look, QSize(480, 270), t, QString()),
                 draw(kFirstKind + look, QSize(480, 270), t, typed));
}

void TestShowcasePainters::blankItemsSkipped()
{
    // If the blank line kept its place there would be three items instead of two, and the timing
    // or layout would shift.
    for (int look : {1, 4, 8})
        QCOMPARE(draw(kFirstKind + look, QSize(480, 270), 3, QStringLiteral("TITLE\nONE\n   \nTWO")),
                 draw(kFirstKind + look, QSize(480, 270), 3, QStringLiteral("TITLE\nONE\nTWO")));
}

void TestShowcasePainters::lookFallback()
{
    const QString text = QStringLiteral("MOODS\nBRIGHT\nDARK");
    // One number past the last look and one below the first must both give look 8.
    QCOMPARE(drawLook(9, 3, text), drawLook(8, 3, text));
    QCOMPARE(drawLook(-1, 3, text), drawLook(8, 3, text));
}

void TestShowcasePainters::oneItemNeverMoves()
{
    // With one item the split-flap board and the mood wipe stand still after their entry.
    for (int look : {7, 8})
        QCOMPARE(draw(kFirstKind + look, QSize(480, 270), 3, QStringLiteral("T\nONLY")),
                 draw(kFirstKind + look, QSize(480, 270), 6, QStringLiteral("T\nONLY")));
}

// Also creates the application object, which Qt needs before any text can be drawn with fonts.
QTEST_MAIN(TestShowcasePainters)
#include "tst_showcasepainters.moc"
