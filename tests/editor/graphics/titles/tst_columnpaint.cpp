// Text designs painted by several threads, each over its own band of
// columns, and design-code gradients painted over bands of rows, give the
// bytes of one painter painting them whole.
#include "editor/graphics/titles/columnpaint.h"
#include "editor/graphics/titles/designcodepainter.h"
#include "editor/graphics/titles/designtext.h"
#include "editor/graphics/designs/textdesign.h"

#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtTest>

#include <optional>

using namespace editor;

class TestColumnPaint : public QObject
{
    Q_OBJECT
private slots:
    void designs_data();
    void designs();
    void gradientRows_data();
    void gradientRows();
};

namespace {

// Paints onto a fresh picture; with whole set, the OnePainterScope lives until the function
// returns and so covers the entire drawing. The ground is a half-transparent colour, so a strip
// blended twice or left out changes the bytes even where the ink is faint.
QImage painted(QSize size, bool whole, const std::function<void(QPainter &)> &draw)
{
    std::optional<OnePainterScope> one;
    if (whole)
        one.emplace();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(30, 60, 90, 140));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return picture;
}

// Goes row by row and gives the place and both pixel values in hexadecimal, or an empty string
// when no pixel differs. Both pictures must have the same size.
QString firstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("%1,%2: %3 %4").arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
        }
    }
    return {};
}

} // namespace

// A moved value shifts the centre of the text, or the painter itself when movePainter is set. A
// poolThreads of 0 leaves the global pool as it is.
void TestColumnPaint::designs_data()
{
    QTest::addColumn<int>("design");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("pixels");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QPointF>("moved");
    QTest::addColumn<bool>("movePainter");
    QTest::addColumn<int>("poolThreads");
    // Taken from the table itself, so a design added there gets its rows without a change here.
    const int count = int(TextDesign::builtInTable().size());
    for (int k = 0; k < count; ++k) {
        QTest::addRow("design-%02d", k) << k << QSize(1280, 720) << 110.0 << 1.0 << QPointF() << false << 0;
        QTest::addRow("design-%02d thin", k) << k << QSize(1280, 720) << 23.0 << 1.0 << QPointF() << false << 0;
    }
    // Deep extrusions, gradients changing across, and letters in several opacity groups.
    for (const int k : {1, 6, 25, 34})
        QTest::addRow("design-%02d 1080p", k) << k << QSize(1920, 1080) << 160.0 << 1.0 << QPointF() << false << 0;
    // 0.15 s is frame 3.75, much earlier than the 1 s of the other rows.
    for (const int k : {13, 29})
        QTest::addRow("design-%02d groups", k) << k << QSize(1920, 1080) << 160.0 << 0.15 << QPointF() << false << 0;
    // Strokes over a bevel or a shadow, drawn aside and placed; drawn in place
    // on a moved painter and where the letters leave the picture; pictures
    // made by the layer threads themselves when the pool has no thread to spare.
    for (const int k : {1, 2, 12}) {
        // The centre lands at x = 960 - 700 = 260, too near the edge for twelve letters of 160
        // pixels.
        QTest::addRow("design-%02d left edge", k)
            << k << QSize(1920, 1080) << 160.0 << 1.0 << QPointF(-700, 0) << false << 0;
        // The centre lands at y = 540 - 520 = 20, so letters 160 pixels high reach above the
        // picture.
        QTest::addRow("design-%02d top edge", k)
            << k << QSize(1920, 1080) << 160.0 << 1.0 << QPointF(3, -520) << false << 0;
        QTest::addRow("design-%02d one pool thread", k)
            << k << QSize(1920, 1080) << 160.0 << 1.0 << QPointF() << false << 1;
        QTest::addRow("design-%02d three pool threads", k)
            << k << QSize(1920, 1080) << 160.0 << 1.0 << QPointF() << false << 3;
    }
    // Here the text keeps its centre in the middle of the picture and the painter carries the
    // shift.
    QTest::addRow("design-12 moved painter")
        << 12 << QSize(1920, 1080) << 160.0 << 1.0 << QPointF(37, -11) << true << 0;
}

