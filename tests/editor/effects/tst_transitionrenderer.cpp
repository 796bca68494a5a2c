/*
 * Draws transitions between made-up pictures and checks the result in one of four ways: the colour
 * of chosen pixels, a digest of the whole picture, equality with another render, or agreement with
 * a plain reference such as QPainter, atan2 or lround. Most slots build a Transition with
 * record(), pass it to transitionRenderer with two pictures, a progress and a seed, and compare
 * what comes back; a few call the helpers in the transitions namespace directly. A slot with a
 * _data partner runs once for each row of that table. No slot hands a picture to another, so one
 * can be run alone.
 */
#include "editor/effects/afx.h"
#include "editor/effects/transitionkinds.h"
#include "editor/effects/transitionsmattes.h"
#include "editor/effects/transitionrenderer.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <chrono>
#include <future>

using namespace editor;

// The class has no fields; what a slot needs lives in its local variables. Qt Test pairs a table
// with its slot by name, golden_data() with golden(), so the two must be renamed together.
class TestTransitionRenderer : public QObject
{
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void sameBytesForAnyBandCount_data();
    void sameBytesForAnyBandCount();
    void referenceBytes_data();
    void referenceBytes();
    void oddSizeBytes_data();
    void oddSizeBytes();
    void fallbacks();
    void kaleidoFoldsLikeTheAngle();
    void roundingLikeTheLibrary();
    void composeMatchesThePainter();
    void halfAlphaDip();
    void seedsRepeat();
    void shakeRepeatsAndKeepsLevel();
    void kosmosIgnoresSoftness();
    void flipEdgeOnIsEmpty();
    void portalWindowAndGlow();
    void cachesStayBounded();
    void lumaPictureReadAgainWhenMended();
    void lumaFifoDoesNotStall();
};

namespace {

// One flat colour in the format that golden() also demands of the results. fill() takes a plain
// colour and stores it premultiplied, so Qt::transparent gives pixels that are 0 in all channels.
QImage solid(QSize size, QColor c)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(c);
    return out;
}

// The common starting point of the tests: 25 frames long, and with the defaults direction 0, ease
// 0 and softness 10. The colour is left as Transition sets it, so a test that needs one assigns it
// afterwards.
Transition record(const QString &kind, int direction = 0, int ease = 0, int softness = 10)
{
    Transition t;
    t.kind = kind;
    t.length = 25;
    t.direction = direction;
    t.ease = ease;
    t.softness = softness;
    return t;
}

// Reads the pixel at a fraction of the width and height, so one row of the table fits pictures of
// different sizes. u = 0.9 is column 57 at a width of 64 and column 1728 at 1920. The min keeps u
// or v = 1.0 on the last column or row instead of one past it.
QRgb at(const QImage &picture, double u, double v)
{
    return picture.pixel(std::min(int(u * picture.width()), picture.width() - 1),
                         std::min(int(v * picture.height()), picture.height() - 1));
}

} // namespace

