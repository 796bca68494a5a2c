// Text clips: letters shown, look names, the flat and solid looks, a text
// design inside a clip, and every look drawing something.
#include "editor/graphics/titles/titles.h"

#include "common/fontfallback.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/animation.h"
#include "inkmeasure.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

using namespace editor;

namespace {

const QSize kSize(640, 360);

// Fixes the font as well as the words, so the measured sizes do not hang on a default font. Tests
// pass depth 0 to get a picture without the side walls or the long shadow.
Animation textClip(const QString &words, int style = 0, double size = 120, double depth = 24)
{
    Animation fx;
    fx.text = words;
    fx.font = QStringLiteral("DejaVu Sans");
    fx.style = style;
    fx.params[TextSize].value = size;
    fx.params[TextDepth].value = depth;
    return fx;
}

} // namespace

// Calls the painters directly, without a project or the program. Pictures are judged by how much
// ink they hold, where its box ends, or against a second render, not against stored images.
class TestTitles : public QObject
{
    Q_OBJECT
private slots:
    void shown_data();
    void shown();
    void lookNames_data();
    void lookNames();
    void revealNothing();
    void everyLookDraws();
    void floatingShadowWithoutDepth();
    void longShadowReach();
    void designInsideAClip();
    void solidLook();
    void previewDraws();
    void hugePicturesLeftOut();
};

void TestTitles::shown_data()
{
    QTest::addColumn<double>("reveal");
    QTest::addColumn<int>("shown");
    QTest::newRow("40 of five") << 40.0 << 2;
    // Half of five is 2.5 and counts as 3, so a part of a letter is not simply cut off; 40 percent
    // is exactly 2.
    QTest::newRow("50 of five") << 50.0 << 3;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("100") << 100.0 << 5;
    QTest::newRow("above 100") << 250.0 << 5;
}

void TestTitles::shown()
{
    QFETCH(double, reveal);
    QFETCH(int, shown);
    QCOMPARE(Titles::shownCharacters(QStringLiteral("abcde"), reveal), shown);
}

void TestTitles::lookNames_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 0 << "Gold \u00b7 Extruded";
    QTest::newRow("last") << 149 << "Royal \u00b7 Glass";
    // Numbers outside 0 to 149 take the nearest end: 200 becomes 149 and -4 becomes 0.
    QTest::newRow("past the last") << 200 << "Royal \u00b7 Glass";
    QTest::newRow("negative") << -4 << "Gold \u00b7 Extruded";
    QTest::newRow("23") << 23 << "Chrome \u00b7 Outline";
}

void TestTitles::lookNames()
{
    QFETCH(int, look);
    QFETCH(QString, name);
    QCOMPARE(Titles::lookName(look), name);
    // 149 is the last look only while the count is 150; adding looks means changing the rows above
    // too.
    QCOMPARE(Titles::count(), 150);
}

void TestTitles::revealNothing()
{
    // The fallback for empty words must look at the clip's own text, not at the letters left by
    // the reveal: cut to none, this word has to stay blank and not turn into the program's name.
    Animation fx = textClip(QStringLiteral("Hidden"));
    fx.params[TextReveal].value = 0;
    QCOMPARE(inkmeasure::count(Titles::render(fx, 0, kSize, 1, nullptr, nullptr), 0), 0);
    // Empty words become the program's name.
    QVERIFY(inkmeasure::count(Titles::render(textClip(QString()), 0, kSize, 1, nullptr, nullptr)) > 500);
}

void TestTitles::everyLookDraws()
{
    for (int look = 0; look < Titles::count(); ++look) {
        const QImage image =
            Titles::render(textClip(QStringLiteral("Ab"), look, 60, 10), 0, QSize(240, 120), 1, nullptr, nullptr);
        QVERIFY2(inkmeasure::count(image) > 200, qPrintable(Titles::lookName(look)));
    }
    // A look past the last draws as the last.
    QCOMPARE(Titles::render(textClip(QStringLiteral("Ab"), 200, 60, 10), 0, QSize(240, 120), 1, nullptr, nullptr),
             Titles::render(textClip(QStringLiteral("Ab"), 149, 60, 10), 0, QSize(240, 120), 1, nullptr, nullptr));
}

void TestTitles::floatingShadowWithoutDepth()
{
    // Both clips have depth 0, so the lower edge can differ only through the look. At size 100 the
    // shadow reaches about 35 pixels down; asking for 25 leaves room for its faint end.
    const QImage floating = Titles::render(textClip(QStringLiteral("Fl"), 8, 100, 0), 0, kSize, 1, nullptr, nullptr);
    const QImage extruded = Titles::render(textClip(QStringLiteral("Fl"), 0, 100, 0), 0, kSize, 1, nullptr, nullptr);
    // The soft shadow reaches about 0.35 of the size below the letters.
    QVERIFY(inkmeasure::box(floating, 5).bottom() > inkmeasure::box(extruded, 5).bottom() + 25);
}

