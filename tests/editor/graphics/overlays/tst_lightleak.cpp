// The light leak adds its gradients straight onto plain premultiplied
// pictures and leaves the rest to the painter; both ways must keep the
// frames the painter drew before: pictures with a device pixel ratio, other
// formats and a half-transparent colour, each at four moments of a five
// second clip. The digests were taken from the painter alone (no text is
// drawn, so no font enters them). JORV_PRINT_DIGESTS=1 prints the table.
#include "editor/graphics/overlays/overlays.h"
#include "editor/model/project.h"
#include "tests/support/framedigest.h"

#include <QtTest>

#include <cstdio>

using namespace editor;

class TestLightLeak : public QObject
{
    Q_OBJECT
private slots:
    void keepsFrames_data();
    void keepsFrames();
};

void TestLightLeak::keepsFrames_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QByteArray>("digest");
    const auto pm = QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("ratio 2") << QSize(480, 270) << 2.0 << pm << QColor() << QByteArray("4072f795fb0dd4d1");
    QTest::newRow("ratio 1.5, odd") << QSize(177, 99) << 1.5 << pm << QColor() << QByteArray("6908739d814c998a");
    QTest::newRow("half-transparent colour")
        << QSize(640, 360) << 1.0 << pm << QColor(40, 120, 255, 128) << QByteArray("96b78652d8245f0b");
    QTest::newRow("rgb32") << QSize(640, 360) << 1.0 << QImage::Format_RGB32 << QColor()
                           << QByteArray("047cda2a21856c77");
    QTest::newRow("argb32") << QSize(321, 180) << 1.0 << QImage::Format_ARGB32 << QColor()
                            << QByteArray("31e2cf5fc6f514d9");
}

void TestLightLeak::keepsFrames()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(QImage::Format, format);
    QFETCH(QColor, colour);
    QFETCH(QByteArray, digest);
    const QImage under = framedigest::patterned(size).convertToFormat(format);
    Clip clip;
    clip.length = 125;
    clip.fx->overlay = 0;
    clip.fx->overlayColor = colour;
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (double t : {0.3, 1.0, 2.5, 4.9}) {
        QImage picture = under.copy();
        picture.setDevicePixelRatio(ratio);
        Overlays::paint(picture, clip, t * 25, 25, 0);
        framedigest::add(h, picture);
    }
    const QByteArray drawn = h.result().toHex().left(16);
    if (qEnvironmentVariableIsSet("JORV_PRINT_DIGESTS")) {
        std::printf("%s: %s\n", QTest::currentDataTag(), drawn.constData());
        return;
    }
    QCOMPARE(drawn, digest);
}

QTEST_MAIN(TestLightLeak)
#include "tst_lightleak.moc"