// Each row names a kind, a direction and a progress, then the point to look at and the colour it
// must have between a red A and a blue B. The values are streamed in the order of the columns, so
// a new column needs a value in each row, the loops included.
void TestTransitionRenderer::golden_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("v");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<int>("tolerance");

    // Half of 255 is 127.5; mid fixes the result at 127 in both channels, and the dissolve rows
    // allow no tolerance around it.
    const QColor red(255, 0, 0), blue(0, 0, 255), mid(127, 0, 127);
    // The midpoint of linear progress is exact; the ends give the pictures themselves.
    QTest::newRow("dissolve mid") << "dissolve" << 0 << 0.5 << 0.5 << 0.5 << mid << 0;
    QTest::newRow("dissolve start") << "dissolve" << 0 << 0.0 << 0.5 << 0.5 << red << 0;
    QTest::newRow("dissolve end") << "dissolve" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
    // The exact shares would be 249.9 of red and 5.1 of blue. The row asks for 250 and 4, so it
    // pins down the integer rounding of the mix and not just its proportion.
    QTest::newRow("dissolve early") << "dissolve" << 0 << 0.02 << 0.5 << 0.5 << QColor(250, 0, 4) << 0;
    QTest::newRow("dip mid") << "dip" << 0 << 0.5 << 0.3 << 0.7 << QColor(0, 0, 0) << 0;
    // No such kind exists for the renderer, and the luma row below names no picture. Both must
    // come out as the middle of a dissolve.
    QTest::newRow("unknown mid") << "sparkle" << 0 << 0.5 << 0.5 << 0.5 << mid << 0;
    QTest::newRow("luma no picture") << "luma" << 0 << 0.5 << 0.5 << 0.5 << mid << 0;
    // A wipe from the right: B on the right at the middle, A on the left.
    QTest::newRow("wipe left half") << "wipe" << 0 << 0.5 << 0.1 << 0.5 << red << 0;
    QTest::newRow("wipe right half") << "wipe" << 0 << 0.5 << 0.9 << 0.5 << blue << 0;
    QTest::newRow("wipe dir 8") << "wipe" << 8 << 0.5 << 0.9 << 0.5 << blue << 0;
    // With direction 1 the new picture enters from the left: at a quarter of the way, u = 0.1 is
    // already blue while u = 0.9 is still red.
    QTest::newRow("slide mid left") << "slide" << 1 << 0.25 << 0.1 << 0.5 << blue << 0;
    QTest::newRow("slide mid right") << "slide" << 1 << 0.25 << 0.9 << 0.5 << red << 0;
    QTest::newRow("push end") << "push" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
    // Direction 1 closes the shape instead of opening it. The ends must still be whole pictures,
    // so the centre is looked at where the shape shrinks to nothing.
    QTest::newRow("iris closing start") << "iris" << 1 << 0.0 << 0.5 << 0.5 << red << 0;
    QTest::newRow("iris closing end") << "iris" << 1 << 1.0 << 0.5 << 0.5 << blue << 0;
    QTest::newRow("iris open centre") << "iris" << 0 << 0.5 << 0.5 << 0.5 << blue << 0;
    // The opening grows from the centre, so at 0.3 a point close to the corner must still show A.
    QTest::newRow("iris open corner") << "iris" << 0 << 0.3 << 0.01 << 0.02 << red << 0;
    QTest::newRow("barn centre") << "barn" << 0 << 0.5 << 0.5 << 0.5 << blue << 0;
    QTest::newRow("barn side") << "barn" << 0 << 0.5 << 0.02 << 0.5 << red << 0;
    QTest::newRow("box start") << "box" << 0 << 0.0 << 0.5 << 0.5 << red << 0;
    QTest::newRow("box end") << "box" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
    QTest::newRow("box centre first") << "box" << 0 << 0.4 << 0.5 << 0.5 << blue << 0;
    // Reversed, the shape holds A and shrinks: at 0.4 the centre is still red, where the box that
    // opens from the centre is already blue at the same progress.
    QTest::newRow("heart reversed") << "heart" << 1 << 0.4 << 0.5 << 0.5 << red << 0;
    QTest::newRow("stripes end") << "stripes" << 0 << 1.0 << 0.2 << 0.2 << blue << 0;
    QTest::newRow("noise start") << "noise" << 2 << 0.0 << 0.2 << 0.2 << red << 0;
    QTest::newRow("colour wipe band") << "colourWipe" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
    QTest::newRow("zoomOut end") << "zoomOut" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
    QTest::newRow("spin end") << "spin" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
    // The one row with a tolerance: a channel may be off by one level from 127, as averaging
    // neighbours can round differently from a plain mix.
    QTest::newRow("blur mid") << "blur" << 0 << 0.5 << 0.5 << 0.5 << mid << 1;
    // At the middle one set of squares has changed and the other has not. u = 0.01 and u = 0.2 in
    // the same row of squares therefore give opposite pictures.
    QTest::newRow("checker mid even") << "checker" << 0 << 0.5 << 0.01 << 0.05 << blue << 0;
    QTest::newRow("checker mid odd") << "checker" << 0 << 0.5 << 0.2 << 0.05 << red << 0;
    // The later kinds: no distortion at the ends, where the bump is 0.
    for (const char *kind : {"pixelate", "rgbSplit", "swirl", "ripple", "glass", "bulge", "kaleido", "filmDissolve"}) {
        // The outer QByteArray keeps the joined name alive until the statement ends; newRow copies
        // the text, so the pointer need not live longer.
        QTest::newRow(QByteArray(QByteArray(kind) + " start").constData()) << kind << 0 << 0.0 << 0.3 << 0.6 << red << 0;
        QTest::newRow(QByteArray(QByteArray(kind) + " end").constData()) << kind << 0 << 1.0 << 0.3 << 0.6 << blue << 0;
    }
    for (const char *kind : {"kosmosStairs", "kosmosRings", "kosmosSlab", "kosmosBars", "kosmosChain", "kosmosTeeth",
                             "kosmosBubbles", "kosmosBands", "kosmosEclipse", "kosmosWarp", "kosmosNebula"}) {
        QTest::newRow(QByteArray(QByteArray(kind) + " start").constData()) << kind << 1 << 0.0 << 0.3 << 0.6 << red << 0;
        QTest::newRow(QByteArray(QByteArray(kind) + " end").constData()) << kind << 1 << 1.0 << 0.3 << 0.6 << blue << 0;
    }
    // These kinds move or turn the pictures. At progress 0 and 1 a point away from the centre must
    // show the plain picture, with no gap or shading left over; shading would fail the zero
    // tolerance.
    for (const char *kind : {"cube", "flip", "door", "fold", "carousel", "tileFlip", "louvre", "portal"}) {
        QTest::newRow(QByteArray(QByteArray(kind) + " start").constData()) << kind << 1 << 0.0 << 0.3 << 0.6 << red << 0;
        QTest::newRow(QByteArray(QByteArray(kind) + " end").constData()) << kind << 1 << 1.0 << 0.3 << 0.6 << blue << 0;
    }
    QTest::newRow("door nearly open") << "door" << 0 << 0.97 << 0.3 << 0.5 << blue << 0;
    // Black, yet opaque: golden() asks for alpha 255 in each row, so an empty picture would not
    // pass for a dark one.
    QTest::newRow("tvOff mid") << "tvOff" << 0 << 0.5 << 0.5 << 0.5 << QColor(0, 0, 0) << 0;
    // Both pictures count in full at the middle, which gives 255 in red and in blue, where the
    // dissolve has 127 in each.
    QTest::newRow("additive mid") << "additive" << 0 << 0.5 << 0.5 << 0.5 << QColor(255, 0, 255) << 0;
    // Both pictures are in view at once and share the width: at 0.25 the point u = 0.1 lies in the
    // growing B and u = 0.6 in the squeezed A.
    QTest::newRow("stretch squeezed A") << "stretch" << 1 << 0.25 << 0.6 << 0.5 << red << 0;
    QTest::newRow("stretch growing B") << "stretch" << 1 << 0.25 << 0.1 << 0.5 << blue << 0;
    QTest::newRow("slices end") << "slices" << 5 << 1.0 << 0.5 << 0.5 << blue << 0;
    QTest::newRow("slideFade end") << "slideFade" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
    QTest::newRow("quad together end") << "quad" << 1 << 1.0 << 0.2 << 0.2 << blue << 0;
    QTest::newRow("filmStrip end") << "filmStrip" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
    QTest::newRow("lumaFade start") << "lumaFade" << 0 << 0.0 << 0.5 << 0.5 << red << 0;
    QTest::newRow("lumaFade end") << "lumaFade" << 0 << 1.0 << 0.5 << 0.5 << blue << 0;
}

// Draws one row at two sizes of the same 16:9 shape. The expected colour is the same for both, so
// a distance counted in fixed pixels instead of a share of the picture can show up as a difference
// between them.
void TestTransitionRenderer::golden()
{
    QFETCH(QString, kind);
    QFETCH(int, direction);
    QFETCH(double, progress);
    QFETCH(double, u);
    QFETCH(double, v);
    QFETCH(QColor, expected);
    QFETCH(int, tolerance);
    for (const QSize size : {QSize(64, 36), QSize(1920, 1080)}) {
        const QImage out = transitionRenderer(record(kind, direction), solid(size, Qt::red), solid(size, Qt::blue),
                                              progress, 7);
        // Size and format come first because a failed QCOMPARE leaves the slot; the pixel is then
        // read from a picture known to have the expected shape.
        QCOMPARE(out.size(), size);
        QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb p = at(out, u, v);
        const QString got = QStringLiteral("%1x%2: %3,%4,%5,%6")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(qRed(p))
                                .arg(qGreen(p))
                                .arg(qBlue(p))
                                .arg(qAlpha(p));
        // The tolerance covers the three colours but not alpha, which must be exactly 255. The
        // message carries the size and the colour found, as the row's name tells neither.
        QVERIFY2(std::abs(qRed(p) - expected.red()) <= tolerance && std::abs(qGreen(p) - expected.green()) <= tolerance
                     && std::abs(qBlue(p) - expected.blue()) <= tolerance && qAlpha(p) == 255,
                 qPrintable(got));
    }
}

