/*
 * Draws icons by name, and the brand picture by size, then judges them by their pixels: whether
 * anything is visible, which colour is strongest, how many rows a line covers. Tests that need
 * several inputs have a partner whose name ends in _data. Qt Test runs such a test once per row,
 * and QFETCH reads the columns of that row by name, so the names and types in both functions must
 * agree. The pictures are pixmaps, which need a GUI application, hence QTEST_MAIN.
 */
#include "editor/catalog/namedicons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

namespace {

bool fullyTransparent(const QImage &img)
{
    // An image with no pixels also counts as transparent. A test for a visible picture therefore
    // also fails on a null one, while a test for blankness accepts either.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return false;
    return true;
}

// The most opaque pixel's colour, which is the icon colour.
QColor strongest(const QImage &img)
{
    // Starts with alpha 0, so a wholly transparent image gives black. The comparison is strict, so
    // the first of several equally opaque pixels wins. The returned colour drops the alpha and is
    // opaque, like the expected colours in stateColors_data.
    QRgb best = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > qAlpha(best))
                best = img.pixel(x, y);
    return QColor(qRed(best), qGreen(best), qBlue(best));
}

} // namespace

class TestNamedIcons : public QObject
{
    Q_OBJECT
private slots:
    void everyNameDraws()
    {
        const QStringList names = namedIconNames();
        // The count is exact: adding or removing an icon name means changing this number too.
        QCOMPARE(names.size(), 77);
        for (const QString &n : names) {
            const QImage img = namedIconPixmap(n, Qt::white, 24).toImage();
            QVERIFY2(!fullyTransparent(img), qPrintable(n));
        }
    }

    // Buttons ask for their icons one by one: one name gives one shared set of pictures.
    void oneNameIsDrawnOnce()
    {
        const QIcon first = namedIcon(QStringLiteral("stopwatch"));
        const QIcon again = namedIcon(QStringLiteral("stopwatch"));
        // Copies of one QIcon share a cache key and separately built icons get different ones, so
        // equal keys show that the second call drew nothing new. The next check rules out one key
        // shared by all names.
        QCOMPARE(again.cacheKey(), first.cacheKey());
        QVERIFY(namedIcon(QStringLiteral("keyframe")).cacheKey() != first.cacheKey());
        QCOMPARE(again.availableSizes(), first.availableSizes());
        QVERIFY(!fullyTransparent(again.pixmap(24, QIcon::Normal, QIcon::On).toImage()));
    }

    void unknownNamesAreBlank_data()
    {
        QTest::addColumn<QString>("name");
        // The lower-case name "play" is drawn in sixSizes, so this row shows that names are
        // matched with their case.
        QTest::newRow("capital") << QStringLiteral("Play");
        QTest::newRow("empty") << QString();
        QTest::newRow("other") << QStringLiteral("nothing");
    }
    void unknownNamesAreBlank()
    {
        QFETCH(QString, name);
        QVERIFY(fullyTransparent(namedIconPixmap(name, Qt::white, 32).toImage()));
        QVERIFY(fullyTransparent(namedIcon(name).pixmap(24).toImage()));
    }

