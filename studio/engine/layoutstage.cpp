// The engine side of video layouts: the request, the animation of each
// tick, the background and the perspective drawing of the lanes.
#include "studio/engine/layoutstage.h"

#include "common/bands.h"
#include "studio/engine/compositor.h"
#include "studio/sources/capturehub.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Packs both sides into one hash key: 1920x1080 becomes 1920 * 2^32 + 1080. The inner cast to 32
// bits keeps the sign of a negative height from running into the width half.
quint64 sizeKey(const QSize &s)
{
    return (quint64(quint32(s.width())) << 32) | quint32(s.height());
}

// Scales a picture to cover the size keeping its aspect, then cuts the centre.
QImage fillTo(const QImage &picture, const QSize &size)
{
    // The scaled picture meets the size on one axis and may pass it on the other, which the
    // centred cut takes off: 1000x1000 filled to 1920x1080 becomes 1920x1920, cut from row 420.
    const QImage scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                       size.height())
        .convertToFormat(QImage::Format_RGB32);
}

// One side of a quad as a half plane. With the unit normal, distance() is in pixels, so
// drawLaneRow can use it as edge coverage.
struct Edge
{
    double a = 0, b = 0, c = 0; // a*x + b*y + c, positive inside, unit normal
    double distance(double x, double y) const { return a * x + b * y + c; }
};

struct PreparedLane
{
    int lane = 0;
    QImage picture;
    QTransform toSource; // destination pixel -> source pixel
    std::array<Edge, 4> edges;
    std::array<QPointF, 4> corners;
    double minY = 0, maxY = 0;
};

// Turns the corners, given as fractions of the canvas, into pixels and derives the source mapping
// and the edges from them. False means the quad has no perspective mapping, and compose() then
// leaves the lane out.
bool prepareLane(PreparedLane &p, const VideoLayout::Quad &quad, const QSize &size)
{
    QPolygonF dest;
    for (const QPointF &c : quad.corners)
        dest << QPointF(c.x() * size.width(), c.y() * size.height());
    const QImage &pic = p.picture;
    QRectF source(0, 0, pic.width(), pic.height());
    // qFuzzyCompare works by relative size and fails next to zero, so 1 is added on both sides.
    const bool axisRect = qFuzzyCompare(dest[0].y() + 1, dest[1].y() + 1) && qFuzzyCompare(dest[2].y() + 1, dest[3].y() + 1)
        && qFuzzyCompare(dest[0].x() + 1, dest[3].x() + 1) && qFuzzyCompare(dest[1].x() + 1, dest[2].x() + 1);
    // An upright rectangle crops the picture to its own shape instead of stretching it; a tilted
    // quad takes the whole picture.
    if (axisRect) {
        const double qa = (dest[1].x() - dest[0].x()) / std::max(1.0, dest[3].y() - dest[0].y());
        const double pa = double(pic.width()) / std::max(1, pic.height());
        if (std::abs(qa - pa) > 0.02 * pa) {
            if (qa < pa) {
                // Narrower target: the sides are cut. A 1920x1080 picture in a 540x540 quad keeps
                // 1080 columns from column 420.
                const double w = pic.height() * qa;
                source = QRectF((pic.width() - w) / 2, 0, w, pic.height());
            } else {
                const double h = pic.width() / qa;
                source = QRectF(0, (pic.height() - h) / 2, pic.width(), h);
            }
        }
    }
    QPolygonF src;
    src << source.topLeft() << source.topRight() << source.bottomRight() << source.bottomLeft();
    // Mapped from canvas to picture, so the drawing can ask for each canvas pixel where its colour
    // comes from and leaves no holes.
    if (!QTransform::quadToQuad(dest, src, p.toSource))
        return false;
    // Orientation decides which side of each edge is inside.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF &u = dest[i], &v = dest[(i + 1) % 4];
        // The shoelace sum, twice the signed area. With y growing downwards it is positive for
        // corners running clockwise on screen; its sign later flips the normals of a mirrored quad
        // so that they point inwards.
        area += u.x() * v.y() - v.x() * u.y();
    }
    const double sense = area >= 0 ? 1 : -1;
    p.minY = p.maxY = dest[0].y();
    for (int i = 0; i < 4; ++i) {
        const QPointF &u = dest[i], &v = dest[(i + 1) % 4];
        const double dx = v.x() - u.x(), dy = v.y() - u.y();
        const double len = std::max(1e-6, std::hypot(dx, dy));
        Edge e;
        e.a = -dy / len * sense;
        e.b = dx / len * sense;
        e.c = -(e.a * u.x() + e.b * u.y());
        p.edges[i] = e;
        p.corners[i] = u;
        p.minY = std::min(p.minY, u.y());
        p.maxY = std::max(p.maxY, u.y());
    }
    return true;
}