// Three moments for each kind and direction: before, near and after the middle. Equal digests in
// two rows mean equal pictures: blur and pixelate agree at 0.2 and at 0.8, and differ at 0.45. A
// deliberate change to how a kind draws needs new digests for its rows.
void TestTransitionRenderer::referenceBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QByteArray>("digest");
    const auto row = [](const char *kind, int d, double p, const char *digest) {
        // The name is made from the three inputs, such as "portal 2 0.45", so a failure tells what
        // to draw again. Progress is cut to two decimals there, so values that differ further on
        // would share a name.
        QTest::addRow("%s %d %.2f", kind, d, p) << QString::fromLatin1(kind) << d << p << QByteArray(digest);
    };
    // Digests of the whole picture, so faster code must draw the same bytes.
    row("kosmosWarp", 0, 0.2, "0bae0195b187a9a0b5be8191f5610992");
    row("kosmosWarp", 0, 0.45, "91e39474dd60e0a1556e73beceb307c5");
    row("kosmosWarp", 0, 0.8, "e0bd877da60710efdb5f110d1bccc9dc");
    row("kosmosWarp", 1, 0.2, "1c3cdcf2ad09a314758cc1efd2091642");
    row("kosmosWarp", 1, 0.45, "5a1e977ffc76ae556c71778ce3a7c45a");
    row("kosmosWarp", 1, 0.8, "4ae6c8a9f9bc3c06b250a6bb73c554b7");
    row("portal", 0, 0.2, "d152ffed765b72f9e1078c252cdcae77");
    row("portal", 0, 0.45, "ca57aace03f243a1aa99bb2019e1afda");
    row("portal", 0, 0.8, "ff880b6055634160e40fe150e1e2b719");
    row("portal", 1, 0.2, "8aa6ed8fe743fafe6fccc51f3c82cc08");
    row("portal", 1, 0.45, "e5cfa2dad56d3bf50d3c57eea917f5fe");
    row("portal", 1, 0.8, "06d802799c616c08a2f9783baf223536");
    row("portal", 2, 0.2, "f00aa62aff6372bd824cb92af1e6d538");
    row("portal", 2, 0.45, "ab3db4ce5a785d315dc005c9cfc17167");
    row("portal", 2, 0.8, "e5f1e8edd52de82016f911443604cf9f");
    row("portal", 3, 0.2, "b1032f808fc79a91dc4b945f35fad75e");
    row("portal", 3, 0.45, "df33dd6af94eb1ac0862b5a1572b0927");
    row("portal", 3, 0.8, "aa8e4c2c6db777746eea5e8c094e1b10");
    row("crossZoom", 0, 0.2, "74bdbdbacabcf6d6f15a12d412f3be32");
    row("crossZoom", 0, 0.45, "d4d69837c23c5f7d7a885134303b11e2");
    row("crossZoom", 0, 0.8, "60cefe2ec847834be43ce7ea72758eb6");
    row("morph", 0, 0.2, "a6d5bd04df48a074bfb521212ed7a141");
    row("morph", 0, 0.45, "9c10f914c550e8af12f3531230c4989d");
    row("morph", 0, 0.8, "3b8b2e9485cf98fa8e1507cb5baa4b4a");
    row("blur", 0, 0.2, "e15f8ba7ef4f24609e0328458f87467e");
    row("blur", 0, 0.45, "89d10d2546a7d626b478a242df8ec967");
    row("blur", 0, 0.8, "6811a5d2fb3775d5a4f911ab3e84a860");
    row("pixelate", 0, 0.2, "e15f8ba7ef4f24609e0328458f87467e");
    row("pixelate", 0, 0.45, "a357426709a2b4598c5b35093802b692");
    row("pixelate", 0, 0.8, "6811a5d2fb3775d5a4f911ab3e84a860");
    row("spinZoom", 0, 0.2, "8f4aaf514b6b6d1a1f3308fbb52440d6");
    row("spinZoom", 0, 0.45, "b30adb21a87e29e2435cf919cf3e2e0a");
    row("spinZoom", 0, 0.8, "e53bd365c099f7d21595884ed3285d01");
    row("cube", 1, 0.2, "856bbe628526815f7f47af6b63d5cb0e");
    row("cube", 1, 0.45, "04587cc50ff781cb73123d28bfc1f20f");
    row("cube", 1, 0.8, "1593313aab34b75306bf873866c663fa");
    row("swirl", 0, 0.2, "0d67d6dd26d0c9f5fe480b06c6370cbd");
    row("swirl", 0, 0.45, "954edbb123ee98c7a16fa49dbd174cc5");
    row("swirl", 0, 0.8, "12fbff728ea941ef36513fdb81ef5244");
    row("swirl", 1, 0.2, "992fdcc890e3a6df08c4d49281ac5825");
    row("swirl", 1, 0.45, "bd8a5c601f188e800f8dde85bfba74be");
    row("swirl", 1, 0.8, "04bdd3f2545e818204f4b7b3d36c8ed6");
    row("ripple", 0, 0.2, "8f2ffcd7bc48e887626eb6ca5524d167");
    row("ripple", 0, 0.45, "d0304fbeacb744a1670eb871f2200776");
    row("ripple", 0, 0.8, "ba0b4a188f1207db538585da2a2dfa9b");
    row("bulge", 0, 0.2, "8cdc13fb9432cad851006df5f95b5ed8");
    row("bulge", 0, 0.45, "3a5ef058f6b7c1f00b519885b374d1b2");
    row("bulge", 0, 0.8, "91ea78dbbf1ce4d43b782493de366516");
    row("bulge", 1, 0.2, "98462d5066ff5ecdea581bccbf1b8085");
    row("bulge", 1, 0.45, "bc635d8b0e6546fdebf1b351ec25239a");
    row("bulge", 1, 0.8, "e5a7c3a0e4d94d0afaf908b35fb46e6c");
    row("glass", 0, 0.2, "addd5acd89ecb0bf0896cd1c82bab467");
    row("glass", 0, 0.45, "ba76ba9278acb00992e9f4d68c4ea122");
    row("glass", 0, 0.8, "349dd98a6826b0e17fe5b85c6ea69e60");
    row("glass", 1, 0.2, "29bded4e8f935d6e939c9cebc15bcc66");
    row("glass", 1, 0.45, "9608318a5ff0e3877135b74a8b6a6d74");
    row("glass", 1, 0.8, "5c7ce501068140653bbaeabe5ef5651d");
    row("glass", 2, 0.2, "848acccf9a6629bdd2745844685f42f3");
    row("glass", 2, 0.45, "c2b7536a54a5d857fbc98bd803b3e530");
    row("glass", 2, 0.8, "c01d49067dd484da1aafe8dc208fdad1");
    row("kaleido", 0, 0.2, "18b8ad57e0b5a2907b8cb1827d7dec88");
    row("kaleido", 0, 0.45, "ad6d3120b10f729567c3b2aea2f6eda0");
    row("kaleido", 0, 0.8, "f7bbdfac4c159bf71eaf99593e97a986");
    row("kaleido", 1, 0.2, "49eb7def9c46a93fc72ff53790719f22");
    row("kaleido", 1, 0.45, "bda64331eaadc486a524b40f1726c7a3");
    row("kaleido", 1, 0.8, "c10bf0494f5e3d1c86dca3768b7ef7e5");
    row("kaleido", 2, 0.2, "5cdeea01809e85ecd9a60e024fcf78f6");
    row("kaleido", 2, 0.45, "be3a19b2fc796c2b53924c3ff061f185");
    row("kaleido", 2, 0.8, "55f4c5ad0db246d3c796dd5cb0da5359");
    row("colourWipe", 0, 0.2, "09e7969869fd3906c5b1c35e44611e56");
    row("colourWipe", 0, 0.45, "94b0aa19b0b3e111111a776cc0c718f6");
    row("colourWipe", 0, 0.8, "1dfc7323d2df9bd8de9af51c8005c677");
    row("colourWipe", 5, 0.2, "c01325c9995f33c197243c18d161763b");
    row("colourWipe", 5, 0.45, "1c0df212bfdd9e02a3087d16cb04cf43");
    row("colourWipe", 5, 0.8, "5e498b23cad1f0a05df219bff50d7ab4");
    row("roll", 0, 0.2, "4e8abf5bd45a81b8d1634336429faf65");
    row("roll", 0, 0.45, "fad20f796ba7940537d3e42cf5448248");
    row("roll", 0, 0.8, "b650599fb7da9090d819f664443a52b0");
    row("shake", 0, 0.2, "4a1d047cb21a75e6eef9aec166c96b11");
    row("shake", 0, 0.45, "ee7257cdf9ae9efc58731e207d2652d8");
    row("shake", 0, 0.8, "8c9bf9c5c67265a845b50ca1fb7f453e");
    row("spin", 0, 0.2, "84fcef455a56ae54b362f805a7d996b3");
    row("spin", 0, 0.45, "0e8e5970a7e3ee11251c0bb76175dd15");
    row("spin", 0, 0.8, "abab1e543932e7902b15efa560cf10b2");
    row("zoomIn", 0, 0.2, "b72f9906ded0f898944097d348f460a9");
    row("zoomIn", 0, 0.45, "4509a237c6bcbef8ac01638bf8d2d35a");
    row("zoomIn", 0, 0.8, "f5c2c82df789bde42039b6e0ebb294ad");
    row("slideFade", 0, 0.2, "0ef248e458b417b9be28ff4a61bf7ad9");
    row("slideFade", 0, 0.45, "6943ba0c633a9ff1bdde3305a1df499d");
    row("slideFade", 0, 0.8, "214bd415e9769017c916d3295efd6f4d");
    row("flip", 0, 0.2, "e8aac9a66b3784eb10816bc4441e1f96");
    row("flip", 0, 0.45, "601a1322ebf549ef57505fed323304d4");
    row("flip", 0, 0.8, "2f62639f6a4ae53a9a2f28d972c2cd2e");
    row("door", 0, 0.2, "ebc52a9c1a786d44250f5abf7b008819");
    row("door", 0, 0.45, "98637735eba047b16eec4d9d352f9836");
    row("door", 0, 0.8, "a3a2610e38bdd07a22e3c9612c4af638");
    row("fold", 0, 0.2, "09ccced7855447e28b8b605c4bb252c4");
    row("fold", 0, 0.45, "a66db784d0bd4c14f0ba23b207255415");
    row("fold", 0, 0.8, "6811a5d2fb3775d5a4f911ab3e84a860");
    row("tileFlip", 0, 0.2, "e15f8ba7ef4f24609e0328458f87467e");
    row("tileFlip", 0, 0.45, "096bc5a244110b42c2fd6a84ea9eb6f2");
    row("tileFlip", 0, 0.8, "6811a5d2fb3775d5a4f911ab3e84a860");
    row("louvre", 1, 0.2, "e15f8ba7ef4f24609e0328458f87467e");
    row("louvre", 1, 0.45, "88dd915b5858fc2b617a84d91557fc4f");
    row("louvre", 1, 0.8, "6811a5d2fb3775d5a4f911ab3e84a860");
    row("carousel", 0, 0.2, "3759c4f88e09dc6a3c5fd4f30bba42c9");
    row("carousel", 0, 0.45, "5f5b839f3b8e0cc709d93809b84f9f73");
    row("carousel", 0, 0.8, "53bb11b62bd4c3ea001a32d4c1640fd5");
    row("filmDissolve", 0, 0.2, "ad251eef8b5791083eb3ff1580b696c5");
    row("filmDissolve", 0, 0.45, "15f4a77b810897d08aee251d8e08c03c");
    row("filmDissolve", 0, 0.8, "1f6bb7ef55331e87c132f00324ee9da0");
    row("ink", 0, 0.2, "b9109ac974350d36cf47d9107f8279e6");
    row("ink", 0, 0.45, "395aa9c51f0f7196f9dd1ba937cc8253");
    row("ink", 0, 0.8, "da174f15c03d614777688d407d91bc93");
    row("burn", 0, 0.2, "d215cc605206c654c84ebbfd9ec7656f");
    row("burn", 0, 0.45, "d410ab339a95c790a1d3ae7efdce6b95");
    row("burn", 0, 0.8, "51f6cb8ef9a27a1214fa9121c180b297");
    row("kosmosBubbles", 0, 0.2, "993fb701a0ccfcb2e01dfcbc6e29951e");
    row("kosmosBubbles", 0, 0.45, "e118bcf9419ee303619914f294797e7d");
    row("kosmosBubbles", 0, 0.8, "492eae81b77ca2869534ce68c465f461");
    row("kosmosNebula", 0, 0.2, "6c0fa299272c63a0b510f1bb3e329b5d");
    row("kosmosNebula", 0, 0.45, "782625c55d1862ce8749a17da36482ff");
    row("kosmosNebula", 0, 0.8, "29066d8b1751c95261af3d72858fa52f");
    row("rings", 0, 0.2, "1f2388ef2bc9d5530757fb1619807d9a");
    row("rings", 0, 0.45, "78fe9e6ecfe8906582e8edebaa609e24");
    row("rings", 0, 0.8, "85eabba203442556326e145f35cca810");
    row("hexagons", 0, 0.2, "62c9c0260e9fb5c05bd959854dc9b4bd");
    row("hexagons", 0, 0.45, "070d91909301eb65633aeff777683a30");
    row("hexagons", 0, 0.8, "d6953164bd1f671a78e310e4c3c65590");
    row("noise", 0, 0.2, "5b99cb0c444bb928d49d4bcd321ac650");
    row("noise", 0, 0.45, "962a089fc16138f259ae34e820bee1cd");
    row("noise", 0, 0.8, "ad118fc459747f39ca089b29d7746134");
    row("kosmosStairs", 0, 0.2, "a60afb42bb40f426d1bdcb6128b997ad");
    row("kosmosStairs", 0, 0.45, "34abc609f637bc7a83e8fad9d05a5536");
    row("kosmosStairs", 0, 0.8, "fe7b877a5052529efcd6f97b27177187");
    row("whip", 0, 0.2, "9780642c8c82bab1beffab3f94c4488d");
    row("whip", 0, 0.45, "e4f9e6567d23271f2c1b342e73131331");
    row("whip", 0, 0.8, "e303902eafc06bffe97dcafaec6df019");
    row("filmStrip", 0, 0.2, "884c0c78fa877c84c071e7a666495a4e");
    row("filmStrip", 0, 0.45, "1419eb73eb192d53d75e7414ae937824");
    row("filmStrip", 0, 0.8, "dacad1a4214f1864cf587e7188160a44");
}

