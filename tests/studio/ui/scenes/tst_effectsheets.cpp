// The sheets of the scene looks and the transition styles: one tile per
// entry, drawn by the air's own painters, with its name read back under it.
#include "studio/ui/scenes/effectsheets.h"

#include "common/sceneeffects.h"
#include "studio/engine/compositor.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/transitionpicker.h"
#include "tests/support/readwords.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

// The layout of the sheets, as the sheets draw them.
constexpr int kMargin = 12;
constexpr int kGap = 10;
constexpr int kLabelHeight = 26;

QRect tileRect(int index, const QSize &tile, int columns)
{
    return QRect(QPoint(kMargin + (index % columns) * (tile.width() + kGap),
                        kMargin + (index / columns) * (tile.height() + kLabelHeight + kGap)),
                 tile);
}

QRect labelRect(int index, const QSize &tile, int columns)
{
    const QRect picture = tileRect(index, tile, columns);
    return QRect(picture.left(), picture.bottom() + 1, tile.width(), kLabelHeight);
}

// Equal but for the anti-aliased edges of the letters, which the painters
// draw a little differently once their glyphs are cached: on average within
// a level or two, where another style or progress differs by tens.
bool samePicture(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum <= 2 * 3 * qint64(a.width()) * a.height();
}

int greyDistance(QRgb p)
{
    return std::max({std::abs(qRed(p) - qGreen(p)), std::abs(qGreen(p) - qBlue(p)), std::abs(qRed(p) - qBlue(p))});
}

} // namespace

class TestEffectSheets : public QObject
{
    Q_OBJECT
private slots:
    void everyLookOnItsTile();
    void lookNamesReadBack_data();
    void lookNamesReadBack();
    void everyTransitionAtItsMidpoint();
    void unwritableFileIsSaid();
};

void TestEffectSheets::everyLookOnItsTile()
{
    const QImage sheet = effectsheets::effectsSheet();
    const QSize tile(320, 180);
    const int looks = int(effectPresets().size());
    QCOMPARE(sheet.width(), 2 * kMargin + 3 * tile.width() + 2 * kGap);
    QCOMPARE(sheet.height(), labelRect(looks - 1, tile, 3).bottom() + 1 + kMargin);

    // "None" is the test pattern itself; each look is the effects engine's own picture of it.
    QImage original(tile, QImage::Format_RGB32);
    {
        QPainter p(&original);
        paintTestPattern(p, original.rect(), 0);
    }
    for (int i = 0; i < looks; ++i) {
        QImage expected = original.copy();
        EffectsEngine::apply(expected, effectPresets()[size_t(i)].effects);
        const QImage drawn = sheet.copy(tileRect(i, tile, 3)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(drawn == expected.convertToFormat(QImage::Format_RGB32), effectPresets()[size_t(i)].name);
        if (i > 0)
            QVERIFY2(drawn != original, effectPresets()[size_t(i)].name);
    }
    // Black & White has no colour left in its bars.
    const QImage grey = sheet.copy(tileRect(1, tile, 3));
    for (int x = 10; x < tile.width(); x += 40)
        QVERIFY(greyDistance(grey.pixel(x, 20)) <= 2);
}

void TestEffectSheets::lookNamesReadBack_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("words");
    QTest::newRow("None") << 0 << "None";
    QTest::newRow("Sepia") << 2 << "Sepia";
    QTest::newRow("Cold") << 4 << "Cold";
    QTest::newRow("High contrast") << 5 << "High contrast";
    QTest::newRow("Teal and orange") << 7 << "Teal and orange";
}

void TestEffectSheets::lookNamesReadBack()
{
    QFETCH(int, look);
    QFETCH(QString, words);
    const QImage sheet = effectsheets::effectsSheet();
    QCOMPARE(testsupport::readLightWords(sheet, labelRect(look, QSize(320, 180), 3)), words);
}

void TestEffectSheets::everyTransitionAtItsMidpoint()
{
    const QImage sheet = effectsheets::transitionsSheet();
    const QSize tile(240, 135);
    const QList<TransitionStyle> &styles = transitionRegistry();
    QVERIFY(styles.size() > 50);
    QCOMPARE(sheet.height(), labelRect(int(styles.size()) - 1, tile, 6).bottom() + 1 + kMargin);
    const QImage a = TransitionPicker::samplePicture(QColor(20, 60, 160), QColor(10, 150, 200), "A", tile);
    const QImage b = TransitionPicker::samplePicture(QColor(190, 70, 20), QColor(230, 170, 40), "B", tile);
    for (int i = 0; i < styles.size(); ++i) {
        QImage expected(tile, QImage::Format_RGB32);
        TransitionLibrary::renderTransition(i, expected, a, b, 0.5);
        const QImage drawn = sheet.copy(tileRect(i, tile, 6)).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(samePicture(drawn, expected), styles[i].name);
        if (i > 0 && styles[i].kind == styles[i - 1].kind && styles[i].kind == 0) // the wipes differ from each other
            QVERIFY(!samePicture(drawn, sheet.copy(tileRect(i - 1, tile, 6)).convertToFormat(QImage::Format_RGB32)));
    }
    // The first style wipes to the left: half way, B on its right half, A on its left.
    const QImage wipe = sheet.copy(tileRect(0, tile, 6));
    QVERIFY(qRed(wipe.pixel(tile.width() - 10, 10)) > qBlue(wipe.pixel(tile.width() - 10, 10)));
    QVERIFY(qBlue(wipe.pixel(10, 10)) > qRed(wipe.pixel(10, 10)));
    QCOMPARE(testsupport::readLightWords(sheet, labelRect(0, tile, 6)),
             QStringLiteral("%1 / %2").arg(QString::fromLatin1(styles[0].family), QString::fromLatin1(styles[0].name)));
}

void TestEffectSheets::unwritableFileIsSaid()
{
    testsupport::TempDataDir dir;
    const QString written = dir.filePath(QStringLiteral("looks.png"));
    QString why;
    QVERIFY(effectsheets::saveSheet(effectsheets::effectsSheet(), written, &why));
    QCOMPARE(QImage(written).size(), effectsheets::effectsSheet().size());
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/looks.png"));
    QVERIFY(!effectsheets::saveSheet(effectsheets::effectsSheet(), nowhere, &why));
    QCOMPARE(why, QStringLiteral("Could not write %1").arg(nowhere));
}

QTEST_MAIN(TestEffectSheets)
#include "tst_effectsheets.moc"