    void stateColors_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("color");
        QTest::newRow("normal") << int(QIcon::Normal) << int(QIcon::Off) << QColor(222, 220, 214);
        QTest::newRow("hovered") << int(QIcon::Active) << int(QIcon::Off) << QColor(255, 255, 255);
        QTest::newRow("checked") << int(QIcon::Normal) << int(QIcon::On) << QColor(245, 166, 35);
        QTest::newRow("hovered checked") << int(QIcon::Active) << int(QIcon::On) << QColor(255, 196, 92);
        // Disabled wins over checked: both disabled rows expect the same grey.
        QTest::newRow("disabled") << int(QIcon::Disabled) << int(QIcon::Off) << QColor(88, 88, 94);
        QTest::newRow("disabled checked") << int(QIcon::Disabled) << int(QIcon::On) << QColor(88, 88, 94);
    }
    void stateColors()
    {
        QFETCH(int, mode);
        QFETCH(int, state);
        QFETCH(QColor, color);
        const QIcon icon = namedIcon(QStringLiteral("keyframe"));
        // 48 px is the largest size the icon holds, which gives strokes a fully opaque core where
        // the colour can be read without edge blending.
        const QImage img = icon.pixmap(QSize(48, 48), QIcon::Mode(mode), QIcon::State(state)).toImage();
        QCOMPARE(strongest(img), color);
    }

    void sixSizes()
    {
        const QList<QSize> sizes = namedIcon(QStringLiteral("play")).availableSizes();
        QCOMPARE(sizes.size(), 6);
        QCOMPARE(sizes.first(), QSize(16, 16));
        QCOMPARE(sizes.last(), QSize(48, 48));
        QCOMPARE(tintedIcon(QStringLiteral("play"), Qt::red).availableSizes().size(), 6);
    }

    void penScalesWithSize()
    {
        // A horizontal line at grid y 12 is 1.75 units thick: 3.5 px at 48 px.
        int opaqueRows = 0;
        // The grid is 24 units wide, so 48 px gives 2 px a unit and column 34 lies at unit 17. A
        // pen that stayed 1.75 px thick would cover two rows at most and fail the check below.
        const QImage textIcon = namedIconPixmap(QStringLiteral("text"), Qt::white, 48).toImage();
        for (int y = 0; y < 48; ++y)
            if (qAlpha(textIcon.pixel(24 + 10, y)) > 128) // the top bar of the T, right of the stem
                ++opaqueRows;
        QVERIFY(opaqueRows >= 3 && opaqueRows <= 4);
    }

    void paintLeavesTransform()
    {
        QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.scale(1.0, 1.0);
        const QTransform before = p.transform();
        // The painter belongs to the caller, so whatever scaling the drawing needs must be undone
        // before it returns.
        paintNamedIcon(p, QStringLiteral("redo"), Qt::white);
        QCOMPARE(p.transform(), before);
    }

    void brandAlwaysHasItsSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("64") << 64;
        QTest::newRow("65") << 65;
        QTest::newRow("112") << 112;
    }
    void brandAlwaysHasItsSize()
    {
        QFETCH(int, size);
        const QPixmap pm = brandPixmap(size);
        QCOMPARE(pm.size(), QSize(size, size));
        QVERIFY(!fullyTransparent(pm.toImage()));
    }

    // The program carries its own artwork at both sizes; the drawn mark is
    // only the fallback (its gold centre line at x 32 of the 64 grid).
    void brandIsTheArtwork_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("resource");
        QTest::newRow("window and menus") << 32 << ":/brand/jorv-64.png";
        QTest::newRow("64") << 64 << ":/brand/jorv-64.png";
        QTest::newRow("splash") << 112 << ":/brand/jorv.png";
        QTest::newRow("256") << 256 << ":/brand/jorv.png";
    }
    void brandIsTheArtwork()
    {
        QFETCH(int, size);
        QFETCH(QString, resource);
        const QImage art(resource);
        // A resource that fails to load gives a null image of size 0 x 0, so it is caught here and
        // not as a puzzling pixel difference below.
        QCOMPARE(art.size(), resource.endsWith(QLatin1String("-64.png")) ? QSize(64, 64) : QSize(256, 256));
        const QImage shown = brandPixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Images in different formats do not compare equal, so both sides are brought to one
        // format first.
        QCOMPARE(shown, art.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // The point sits on the fallback's centre line: at size 112 it is x 56, y 52, which is x
        // 32 and about y 30 of the 64 grid.
        const QColor centre = shown.pixelColor(size / 2, size * 30 / 64);
        QVERIFY2(centre != QColor(255, 236, 200) && centre.alpha() == 255, qPrintable(centre.name(QColor::HexArgb)));
    }
};

QTEST_MAIN(TestNamedIcons)
#include "tst_namedicons.moc"