// Draws two patterned pictures and compares the MD5 of the result with the row. The digest says
// that some byte changed, not where, so a failure has to be looked into by drawing the picture.
void TestTransitionRenderer::referenceBytes()
{
    QFETCH(QString, kind);
    QFETCH(int, direction);
    QFETCH(double, progress);
    QFETCH(QByteArray, digest);
    // The digests hold for this size alone.
    const QSize size(320, 180);
    QImage a(size, QImage::Format_ARGB32_Premultiplied), b(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The products wrap at 256 and give sharp steps: red of A is 255 at x = 51 and 4 at x
            // = 52. A shift by one pixel therefore changes many bytes, which flat pictures would
            // hide. qRgb sets alpha to 255, so the values are the same premultiplied or not.
            a.setPixel(x, y, qRgb((x * 5) & 255, (y * 3) & 255, (x ^ y) & 255));
            b.setPixel(x, y, qRgb((x * y) & 255, 255 - (x & 255), (y * 7) & 255));
        }
    // Ease 3, softness 30, the colour below and seed 99 are all inputs to the digests. Changing
    // one of them can make the rows of the table stale even though the renderer is unchanged.
    Transition t = record(kind, direction, 3, 30);
    t.color = QColor(232, 170, 60);
    const QImage out = transitionRenderer(t, a, b, progress, 99);
    // Hashes the pixels as they lie in memory, row after row. Four bytes a pixel leave no padding
    // at the ends of rows, so 320 x 180 gives 230400 bytes that are all picture. The byte order of
    // the machine is part of the digest too.
    const QByteArray got = QCryptographicHash::hash(
        QByteArrayView(out.constBits(), out.sizeInBytes()), QCryptographicHash::Md5).toHex();
    QCOMPARE(got, digest);
}