// Columns where the quad's edges cross the horizontal line y, widened.
bool spanAt(const PreparedLane &p, double y, double &x0, double &x1)
{
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const QPointF &u = p.corners[i], &v = p.corners[(i + 1) % 4];
        const double lo = std::min(u.y(), v.y()), hi = std::max(u.y(), v.y());
        // A row just outside the quad takes the span of its top or bottom end, since edge
        // smoothing reaches half a pixel past it.
        const double yy = std::clamp(y, p.minY, p.maxY);
        if (yy < lo || yy > hi)
            continue;
        double x;
        // A level edge has no single crossing and would divide by nearly zero, so both its ends
        // count.
        if (hi - lo < 1e-9) {
            x0 = any ? std::min({x0, u.x(), v.x()}) : std::min(u.x(), v.x());
            x1 = any ? std::max({x1, u.x(), v.x()}) : std::max(u.x(), v.x());
            any = true;
            continue;
        }
        x = u.x() + (yy - u.y()) * (v.x() - u.x()) / (v.y() - u.y());
        x0 = any ? std::min(x0, x) : x;
        x1 = any ? std::max(x1, x) : x;
        any = true;
    }
    return any;
}

// Mixes with f from 0 to 256, red and blue in one multiplication: they sit 16 bits apart, which
// leaves room for each product. With f = 128, 0 and 200 give 100. The alpha byte comes out zero,
// so drawLaneRow sets it again.
inline quint32 lerp8(quint32 a, quint32 b, quint32 f)
{
    const quint32 rb = (((a & 0xff00ffu) * (256 - f) + (b & 0xff00ffu) * f) >> 8) & 0xff00ffu;
    const quint32 g = (((a & 0x00ff00u) * (256 - f) + (b & 0x00ff00u) * f) >> 8) & 0x00ff00u;
    return rb | g;
}

