/*
 * Runs Qt Test cases on VirtualSet: its JSON form, its shot geometry and its drawing, both alone
 * and as a source inside a Compositor. The drawing tests paint a set into small pictures at chosen
 * times and compare pixels, either between two times, between two paint devices, or between a set
 * drawn before and one with a new studio text. Several tests watch VirtualSet::staticRenders(), a
 * counter shared by the whole process, so they read it first and check how far it has risen.
 * Screen pictures have to be saved and then preloaded before a paint can show them.
 */
#include "studio/engine/compositor.h"
#include "studio/engine/virtualset.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

// Lets a VirtualSet be a column of the jsonRoundTrip table. The macro has to stand outside any
// namespace and ahead of the first use of the type in a test table.
Q_DECLARE_METATYPE(VirtualSet)

namespace {

// Starts from a fully transparent picture, so the alpha left afterwards tells where the set drew
// nothing; the desk test relies on that.
QImage painted(const VirtualSet &set, const QSize &size, qint64 time)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    set.paint(&p, QRectF(QPointF(0, 0), QSizeF(size)), time);
    return picture;
}

// Pixels of the picture outside the given design rectangles (in 1920 x 1080
// units, wide shot) differ between two pictures.
int changedOutside(const QImage &a, const QImage &b, const QList<QRectF> &skip)
{
    int changed = 0;
    // Scales design units to picture pixels: at 384 x 216 both factors are 0.2, so a rectangle
    // starting at x 100 starts at pixel 20. Both pictures must have the same size, because b is
    // read at a's coordinates.
    const double sx = a.width() / 1920.0, sy = a.height() / 1080.0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // A pixel counts as inside if any rectangle holds it. The rectangles are widened by
            // two pixels on every side, so soft or rounded edges of a skipped area are not counted
            // as changes.
            bool inside = false;
            for (const QRectF &r : skip)
                inside = inside
                    || QRectF(r.x() * sx - 2, r.y() * sy - 2, r.width() * sx + 4, r.height() * sy + 4).contains(x, y);
            if (!inside && a.pixel(x, y) != b.pixel(x, y))
                ++changed;
        }
    return changed;
}

} // namespace

// Qt Test calls the private slots in the order declared. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row.
class TestVirtualSet : public QObject
{
    Q_OBJECT
private slots:
    void clamps_data();
    void clamps();
    void emptyTextIsOneFixedSet();
    void presetsHaveFreshStudios();
    void shots();
    void jsonRoundTrip_data();
    void jsonRoundTrip();
    void staticLayerIsConstantAndCached();
    void frontLayerIsOnlyTheDesk();
    void drawnThroughTheKindTable();
    void screenPicturesLoadAheadAndRetry();
    void presenterStandsBetweenSetAndDesk();
    void beamsBlendLikeThePainter_data();
    void beamsBlendLikeThePainter();
    void screensLikeThePainter_data();
    void screensLikeThePainter();
    void warmFrameIsAColdRender_data();
    void warmFrameIsAColdRender();
    void paintedOverAnyPictureIsTheFrame_data();
    void paintedOverAnyPictureIsTheFrame();
};

// Each row gives a JSON text, the field to look at and the value it must have after parsing.
void TestVirtualSet::clamps_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("light low") << R"({"light":20})"
                               << "light" << 40.0;
    QTest::newRow("light high") << R"({"light":200})"
                                << "light" << 140.0;
    QTest::newRow("style") << R"({"style":9})"
                           << "style" << 4.0;
    QTest::newRow("wall") << R"({"wall":-3})"
                          << "wall" << 0.0;
    QTest::newRow("shot") << R"({"shot":-2})"
                          << "shot" << 0.0;
    QTest::newRow("px") << R"({"px":1.5})"
                        << "px" << 1.0;
    QTest::newRow("ptop") << R"({"ptop":-1})"
                          << "ptop" << -0.3;
    QTest::newRow("psize") << R"({"psize":0.1})"
                           << "psize" << 0.3;
    // An unknown layer falls back to 0 instead of going to the nearest valid value, which would be
    // 1.
    QTest::newRow("layer 2 is the background") << R"({"layer":2})"
                                               << "layer" << 0.0;
    QTest::newRow("layer 1") << R"({"layer":1})"
                             << "layer" << 1.0;
    // A field that is absent takes its default, here a light of 100, even though the object holds
    // other fields.
    QTest::newRow("missing light") << R"({"logo":"X"})"
                                   << "light" << 100.0;
}