// One moment for each row, as the progress is fixed in oddSizeBytes(); the name therefore holds
// just the kind and the direction.
void TestTransitionRenderer::oddSizeBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QByteArray>("digest");
    // Odd sizes: the middle rows and columns of the mirrored maps and the
    // ends of rows that wide steps leave.
    const auto row = [](const char *kind, int d, const char *digest) {
        QTest::addRow("%s %d", kind, d) << QString::fromLatin1(kind) << d << QByteArray(digest);
    };
    row("swirl", 0, "920fa6620c98004242f101b4046d3b34");
    row("ripple", 0, "929ee6c961fd2b37aaafa6f61e6dd004");
    row("bulge", 1, "bdf3b20fdb4eb79ee0e39bf99c73a82d");
    row("kaleido", 2, "d771c9e232c7320937fcfa7d4d185964");
    row("glass", 0, "84ff001c71ea1d8024f2dfed63d6bd09");
    row("cube", 0, "231f83ff2385cc1c1ea96e7649e36194");
    row("door", 1, "c1d96a897ac93263eadf23c699b48f72");
    row("tileFlip", 0, "0259678565f4147522326b3e26a2ccef");
    row("tileFlip", 5, "ab95f0d1e04d23af040e4eb805765af8");
    row("louvre", 1, "6386e5d0285e734a28f6e7ffbc9100cb");
    row("roll", 1, "bfe4a58851b8dd3cd8f28f975f8fe66d");
    row("spin", 0, "6c56a8545399b26289a618fbdc574619");
    row("portal", 1, "a1a718a74a0f49a45b0b1c0de9574e01");
    row("portal", 0, "a639fd97fe11d1eee04fc9334355cd9a");
    row("zoomIn", 0, "3fd7d3b14c3da99c3b139daa83635a28");
    row("crossZoom", 0, "0cbad4451685d5e35570c4ac8335a0db");
    row("blur", 0, "0bc623dc8033bd76006ea8a0657a290f");
    row("kosmosWarp", 0, "110cab69ed3a07e39b28a469fe00e3c1");
    row("kosmosWarp", 1, "09178866ccfb39282dfdedd6319ef23b");
    row("colourWipe", 0, "746c293da158c35102d0a2a4ae2c3f66");
    row("kosmosBubbles", 1, "8e8c0793523b9911dd063deaf5fdc32d");
    row("ink", 0, "a1f218bddcdd920a246fba392aa76cc4");
}

void TestTransitionRenderer::oddSizeBytes()
{
    QFETCH(QString, kind);
    QFETCH(int, direction);
    QFETCH(QByteArray, digest);
    // Both sides are odd, so the centre falls inside a pixel: 333 / 2 = 166.5. A row leaves 1
    // pixel after steps of 4 and 5 pixels after steps of 8, so code that works on several pixels
    // at a time must also finish the rest.
    const QSize size(333, 187);
    QImage a(size, QImage::Format_ARGB32_Premultiplied), b(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The same patterns as in referenceBytes(), written out again. The two tables depend
            // on their own copy, so a change here leaves the other digests valid.
            a.setPixel(x, y, qRgb((x * 5) & 255, (y * 3) & 255, (x ^ y) & 255));
            b.setPixel(x, y, qRgb((x * y) & 255, 255 - (x & 255), (y * 7) & 255));
        }
    Transition t = record(kind, direction, 3, 30);
    t.color = QColor(232, 170, 60);
    // Shortly before the middle, where both pictures or a strong distortion can be in play.
    const QImage out = transitionRenderer(t, a, b, 0.43, 99);
    const QByteArray got = QCryptographicHash::hash(
        QByteArrayView(out.constBits(), out.sizeInBytes()), QCryptographicHash::Md5).toHex();
    QCOMPARE(got, digest);
}

// The rows come from the list of kinds itself, so a kind added there is tested here without an
// edit.
void TestTransitionRenderer::sameBytesForAnyBandCount_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : Transitions::kinds())
        QTest::newRow(kind.toLatin1().constData()) << kind;
}

