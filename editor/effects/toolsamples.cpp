// The sample pictures the tool cards and tool sheets show.

#include "editor/effects/afx.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"

#include "common/srgbcurve.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Sample pictures are drawn as vector shapes in a fixed 480 by 270 space and scaled to the
// requested size. To show a tool, a base picture is chosen by the tool's id, prepared so that the
// tool has something to act on, and passed through pipeline stages 0 and 1 with a one-entry tool
// list. Cut-outs and generated pictures then get the landscape laid behind them. The picture
// before the tool goes through the same preparation and backdrop, so the two can be compared.
constexpr double kCanvasW = 480, kCanvasH = 270;

// A painter on the picture in canvas units.
void onCanvas(QImage &img, QPainter &p)
{
    // Width and height scale separately, so a size that is not 16:9 stretches the drawing. With no
    // pen, shapes are filled without an outline.
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(img.width() / kCanvasW, img.height() / kCanvasH);
    p.setPen(Qt::NoPen);
}

void darken(QImage &img, float r, float g, float b)
{
    afx::eachPixel(img, [=](int, int, float &cr, float &cg, float &cb) { cr *= r, cg *= g, cb *= b; });
}

// The SMPTE ST 2084 (PQ) encoding curve, where y is luminance divided by 10000 nits. 203 nits, y =
// 0.0203, encodes to about 0.58. A negative y would give NaN, so callers clamp first.
double pq(double y)
{
    const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                 c3 = 2392.0 / 4096 * 32;
    const double p = std::pow(y, m1);
    return std::pow((c1 + c2 * p) / (1 + c3 * p), m2);
}

} // namespace

QImage sampleScene(QSize size, bool overcast)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // An empty size or failed allocation gives a null image, which must be returned before a
    // painter is opened on it.
    if (img.isNull())
        return img;
    QPainter p(&img);
    onCanvas(img, p);
    QLinearGradient sky(0, 0, 0, 180);
    sky.setColorAt(0, overcast ? QColor(196, 200, 206) : QColor(40, 110, 200));
    sky.setColorAt(1, overcast ? QColor(232, 233, 235) : QColor(250, 180, 120));
    p.fillRect(QRectF(0, 0, 480, 180), sky);
    // Past its radius the gradient continues with its last, fully transparent stop, so filling the
    // whole canvas leaves the sky intact. The ground is painted afterwards and hides the sun below
    // y = 180.
    QRadialGradient sun(QPointF(340, 150), overcast ? 1 : 60);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 180, 90, 0));
    p.fillRect(QRectF(0, 0, 480, 270), sun);
    p.fillRect(QRectF(0, 180, 480, 90), QColor(40, 120, 60));
    p.fillRect(QRectF(80, 120, 90, 70), QColor(200, 60, 50));
    p.setBrush(QColor(90, 40, 30));
    p.drawPolygon(QPolygonF({QPointF(70, 122), QPointF(125, 85), QPointF(180, 122)}));
    p.fillRect(QRectF(100, 140, 18, 18), QColor(255, 220, 140));
    p.fillRect(QRectF(135, 140, 18, 18), QColor(255, 220, 140));
    p.setBrush(QColor(40, 60, 120));
    p.drawRoundedRect(QRectF(282, 168, 40, 70), 12, 12);
    p.setBrush(QColor(224, 172, 140));
    p.drawEllipse(QPointF(302, 152), 16, 19);
    return img;
}

QImage samplePerson(QSize size, QRgb background, bool transparent)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(transparent ? QColor(Qt::transparent) : QColor::fromRgba(background));
    if (img.isNull())
        return img;
    QPainter p(&img);
    onCanvas(img, p);
    p.setBrush(QColor(170, 60, 60));
    p.drawRoundedRect(QRectF(196, 140, 88, 140), 30, 30);
    p.setBrush(QColor(60, 40, 30));
    // Hair goes down before the face: it starts at y = 48 and the face at 66, leaving 18 units
    // showing on top.
    p.drawEllipse(QPointF(240, 92), 40, 44);
    p.setBrush(QColor(226, 176, 146));
    p.drawEllipse(QPointF(240, 104), 32, 38);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(228, 100), 4, 5);
    p.drawEllipse(QPointF(252, 100), 4, 5);
    p.setBrush(QColor(170, 90, 80));
    p.drawRoundedRect(QRectF(229, 120, 22, 6), 3, 3);
    return img;
}