void TestVirtualSet::clamps()
{
    QFETCH(QString, json);
    QFETCH(QString, field);
    const VirtualSet s = VirtualSet::fromJson(json);
    // The set is written out and parsed again so that one test body can look up any field by the
    // name in the row.
    const QJsonObject o = QJsonDocument::fromJson(s.toJson().toUtf8()).object();
    // QTEST compares with the current row's "value" column; for doubles the comparison is fuzzy,
    // so -0.3 need not match bit for bit.
    QTEST(o.value(field).toDouble(), "value");
    // A colour name that cannot be parsed gives the default accent, and beams are on when the text
    // does not mention them. Neither check depends on the row.
    QCOMPARE(VirtualSet::fromJson(R"({"accent":"nocolour"})").accent, QColor(0, 150, 255));
    QVERIFY(VirtualSet::fromJson(R"({"logo":"X"})").beams);
}

void TestVirtualSet::emptyTextIsOneFixedSet()
{
    // One fixed default, so an empty layer's drawing is cached like any other.
    const VirtualSet a = VirtualSet::fromJson(QString());
    // An empty object and JSON that is not an object both give the same set as no text at all,
    // studio included, since the whole sets are compared.
    QCOMPARE(VirtualSet::fromJson(QStringLiteral("{}")), a);
    QCOMPARE(VirtualSet::fromJson(QStringLiteral("[1]")), a);
    QCOMPARE(a.toJson(), VirtualSet::defaultSet().toJson());
    QCOMPARE(a.style, 0);
    QCOMPARE(a.logo, QStringLiteral("TV 1"));
    QCOMPARE(a.headline, QStringLiteral("Evening news"));
    // Both returned handles live until the comparison is over, so equal addresses mean one shared
    // object and not memory that was freed and used again.
    QCOMPARE(VirtualSet::cached(QString()).get(), VirtualSet::cached(QString()).get());
}

void TestVirtualSet::presetsHaveFreshStudios()
{
    const VirtualSet a = VirtualSet::preset(1);
    const VirtualSet b = VirtualSet::preset(1);
    QCOMPARE(a.studio.size(), 36);
    // Every call of preset() gives a new studio text, so two presets of one style are not equal.
    // Tests that draw the same set twice must therefore keep one object or copy it.
    QVERIFY(a.studio != b.studio);
    QCOMPARE(a.wall, 1);
    QCOMPARE(a.accent, QColor(255, 170, 30));
    QCOMPARE(a.px, 0.25);
    // A style past the end is held at the last one: 12 becomes 4.
    QCOMPARE(VirtualSet::preset(12).style, 4);
    // Styles 0, 2 and 3 have a desk, 1 and 4 have none. The layer tests below pick their presets
    // by this.
    QVERIFY(VirtualSet::preset(0).hasDesk() && VirtualSet::preset(2).hasDesk() && VirtualSet::preset(3).hasDesk());
    QVERIFY(!VirtualSet::preset(1).hasDesk() && !VirtualSet::preset(4).hasDesk());
}

void TestVirtualSet::shots()
{
    const VirtualSet d;
    // Compares with an absolute tolerance, as the rectangles come out of sums and products that
    // round, and a relative comparison is of no use where the expected value is 0.
    const auto close = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9
            && std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
    };
    QVERIFY(close(d.presenterRect(0), QRectF(0.06, 0.12, 0.88, 0.88)));
    QVERIFY(close(d.shotRect(1), QRectF(0.19, 0.0784, 0.62, 0.62)));
    // A shot number that does not exist shows the whole picture, like the wide shot.
    QVERIFY(close(d.shotRect(7), QRectF(0, 0, 1, 1)));
    // The presenter keeps its place in the design whatever the crop.
    const QRectF c = d.shotRect(1);
    const QRectF p = d.presenterRect(1);
    // presenterRect(1) is relative to the crop, so it is mapped back: x is (0.06 - 0.19) / 0.62,
    // about -0.21, and 0.19 - 0.21 * 0.62 gives 0.06 again. Values below 0 and sizes above 1 are
    // thus normal in a close shot.
    QVERIFY(close(QRectF(c.x() + p.x() * c.width(), c.y() + p.y() * c.height(), p.width() * c.width(),
                         p.height() * c.height()),
                  QRectF(0.06, 0.12, 0.88, 0.88)));
    // With the presenter near the left edge a centred crop would begin outside the picture, so its
    // x stops at 0 for both closer shots.
    VirtualSet left = d;
    left.px = 0.05;
    QCOMPARE(left.shotRect(2).x(), 0.0);
    VirtualSet right = d;
    right.px = 0.95;
    QVERIFY(std::abs(right.shotRect(2).x() - 0.62) < 1e-9);
    QVERIFY(std::abs(left.shotRect(3).x() - 0.0) < 1e-9);
    QCOMPARE(d.screenRects().size(), 3);
    VirtualSet lit = d;
    lit.light = 40;
    // Light is a percentage applied to the wall colour: a red of 70 at 40 percent is 28.
    QCOMPARE(lit.wallColor(3).red(), qRound(70 * 0.4));
}

