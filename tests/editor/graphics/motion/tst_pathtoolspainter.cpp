// The path tools film: its background behind every scene, the scene
// boundaries, the fallback words and the same picture on every thread.

#include "editor/graphics/motion/motiongraphics.h"
#include "editor/model/project.h"
#include "tests/support/readwords.h"
#include "tests/support/wordreader.h"

#include <QtConcurrent>
#include <QtTest>

using namespace editor;

class TestPathToolsPainter : public QObject
{
    Q_OBJECT

private slots:
    void everyScene_data();
    void everyScene();
    void boundaries();
    void fallbackWords_data();
    void fallbackWords();
    void shortAndLongClips();
    void captionsAtTheirScenes_data();
    void captionsAtTheirScenes();
};

namespace {

constexpr int kPathTools = 309;

QImage draw(QSize size, double t, const QString &text, qint64 frames = 350)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    Clip clip;
    clip.length = frames;
    clip.fx->overlay = kPathTools;
    clip.fx->text = text;
    MotionGraphics::paint(image, clip, t * 25, 25, 0);
    return image;
}

QImage plain(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(36, 38, 44));
    return image;
}

} // namespace

void TestPathToolsPainter::everyScene_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("t");
    for (const QSize size : {QSize(1920, 1080), QSize(176, 99), QSize(1080, 1920)}) {
        for (double t : {0.0, 1.0, 3.0, 5.0, 7.0, 9.0, 11.0, 13.0, 13.9}) {
            QTest::newRow(qPrintable(QStringLiteral("%1x%2 at %3").arg(size.width()).arg(size.height()).arg(t)))
                << size << t;
        }
    }
}

void TestPathToolsPainter::everyScene()
{
    QFETCH(QSize, size);
    QFETCH(double, t);
    const QString text = MotionGraphics::sampleText(kPathTools);
    const QImage image = draw(size, t, text);
    // The background fills the picture (scene 6 wipes it with the colour);
    // the last half second fades it with the rest.
    int background = 0;
    const QRgb fill = t > 12.5 ? MotionGraphics::colour(kPathTools).rgba() : qRgb(36, 38, 44);
    for (int y = 0; y < size.height(); y += 3) {
        for (int x = 0; x < size.width(); x += 3)
            background += image.pixel(x, y) == fill || t > 13.5;
    }
    QVERIFY(background > (size.width() / 3) * (size.height() / 3) / 2);
    QFuture<QImage> a = QtConcurrent::run([&] { return draw(size, t, text); });
    QFuture<QImage> b = QtConcurrent::run([&] { return draw(size, t, text); });
    QCOMPARE(a.result(), image);
    QCOMPARE(b.result(), image);
    if (t > 0)
        QVERIFY(image != plain(size));
}

void TestPathToolsPainter::boundaries()
{
    const QSize size(480, 270);
    const QString text = MotionGraphics::sampleText(kPathTools);
    // Each scene starts invisible at 2, 4 ... 12 s and shows by the middle of its two seconds.
    QList<QImage> middles;
    for (int k = 1; k <= 6; ++k) {
        // Scene 2's path is drawn with the plain path pen, at full strength from its start.
        if (k != 2)
            QCOMPARE(draw(size, 2.0 * k, text), plain(size));
        middles.append(draw(size, 2.0 * k + 1, text));
        QVERIFY(middles.last() != plain(size));
    }
    for (int k = 1; k < middles.size(); ++k)
        QVERIFY(middles.at(k) != middles.at(k - 1));
}

void TestPathToolsPainter::fallbackWords_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<QString>("typed");
    QTest::newRow("merge") << 8.4 << "\n\n\n\nMerge · Subtract · Intersect";
    QTest::newRow("subtract") << 9.1 << "\n\n\n\nMERGE | SUBTRACT | INTERSECT";
    QTest::newRow("intersect") << 9.8 << "\n\n\n\nmerge/subtract/intersect";
    QTest::newRow("closing title") << 13.5 << "\n\n\n\n\n\nJORV";
}

void TestPathToolsPainter::fallbackWords()
{
    QFETCH(double, t);
    QFETCH(QString, typed);
    QCOMPARE(draw(QSize(480, 270), t, QString()), draw(QSize(480, 270), t, typed));
}

void TestPathToolsPainter::shortAndLongClips()
{
    const QSize size(320, 180);
    // A 3 s clip keeps 0.8 s scenes: at 1.2 s it is half-way through scene 1, as a 14 s clip at 3 s.
    QCOMPARE(draw(size, 0.8 + 0.4, QString(), 75), draw(size, 2.0 + 1.0, QString(), 350));
    // A 28 s clip has 4 s scenes.
    QCOMPARE(draw(size, 4.0 * 2 + 2.0, QString(), 700), draw(size, 2.0 * 2 + 1.0, QString(), 350));
}

void TestPathToolsPainter::captionsAtTheirScenes_data()
{
    // The moment, the strip of the picture (fractions of its height) and the words read there.
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<QString>("words");
    QTest::newRow("scene 0: the first line") << 1.0 << 0.33 << 0.47 << "Still drawing paths by hand";
    QTest::newRow("scene 1: the second line") << 3.0 << 0.78 << 0.9 << "Draw it once";
    QTest::newRow("scene 3: the fourth line") << 7.0 << 0.12 << 0.24 << "Fly along the path";
    QTest::newRow("scene 5: the sixth line") << 11.0 << 0.18 << 0.3 << "Space them along the path";
    QTest::newRow("scene 6: the closing title") << 13.4 << 0.36 << 0.64 << "JORV EDITOR";
}

void TestPathToolsPainter::captionsAtTheirScenes()
{
    QFETCH(double, t);
    QFETCH(double, top);
    QFETCH(double, bottom);
    QFETCH(QString, words);
    const QSize size(960, 540);
    QImage image = draw(size, t, MotionGraphics::sampleText(kPathTools)).convertToFormat(QImage::Format_RGB32);
    // The closing title is dark ink on the colour wipe: turned light on dark for the reader.
    if (t > 12)
        image.invertPixels();
    const QRect strip(0, int(top * size.height()), size.width(), int((bottom - top) * size.height()));
    const QString read = testsupport::readLightWords(image, strip, 2, 6);
    QVERIFY2(testsupport::readsAs(read, words), qPrintable(read));
}

QTEST_MAIN(TestPathToolsPainter)
#include "tst_pathtoolspainter.moc"
