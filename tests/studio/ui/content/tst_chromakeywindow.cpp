// The key window's controls and its picture, with a picture handed in.
#include "studio/ui/content/chromakeywindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

// QSignalSpy keeps signal arguments as QVariant, and value<ColorKey>() can read the key back only
// with the type declared to the meta-type system.
Q_DECLARE_METATYPE(ColorKey)

namespace {

// A 560 x 315 picture shown one to one in a widget of the same size.
QImage halves(const QColor &left, const QColor &rest, int leftColumns)
{
    QImage picture(560, 315, QImage::Format_ARGB32_Premultiplied);
    picture.fill(rest);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < leftColumns; ++x)
            picture.setPixelColor(x, y, left);
    return picture;
}

// A camera source whose `text` carries the key in its stored form; the tests vary only that text.
Source keyed(const QString &text)
{
    Source s;
    s.kind = int(SourceKind::Camera);
    s.name = QStringLiteral("Host");
    s.path = QStringLiteral("/dev/video3");
    s.text = text;
    return s;
}

} // namespace

// The first three tests work the window's controls and count its keyEdited signals. The others
// drive KeyPicture alone, feeding it made-up pictures through setPictureSource and checking picked
// colours, the mask and the scaled result.
class TestChromaKeyWindow : public QObject
{
    Q_OBJECT
private slots:
    void opensWithTheDefaultKeyEnabled();
    void everyStepIsOneKey();
    void resetKeepsTheColourAndEmitsOnce();
    void edgePickAveragesInsidePixels();
    void cropsKeepAlphaOnlyInside();
    void shownPictureIsTheAreaMean_data();
    void shownPictureIsTheAreaMean();
};

void TestChromaKeyWindow::opensWithTheDefaultKeyEnabled()
{
    ChromaKeyWindow w(nullptr);
    QSignalSpy edited(&w, &ChromaKeyWindow::keyEdited);
    // Text that does not parse gives the default key, switched on. The spy is already listening,
    // so the zero at the end shows that filling the controls emits nothing.
    w.editKey(keyed(QStringLiteral("not a key")));
    ColorKey expected;
    expected.enabled = true;
    QCOMPARE(w.key(), expected);
    QCOMPARE(w.findChild<QSpinBox *>("similarity")->value(), 40);
    QCOMPARE(w.findChild<QSpinBox *>("spill")->value(), 100);
    QCOMPARE(w.findChild<QPushButton *>("keyColour")->text(), QStringLiteral("#00B140"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Chroma key — Host"));
    QCOMPARE(edited.size(), 0);
}

void TestChromaKeyWindow::everyStepIsOneKey()
{
    ChromaKeyWindow w(nullptr);
    w.editKey(keyed(QStringLiteral("key:#0000ff:30:20:50:0:0:0:0:0:0")));
    QSignalSpy edited(&w, &ChromaKeyWindow::keyEdited);
    auto *similarity = w.findChild<QSpinBox *>("similarity");
    // Starts at 31 because 30 is already loaded, and setting a spin box to the value it holds
    // emits nothing. The five changes must give five signals, not one merged signal.
    for (int v = 31; v <= 35; ++v)
        similarity->setValue(v);
    QCOMPARE(edited.size(), 5);
    const ColorKey last = edited.last().at(0).value<ColorKey>();
    QCOMPARE(last.tolerance, 35);
    QCOMPARE(last.color, QColor(0, 0, 255));
    QCOMPARE(last.softness, 20);
    w.editKey(keyed(QString())); // retargeting emits nothing
    QCOMPARE(edited.size(), 5);
}

void TestChromaKeyWindow::resetKeepsTheColourAndEmitsOnce()
{
    ChromaKeyWindow w(nullptr);
    // Sets the numbers away from zero, crops included, so that the reset has something to undo.
    w.editKey(keyed(QStringLiteral("key:#00b140:70:10:20:5:5:5:5:12:-9")));
    w.setScreenColor(QColor(10, 20, 200));
    // Created after the key and the colour are set, so that only the reset is counted. It changes
    // several controls at once but must report one finished key.
    QSignalSpy edited(&w, &ChromaKeyWindow::keyEdited);
    w.findChild<QPushButton *>("keyReset")->click();
    QCOMPARE(edited.size(), 1);
    ColorKey expected;
    expected.enabled = true;
    expected.color = QColor(10, 20, 200);
    QCOMPARE(edited.first().at(0).value<ColorKey>(), expected);
    QCOMPARE(w.findChild<QSpinBox *>("cropLeft")->value(), 0);
}

void TestChromaKeyWindow::edgePickAveragesInsidePixels()
{
    KeyPicture picture(nullptr);
    picture.setPictureSource([] { return halves(QColor(255, 0, 0), QColor(0, 0, 255), 1); });
    picture.resize(560, 315);
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    QSignalSpy picked(&picture, &KeyPicture::picked);
    // Columns left of the picture must not count in the divisor. With four columns inside, red is
    // 255 / 4 = 63 and blue 765 / 4 = 191, both cut to whole numbers.
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(0, 100));
    QCOMPARE(picked.size(), 1);
    // Columns 0..3 lie inside: one red, three blue.
    QCOMPARE(picked.first().at(0).value<QColor>(), QColor(255 / 4, 0, 255 * 3 / 4));
    QTest::mouseClick(&picture, Qt::RightButton, {}, QPoint(200, 100));
    QCOMPARE(picked.size(), 1);
    // At this size the picture stays 560 wide with bars of (800 - 560) / 2 = 120. A click at x =
    // 20 falls in a bar and picks nothing, while x = 400 is picture column 280, which is blue.
    picture.resize(800, 315); // letterbox bars left and right
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(20, 100));
    QCOMPARE(picked.size(), 1);
    QTest::mouseClick(&picture, Qt::LeftButton, {}, QPoint(400, 100));
    QCOMPARE(picked.size(), 2);
    QCOMPARE(picked.last().at(0).value<QColor>(), QColor(0, 0, 255));
}