void TestVirtualSet::jsonRoundTrip_data()
{
    QTest::addColumn<VirtualSet>("set");
    QTest::newRow("defaults") << VirtualSet();
    for (int style = 0; style < 5; ++style)
        QTest::addRow("preset %d", style) << VirtualSet::preset(style);
    // Starts from a preset with the layer and shot moved off their defaults, then changes further
    // fields, so a field lost on the way shows up as a difference.
    VirtualSet odd = VirtualSet::preset(3).forLayer(1, 2);
    odd.light = 133;
    odd.beams = false;
    // The space and the quotation marks check that the path is escaped on writing and restored on
    // reading.
    odd.picture = QStringLiteral("/pics/wall \"one\".png");
    // Has enough digits to reveal a writer that shortens its numbers.
    odd.px = 0.123456789;
    odd.ptop = -0.25;
    odd.accent = QColor(1, 2, 3);
    QTest::newRow("everything changed") << odd;
}

void TestVirtualSet::jsonRoundTrip()
{
    QFETCH(VirtualSet, set);
    const QString text = set.toJson();
    // Writing, reading and writing again must give the very same text, which matters wherever the
    // text itself is used as a key or compared.
    QCOMPARE(VirtualSet::fromJson(text).toJson(), text);
    // Needed besides the text check: a field that toJson() left out would be missing from both
    // texts and go unnoticed there.
    QCOMPARE(VirtualSet::fromJson(text), set);
    // A field added to the JSON form has to be counted here as well.
    QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().size(), 14);
    // The text must be compact, without spaces after colons or commas. A set whose own texts hold
    // such a pair would fail here too, so keep them out of the rows.
    QVERIFY(!text.contains(QStringLiteral(": ")) && !text.contains(QStringLiteral(", ")));
}

void TestVirtualSet::staticLayerIsConstantAndCached()
{
    VirtualSet set = VirtualSet::preset(1); // a weather wall: no desk over the floor
    // With beams off, the screens are the one part expected to move, so the rest of the picture
    // can be compared pixel by pixel.
    set.beams = false;
    const QSize size(384, 216);
    const int before = VirtualSet::staticRenders();
    const QImage a = painted(set, size, 0);
    QCOMPARE(VirtualSet::staticRenders(), before + 1);
    const QImage b = painted(set, size, 5000);
    QCOMPARE(VirtualSet::staticRenders(), before + 1); // a cache hit
    QCOMPARE(changedOutside(a, b, set.screenRects()), 0);
    QVERIFY(a != b); // the screen still moves
    // A copy for shot 1 keeps the studio text but needs a static picture of its own, so the
    // counter rises once more.
    painted(set.forLayer(0, 1), size, 0);
    QCOMPARE(VirtualSet::staticRenders(), before + 2); // another shot, another picture

    set.beams = true;
    // With the beams on, something outside the screens must differ between the two times;
    // otherwise the check for 0 changes above would prove little.
    QVERIFY(changedOutside(painted(set, size, 0), painted(set, size, 4000), set.screenRects()) > 0);
}