QImage toolSample(int tool, QSize size, double t, QImage *before, const afx::ToolBodies &bodies)
{
    const QString id = afx::toolId(tool);
    const int index = std::clamp(tool, 0, afx::toolCount() - 1);
    const QImage scene = sampleScene(size, id == QLatin1String("envReplace"));
    auto is = [&](std::initializer_list<const char *> ids) {
        return std::any_of(ids.begin(), ids.end(), [&](const char *i) { return id == QLatin1String(i); });
    };
    QImage base;
    bool behind = true;
    if (is({"greenScreen"}))
        base = samplePerson(size, qRgb(30, 190, 70), false);
    else if (is({"blueScreen"}))
        base = samplePerson(size, qRgb(30, 70, 210), false);
    else if (is({"composite3d", "digitalDouble", "rotoscoping"}))
        base = samplePerson(size, 0, true);
    else if (is({"faceReplace", "deAging", "skinTone"})) {
        base = samplePerson(size, qRgb(70, 80, 95), false);
        behind = id == QLatin1String("faceReplace");
    } else if (afx::toolIsGenerator(index)) {
        base = QImage(size, QImage::Format_ARGB32_Premultiplied);
        base.fill(Qt::transparent);
    } else {
        base = scene;
        behind = false;
    }
    if (is({"nightToDay"})) {
        darken(base, 0.16f, 0.17f, 0.24f);
    } else if (is({"hdrToSdr"})) {
        auto hdr = [](float c) {
            const double lin = srgb::toLinear(double(c));
            // Highlights are expanded smoothly: up to 0.75 the gain is 1, at 0.875 k is 0.5 and
            // the gain 2.5, at 1 the gain is 4, putting white at 812 nits.
            const double k = std::clamp((c - 0.75) * 4, 0.0, 1.0);
            const double nits = lin * 203 * (1 + 3 * k * k * (3 - 2 * k));
            return float(pq(std::clamp(nits / 10000, 0.0, 1.0)));
        };
        afx::eachPixel(base, [&](int, int, float &r, float &g, float &b) { r = hdr(r), g = hdr(g), b = hdr(b); });
    } else if (is({"objectRemoval"})) {
        QPainter p(&base);
        onCanvas(base, p);
        p.setBrush(QColor(60, 60, 70));
        p.drawRect(QRectF(235, 122, 10, 40));
        p.drawEllipse(QPointF(240, 118), 10, 10);
    } else if (is({"wireRemoval"})) {
        QPainter p(&base);
        p.setRenderHint(QPainter::Antialiasing);
        const double W = base.width(), H = base.height();
        // Pen width follows the picture, 10 pixels at 1920 wide, and stays at 1 pixel below a
        // width of 192.
        p.setPen(QPen(QColor(30, 30, 30), std::max(1.0, W * 2.5 / 480), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawLine(QPointF(0.2 * W, 0.1 * H), QPointF(0.6 * W, 0.9 * H));
    }
    Animation anim;
    // The overrides below address value slots by index, so they depend on the parameter order of
    // the catalogue row.
    FxTool entry = afx::defaultTool(index);
    if (is({"rotoscoping"}))
        entry.v[0] = 6;
    else if (is({"faceReplace"}))
        entry.v[1] = -12;
    else if (is({"colourMatch"}))
        entry.v[0] = 3;
    else if (is({"skinTone"}))
        entry.v[2] = 50; // the sample's face already lies on the skin line: its saturation shows the tool

    anim.tools = {entry};
    if (before) {
        *before = base.copy();
        if (behind)
            afx::drawBehind(*before, scene);
        *before = before->convertToFormat(QImage::Format_RGB32);
    }
    QImage result = base.copy();
    const double scale = size.width() / 1920.0;
    // Ids count down from -1, giving every catalogue row its own negative clip id; row 5 gets -6.
    const int clipId = -1 - index;
    // The entry runs only in the call matching its stage, and a stage 2 action runs in neither.
    afx::applyTools(result, anim, 0, t, scale, clipId, 0, 0, bodies);
    afx::applyTools(result, anim, 1, t, scale, clipId, 0, 0, bodies);
    if (behind)
        afx::drawBehind(result, scene);
    if (is({"destructionSim", "clothSim"})) {
        QImage dim = scene.copy();
        darken(dim, 0.3f, 0.3f, 0.35f);
        afx::drawBehind(result, dim);
    }
    return result.convertToFormat(QImage::Format_RGB32);
}

} // namespace editor