void TestChromaKeyWindow::cropsKeepAlphaOnlyInside()
{
    KeyPicture picture(nullptr);
    // The left half is exactly the default key colour, #00B140, so a default key that is merely
    // enabled removes it.
    picture.setPictureSource([] { return halves(QColor(0, 177, 64), QColor(200, 60, 60), 280); });
    picture.resize(560, 315);
    picture.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picture));
    ColorKey key;
    key.enabled = true;
    picture.setKey(key);
    picture.setView(KeyPicture::Mask);
    // repaint() paints at once, where update() would wait for the event loop, so the mask can be
    // read on the next line.
    picture.repaint();
    QImage mask = picture.viewPicture();
    QCOMPARE(mask.format(), QImage::Format_Grayscale8);
    QCOMPARE(qGray(mask.pixel(100, 150)), 0);   // the green screen is taken out
    QCOMPARE(qGray(mask.pixel(450, 150)), 255); // the subject stays
    // 45 percent off each side leaves columns 252 to 308 and rows of about 142 to 173. Of the
    // points checked below, only (300, 157) lies inside, and it is right of the green half.
    key.cropLeft = key.cropRight = key.cropTop = key.cropBottom = 45;
    picture.setKey(key);
    picture.repaint();
    // Copying a QImage shares its pixels, so this would show a later repaint that wrote into the
    // same buffer.
    const QImage held = mask;
    mask = picture.viewPicture();
    QCOMPARE(qGray(held.pixel(450, 150)), 255); // a mask handed out earlier is not written over
    QCOMPARE(qGray(mask.pixel(450, 150)), 0);   // cut away with the side
    QCOMPARE(qGray(mask.pixel(300, 157)), 255); // the middle tenth stays
    QCOMPARE(qGray(mask.pixel(300, 20)), 0);
    // The original view ignores key and crops: this point is both green and outside the crop, yet
    // keeps its colour.
    picture.setView(KeyPicture::Original);
    QCOMPARE(picture.viewPicture().pixelColor(100, 150), QColor(0, 177, 64));
}

void TestChromaKeyWindow::shownPictureIsTheAreaMean_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    QTest::newRow("1080p camera") << QSize(1920, 1080) << int(QImage::Format_RGB32);
    QTest::newRow("4K keyed") << QSize(3840, 2160) << int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("odd size") << QSize(1001, 563) << int(QImage::Format_RGB32);
    QTest::newRow("upscaled") << QSize(320, 180) << int(QImage::Format_RGB32);
}

// Top half a smooth gradient, bottom half a one-pixel checker: the shown
// picture follows Qt's smooth scaling on the gradient and averages the
// checker instead of sampling it.
void TestChromaKeyWindow::shownPictureIsTheAreaMean()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QImage source(size, QImage::Format(format));
    for (int y = 0; y < size.height(); ++y) {
        // Both formats in the table use 32 bits a pixel, so a row can be written as QRgb. qRgb()
        // sets full alpha, which makes plain and premultiplied values the same.
        QRgb *row = reinterpret_cast<QRgb *>(source.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = y < size.height() / 2
                ? qRgb(x * 255 / size.width(), y * 255 / size.height(), 255 - x * 200 / size.width())
                : ((x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    KeyPicture picture(nullptr);
    // Captured by reference, which holds because `source` is declared before `picture` and so
    // outlives it.
    picture.setPictureSource([&source] { return source; });
    picture.resize(720, 405);
    QImage target(picture.size(), QImage::Format_ARGB32_Premultiplied);
    // Paints without showing the window; shownPicture() is read only after this paint.
    picture.render(&target);
    const QImage shown = picture.shownPicture();
    QCOMPARE(shown.size(), QSize(720, 405));
    QCOMPARE(shown.format(), QImage::Format_ARGB32_Premultiplied);
    const QImage smooth = source.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    // The gradient ends near row 202 of 405. Stopping at 190 keeps the blend with the checker out
    // of the comparison.
    for (int y = 0; y < 190; ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = smooth.pixel(x, y);
            QCOMPARE(qAlpha(a), 255);
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    // Enlarging spreads each checker square over more than two pixels, so there is no mean to
    // expect.
    if (size.width() < shown.width())
        return;
    // Begins clear of the seam between the halves. An even mix of 0 and 255 lies near 127, and the
    // range allows for uneven coverage; picking single source pixels would give 0 or 255 and fail.
    for (int y = 215; y < shown.height(); y += 7)
        for (int x = 0; x < shown.width(); x += 5) {
            const QRgb a = shown.pixel(x, y);
            QCOMPARE(qAlpha(a), 255);
            QVERIFY2(qGreen(a) >= 95 && qGreen(a) <= 160, qPrintable(QString::number(qGreen(a))));
        }
}

QTEST_MAIN(TestChromaKeyWindow)
#include "tst_chromakeywindow.moc"