void TestVirtualSet::frontLayerIsOnlyTheDesk()
{
    const QSize size(192, 108);
    // Style 1 has no desk, so its front layer must leave every pixel fully transparent.
    const QImage none = painted(VirtualSet::preset(1).forLayer(1, 0), size, 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(qAlpha(none.pixel(x, y)), 0);
    // The picture is a tenth of the design size, so pixel (96, 20) lies at (960, 200) in the
    // design and pixel (96, 100) at (960, 1000).
    const QImage desk = painted(VirtualSet::preset(0).forLayer(1, 0), size, 0);
    QCOMPARE(qAlpha(desk.pixel(96, 20)), 0);    // the wall is left out
    QCOMPARE(qAlpha(desk.pixel(96, 100)), 255); // the desk's front
}

void TestVirtualSet::drawnThroughTheKindTable()
{
    // The set is reached through a Source whose kind names it, as in a real scene, and not by
    // calling paint() directly.
    Scene scene;
    scene.id = 3;
    Source set;
    set.kind = int(SourceKind::VirtualStudio);
    set.path = QString(); // empty: the default set
    scene.sources = {set};
    Compositor c(nullptr);
    c.setScene(scene);
    // Read before the first render, so that two frames 40 apart can be shown to cost one static
    // picture between them.
    const int before = VirtualSet::staticRenders();
    const QImage first = c.render(QSize(160, 90), 0);
    const QImage second = c.render(QSize(160, 90), 40);
    QCOMPARE(VirtualSet::staticRenders(), before + 1);
    QImage expected(160, 90, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter p(&expected);
    // Same set and same size as the compositor used, so this paint finds the static picture
    // already there. The counter check further down depends on that.
    VirtualSet::defaultSet().paint(&p, QRectF(0, 0, 160, 90), 0);
    p.end();
    // The compositor drew the default set over its background.
    QCOMPARE(first.pixel(80, 5), expected.convertToFormat(first.format()).pixel(80, 5));
    QCOMPARE(VirtualSet::staticRenders(), before + 1);
    QVERIFY(!second.isNull());
}

void TestVirtualSet::screenPicturesLoadAheadAndRetry()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("wall.png"));
    VirtualSet set = VirtualSet::preset(3); // one screen
    set.beams = false;
    set.picture = file;
    // A failed load returns false. It must not be remembered, because the same path is loaded
    // again below once the file exists.
    QVERIFY(!VirtualSet::preloadPicture(file)); // not there yet
    const QSize size(384, 216);
    const QRectF s = set.screenRects().first();
    // The centre of the screen in picture pixels; at 384 x 216 the design coordinates are divided
    // by five.
    const QPoint middle(int(s.center().x() * size.width() / 1920), int(s.center().y() * size.height() / 1080));
    // Without the picture the screen shows its moving pattern.
    QVERIFY(painted(set, size, 0).pixel(middle) != painted(set, size, 9000).pixel(middle));

    // Larger than the cached size on purpose: 4000 x 2000 is brought down by 0.48 to 1920 x 960,
    // which keeps the shape at two to one.
    QImage big(4000, 2000, QImage::Format_RGB32);
    big.fill(QColor(250, 20, 20));
    QVERIFY(big.save(file));
    // Drawing never reads the file: until it is loaded ahead, the pattern stays.
    QVERIFY(painted(set, size, 0).pixel(middle) != painted(set, size, 9000).pixel(middle));
    QVERIFY(VirtualSet::cachedPictureSize(file).isEmpty());
    QVERIFY(VirtualSet::preloadPicture(file)); // the failure was not kept
    QCOMPARE(VirtualSet::cachedPictureSize(file), QSize(1920, 960)); // capped, in proportion
    const QImage a = painted(set, size, 0);
    const QImage b = painted(set, size, 9000);
    QCOMPARE(a.pixel(middle), b.pixel(middle)); // a picture stands still
    // Limits and not the exact fill colour, which leaves room for scaling and for what the set may
    // lay over its screen.
    QVERIFY(qRed(a.pixel(middle)) > 200 && qGreen(a.pixel(middle)) < 80);
}