// Every kind draws band by band: the bytes do not depend on the band count.
void TestTransitionRenderer::sameBytesForAnyBandCount()
{
    QFETCH(QString, kind);
    // 1080 rows do not divide evenly by 16, so sixteen bands cannot all have the same height.
    const QSize size(1920, 1080);
    // Flat colours alone would hide a band that samples the wrong place. A gets a coloured row at
    // every 7th line and B a coloured column at every 11th, so errors along either axis can show.
    QImage a = solid(size, QColor(200, 40, 10));
    QImage b = solid(size, QColor(10, 90, 220));
    // Structure, so moves and samplings show.
    for (int y = 0; y < size.height(); y += 7)
        for (int x = 0; x < size.width(); ++x)
            a.setPixel(x, y, qRgb(x & 255, y & 255, 128));
    for (int x = 0; x < size.width(); x += 11)
        for (int y = 0; y < size.height(); ++y)
            b.setPixel(x, y, qRgb(255, x & 255, y & 255));
    Transition t = record(kind, 1, 3, 30);
    t.color = QColor(232, 170, 60);
    // The two ends, the exact middle and one uneven value, since a kind may take another path
    // through its code at each.
    for (double progress : {0.0, 0.37, 0.5, 1.0}) {
        QImage one, many;
        {
            // Each render has its own block, so the first band count object is destroyed before
            // the second is made and the two settings never overlap.
            afx::ScopedBandCount bands(1);
            one = transitionRenderer(t, a, b, progress, 1234);
        }
        {
            afx::ScopedBandCount bands(16);
            many = transitionRenderer(t, a, b, progress, 1234);
        }
        // Compares size, format and pixels. The message adds the progress because the row's name
        // holds just the kind.
        QVERIFY2(one == many, qPrintable(QStringLiteral("progress %1").arg(progress)));
    }
}

// The one-pass matte join gives the bytes of the painter's three passes.
void TestTransitionRenderer::composeMatchesThePainter()
{
    // The width of 256 gives one column to each matte value from 0 to 255; see the ramp below.
    const QSize size(256, 64);
    QImage a(size, QImage::Format_ARGB32_Premultiplied), b(size, QImage::Format_ARGB32_Premultiplied),
        m(size, QImage::Format_ARGB32_Premultiplied);
    // A fixed start makes the random pictures the same in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. The
        // low bits of such a sequence repeat quickly, the lowest just alternates, so the shift
        // drops eight of them before the callers mask the rest.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto premultiplied = [&] {
        const uint32_t alpha = next() & 255;
        // qPremultiply keeps each colour at or below alpha, which the painter's modes expect of
        // this format. The order in which the three colours are drawn is up to the compiler; it
        // does not matter, as both sides of the comparison start from the same pictures.
        return qPremultiply(qRgba(int(next() & 255), int(next() & 255), int(next() & 255), int(alpha)));
    };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            reinterpret_cast<QRgb *>(a.scanLine(y))[x] = premultiplied();
            reinterpret_cast<QRgb *>(b.scanLine(y))[x] = premultiplied();
            // The first four rows hold each matte value from 0 to 255 once, each time against
            // other random pixels; the rows below are random throughout. A rounding error at a
            // single matte value is thus sure to be given a chance to show.
            const uint32_t g = y < 4 ? uint32_t(x) : next() & 255;
            // The matte is white premultiplied by g, the same byte four times: g = 128 gives
            // 0x80808080. The painter reads its alpha.
            reinterpret_cast<QRgb *>(m.scanLine(y))[x] = (g << 24) | (g << 16) | (g << 8) | g;
        }
    // Copies, since the painters write into them and a and b are needed unchanged for the call
    // under test.
    QImage expected = a.copy(), masked = b.copy();
    {
        QPainter p(&expected);
        // The reference in three steps: DestinationOut keeps A where the matte is empty,
        // DestinationIn keeps B where it is full, and Plus adds the two. For a matte value of 51,
        // a fifth of 255, A counts for four fifths and B for one. Each step rounds by itself, and
        // the single pass must reproduce that.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.drawImage(0, 0, m);
        QPainter q(&masked);
        q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        q.drawImage(0, 0, m);
        // The second painter is closed before the first one reads its picture. The end of the
        // block closes the first, so expected is finished when it is compared.
        q.end();
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(0, 0, masked);
    }
    QCOMPARE(transitions::composeWithMatte(a, b, m), expected);

    // The one-pass field join equals the join with the scaled field matte.
    const QSize ws(100, 30);
    // One value for each cell of a grid of 100 x 30, coarser than the picture. The ratios to 256 x
    // 64 are not whole numbers, so scaling has to blend between cells.
    transitions::Field field(size_t(ws.width()) * size_t(ws.height()));
    for (float &v : field)
        v = float(next() & 1023) / 1023.f;
    for (double x : {0.0, 0.3, 0.77, 1.0}) {
        // An invalid colour means that B is the picture passed in. The right side takes the long
        // way, building the matte from the field first and joining afterwards.
        QCOMPARE(transitions::composeWithField(a, b, QColor(), field, ws, x, 0.05),
                 transitions::composeWithMatte(a, b, transitions::matteFromField(field, ws, size, x, 0.05)));
        // The other form: no picture for B but a valid colour. It must equal a join with a whole
        // picture filled with that colour.
        QCOMPARE(transitions::composeWithField(a, QImage(), QColor(232, 170, 60), field, ws, x, 0.05),
                 transitions::composeWithMatte(a, transitions::filledPicture(size, QColor(232, 170, 60)),
                                               transitions::matteFromField(field, ws, size, x, 0.05)));
    }
}

// Checks what is drawn when pictures are missing or differ in size, progress is out of range, or
// the kind cannot be drawn as asked.
void TestTransitionRenderer::fallbacks()
{
    const QSize size(64, 36);
    const QImage a = solid(size, Qt::red), b = solid(size, Qt::blue);
    // Both null: nothing to draw.
    QVERIFY(transitionRenderer(record("dissolve"), QImage(), QImage(), 0.5, 0).isNull());
    // B null: the frame keeps A's size and runs against transparency.
    const QImage gone = transitionRenderer(record("dissolve"), solid(QSize(1920, 1080), Qt::red), QImage(), 1.0, 0);
    QCOMPARE(gone.size(), QSize(1920, 1080));
    // At progress 1 nothing of A is left, and the absent B counts as transparent, so alpha is 0
    // even though A is opaque red.
    QCOMPARE(qAlpha(gone.pixel(960, 540)), 0);
    // A of another size is stretched to B's.
    const QImage stretched = transitionRenderer(record("dissolve"), solid(QSize(32, 18), Qt::red), b, 0.0, 0);
    QCOMPARE(stretched.size(), size);
    // The far corner lies outside A's own 32 x 18 pixels. It is red if A was stretched to 64 x 36,
    // and would not be if A had just been placed at the top left.
    QCOMPARE(stretched.pixel(63, 35), qRgb(255, 0, 0));
    // Progress is clamped.
    QCOMPARE(transitionRenderer(record("wipe"), a, b, -0.3, 0), transitionRenderer(record("wipe"), a, b, 0, 0));
    QCOMPARE(transitionRenderer(record("wipe"), a, b, 1.7, 0), transitionRenderer(record("wipe"), a, b, 1, 0));
    // An unknown kind and a luma without a readable picture draw the dissolve.
    Transition luma = record("luma");
    luma.image = QStringLiteral("/no/such/picture.png");
    // Several moments, since a wrong fallback could agree with the dissolve at a single one.
    for (double p : {0.1, 0.5, 0.8}) {
        const QImage dissolve = transitionRenderer(record("dissolve"), a, b, p, 0);
        QCOMPARE(transitionRenderer(record("zap"), a, b, p, 0), dissolve);
        QCOMPARE(transitionRenderer(luma, a, b, p, 0), dissolve);
    }
}