void drawLaneRow(const PreparedLane &p, quint32 *row, int y, int width)
{
    const double cy = y + 0.5;
    if (cy < p.minY - 1.5 || cy > p.maxY + 1.5)
        return;
    double x0 = 0, x1 = 0, a0, a1;
    if (!spanAt(p, cy, x0, x1))
        return;
    // On a nearly level edge the crossing moves many columns within one row, so the rows above and
    // below widen the span.
    if (spanAt(p, cy - 1, a0, a1)) {
        x0 = std::min(x0, a0);
        x1 = std::max(x1, a1);
    }
    if (spanAt(p, cy + 1, a0, a1)) {
        x0 = std::min(x0, a0);
        x1 = std::max(x1, a1);
    }
    const int first = std::max(0, int(std::floor(x0)) - 2);
    const int last = std::min(width - 1, int(std::ceil(x1)) + 1);
    const QImage &pic = p.picture;
    const int pw = pic.width(), ph = pic.height();
    const QTransform &m = p.toSource;
    for (int x = first; x <= last; ++x) {
        const double cx = x + 0.5;
        double d = p.edges[0].distance(cx, cy);
        for (int k = 1; k < 4; ++k)
            d = std::min(d, p.edges[k].distance(cx, cy));
        if (d <= -0.5)
            continue;
        // The perspective division. Taking off 0.5 afterwards moves from coordinates counted at
        // pixel corners to ones counted at pixel centres, as the bilinear fetch needs.
        const double w = m.m13() * cx + m.m23() * cy + m.m33();
        double sx = (m.m11() * cx + m.m21() * cy + m.m31()) / w - 0.5;
        double sy = (m.m12() * cx + m.m22() * cy + m.m32()) / w - 0.5;
        sx = std::clamp(sx, 0.0, double(pw - 1));
        sy = std::clamp(sy, 0.0, double(ph - 1));
        const int ix = int(sx), iy = int(sy);
        const quint32 fx = quint32((sx - ix) * 256), fy = quint32((sy - iy) * 256);
        const int jx = std::min(ix + 1, pw - 1), jy = std::min(iy + 1, ph - 1);
        const auto *r0 = reinterpret_cast<const quint32 *>(pic.constScanLine(iy));
        const auto *r1 = reinterpret_cast<const quint32 *>(pic.constScanLine(jy));
        const quint32 sample = lerp8(lerp8(r0[ix], r0[jx], fx), lerp8(r1[ix], r1[jx], fx), fy);
        // Coverage rises from 0 at half a pixel outside to full at half a pixel inside: d = 0.25
        // gives a weight of 192 of 256 over what the row already holds.
        if (d >= 0.5)
            row[x] = 0xff000000u | sample;
        else
            row[x] = 0xff000000u | lerp8(row[x], sample, quint32((d + 0.5) * 256));
    }
}

} // namespace

// All three shapes start equal and m_animating is off, so the stage rests until a request comes.
// The plain background is there from the start because compose() uses it without a null test.
LayoutStage::LayoutStage(CaptureHub *hub) : m_hub(hub)
{
    for (auto &lane : m_lanes)
        lane = std::make_unique<Compositor>(hub);
    m_fromShape = m_toShape = m_currentShape = videoLayoutFrames(0);
    m_background = std::make_shared<LayoutBackground>();
    m_backgroundInUse = m_background;
}

// Defined here because the header only declares Compositor, and unique_ptr needs the full type to
// delete it.
LayoutStage::~LayoutStage() = default;

void LayoutStage::setLayout(int layout, int animationMs, const VideoLayout::Places &places)
{
    std::lock_guard lock(m_mutex);
    m_layout = std::clamp(layout, 0, VideoLayout::kKeys - 1);
    m_animationMs = std::max(0, animationMs);
    m_places = places;
}

void LayoutStage::setCompositorTables(const std::shared_ptr<const CompositorTables> &tables)
{
    for (auto &lane : m_lanes)
        lane->setTables(tables);
}

void LayoutStage::setLaneScene(int lane, const Scene &scene)
{
    if (lane >= 1 && lane <= kLanes)
        m_lanes[size_t(lane - 1)]->setScene(scene);
}

void LayoutStage::refresh()
{
    m_dirty = true;
}

void LayoutStage::setShapes(const VideoLayout::EditedShapes &shapes)
{
    {
        std::lock_guard lock(m_mutex);
        m_shapes = shapes;
    }
    // Raised after the shapes are stored: a step() that lowers the flag then finds the new shapes.
    m_dirty = true;
}