void TestColumnPaint::designs()
{
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        QSKIP("DejaVu Sans is not installed");
    QFETCH(int, design);
    QFETCH(QSize, size);
    QFETCH(double, pixels);
    QFETCH(double, seconds);
    QFETCH(QPointF, moved);
    QFETCH(bool, movePainter);
    QFETCH(int, poolThreads);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // The pool is shared by the whole process. The guard puts its limit back even when a failed
    // check returns early, so one row's limit cannot reach the next.
    const auto restore = qScopeGuard([&] { pool->setMaxThreadCount(threads); });
    if (poolThreads > 0)
        pool->setMaxThreadCount(poolThreads);
    const TextDesign d = TextDesign::builtInTable().at(design);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(pixels));
    font.setBold(true);
    // A moment of a 5 s design at 25 frames a second: 1 s gives frame 25 and progress 0.2.
    DesignTime time;
    time.seconds = seconds;
    time.frame = 25 * seconds;
    time.progress = seconds / 5;
    time.length = 5;
    const QString words = QStringLiteral("JORV TITLES!");
    // The shift goes into the centre or into the painter, not both; otherwise the text would move
    // twice.
    const QPointF centre = QPointF(size.width() / 2.0, size.height() / 2.0) + (movePainter ? QPointF() : moved);
    const auto draw = [&](QPainter &p) {
        if (movePainter)
            p.translate(moved);
        paintDesignText(p, d, words, int(words.size()), font, centre, pixels, time, nullptr, 1.0);
    };
    const QImage split = painted(size, false, draw);
    const QImage whole = painted(size, true, draw);
    // The comparison allows no tolerance: one differing pixel fails the row, and the message names
    // the first.
    QVERIFY2(split == whole, qPrintable(firstDifference(split, whole)));
}

void TestColumnPaint::gradientRows_data()
{
    QTest::addColumn<QByteArray>("layers");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("seconds");
    const QSize hd(1920, 1080);
    QTest::newRow("down") << QByteArray(R"({"tool":"gradient","colour":"#3070f0"})") << hd << 1.5;
    QTest::newRow("across, slanted") << QByteArray(
        R"({"tool":"gradient","colour":"#f0b030","colour2":"#102040","angle":33})")
                                     << hd << 1.5;
    QTest::newRow("across, 720p") << QByteArray(
        R"({"tool":"gradient","colour":"#ff0000","colour2":"#0000ff","angle":0})")
                                  << QSize(1280, 720) << 0.5;
    QTest::newRow("radial") << QByteArray(R"({"tool":"gradient","shape":"radial","x":0.25,"colour":"#ff0000"})") << hd
                            << 1.5;
    // Both sides are odd, so the picture cannot be cut into two or four equal bands.
    QTest::newRow("radial, odd size") << QByteArray(
        R"({"tool":"gradient","shape":"radial","r":300,"colour":"#20ff60","colour2":"#00000000"})")
                                      << QSize(1001, 777) << 1.5;
    // The fractional place and size put the box's edges between pixels, where the partly covered
    // rows must match too.
    QTest::newRow("placed box") << QByteArray(
        R"({"tool":"gradient","x":0.37,"y":0.41,"w":901.3,"h":433.7,"angle":20,"colour":"#ff00ff"})")
                                << hd << 1.5;
    QTest::newRow("moving in") << QByteArray(
        R"({"tool":"gradient","colour":"#3070f0","angle":70,"in":{"move":"slide"}})")
                               << hd << 0.2;
}

void TestColumnPaint::gradientRows()
{
    QFETCH(QByteArray, layers);
    QFETCH(QSize, size);
    QFETCH(double, seconds);
    const DesignCode code = DesignCode::fromJson(QJsonDocument::fromJson("{\"layers\":[" + layers + "]}").object());
    // Mistyped layer text parses to an empty object, and two paintings of nothing would be equal.
    // This check keeps such a row from passing.
    QVERIFY(!code.layers.isEmpty());
    // The design is 5 s long, and its area is the whole picture.
    const auto draw = [&](QPainter &p) { DesignCode::paint(p, code, seconds, 5, QSizeF(size)); };
    const QImage split = painted(size, false, draw);
    const QImage whole = painted(size, true, draw);
    QVERIFY2(split == whole, qPrintable(firstDifference(split, whole)));
}

// Painting text needs the font database, hence a GUI application.
QTEST_MAIN(TestColumnPaint)
#include "tst_columnpaint.moc"