void TestVirtualSet::presenterStandsBetweenSetAndDesk()
{
    const VirtualSet set = VirtualSet::preset(0);
    Source back;
    back.id = 1;
    back.kind = int(SourceKind::VirtualStudio);
    // Both layers come from one set object and so share its studio text; a second preset(0) would
    // be a different studio.
    back.path = set.forLayer(0, 0).toJson();
    Source presenter;
    presenter.id = 2;
    presenter.kind = int(SourceKind::Camera);
    presenter.path = QStringLiteral("presenter");
    presenter.rect = set.presenterRect(0);
    // The key colour #00b140 is red 0, green 177, blue 64, the same as the camera's background
    // below. Change one and the other has to follow.
    presenter.text = QStringLiteral("key:#00b140:40:40:100:0:0:0:0:0:0");
    Source desk = back;
    desk.id = 3;
    desk.path = set.forLayer(1, 0).toJson();

    QImage camera(320, 180, QImage::Format_RGB32);
    camera.fill(QColor(0, 177, 64));
    // The temporary painter ends with this statement, so the picture is finished before the feed
    // hands it out. The figure covers x 130 to 189 and y 20 to 179.
    QPainter(&camera).fillRect(QRect(130, 20, 60, 160), QColor(220, 30, 30));
    const auto render = [&camera](const QList<Source> &sources, qint64 t) {
        Scene scene;
        scene.id = 5;
        // The order of the list is the order of drawing, back to front.
        scene.sources = sources;
        Compositor c(nullptr);
        // The feed returns the camera picture whatever name it is asked for.
        c.setPictureFeed([&camera](const QString &) { return camera; });
        c.setScene(scene);
        return c.render(QSize(320, 180), t);
    };
    // Both renders use the same time, so screens and beams stand alike and differences come from
    // the presenter.
    const QImage full = render({back, presenter, desk}, 1000);
    const QImage setOnly = render({back, desk}, 1000);
    // The presenter's rectangle starts at (19.2, 21.6) and is scaled by 0.88, so this pixel reads
    // the camera near (33, 37), in the green background.
    QCOMPARE(full.pixel(48, 54), setOnly.pixel(48, 54)); // the set shows through the screen colour
    QVERIFY(qRed(full.pixel(160, 70)) > 180 && qGreen(full.pixel(160, 70)) < 90); // the presenter
    // This pixel falls near (160, 171) in the camera, inside the red figure. It matches the
    // picture without a presenter because the desk is drawn over it.
    QCOMPARE(full.pixel(160, 172), setOnly.pixel(160, 172));                      // the desk stands in front
    QVERIFY(full.pixel(160, 70) != setOnly.pixel(160, 70));
}

void TestVirtualSet::beamsBlendLikeThePainter_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QRect>("clip"); // the caller's; empty for none
    QTest::addColumn<int>("shot");
    QTest::newRow("1080p wide") << QSize(1920, 1080) << QRect(0, 0, 1920, 1080) << QRect() << 0;
    QTest::newRow("placed and clipped") << QSize(640, 360) << QRect(40, 30, 480, 270) << QRect(100, 0, 300, 200) << 0;
    QTest::newRow("closer shot") << QSize(960, 540) << QRect(0, 0, 960, 540) << QRect() << 1;
}

// Beams written straight into a picture look as the painter's own Screen
// blend does on a device it cannot bypass, and keep to the caller's clip.
void TestVirtualSet::beamsBlendLikeThePainter()
{
    QFETCH(QSize, size);
    QFETCH(QRect, target);
    QFETCH(QRect, clip);
    QFETCH(int, shot);
    const VirtualSet set = VirtualSet::preset(0).forLayer(0, shot);
    QVERIFY(set.beams);
    // Draws on either kind of device with the same clip and the same time, so the way the pixels
    // are written is what can differ.
    const auto draw = [&](QPaintDevice *device) {
        QPainter p(device);
        if (!clip.isEmpty())
            p.setClipRect(clip);
        set.paint(&p, QRectF(target), 4321);
    };
    QImage direct(size, QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::black);
    draw(&direct);
    // A pixmap is not a QImage, so the set has to go through the painter here.
    QPixmap pixmap(size);
    pixmap.fill(Qt::black);
    draw(&pixmap);
    const QImage painter = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // For the placed row the target spans x 40 to 519 and y 30 to 299, the clip x 100 to 399 and y
    // 0 to 199. That leaves x 100 to 399 and y 30 to 199.
    const QRect inside = clip.isEmpty() ? target : target & clip;
    int worst = 0;
    qint64 sum = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = direct.pixel(x, y);
            const QRgb b = painter.pixel(x, y);
            if (!inside.contains(x, y)) {
                // Beyond the target or the clip the black fill must be untouched, to the last bit.
                QCOMPARE(a, qRgb(0, 0, 0));
                continue;
            }
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            sum += d;
        }
    QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
    // The mean catches what the limit on a single pixel lets through: a picture off by one level
    // everywhere has a worst value of 1 but a mean of 1.0. At 1080p the sum has to stay below
    // 1036800.
    QVERIFY2(double(sum) / (inside.width() * inside.height()) < 0.5, qPrintable(QString::number(sum)));
    // The beams are there at all: without them the picture is darker somewhere.
    VirtualSet dark = set;
    dark.beams = false;
    QImage none(size, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::black);
    {
        // The inner block ends the painter before the picture is compared.
        QPainter p(&none);
        if (!clip.isEmpty())
            p.setClipRect(clip);
        dark.paint(&p, QRectF(target), 4321);
    }
    QVERIFY(none != direct);
}