void TestTitles::longShadowReach()
{
    // 24 x 7 = 168 pixels at 45 degrees, however few copies are drawn.
    const QImage image =
        Titles::render(textClip(QStringLiteral("I"), 4, 80, 24), 0, QSize(800, 600), 1, nullptr, nullptr);
    // Depth 0 takes the shadow away. Subtracting this right edge cancels the letter's own width
    // and place, which leaves 168 x cos 45 = 118 pixels of shadow, give or take 3.
    const QImage plain =
        Titles::render(textClip(QStringLiteral("I"), 4, 80, 0), 0, QSize(800, 600), 1, nullptr, nullptr);
    const int reach = inkmeasure::box(image, 5).right() - inkmeasure::box(plain, 5).right();
    QVERIFY2(qAbs(reach - int(168 * std::cos(M_PI / 4))) <= 3, qPrintable(QString::number(reach)));
}

void TestTitles::designInsideAClip()
{
    Animation fx = textClip(QStringLiteral("Design"));
    TextDesign d;
    d.layers = {TextDesign::readLayers(QStringLiteral("fill"))};
    d.layers[0].color = QColor(255, 0, 0);
    fx.design = TextDesign::toJson(d);
    const QImage image = Titles::render(fx, 0, kSize, 1, nullptr, nullptr);
    const QRect box = inkmeasure::box(image);
    QVERIFY(!box.isEmpty());
    const QColor c = image.pixelColor(box.center());
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 40 ? 1 : 0;
    QVERIFY2(red > 500, qPrintable(c.name()));
    // An empty design object draws the look.
    fx.design = QJsonObject();
    QVERIFY(Titles::render(fx, 0, kSize, 1, nullptr, nullptr) != image);
    // Twice the size at twice the scale.
    fx.design = TextDesign::toJson(d);
    // Canvas and scale double together while the text size in the clip stays 120, so the box has
    // to be twice as wide; 4 pixels allow for edge rounding.
    const QImage big = Titles::render(fx, 0, kSize * 2, 2, nullptr, nullptr);
    QVERIFY(qAbs(inkmeasure::box(big).width() - 2 * box.width()) <= 4);
}

void TestTitles::solidLook()
{
    TitleView view;
    // The matrix calls apply to a point in reverse: the last translate puts the picture's centre
    // at the origin, then it turns 30 degrees, then it moves 1000 away. With a focal length of
    // 1000 too, the centre is drawn at its plain size, 1000 / 1000 = 1.
    view.matrix.translate(0, 0, 1000);
    view.matrix.rotate(30, 0, 1, 0);
    view.matrix.translate(-kSize.width() / 2.0f, -kSize.height() / 2.0f, 0);
    view.focal = 1000;
    view.centreX = kSize.width() / 2.0;
    view.centreY = kSize.height() / 2.0;
    const QImage solid = Titles::render(textClip(QStringLiteral("3D"), 0, 120, 30), 0, kSize, 1, &view, nullptr);
    const QImage thin = Titles::render(textClip(QStringLiteral("3D"), 0, 120, 0), 0, kSize, 1, &view, nullptr);
    QVERIFY(inkmeasure::count(thin) > 1000);
    // With the picture turned 30 degrees, a depth of 30 shows about 30 x sin 30 = 15 pixels of
    // side wall, which is the extra ink.
    QVERIFY(inkmeasure::count(solid) > inkmeasure::count(thin) + 300);
    // A plane at z = -200 is behind the eye, as the one above stood at +1000. It must draw
    // nothing; dividing by a negative depth would otherwise give a mirrored picture.
    TitleView behind = view;
    behind.matrix.setToIdentity();
    behind.matrix.translate(0, 0, -200);
    QCOMPARE(inkmeasure::count(Titles::render(textClip(QStringLiteral("3D")), 0, kSize, 1, &behind, nullptr), 0), 0);
}

void TestTitles::previewDraws()
{
    const QImage p = Titles::preview(23, QSize(320, 180), QStringLiteral("Aa"));
    QCOMPARE(p.pixelColor(0, 0), QColor(18, 18, 21));
    int changed = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            changed += p.pixelColor(x, y) != QColor(18, 18, 21) ? 1 : 0;
    QVERIFY(changed > 1000);
}

void TestTitles::hugePicturesLeftOut()
{
    // A glow or drop shadow wider than 8000 pixels is left out; the face still draws.
    QPainterPath wide;
    // 8100 wide is past the limit, yet x runs from -4000 to 4100, so the face still covers the
    // 200-pixel canvas.
    wide.addRect(-4000, 100, 8100, 50);
    for (const int look : {5, 8}) {
        QImage image = inkmeasure::canvas(200, 300);
        QPainter p(&image);
        Titles::paintFlat(p, wide, look, 100, 0, true);
        p.end();
        // Nothing below the face, where a shadow or glow would reach.
        QCOMPARE(inkmeasure::count(image.copy(0, 160, 200, 140), 0), 0);
        QVERIFY(inkmeasure::count(image.copy(0, 100, 200, 50)) > 1000);
        // Narrower, the same look reaches below the face.
        QPainterPath narrow;
        narrow.addRect(-400, 100, 1000, 50);
        QImage near = inkmeasure::canvas(200, 300);
        QPainter q(&near);
        Titles::paintFlat(q, narrow, look, 100, 0, true);
        q.end();
        // The strip starts 10 pixels under the face, which ends at 150, so soft edges do not
        // count. Ink here shows that the empty strip above came from the width and not from the
        // look.
        QVERIFY(inkmeasure::count(near.copy(0, 160, 200, 140), 0) > 0);
    }
}

// Text needs a GUI application object for its fonts, so the guiless main would not do.
QTEST_MAIN(TestTitles)
#include "tst_titles.moc"
