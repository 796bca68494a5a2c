#include "studio/engine/qrcode.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray textOfLength(int n, quint32 seed)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.~";
    QRandomGenerator rng(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        out[i] = alphabet[rng.bounded(int(sizeof alphabet) - 1)];
    return out;
}

// Bounding box of the dark pixels.
QRect darkBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qGray(img.pixel(x, y)) < 128 && qBlue(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class TstQrCode : public QObject
{
    Q_OBJECT
private slots:
    void versionBySize_data();
    void versionBySize();
    void dataCodewordsOfKnownVersions();
    void decodesWithIndependentReader_data();
    void decodesWithIndependentReader();
    void paintsInCentredSquare();
    void crispOrSmooth_data();
    void crispOrSmooth();
    void emptyPaintsNothing();
};

void TstQrCode::versionBySize_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0 << 21;
    QTest::newRow("14 fills v1") << 14 << 21;
    QTest::newRow("15 needs v2") << 15 << 25;
    QTest::newRow("26 fills v2") << 26 << 25;
    QTest::newRow("v9 last 8-bit length") << 180 << 53;
    QTest::newRow("2331 fills v40") << 2331 << 177;
    QTest::newRow("2332 fits nowhere") << 2332 << 0;
}

void TstQrCode::versionBySize()
{
    QFETCH(int, length);
    QFETCH(int, size);
    const QrMatrix m = encodeQr(textOfLength(length, 7));
    QCOMPARE(m.size, size);
    QCOMPARE(m.modules.size(), qsizetype(size) * size);
}

void TstQrCode::dataCodewordsOfKnownVersions()
{
    QCOMPARE(qrDataCodewords(1), 16);
    QCOMPARE(qrDataCodewords(2), 28);
    QCOMPARE(qrDataCodewords(7), 124);
    QCOMPARE(qrDataCodewords(40), 2334);
    QCOMPARE(qrDataCodewords(0), 0);
    QCOMPARE(qrDataCodewords(41), 0);
}

void TstQrCode::decodesWithIndependentReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("url") << QByteArray("srt://127.0.0.1:9101?passphrase=abcdefghij");
    QTest::newRow("utf8") << QString::fromUtf8("Բարև, мир").toUtf8();
    for (int n : {1, 14, 15, 42, 106, 230, 271, 500, 1000, 1600, 2331})
        QTest::newRow(qPrintable(QStringLiteral("len%1").arg(n))) << textOfLength(n, quint32(n));
}

void TstQrCode::decodesWithIndependentReader()
{
    QFETCH(QByteArray, text);
    const QString zbar = testsupport::findProgram(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        QSKIP("zbarimg is not installed");
    const QrMatrix m = encodeQr(text);
    QVERIFY(m.size > 0);
    const int px = (m.size + 8) * 4;
    QImage img(px, px, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        m.paintQr(&p, QRectF(0, 0, px, px), Qt::black, Qt::white);
    }
    testsupport::TempDataDir dir;
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(img.save(file));
    QProcess proc;
    proc.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), file});
    QVERIFY(proc.waitForFinished(30000));
    QCOMPARE(proc.exitCode(), 0);
    QByteArray out = proc.readAllStandardOutput();
    if (out.endsWith('\n'))
        out.chop(1);
    QCOMPARE(out, text);
}

void TstQrCode::paintsInCentredSquare()
{
    const QrMatrix m = encodeQr("x");
    QImage img(300, 100, QImage::Format_RGB32);
    img.fill(Qt::blue);
    {
        QPainter p(&img);
        m.paintQr(&p, QRectF(0, 0, 300, 100), Qt::black, Qt::white);
    }
    // The light square covers x 100..199 only; outside it stays blue.
    QCOMPARE(img.pixelColor(99, 50), QColor(Qt::blue));
    QCOMPARE(img.pixelColor(100, 0), QColor(Qt::white));
    QCOMPARE(img.pixelColor(199, 99), QColor(Qt::white));
    QCOMPARE(img.pixelColor(200, 50), QColor(Qt::blue));
    // 100 units / 29 modules: 3-unit modules, 87 units centred, so the
    // finder pattern starts at 100 + 6.5 + 12 = 118.5, a half pixel the
    // rasteriser may put on either side.
    const QRect box = darkBox(img);
    QCOMPARE(box.width(), 21 * 3);
    QVERIFY(box.left() == 118 || box.left() == 119);
}

void TstQrCode::crispOrSmooth_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("crisp");
    QTest::newRow("58 crisp") << 58 << true;
    QTest::newRow("57 smooth") << 57 << false;
}

void TstQrCode::crispOrSmooth()
{
    QFETCH(int, side);
    QFETCH(bool, crisp);
    const QrMatrix m = encodeQr("hello");
    QCOMPARE(m.size, 21);
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        m.paintQr(&p, QRectF(0, 0, side, side), Qt::black, Qt::white);
    }
    bool onlyBlackAndWhite = true;
    for (int y = 0; y < side && onlyBlackAndWhite; ++y) {
        for (int x = 0; x < side; ++x) {
            const int r = qRed(img.pixel(x, y));
            if (r != 0 && r != 255) {
                onlyBlackAndWhite = false;
                break;
            }
        }
    }
    QCOMPARE(onlyBlackAndWhite, crisp);
    if (crisp)
        QCOMPARE(darkBox(img).width(), 21 * 2);
}

void TstQrCode::emptyPaintsNothing()
{
    const QrMatrix m = encodeQr(textOfLength(2332, 1));
    QVERIFY(m.isEmpty());
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::blue);
    {
        QPainter p(&img);
        m.paintQr(&p, QRectF(0, 0, 50, 50), Qt::black, Qt::white);
    }
    QCOMPARE(img.pixelColor(25, 25), QColor(Qt::blue));
}

QTEST_GUILESS_MAIN(TstQrCode)
#include "tst_qrcode.moc"