void TestVirtualSet::screensLikeThePainter_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QRect>("clip"); // the caller's; empty for none
    QTest::addColumn<int>("shot");
    // Five styles with three placements each make fifteen rows.
    for (int style = 0; style < 5; ++style) {
        const QByteArray name = QByteArray::number(style);
        QTest::newRow(QByteArray(name + " 1080p").constData())
            << style << QSize(1920, 1080) << QRect(0, 0, 1920, 1080) << QRect() << 0;
        QTest::newRow(QByteArray(name + " placed and clipped").constData())
            << style << QSize(640, 360) << QRect(40, 30, 480, 270) << QRect(100, 0, 300, 200) << 0;
        QTest::newRow(QByteArray(name + " closer shot").constData())
            << style << QSize(960, 540) << QRect(0, 0, 960, 540) << QRect() << 1;
    }
}

// The screens' pattern written straight into a picture looks as the painter
// draws it on a device it cannot bypass, rounded corners and edges included,
// and keeps to the caller's clip.
void TestVirtualSet::screensLikeThePainter()
{
    QFETCH(int, style);
    QFETCH(QSize, size);
    QFETCH(QRect, target);
    QFETCH(QRect, clip);
    QFETCH(int, shot);
    VirtualSet set = VirtualSet::preset(style).forLayer(0, shot);
    // Beams would add their own differences, so they are off and the screens are judged alone.
    set.beams = false;
    const auto draw = [&](QPaintDevice *device) {
        QPainter p(device);
        if (!clip.isEmpty())
            p.setClipRect(clip);
        set.paint(&p, QRectF(target), 4321);
    };
    QImage direct(size, QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::black);
    draw(&direct);
    QPixmap pixmap(size);
    pixmap.fill(Qt::black);
    draw(&pixmap);
    const QImage painter = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect inside = clip.isEmpty() ? target : target & clip;
    int worst = 0;
    qint64 sum = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = direct.pixel(x, y);
            if (!inside.contains(x, y)) {
                QCOMPARE(a, qRgb(0, 0, 0));
                continue;
            }
            const QRgb b = painter.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            sum += d;
        }
    QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
    // Stricter than for the beams: on average fewer than one pixel in four may be off by a level.
    QVERIFY2(double(sum) / (inside.width() * inside.height()) < 0.25, qPrintable(QString::number(sum)));
}

void TestVirtualSet::warmFrameIsAColdRender_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("shot");
    QTest::addColumn<QSize>("size");
    QTest::newRow("news 1080p") << 0 << 0 << QSize(1920, 1080);
    QTest::newRow("talk closer") << 2 << 1 << QSize(960, 540);
    QTest::newRow("weather small") << 1 << 0 << QSize(480, 270);
}

// A frame drawn over the last one (only what moved put back and drawn again)
// is the frame a set never drawn before gives, and a frame the caller still
// holds is never written again.
void TestVirtualSet::warmFrameIsAColdRender()
{
    QFETCH(int, style);
    QFETCH(int, shot);
    QFETCH(QSize, size);
    const VirtualSet set = VirtualSet::preset(style).forLayer(0, shot);
    QVERIFY(set.beams);
    const auto cold = [&set, &size](qint64 t) {
        VirtualSet fresh = set;
        // The studio text takes part in what counts as the same set, so a new text forces a
        // complete drawing while the look stays the same.
        fresh.studio = QStringLiteral("cold %1").arg(t); // a set never drawn: no kept frame, a new static layer
        return fresh.frame(size, t);
    };
    // Read before any cold frame is made, because each new studio text adds a static render of its
    // own.
    const int before = VirtualSet::staticRenders();
    for (const qint64 t : {0, 1500, 3000, 9000}) // the beams swing far between these
        QVERIFY(!set.frame(size, t).isNull());
    QCOMPARE(VirtualSet::staticRenders(), before + 1);
    QCOMPARE(set.frame(size, 4321), cold(4321));
    const QImage held = set.frame(size, 5000);
    // copy() duplicates the pixels. A plain assignment would share them with held, and a write
    // into the held frame would then change both sides of the comparison.
    const QImage heldCopy = held.copy();
    // Drawn while held still refers to the earlier frame, which is the case where the set has to
    // continue in other memory.
    QCOMPARE(set.frame(size, 12000), cold(12000));
    QCOMPARE(held, heldCopy);
    QCOMPARE(set.frame(size, 7000), cold(7000));
    QVERIFY(cold(7000) != cold(7033)); // the frames move at all
    // Painted into a caller's picture, the kept frame is laid as it is.
    QImage painted(size, QImage::Format_RGB32);
    painted.fill(Qt::black);
    QPainter p(&painted);
    set.paint(&p, QRectF(QPointF(), QSizeF(size)), 8000);
    p.end();
    // The caller's picture has no alpha, so the cold frame is converted to the same format before
    // the two are compared exactly.
    QCOMPARE(painted, cold(8000).convertToFormat(QImage::Format_RGB32));
}