// The folding by turns and reflections takes the pixel the angle formula
// names but where rounding puts a source point on the other side of a pixel
// edge (turns of whole wedges land on edges everywhere, so none are asked).
void TestTransitionRenderer::kaleidoFoldsLikeTheAngle()
{
    // One odd and one even side: the centre is at 160.5 across, within a pixel, and at 90 down, on
    // an edge between two.
    const QSize size(321, 180);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 255, y, (x * 7 + y * 3) & 255));
    for (int n : {4, 6, 8})
        for (double rho : {0.37, 1.2, 0.9 * M_PI / 2}) {
            // n is the number of wedges around the centre and rho the angle the picture is turned
            // by. The loop below works out each source pixel with atan2 and compares.
            const QImage got = transitions::kaleidoPicture(picture, n, rho);
            const double omega = 2 * M_PI / n, w = size.width(), h = size.height();
            int differ = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) {
                    const double X = x - w / 2, Y = y - h / 2, D = std::hypot(X, Y);
                    // fmod keeps the sign of its first operand, so negative angles need one omega
                    // added. With n = 4, omega is 1.571: an angle of -2 turned by 0.37 is -1.63,
                    // fmod leaves -0.059, and adding omega gives 1.512. That lies beyond half a
                    // wedge, 0.785, so it is mirrored back to 0.059.
                    double beta = std::fmod(std::atan2(Y, X) + rho, omega);
                    if (beta < 0)
                        beta += omega;
                    if (beta > omega / 2)
                        beta = omega - beta;
                    // Folding keeps the distance from the centre but changes the direction, so a
                    // point can land outside. A corner is about 184 pixels away; turned to angle 0
                    // it would ask for column 344, and the clamp takes 320.
                    const int sx = std::clamp(int(std::cos(beta) * D + w / 2), 0, size.width() - 1);
                    const int sy = std::clamp(int(std::sin(beta) * D + h / 2), 0, size.height() - 1);
                    differ += got.pixel(x, y) != picture.pixel(sx, sy);
                }
            // Allows one pixel in 10000 for the rounding at pixel edges: 321 x 180 is 57780
            // pixels, and the integer division gives at most 5.
            QVERIFY2(differ <= size.width() * size.height() / 10000,
                     qPrintable(QStringLiteral("n %1 rho %2: %3 differ").arg(n).arg(rho).arg(differ)));
        }
}

// The inline rounding and floor give the library's results, halves and
// their nearest neighbours included.
void TestTransitionRenderer::roundingLikeTheLibrary()
{
    for (int k = -300; k <= 4096; ++k) {
        for (double x : {k + 0.5, double(k), k + 0.25}) {
            // The neighbours are the nearest doubles below and above. Just below 0.5 is the hard
            // one: adding 0.5 to it rounds up to 1.0, so a plain floor(y + 0.5) gives 1 where
            // lround gives 0.
            for (double y : {std::nextafter(x, -1e9), x, std::nextafter(x, 1e9)}) {
                QCOMPARE(transitions::floorOf(y), std::floor(y));
                // Below zero the two rules part: lround takes -2.5 away from zero to -3, half up
                // gives -2. The comparison is therefore made from 0 upwards, while floorOf is
                // checked for negatives as well.
                if (y < 0)
                    continue;
                QCOMPARE(long(transitions::roundedHalfUp(y)), std::lround(y));
            }
        }
    }
}

// The middle of a dip shows the dip colour alone. With a colour of alpha 128 the result must be
// half transparent too, not laid over A or B: a green of 0 shows that nothing of A shines through.
void TestTransitionRenderer::halfAlphaDip()
{
    Transition t = record("dip");
    t.color = QColor(255, 0, 0, 128);
    const QImage out = transitionRenderer(t, solid(QSize(64, 36), Qt::green), solid(QSize(64, 36), Qt::blue), 0.5, 0);
    const QRgb p = out.pixel(10, 10);
    QCOMPARE(qAlpha(p), 128);
    QCOMPARE(qGreen(p), 0);
    // Full red at alpha 128 is stored as 255 * 128 / 255 = 128.
    QCOMPARE(qRed(p), 128); // premultiplied
}

void TestTransitionRenderer::seedsRepeat()
{
    const QSize size(320, 180);
    QImage a = solid(size, Qt::red);
    // A white diagonal, starting again at the top after column 179. On a flat red picture blocks
    // moved sideways would look the same as blocks left in place.
    for (int x = 0; x < size.width(); ++x)
        a.setPixel(x, x % size.height(), qRgb(255, 255, 255));
    const QImage b = solid(size, Qt::blue);
    const QImage first = transitionRenderer(record("glitch"), a, b, 0.4, 99);
    QCOMPARE(transitionRenderer(record("glitch"), a, b, 0.4, 99), first);
    // Without this line a renderer that ignored the seed would pass the one above.
    QVERIFY(transitionRenderer(record("glitch"), a, b, 0.4, 100) != first);
    // The blocks do not depend on the seed.
    QCOMPARE(transitionRenderer(record("blocks"), a, b, 0.4, 1), transitionRenderer(record("blocks"), a, b, 0.4, 2));
}

void TestTransitionRenderer::shakeRepeatsAndKeepsLevel()
{
    const QSize size(320, 180);
    QImage a = solid(size, Qt::red);
    for (int y = 0; y < size.height(); ++y)
        a.setPixel(160, y, qRgb(255, 255, 255)); // a vertical line: moves only sideways
    const QImage b = solid(size, Qt::blue);
    // Two separate renders with the same seed must agree, so nothing may be carried over from one
    // call to the next.
    QCOMPARE(transitionRenderer(record("shake", 1), a, b, 0.3, 5), transitionRenderer(record("shake", 1), a, b, 0.3, 5));
    // Another seed must move the line differently. This guards against a shake that repeats just
    // because it does not use the seed.
    QVERIFY(transitionRenderer(record("shake", 0), a, b, 0.3, 5) != transitionRenderer(record("shake", 0), a, b, 0.3, 6));
}