void LayoutStage::setBackground(const QColor &color, const QImage &picture, const QString &video,
                                const QColor &videoColor, const QSize &canvas, const QSize &monitorSize)
{
    // A fresh object is filled and swapped in, so the one the engine is drawing from is not
    // touched, and the slow scaling happens outside the lock.
    auto bg = std::make_shared<LayoutBackground>();
    bg->color = color;
    bg->picture = picture;
    bg->video = video;
    const QColor accent = videoColor.isValid() ? videoColor : QColor(30, 90, 216);
    const double ac[3] = {accent.redF(), accent.greenF(), accent.blueF()};
    for (int i = 0; i < 256; ++i) {
        const double b = i / 255.0;
        int ch[3];
        for (int k = 0; k < 3; ++k) {
            // Black to the accent up to brightness 0.6, then 70 percent of the way from the accent
            // to white: an accent channel of 0.5 ends at 0.85, stored as 217.
            const double v = b < 0.6 ? ac[k] * (b / 0.6) : ac[k] + (1 - ac[k]) * ((b - 0.6) / 0.4 * 0.7);
            ch[k] = int(std::lround(v * 255));
        }
        bg->palette[i] = qRgb(ch[0], ch[1], ch[2]);
    }
    if (!picture.isNull()) {
        bg->scaledPictures.insert(sizeKey(canvas), fillTo(picture, canvas));
        bg->scaledPictures.insert(sizeKey(monitorSize), fillTo(picture, monitorSize));
    }
    std::lock_guard lock(m_mutex);
    m_background = std::move(bg);
}

void LayoutStage::step(qint64 nowMs)
{
    int layout, animationMs;
    VideoLayout::Places places;
    {
        std::lock_guard lock(m_mutex);
        layout = m_layout;
        animationMs = m_animationMs;
        places = m_places;
        // The shared pointer taken here keeps the background alive through compose(), even if
        // setBackground replaces it meanwhile.
        m_backgroundInUse = m_background;
    }
    bool retarget = layout != m_activeLayout || places != m_activePlaces;
    if (!retarget)
        retarget = m_dirty.exchange(false);
    if (retarget) {
        const int previous = m_activeLayout != 0 ? m_toShape.count : 1;
        const int previousEntrance = m_toShape.entrance;
        // Starting from the shape reached so far lets a change in mid-animation go on without a
        // jump.
        m_fromShape = m_currentShape;
        {
            std::lock_guard lock(m_mutex);
            m_toShape = VideoLayout::placedShape(layout, places, m_shapes);
        }
        const int next = m_toShape.count;
        // Lanes the new layout no longer has get a target off the canvas, so they slide out
        // instead of vanishing.
        for (int i = next; i < previous; ++i)
            m_toShape.videos[i] = VideoLayout::offCanvasQuad(m_currentShape.videos[i], previousEntrance);
        // New lanes start off the canvas. During an animation they start from their present place
        // instead.
        if (!m_animating)
            for (int i = previous; i < next; ++i)
                m_fromShape.videos[i] = VideoLayout::offCanvasQuad(m_toShape.videos[i], m_toShape.entrance);
        // Leaving lanes still have to be drawn: going from four lanes to two, this stays 4 until
        // the animation ends and then drops to 2.
        m_visibleLanes = std::max({previous, next, m_animating ? m_visibleLanes : 1});
        m_activeLayout = layout;
        m_activePlaces = places;
        m_animationStart = nowMs;
        m_activeAnimationMs = animationMs;
        m_animating = true;
    }
    if (!m_animating)
        return;
    const double t = m_activeAnimationMs <= 0
        ? 1.0
        : std::clamp(double(nowMs - m_animationStart) / m_activeAnimationMs, 0.0, 1.0);
    // Eases in and out: t = 0.25 gives 0.15625, t = 0.5 gives 0.5.
    const double s = (3 - 2 * t) * t * t;
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            m_currentShape.videos[i].corners[c] =
                m_fromShape.videos[i].corners[c] + (m_toShape.videos[i].corners[c] - m_fromShape.videos[i].corners[c]) * s;
    m_currentShape.order = m_toShape.order;
    m_currentShape.count = m_toShape.count;
    if (t >= 1) {
        m_animating = false;
        m_visibleLanes = m_activeLayout == 0 ? 1 : m_toShape.count;
    }
}