void TestVirtualSet::paintedOverAnyPictureIsTheFrame_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("withPicture"); // the main screen shows a picture, not its pattern
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("news 1080p") << 0 << false << int(QImage::Format_ARGB32_Premultiplied) << QSize(1920, 1080);
    QTest::newRow("news picture") << 0 << true << int(QImage::Format_RGB32) << QSize(960, 540);
    QTest::newRow("talk small") << 2 << false << int(QImage::Format_RGB32) << QSize(480, 270);
    QTest::newRow("open studio") << 4 << true << int(QImage::Format_ARGB32_Premultiplied) << QSize(640, 360);
}

// A set drawn into a caller's picture at its origin covers whatever was there
// with exactly the frame a never-drawn set gives, frame after frame.
void TestVirtualSet::paintedOverAnyPictureIsTheFrame()
{
    QFETCH(int, style);
    QFETCH(bool, withPicture);
    QFETCH(int, format);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    VirtualSet set = VirtualSet::preset(style);
    if (withPicture) {
        set.picture = dir.filePath(QStringLiteral("wall.png"));
        QImage wall(320, 200, QImage::Format_RGB32);
        // Every pixel depends on its position, so a shifted or badly scaled picture would show.
        // qRgb keeps the low eight bits, so red starts again at 0 from x 256 on.
        for (int y = 0; y < wall.height(); ++y)
            for (int x = 0; x < wall.width(); ++x)
                wall.setPixel(x, y, qRgb(x, y, (x * y) & 255));
        QVERIFY(wall.save(set.picture));
        // Has to come before the first frame, since painting does not load the file and would show
        // the pattern instead.
        QVERIFY(VirtualSet::preloadPicture(set.picture));
    }
    // The first text a process draws may differ by a level from the same text
    // drawn later, while the glyph cache fills.
    VirtualSet first = set;
    // A studio text of its own fills the glyph cache without drawing the set under test, which
    // therefore still begins with no kept frame.
    first.studio = QStringLiteral("drawn first");
    QVERIFY(!first.frame(size, 0).isNull());
    QImage picture(size, QImage::Format(format));
    // A fixed start value gives the same noise in every run, so a failure can be repeated.
    quint32 noise = 12345;
    for (const qint64 t : {0, 1500, 4321, 9000}) { // the beams swing far between these
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            // Filled anew for each time, so a pixel the set fails to cover holds noise and not the
            // right colour from the pass before. The alpha is forced to opaque, as both formats in
            // the table expect.
            for (int x = 0; x < size.width(); ++x)
                line[x] = (noise = noise * 1664525u + 1013904223u) | 0xff000000u;
        }
        {
            // The block ends the painter before the picture is read and before scanLine() is used
            // again in the next pass.
            QPainter p(&picture);
            set.paint(&p, QRectF(QPointF(), QSizeF(size)), t);
        }
        VirtualSet fresh = set;
        fresh.studio = QStringLiteral("never drawn %1").arg(t);
        QCOMPARE(picture.convertToFormat(QImage::Format_RGB32),
                 fresh.frame(size, t).convertToFormat(QImage::Format_RGB32));
    }
}

// Supplies main() with an application object, which pixmaps and text need. The class is declared
// in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestVirtualSet)
#include "tst_virtualset.moc"