void TestTransitionRenderer::kosmosIgnoresSoftness()
{
    const QSize size(160, 90);
    const QImage a = solid(size, Qt::red), b = solid(size, Qt::blue);
    for (const char *kind : {"kosmosBands", "kosmosEclipse", "kosmosWarp"}) {
        // The two records differ in softness alone, at 0 and at 100, so any difference between the
        // pictures would come from it.
        Transition soft = record(kind, 0, 0, 0), hard = record(kind, 0, 0, 100);
        soft.color = hard.color = QColor(30, 185, 160);
        QCOMPARE(transitionRenderer(soft, a, b, 0.4, 3), transitionRenderer(hard, a, b, 0.4, 3));
    }
    // Bands of a grey colour: the following bands are the colour lightened.
    Transition grey = record("kosmosBands", 1);
    // lighter(150) raises the brightness by half: grey 100 becomes 150 in each channel.
    grey.color = QColor(100, 100, 100);
    const QImage mid = transitionRenderer(grey, a, b, 0.5, 0);
    QSet<QRgb> colours;
    // Gathers the colours along the middle row. The test asks whether the lighter grey occurs at
    // all and not where, so it does not depend on the exact edges of the bands.
    for (int x = 0; x < size.width(); ++x)
        colours.insert(mid.pixel(x, 45));
    QVERIFY(colours.contains(QColor(100, 100, 100).lighter(150).rgb()));
}

void TestTransitionRenderer::flipEdgeOnIsEmpty()
{
    const QSize size(160, 90);
    // With ease 0, progress 0.5 is exactly the quarter turn where the picture is seen from its
    // edge. Neither side has any width then, so each pixel must be transparent, not black.
    const QImage out = transitionRenderer(record("flip"), solid(size, Qt::red), solid(size, Qt::blue), 0.5, 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(qAlpha(out.pixel(x, y)), 0);
    // Direction 1 turns the cube the other way from direction 0.
    QVERIFY(transitionRenderer(record("cube", 0), solid(size, Qt::red), solid(size, Qt::blue), 0.3, 0)
            != transitionRenderer(record("cube", 1), solid(size, Qt::red), solid(size, Qt::blue), 0.3, 0));
}

void TestTransitionRenderer::portalWindowAndGlow()
{
    const QSize size(320, 180);
    const QImage a = solid(size, Qt::red), b = solid(size, Qt::blue);
    // Softness 0 keeps blurred edges from reaching the pixels that are read below.
    Transition plain = record("portal", 0, 0, 0);
    // A copy, so that the glow colour is the sole difference between the two.
    Transition glowing = plain;
    glowing.color = QColor(255, 196, 90);
    const QImage early = transitionRenderer(plain, a, b, 0.3, 0);
    // Through the built-in window B shows in the middle while A frames it.
    QCOMPARE(early.pixel(160, 90), qRgb(0, 0, 255));
    // Close to the corner, outside the window at this stage, A is still in view.
    QCOMPARE(early.pixel(5, 5), qRgb(255, 0, 0));
    QVERIFY(transitionRenderer(glowing, a, b, 0.3, 0) != early);
    // A window picture of the clip: a small square at the left.
    QImage window = solid(size, Qt::transparent);
    // An opaque square of 20 x 20 centred near (30, 90), far from the middle of the picture.
    // Everything else is transparent; the opaque part is what counts as window.
    for (int y = 80; y < 100; ++y)
        for (int x = 20; x < 40; ++x)
            window.setPixel(x, y, qRgba(255, 255, 255, 255));
    // The window picture is the optional last argument. A result equal to early would mean that it
    // was not used.
    QVERIFY(transitionRenderer(plain, a, b, 0.3, 0, window) != early);
    // A window with nothing in it cuts at the middle of the flight.
    QCOMPARE(transitionRenderer(plain, a, b, 0.3, 0, solid(size, Qt::transparent)).pixel(160, 90), qRgb(255, 0, 0));
}

void TestTransitionRenderer::cachesStayBounded()
{
    const QImage a = solid(QSize(64, 36), Qt::red), b = solid(QSize(64, 36), Qt::blue);
    // 120 directions ask for more different patterns than the bound of 97 allows, so a cache that
    // kept one for each direction without dropping any would fail.
    for (int d = 0; d < 120; ++d)
        transitionRenderer(record("rings", d), a, b, 0.5, 0);
    QVERIFY(transitions::patternFieldCount() <= 97);
    // At least one entry must remain; otherwise the upper bound would also be met by a cache that
    // stores nothing.
    QVERIFY(transitions::patternFieldCount() >= 1);
    QTemporaryDir dir;
    // Twelve files against a bound of nine. Each has its own path and its own grey, from 0 up to
    // 11 * 20 = 220, and is saved before the renderer is asked to read it.
    for (int i = 0; i < 12; ++i) {
        const QString path = dir.filePath(QStringLiteral("g%1.png").arg(i));
        solid(QSize(8, 8), QColor(i * 20, i * 20, i * 20)).save(path);
        Transition t = record("luma");
        t.image = path;
        transitionRenderer(t, a, b, 0.5, 0);
    }
    QVERIFY(transitions::lumaPictureCount() <= 9);
}

// Keyed by the file's time and size: a mended picture is read again.
void TestTransitionRenderer::lumaPictureReadAgainWhenMended()
{
    // Both pictures are saved under the same path, so the path alone cannot tell them apart.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("luma.png"));
    const QSize size(64, 36);
    const QImage a = solid(size, Qt::red), b = solid(size, Qt::blue);
    Transition t = record("luma");
    t.image = path;
    solid(QSize(4, 4), Qt::black).save(path); // all dark: changes at once
    // This render must come before the second save: it is what makes the renderer read, and
    // possibly keep, the dark picture.
    QCOMPARE(transitionRenderer(t, a, b, 0.3, 0).pixel(5, 5), qRgb(0, 0, 255));
    // Two saves can follow each other so quickly that the file time does not change. The larger
    // picture makes the length of the file differ as well.
    QImage white(QSize(40, 40), QImage::Format_RGB32);
    white.fill(Qt::white);
    white.setPixel(0, 0, qRgb(250, 250, 250)); // another size on disk
    white.save(path);
    // Bright parts change late, so at 0.3 an almost white picture still shows A. Blue here would
    // mean that the dark picture was used again.
    QCOMPARE(transitionRenderer(t, a, b, 0.3, 0).pixel(5, 5), qRgb(255, 0, 0));
}

// A pipe that nobody writes to makes a plain open for reading wait without end. The renderer has
// to notice that the path is no ordinary file and draw the dissolve.
void TestTransitionRenderer::lumaFifoDoesNotStall()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe.png"));
    // mkfifo returns 0 on success; a failure ends the test here, before a render that would prove
    // nothing.
    QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    Transition t = record("luma");
    t.image = path;
    const QImage a = solid(QSize(64, 36), Qt::red), b = solid(QSize(64, 36), Qt::blue);
    // launch::async forces a thread of its own. A deferred call would not start until get(), and
    // wait_for would report deferred instead of ready. The captured references stay valid because
    // the result is fetched before the slot ends.
    auto done = std::async(std::launch::async, [&] { return transitionRenderer(t, a, b, 0.5, 0); });
    QCOMPARE(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    QCOMPARE(done.get(), transitionRenderer(record("dissolve"), a, b, 0.5, 0));
}

// Runs without a display: QImage, and QPainter drawing on a QImage, need no window system here.
QTEST_GUILESS_MAIN(TestTransitionRenderer)
#include "tst_transitionrenderer.moc"
