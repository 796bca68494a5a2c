// Procedural looks: every look at three times and three sizes drawn the
// same way twice, on two threads and out of order; the look fallbacks, the
// caption, and the fixed end points of Life, the maze and the tree.

#include "editor/graphics/motion/ctx.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/motion/motionpainters.h"
#include "editor/model/project.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

using namespace editor;

class TestProceduralPainters : public QObject
{
    Q_OBJECT

private slots:
    void everyLook_data();
    void everyLook();
    void lookFallbacks();
    void nothingAtTheStart_data();
    void nothingAtTheStart();
    void endPoints_data();
    void endPoints();
    void caption();
};

namespace {

constexpr int kFirstKind = 240;

QImage draw(int kind, QSize size, double t, const QString &text = {}, qint64 frames = 500)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Clip clip;
    clip.length = frames;
    clip.fx->overlay = kind;
    clip.fx->text = text;
    MotionGraphics::paint(image, clip, t * 25, 25, 0);
    return image;
}

QImage drawLook(int look, bool more, double t)
{
    QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Clip clip;
    clip.length = 250;
    clip.fx->overlay = kFirstKind;
    Ctx c = motionContext(&p, image.size(), clip, t * 25, 25, 0);
    (more ? drawProceduralMore : drawProcedural)(c, look);
    return image;
}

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

void TestProceduralPainters::everyLook_data()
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

void TestProceduralPainters::everyLook()
{
    QFETCH(int, kind);
    QFETCH(QSize, size);
    const QList<double> times = {0.0, 1.0, MotionGraphics::seconds(kind) - 0.1};
    QList<QImage> first;
    for (double t : times)
        first.append(draw(kind, size, t, {}, std::llround(MotionGraphics::seconds(kind) * 25)));
    for (qsizetype i = times.size() - 1; i >= 0; --i) {
        const qint64 frames = std::llround(MotionGraphics::seconds(kind) * 25);
        QFuture<QImage> a = QtConcurrent::run([&] { return draw(kind, size, times.at(i), {}, frames); });
        QFuture<QImage> b = QtConcurrent::run([&] { return draw(kind, size, times.at(i), {}, frames); });
        QCOMPARE(a.result(), first.at(i));
        QCOMPARE(b.result(), first.at(i));
    }
    QVERIFY(inked(first.at(1)) > 0);
}

void TestProceduralPainters::lookFallbacks()
{
    QCOMPARE(drawLook(7, false, 1.5), drawLook(5, false, 1.5));
    QCOMPARE(drawLook(3, true, 1.5), drawLook(19, true, 1.5));
    QCOMPARE(drawLook(25, true, 1.5), drawLook(19, true, 1.5));
}

void TestProceduralPainters::nothingAtTheStart_data()
{
    QTest::addColumn<int>("look");
    for (int look : {0, 3, 4, 6, 7, 9, 10, 11, 13, 14, 15, 16, 18, 19})
        QTest::newRow(qPrintable(MotionGraphics::name(kFirstKind + look))) << look;
}

void TestProceduralPainters::nothingAtTheStart()
{
    QFETCH(int, look);
    QCOMPARE(inked(draw(kFirstKind + look, QSize(320, 180), 0)), 0);
}

void TestProceduralPainters::endPoints_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<double>("settled");
    QTest::addColumn<double>("later");
    QTest::newRow("Life stops at generation 80") << 14 << 10.0 << 15.0;
    QTest::newRow("the maze is whole from 2.5 s") << 13 << 2.5 << 6.0;
}

void TestProceduralPainters::endPoints()
{
    QFETCH(int, look);
    QFETCH(double, settled);
    QFETCH(double, later);
    QCOMPARE(draw(kFirstKind + look, QSize(320, 180), settled), draw(kFirstKind + look, QSize(320, 180), later));
    QVERIFY(draw(kFirstKind + look, QSize(320, 180), settled - 0.3)
            != draw(kFirstKind + look, QSize(320, 180), settled));
}

void TestProceduralPainters::caption()
{
    // Looks 1, 2 and 6 on write the first line; the others none.
    for (int look : {1, 2, 6, 12, 19})
        QVERIFY(draw(kFirstKind + look, QSize(320, 180), 2, QStringLiteral("WORD"))
                != draw(kFirstKind + look, QSize(320, 180), 2));
    for (int look : {0, 3, 4, 5})
        QCOMPARE(draw(kFirstKind + look, QSize(320, 180), 2, QStringLiteral("WORD")),
                 draw(kFirstKind + look, QSize(320, 180), 2));
    QCOMPARE(draw(kFirstKind + 6, QSize(320, 180), 2, QStringLiteral("   ")), draw(kFirstKind + 6, QSize(320, 180), 2));
}

QTEST_MAIN(TestProceduralPainters)
#include "tst_proceduralpainters.moc"