// Expects step() to have run for this frame, since it uses the shape, lane count and background
// chosen there without the lock.
QImage LayoutStage::compose(const QSize &size, const QSize &sceneSize, qint64 nowMs, const QImage &program,
                            Compositor &canvases)
{
    std::array<QImage, 4> lanes;
    lanes[0] = program;
    for (int i = 1; i < m_visibleLanes && i < 4; ++i) {
        const auto &q = m_currentShape.videos[i].corners;
        double minX = q[0].x(), maxX = q[0].x(), minY = q[0].y(), maxY = q[0].y();
        for (const QPointF &p : q) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        // A lane wholly off the canvas is not rendered; its picture stays null and it is left out
        // below.
        if (maxX > 0.001 && minX < 0.999 && maxY > 0.001 && minY < 0.999)
            lanes[i] = m_lanes[size_t(i - 1)]->render(sceneSize, nowMs);
    }

    LayoutBackground &bg = *m_backgroundInUse;
    QColor color = bg.color;
    color.setAlpha(255);
    QImage background;
    if (!bg.video.isEmpty()) {
        QImage video = m_hub ? m_hub->sourcePicture(bg.video) : QImage();
        if (!video.isNull()) {
            if (video.size() != size
                || (video.format() != QImage::Format_RGB32 && video.format() != QImage::Format_ARGB32_Premultiplied))
                video = fillTo(video, size);
            if (m_tintedVideo.size() != size)
                m_tintedVideo = QImage(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y) {
                const auto *in = reinterpret_cast<const quint32 *>(video.constScanLine(y));
                auto *out = reinterpret_cast<quint32 *>(m_tintedVideo.scanLine(y));
                // Green stands in for brightness and picks a colour from the palette built in
                // setBackground.
                for (int x = 0; x < size.width(); ++x)
                    out[x] = bg.palette[(in[x] >> 8) & 0xff];
            }
            background = m_tintedVideo;
        }
    } else if (!bg.picture.isNull()) {
        auto it = bg.scaledPictures.find(sizeKey(size));
        if (it == bg.scaledPictures.end())
            it = bg.scaledPictures.insert(sizeKey(size), fillTo(bg.picture, size));
        background = *it;
    }

    // A Program that fills the canvas unscaled is copied as the background, which replaces any
    // other background and saves the perspective fetch.
    const bool programIsBackground = program.size() == size && m_currentShape.videos[0].isWholeCanvas();
    if (programIsBackground)
        background = program;

    std::vector<PreparedLane> prepared(4);
    std::array<bool, 4> ready{};
    for (int i = 0; i < m_visibleLanes && i < 4; ++i) {
        if (lanes[i].isNull() || (i == 0 && programIsBackground))
            continue;
        prepared[i].lane = i;
        prepared[i].picture = lanes[i].format() == QImage::Format_RGB32 || lanes[i].format() == QImage::Format_ARGB32_Premultiplied
            ? lanes[i]
            : lanes[i].convertToFormat(QImage::Format_RGB32);
        ready[i] = prepareLane(prepared[i], m_currentShape.videos[i], size);
    }
    std::vector<const PreparedLane *> drawList;
    for (int lane : m_currentShape.order)
        if (lane >= 0 && lane < m_visibleLanes && ready[lane])
            drawList.push_back(&prepared[lane]);

    QImage &canvas = canvases.scenePicture(size);
    const quint32 fill = color.rgba();
    const bool withBackground = !background.isNull() && background.size() == size;
    const int width = size.width();
    // Each row is written by one band only and gets its background before its lanes, so the bands
    // need no order among themselves.
    bands::run(size.height(), 0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto *row = reinterpret_cast<quint32 *>(canvas.scanLine(y));
            if (withBackground) {
                const auto *src = reinterpret_cast<const quint32 *>(background.constScanLine(y));
                for (int x = 0; x < width; ++x)
                    row[x] = 0xff000000u | src[x];
            } else {
                std::fill(row, row + width, fill);
            }
            for (const PreparedLane *lane : drawList)
                drawLaneRow(*lane, row, y, width);
        }
    });
    return canvas;
}
