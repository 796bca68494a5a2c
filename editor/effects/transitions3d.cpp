// The kinds that turn pictures in space: flat faces rotated about pivots,
// sorted by depth and projected with a fixed perspective; and the portal,
// a flight through a window cut in the picture.

#include "editor/effects/transitionrenderer.h"

#include "editor/effects/afx.h"
#include "editor/effects/transitionsmattes.h"
#include "editor/model/keyframe.h"

#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace editor::transitions {

namespace {

// Draws single frames of eight transitions from picture A to picture B. Most kinds cut the
// pictures into Face quads around the frame's centre, rotate them with turn and give them to
// drawFaces, which orders, projects and paints them. The portal stays flat: portal makes the
// window matte and the inside picture, then portalComposite lays the outer picture, with the
// window cut out, over the inside through a zooming camera. Window shapes and the cut picture are
// cached behind mutexes, while scratch pictures are kept per thread and must be cleared before
// use. spaceStyles is the way in from outside.
struct Point3
{
    float x = 0, y = 0, z = 0;
};

// A flat picture in space, with larger z nearer the viewer. Turning must keep the corner order,
// because drawFaces maps the picture onto the corners by index and tells front from back by their
// winding.
struct Face
{
    std::array<Point3, 4> corners; // top-left, top-right, bottom-right, bottom-left
    QImage picture;
    double opacity = 1;
};

// The quad is centred on the origin, so a turn about the origin spins it about its middle. A 1920
// by 1080 face runs from (-960, -540) to (960, 540); drawFaces adds the half frame back.
std::array<Point3, 4> faceQuad(double w, double h, double z)
{
    return {Point3 {float(-w / 2), float(-h / 2), float(z)}, Point3 {float(w / 2), float(-h / 2), float(z)},
            Point3 {float(w / 2), float(h / 2), float(z)}, Point3 {float(-w / 2), float(h / 2), float(z)}};
}

// Corners of a part of the frame, in frame coordinates about the centre.
std::array<Point3, 4> rectQuad(const Frame &f, QRectF r)
{
    // QRectF's right and bottom are left plus width and top plus height, so neighbouring parts
    // share an edge and leave no seam.
    const double x0 = r.left() - f.w / 2, y0 = r.top() - f.h / 2, x1 = r.right() - f.w / 2, y1 = r.bottom() - f.h / 2;
    return {Point3 {float(x0), float(y0), 0}, Point3 {float(x1), float(y0), 0}, Point3 {float(x1), float(y1), 0},
            Point3 {float(x0), float(y1), 0}};
}

// Positive degrees bring points right of the pivot (vertical axis) or below it (horizontal axis)
// towards the viewer. For example, (100, 0, 0) turned 90 degrees about the origin's vertical axis
// lands on (0, 0, 100).
Point3 rotatePoint(Point3 p, Point3 pivot, double degrees, bool aboutVertical)
{
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double dx = double(p.x) - pivot.x, dy = double(p.y) - pivot.y, dz = double(p.z) - pivot.z;
    if (aboutVertical)
        return {float(pivot.x + dx * c - dz * s), float(pivot.y + dy), float(pivot.z + dz * c + dx * s)};
    return {float(pivot.x + dx), float(pivot.y + dy * c - dz * s), float(pivot.z + dz * c + dy * s)};
}

// Turns add up on the corners in place: two turns about the same pivot and axis equal one turn by
// the sum, which cube relies on for its second face.
void turn(Face &face, Point3 pivot, double degrees, bool aboutVertical)
{
    for (Point3 &p : face.corners)
        p = rotatePoint(p, pivot, degrees, aboutVertical);
}

// Takes the faces by value, so sorting works on a private copy and leaves the caller's list as it
// was.
void drawFaces(Canvas &canvas, const Frame &f, std::vector<Face> faces)
{
    // Far faces go first so nearer ones cover them. The sum of the four depths orders faces as
    // their mean would, and the stable sort leaves faces of equal depth in the order given.
    std::stable_sort(faces.begin(), faces.end(), [](const Face &a, const Face &b) {
        auto depth = [](const Face &x) { return x.corners[0].z + x.corners[1].z + x.corners[2].z + x.corners[3].z; };
        return depth(a) < depth(b);
    });
    // The eye stands 2.2 times the longer side in front of the frame: 4224 for 1920 by 1080. A
    // point at z = 0 keeps its place, and one at z = 960 is enlarged by 4224 / 3264, about 1.29.
    const double D = std::max(f.w, f.h) * 2.2;
    for (const Face &face : faces) {
        QPolygonF projected;
        for (const Point3 &p : face.corners) {
            // The floor of 1 keeps the divisor positive for a point level with the eye or behind
            // it.
            const double k = D / std::max(D - p.z, 1.0);
            projected.append(QPointF(p.x * k + f.w / 2, p.y * k + f.h / 2));
        }
        // The shoelace sum gives twice the projected area, positive while the corners still run
        // clockwise on screen. A face seen from behind comes out negative and an edge-on one near
        // zero, so both are skipped; this is how flip and the tiles show one side at a time.
        double area = 0;
        for (int i = 0; i < 4; ++i) {
            const QPointF &a = projected.at(i), &b = projected.at((i + 1) % 4);
            area += b.y() * a.x() - a.y() * b.x();
        }
        if (area <= 1)
            continue;
        const double pw = face.picture.width(), ph = face.picture.height();
        QTransform t;
        // The mapping is projective, so the picture foreshortens across the face. It fails for a
        // quad that has no such mapping, and that face is left out.
        if (!QTransform::quadToQuad(QPolygonF {QPointF(0, 0), QPointF(pw, 0), QPointF(pw, ph), QPointF(0, ph)},
                                    projected, t))
            continue;
        drawWithOpacity(canvas, face.picture, t, face.opacity);
    }
}

// Rows [y0, y1) of the picture made clear, band by band.
void clearRows(QImage &picture, int y0, int y1)
{
    // bits() may detach the picture, so it is called once here, before the bands share the raw
    // pointer.
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int w = picture.width();
    afx::inBands(y1 - y0, [&](int a, int b) {
        for (int y = y0 + a; y < y0 + b; ++y)
            std::fill_n(reinterpret_cast<uint32_t *>(bits + stride * y), w, 0u);
    });
}

QImage canvasOf(const Frame &f, const std::function<void(Canvas &)> &draw)
{
    QImage out = blankPicture(f.size);
    paintBands(out, draw);
    return out;
}

// paintBands over the rows [y0, y1) alone.
void paintRows(QImage &out, int y0, int y1, const std::function<void(Canvas &)> &draw)
{
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int w = out.width(), h = out.height();
    const QImage::Format format = out.format();
    afx::inBands(y1 - y0, [&](int a, int b) {
        // Each band wraps the same pixels in its own QImage and QPainter, since one painter cannot
        // serve several threads. The view spans the whole picture, so draw keeps using frame
        // coordinates, and the clip confines it to the band's rows.
        QImage view(bits, w, h, stride, format);
        QPainter painter(&view);
        painter.setClipRect(QRect(0, y0 + a, w, b - a));
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        Canvas canvas {painter, y0 + a, y0 + b};
        draw(canvas);
    });
}

// A frame-sized picture this thread keeps in slot 0 or 1, for passes whose
// pictures live only within one frame.
QImage &keptPicture(int slot, QSize size)
{
    thread_local std::array<QImage, 2> kept;
    QImage &p = kept[size_t(slot)];
    // A picture still shared with another QImage is replaced, as writing to it would force a deep
    // copy. Pixels from an earlier frame are otherwise left in place, so the caller clears the
    // rows it is going to use.
    if (p.size() != size || !p.isDetached())
        p = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return p;
}

// The part r of a picture as a picture of its own that shares its rows (no
// copy): it lives no longer than the frame that holds the picture.
QImage partOf(const QImage &picture, const QRect &r)
{
    // The pointer step below assumes four bytes a pixel and a rectangle inside the picture;
    // otherwise a real copy is made.
    if (!picture.rect().contains(r) || picture.depth() != 32)
        return picture.copy(r);
    // The picture's own stride is passed on, so the part's rows skip over the pixels beside it.
    return QImage(picture.constScanLine(r.top()) + size_t(r.left()) * 4, r.width(), r.height(), picture.bytesPerLine(),
                  picture.format());
}

QImage cube(const Frame &f)
{
    const bool vertical = f.d < 2;
    // The axis lies half a frame behind the picture, which makes A and B neighbouring sides of a
    // square block.
    const Point3 pivot {0, 0, float(vertical ? -f.w / 2 : -f.h / 2)};
    const double v = (f.d == 0 || f.d == 2) ? 1 : -1;
    const double U = f.e * 90 * v, a = vertical ? -U : U;
    Face fa {faceQuad(f.w, f.h, 0), f.a, f.fadeOut};
    turn(fa, pivot, a, vertical);
    Face fb {faceQuad(f.w, f.h, 0), f.b, 1};
    // B starts a quarter turn away, on the side that the shared turn a brings to the front. For
    // f.d = 0 it stands at 90 degrees and a runs from 0 to -90, so B ends flat at 0 as A reaches
    // -90.
    turn(fb, pivot, vertical ? 90 * v : -90 * v, vertical);
    turn(fb, pivot, a, vertical);
    return canvasOf(f, [&](Canvas &c) { drawFaces(c, f, {fa, fb}); });
}

// A and B stand back to back and turn together, and drawFaces drops whichever faces away. At f.e =
// 0.25 A is at 45 degrees and seen, B at -135 and hidden; at 0.75 A is at 135 and B at -45.
QImage flip(const Frame &f)
{
    const bool vertical = f.d % 2 == 0;
    Face fa {faceQuad(f.w, f.h, 0), f.a, 1}, fb {faceQuad(f.w, f.h, 0), f.b, 1};
    turn(fa, Point3 {}, f.e * 180, vertical);
    turn(fb, Point3 {}, f.e * 180 - 180, vertical);
    return canvasOf(f, [&](Canvas &c) { drawFaces(c, f, {fa, fb}); });
}

QImage door(const Frame &f)
{
    const int W = f.size.width(), H = f.size.height();
    const bool even = f.d % 2 == 0;
    const QRect first = even ? QRect(0, 0, W / 2, H) : QRect(0, 0, W, H / 2);
    // The second leaf takes the remainder, so odd sizes are covered: a width of 1921 splits into
    // 960 and 961.
    const QRect second = even ? QRect(W / 2, 0, W - W / 2, H) : QRect(0, H / 2, W, H - H / 2);
    Face one {rectQuad(f, first), partOf(f.a, first), f.fadeOut}, two {rectQuad(f, second), partOf(f.a, second), f.fadeOut};
    if (even) {
        // Each leaf is hinged on the frame's outer edge. The signs make the left and right leaves
        // swing away from the viewer, and the upper and lower ones below swing towards the viewer.
        turn(one, Point3 {float(-f.w / 2), 0, 0}, -95 * f.e, true);
        turn(two, Point3 {float(f.w / 2), 0, 0}, 95 * f.e, true);
    } else {
        turn(one, Point3 {0, float(-f.h / 2), 0}, 95 * f.e, false);
        turn(two, Point3 {0, float(f.h / 2), 0}, -95 * f.e, false);
    }
    return canvasOf(f, [&](Canvas &c) {
        // B is painted before the leaves so that it appears in the gap between them, its scale
        // factor rising from 0.85 to 1 as f.e goes from 0 to 1.
        drawWithOpacity(c, f.b, centredTransform(QSizeF(f.w, f.h), 0.85 + 0.15 * f.e, 0, QPointF()), f.fadeIn);
        drawFaces(c, f, {one});
        drawFaces(c, f, {two});
    });
}

QImage fold(const Frame &f)
{
    // Hinge directions in half frames: left, right, top, bottom. Scaled by half the frame they
    // give the middle of that edge.
    static const Point3 kPivots[4] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    const int i = f.d % 4;
    const Point3 pivot {float(kPivots[i].x * f.w / 2), float(kPivots[i].y * f.h / 2), 0};
    // With these signs a page hinged at the left or right lifts towards the viewer, and one hinged
    // at the top or bottom drops away.
    const double k = (f.d == 0 || f.d == 3) ? 1 : -1;
    Face fa {faceQuad(f.w, f.h, 0), f.a, f.fadeOut};
    turn(fa, pivot, f.e * 100 * k, f.d < 2);
    return canvasOf(f, [&](Canvas &c) {
        drawWithOpacity(c, f.b, QTransform(), f.fadeIn);
        drawFaces(c, f, {fa});
    });
}

QImage carousel(const Frame &f)
{
    const double sigma = f.d % 2 == 0 ? 1 : -1;
    // The pictures sit on a wheel whose axis is 1.4 frame widths behind them, 45 degrees apart.
    // With a width of 1000 and sigma 1, B's centre starts at about x = -990, z = -410 and arrives
    // at the origin when f.e is 1.
    const Point3 pivot {0, 0, float(-1.4 * f.w)};
    Face fa {faceQuad(f.w, f.h, 0), f.a, f.fadeOut}, fb {faceQuad(f.w, f.h, 0), f.b, 1};
    turn(fa, pivot, -45 * f.e * sigma, true);
    turn(fb, pivot, 45 * (1 - f.e) * sigma, true);
    return canvasOf(f, [&](Canvas &c) { drawFaces(c, f, {fa, fb}); });
}

// Ranks a tile by its centre (u, v) in unit coordinates; flipTiles starts low ranks first. Orders
// 0 to 3 sweep from the left, right, top and bottom.
double tileOrder(int order, double u, double v, int i, int j)
{
    if (order == 0)
        return u;
    if (order == 1)
        return 1 - u;
    if (order == 2)
        return v;
    if (order == 3)
        return 1 - v;
    // Ranks grow outwards from the middle. Dividing by about half the unit square's diagonal puts
    // the corners near 1; u = 0.9, v = 0.5 gives 0.4 / 0.7072, about 0.57.
    if (order == 4)
        return std::min(std::hypot(u - 0.5, v - 0.5) / 0.7072, 1.0);
    // Any other order takes its rank from the tile's indices alone, not from time, so a tile keeps
    // its turn throughout the transition.
    return hash3(i + 1000, j + 1000, 991);
}

QImage flipTiles(const Frame &f, double x, int columns, int rows, int order, bool aboutVertical)
{
    std::vector<Face> faces;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // A tile ends one pixel before the next one starts, so truncation leaves neither gaps
            // nor overlaps. A width of 1000 in 3 columns gives 0 to 332, 333 to 665 and 666 to
            // 999.
            const QRect r(QPoint(int(j * f.w / columns), int(i * f.h / rows)),
                          QPoint(int((j + 1) * f.w / columns) - 1, int((i + 1) * f.h / rows) - 1));
            const double o = tileOrder(order, (j + 0.5) / columns, (i + 0.5) / rows, j, i);
            // Each tile flips during 0.4 of the progress and starts at 0.6 times its rank: rank
            // 0.5 runs from x = 0.3 to 0.7, and rank 1 finishes exactly at x = 1.
            const double tau = ease(3, clamp01((x - o * 0.6) / 0.4));
            const QRectF rf(r.x(), r.y(), r.width(), r.height());
            const Point3 centre {float(rf.center().x() - f.w / 2), float(rf.center().y() - f.h / 2), 0};
            Face fa {rectQuad(f, rf), partOf(f.a, r), 1}, fb {rectQuad(f, rf), partOf(f.b, r), 1};
            turn(fa, centre, tau * 180, aboutVertical);
            turn(fb, centre, tau * 180 - 180, aboutVertical);
            faces.push_back(fa);
            faces.push_back(fb);
        }
    return canvasOf(f, [&](Canvas &c) { drawFaces(c, f, faces); });
}

QImage tileFlip(const Frame &f)
{
    // The row count follows the frame's shape to keep tiles nearly square: 1920 by 1080 gives 4.5,
    // rounded to 5. A very wide frame still gets one row.
    return flipTiles(f, f.c, 8, std::max(int(std::lround(8 * f.h / f.w)), 1), f.d % 6, true);
}

QImage louvre(const Frame &f)
{
    // f.d picks both count and axis: 0 and 2 give 8 and 16 upright slats flipping from left to
    // right, 1 and 3 give 8 and 16 level slats flipping from top to bottom.
    const int n = f.d < 2 ? 8 : 16;
    if (f.d % 2 == 1)
        return flipTiles(f, f.c, 1, n, 2, false);
    return flipTiles(f, f.c, n, 1, 0, true);
}

// Pixels of picture kept where the matte is clear (the painter's DestinationOut) or opaque (DestinationIn).
QImage keptBy(const QImage &picture, const QImage &matte, bool outside)
{
    // The new picture starts uninitialised, and the loop below writes each of its pixels. The
    // matte is read at the same x and y, so it must be 32-bit and no smaller than the picture.
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const int w = picture.width();
    afx::inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *p = reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
            const auto *m = reinterpret_cast<const uint32_t *>(matte.constScanLine(y));
            auto *o = reinterpret_cast<uint32_t *>(bits + stride * y);
            // byteMul is the painter's product; by 0 and 255 it is 0 and the pixel.
            for (int x = 0; x < w; ++x) {
                // With outside set, a matte alpha of 64 keeps 191 / 255 of the pixel; without it,
                // 64 / 255.
                const uint32_t a = outside ? 255 - (m[x] >> 24) : m[x] >> 24;
                o[x] = a == 0 ? 0 : a == 255 ? p[x] : byteMul(p[x], a);
            }
        }
    });
    return out;
}

QImage drawnWindowShape(QSize size);

// The default window of a size, softened by a blur radius (none at 0),
// drawn once and kept for the last few sizes and radii: every frame of a
// transition asks for the same one.
QImage windowShape(QSize size, double blur)
{
    struct Entry
    {
        QSize size;
        double blur;
        QImage shape;
    };
    static std::mutex lock;
    static std::vector<Entry> kept;
    {
        // The lock covers the search only. Drawing and blurring happen unlocked, so two threads
        // that miss together may both make the shape, which costs a second entry but no wrong
        // result.
        const std::lock_guard<std::mutex> hold(lock);
        for (const Entry &entry : kept)
            if (entry.size == size && entry.blur == blur)
                return entry.shape;
    }
    QImage shape = drawnWindowShape(size);
    if (blur > 0)
        shape = blurPicture(shape, blur);
    const std::lock_guard<std::mutex> hold(lock);
    // The list holds at most four entries, and the one added first goes first, however recently it
    // was used.
    if (kept.size() >= 4)
        kept.erase(kept.begin());
    // Handing out the kept QImage shares its pixels and its cache key, which lets portalKept
    // recognise the window on the next frame.
    kept.push_back({size, blur, shape});
    return shape;
}

QImage drawnWindowShape(QSize size)
{
    QImage out = blankPicture(size);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Sizes follow the height alone: at 1000 high, r is 260 and the window is 405.6 wide and 520
    // high, with corner radii of 182.
    const double W = size.width(), H = size.height(), r = 0.26 * H;
    painter.drawRoundedRect(QRectF(W / 2 - 0.78 * r, H / 2 - r, 1.56 * r, 2 * r), 0.7 * r, 0.7 * r);
    return out;
}

// The scale falls from 1.35 at y = 0 to 1 at y = 1, so the picture seems to settle as the camera
// arrives.
QImage zoomThrough(const Frame &f, const QImage &picture, double y, double angle)
{
    return canvasOf(f, [&](Canvas &c) {
        drawWithOpacity(c, picture, centredTransform(QSizeF(f.w, f.h), 1 + 0.35 * (1 - y), angle, QPointF()), 1);
    });
}

// What the portal reads of its window, the same for every frame: the
// weighted centre and extent of its coarse samples, and the rectangle
// holding every pixel that is not clear.
struct WindowMarks
{
    double sum = 0, sx = 0, sy = 0;
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    QRect shown;
};

WindowMarks marksOf(const QImage &window)
{
    const int W = window.width(), H = window.height();
    // Samples are spaced for about 480 across: every fourth pixel at a width of 1920, every pixel
    // below 960.
    const int k = std::max(W / 480, 1);
    WindowMarks m;
    m.minX = W;
    m.minY = H;
    for (int y = 0; y < H; y += k) {
        const auto *row = reinterpret_cast<const uint32_t *>(window.constScanLine(y));
        for (int xx = 0; xx < W; xx += k) {
            const uint32_t a = row[xx] >> 24;
            // Faint samples are ignored so that a soft edge neither widens the extent nor pulls
            // the centre. shown, gathered below, does count them.
            if (a < 24)
                continue;
            m.sum += a;
            m.sx += double(a) * xx;
            m.sy += double(a) * y;
            m.minX = std::min(m.minX, xx);
            m.maxX = std::max(m.maxX, xx);
            m.minY = std::min(m.minY, y);
            m.maxY = std::max(m.maxY, y);
        }
    }
    // A last of -1 marks a clear row. The bands write separate elements, so they need no lock, and
    // the rectangles are joined afterwards on one thread.
    std::vector<int> first(size_t(H), W), last(size_t(H), -1);
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *row = reinterpret_cast<const uint32_t *>(window.constScanLine(y));
            int x = 0;
            while (x < W && row[x] == 0)
                ++x;
            if (x == W)
                continue;
            int e = W - 1;
            // This needs no bounds check: the pixel found at x is not clear, so the search stops
            // there at the latest.
            while (row[e] == 0)
                --e;
            first[size_t(y)] = x;
            last[size_t(y)] = e;
        }
    });
    for (int y = 0; y < H; ++y)
        if (last[size_t(y)] >= 0)
            m.shown |= QRect(first[size_t(y)], y, last[size_t(y)] - first[size_t(y)] + 1, 1);
    return m;
}

// The window's marks and the picture less the window, kept for the last
// pictures seen: over a still or a paused clip every frame asks for the same.
// Keyed by the pictures' cache keys, which change whenever one is written.
struct PortalKept
{
    qint64 outerKey = 0, windowKey = 0;
    WindowMarks marks;
    QImage hole;
};

PortalKept portalKept(const QImage &outer, const QImage &window)
{
    static std::mutex lock;
    static PortalKept kept;
    {
        const std::lock_guard<std::mutex> hold(lock);
        // A null hole means nothing has been kept yet, whatever the keys say. There is one entry,
        // so a different pair of pictures replaces it.
        if (kept.windowKey == window.cacheKey() && kept.outerKey == outer.cacheKey() && !kept.hole.isNull())
            return kept;
    }
    PortalKept made;
    made.outerKey = outer.cacheKey();
    made.windowKey = window.cacheKey();
    made.marks = marksOf(window);
    made.hole = keptBy(outer, window, true);
    const std::lock_guard<std::mutex> hold(lock);
    kept = made;
    return made;
}

// The alpha of blurPicture(g, radius) at the pixels of area, for a picture
// clear outside it: the same block sums, rounding and bilinear steps.
void blurredAlpha(const QImage &g, double radius, const QRect &area, std::vector<uint8_t> &out)
{
    const int w = g.width(), h = g.height();
    out.resize(size_t(area.width()) * size_t(area.height()));
    auto alphaAt = [&](int x, int y) { return uint8_t(reinterpret_cast<const uint32_t *>(g.constScanLine(y))[x] >> 24); };
    // The blur is a shrink and a smooth enlargement. Radius 30 gives a factor of 20, so 1920 by
    // 1080 becomes 96 by 54 blocks.
    const double f = std::max(radius / 1.5, 1.0);
    const QSize small(std::max(int(w / f), 1), std::max(int(h / f), 1));
    if (radius < 0.7 || small == g.size()) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                out[size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left())] = alphaAt(x, y);
        return;
    }
    const int sw = small.width(), sh = small.height();
    // The block averages; only blocks meeting the area hold anything.
    std::vector<uint32_t> blocks(size_t(sw) * size_t(sh), 0);
    std::vector<int> firsts(static_cast<size_t>(sw)), ends(static_cast<size_t>(sw));
    for (int j = 0; j < sw; ++j) {
        // The 64-bit product avoids overflow, and each block ends where the next begins: 10 pixels
        // in 3 blocks split into 0 to 2, 3 to 5 and 6 to 9.
        firsts[size_t(j)] = int(int64_t(j) * w / sw);
        ends[size_t(j)] = std::max(int(int64_t(j + 1) * w / sw), firsts[size_t(j)] + 1);
    }
    afx::inBands(sh, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i) {
            const int y0 = int(int64_t(i) * h / sh), y1 = std::max(int(int64_t(i + 1) * h / sh), y0 + 1);
            const int ya = std::max(y0, area.top()), yb = std::min(y1, area.bottom() + 1);
            if (ya >= yb)
                continue;
            for (int j = 0; j < sw; ++j) {
                const int x0 = firsts[size_t(j)], x1 = ends[size_t(j)];
                const int xa = std::max(x0, area.left()), xb = std::min(x1, area.right() + 1);
                if (xa >= xb)
                    continue;
                uint32_t sum = 0;
                for (int y = ya; y < yb; ++y) {
                    const auto *row = reinterpret_cast<const uint32_t *>(g.constScanLine(y));
                    for (int x = xa; x < xb; ++x)
                        sum += row[x] >> 24;
                }
                // The divisor is the whole block, including pixels outside the area, which count
                // as clear. Half n is added to round: a 20 by 20 block with 200 opaque pixels
                // gives (51000 + 200) / 400 = 128.
                const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
                blocks[size_t(i) * size_t(sw) + size_t(j)] = (sum + n / 2) / n;
            }
        }
    });
    std::vector<int> x0s(size_t(area.width())), x1s(size_t(area.width()));
    std::vector<uint32_t> fxs(size_t(area.width()));
    for (int x = area.left(); x <= area.right(); ++x) {
        const size_t k = size_t(x - area.left());
        // Pixel centres are matched to block centres, and the clamp holds the outer blocks to the
        // edge. With 1920 pixels in 96 blocks, x = 30 gives 1.025: blocks 1 and 2, with a fraction
        // of 6 out of 256.
        const double sx = std::clamp((x + 0.5) * sw / w - 0.5, 0.0, double(sw - 1));
        x0s[k] = int(sx);
        x1s[k] = std::min(int(sx) + 1, sw - 1);
        fxs[k] = uint32_t(std::lround((sx - int(sx)) * 256));
    }
    afx::inBands(area.height(), [&](int a, int b) {
        std::vector<uint32_t> blended(static_cast<size_t>(sw));
        for (int y = area.top() + a; y < area.top() + b; ++y) {
            const double sy = std::clamp((y + 0.5) * sh / h - 0.5, 0.0, double(sh - 1));
            const int iy = int(sy), iy1 = std::min(iy + 1, sh - 1);
            const uint32_t fy = uint32_t(std::lround((sy - iy) * 256));
            const uint32_t *r0 = blocks.data() + size_t(iy) * size_t(sw), *r1 = blocks.data() + size_t(iy1) * size_t(sw);
            for (int j = 0; j < sw; ++j)
                blended[size_t(j)] = r0[j] * (256 - fy) + r1[j] * fy;
            uint8_t *o = out.data() + size_t(y - area.top()) * size_t(area.width());
            // The two passes of weights multiply to 65536, so adding 32768 before the shift rounds
            // to nearest; 255 throughout stays 255.
            for (size_t k = 0; k < x0s.size(); ++k)
                o[k] = uint8_t((blended[size_t(x0s[k])] * (256 - fxs[k]) + blended[size_t(x1s[k])] * fxs[k] + 32768) >> 16);
        }
    });
}

QImage portalComposite(const Frame &f, const QImage &outer, QImage inside, const QImage &window, double x,
                       double tilt, const QColor &colour, double glow)
{
    const int W = f.size.width(), H = f.size.height();
    const int k = std::max(W / 480, 1);
    const PortalKept kept = portalKept(outer, window);
    const WindowMarks &m = kept.marks;
    const double sum = m.sum, sx = m.sx, sy = m.sy;
    const int minX = m.minX, maxX = m.maxX, minY = m.minY, maxY = m.maxY;
    // With no usable window there is nothing to fly through, so the result is a plain cut halfway.
    if (sum <= 0 || minX >= maxX || minY >= maxY)
        return x < 0.5 ? outer.copy() : inside.copy();
    const double ex = sx / sum, ey = sy / sum;
    const double bw = k + maxX - minX, bh = k + maxY - minY;
    const double sw = 2 * std::max(k + maxX - ex, ex - minX), sh = 2 * std::max(k + maxY - ey, ey - minY);
    // The zoom at full progress makes the window's narrower estimate overfill the frame, with more
    // to spare when tilted. The default window at 1920 by 1080 is about 438 wide, giving roughly
    // 1.3 * 4.38 = 5.7. The 1.2 keeps some motion for a window that already fills the frame.
    const double Z = (tilt == 0 ? 1.3 : 1.6)
        * std::max({f.w / std::max(std::min(sw, bw), 1.0), f.h / std::max(std::min(sh, bh), 1.0), 1.2});
    // At y = 0 this is the identity. The window's centre reaches the frame's centre by y = 0.7,
    // while the power makes the zoom grow by equal ratios: with Z = 5.7, halfway is about 2.4.
    // Transform calls act on a point in reverse order, so the move to the origin comes last.
    auto camera = [&](double y) {
        const double q = clamp01(y), m = smoothstep(clamp01(q / 0.7));
        QTransform t;
        t.translate(ex + (f.w / 2 - ex) * m, ey + (f.h / 2 - ey) * m);
        t.rotate(q * tilt);
        t.scale(std::pow(Z, q), std::pow(Z, q));
        t.translate(-ex, -ey);
        return t;
    };
    const QImage &hole = kept.hole;
    // Nothing else holds the inside picture when it was made here: drawn on in place.
    QImage out = std::move(inside);
    if (glow > 0.01 && colour.isValid()) {
        // The window through the camera is clear beyond a pixel or two past
        // its shown part's corners, and so are the rim and its glow: only
        // that part of the frame is drawn.
        const QTransform seen = camera(x);
        // A pixel reads the window up to two source pixels away, turned or not.
        const int margin = int(std::ceil(3 * std::pow(Z, clamp01(x)))) + 3;
        const QRect area = seen.mapRect(QRectF(m.shown)).toAlignedRect().adjusted(-margin, -margin, margin, margin)
            & QRect(0, 0, W, H);
        if (!area.isEmpty()) {
            QImage &g1 = keptPicture(0, f.size);
            clearRows(g1, area.top(), area.bottom() + 1);
            paintRows(g1, area.top(), area.bottom() + 1, [&](Canvas &c) { drawWithOpacity(c, window, seen, 1); });
            // The band threads read this thread's copy.
            thread_local std::vector<uint8_t> keptAlpha;
            // Lambdas run on other threads would find their own empty vector under the
            // thread_local name; the reference ties them to this one.
            std::vector<uint8_t> &g2 = keptAlpha;
            blurredAlpha(g1, 0.03 * f.h, area, g2);
            // The rim: the colour kept by the window, less its glow twice, as
            // keptBy(keptBy(keptBy(colour, g1, false), g2, true), g2, true).
            const uint32_t c = filledPicture(QSize(1, 1), colour).pixel(0, 0);
            // The tint depends only on the window's alpha, so its 256 possible products are made
            // once instead of per pixel.
            std::array<uint32_t, 256> tinted {};
            for (uint32_t a = 0; a < 256; ++a)
                tinted[a] = byteMul(c, a);
            QImage rim(area.size(), QImage::Format_ARGB32_Premultiplied);
            uchar *bits = rim.bits();
            const qsizetype stride = rim.bytesPerLine();
            afx::inBands(area.height(), [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y) {
                    const auto *m1 = reinterpret_cast<const uint32_t *>(g1.constScanLine(area.top() + y)) + area.left();
                    const uint8_t *m2 = g2.data() + size_t(y) * size_t(area.width());
                    auto *o = reinterpret_cast<uint32_t *>(bits + stride * y);
                    for (int i = 0; i < area.width(); ++i) {
                        // a2 is what the blurred window leaves over. It is small deep inside the
                        // window and larger near the edge, so the colour survives as a rim. A
                        // blurred alpha of 55 gives a2 = 200 and keeps about 0.62 of the tint
                        // after both products.
                        const uint32_t a2 = 255u - m2[i], v = tinted[m1[i] >> 24];
                        o[i] = a2 == 0 || v == 0 ? 0 : a2 == 255 ? v : byteMul(byteMul(v, a2), a2);
                    }
                }
            });
            // A clear rim pixel adds nothing at any opacity.
            paintBands(
                out,
                [&](Canvas &c) {
                    // Plus adds light and stops at full, and the second draw doubles the rim's
                    // strength.
                    c.painter.setCompositionMode(QPainter::CompositionMode_Plus);
                    c.painter.setOpacity(clamp01(glow));
                    c.painter.drawImage(area.topLeft(), rim);
                    c.painter.drawImage(area.topLeft(), rim);
                },
                false);
        }
    }
    // Motion blur peaks at x = 0.5 with a reach of 0.07 and vanishes at both ends. Below 0.01,
    // roughly the first and last 5 percent, a single sharp copy is drawn.
    const double beta = std::sin(clamp01(x) * M_PI), K = 0.07 * beta;
    const int n = K > 0.01 ? 7 : 1;
    const double L = K > 0.01 ? 6 : 1;
    // The copies are averaged on a layer of their own, since blending them straight onto out would
    // mix in the inside picture. Slot 0 is used for the window mask, so this takes slot 1.
    QImage &trail = keptPicture(1, f.size);
    clearRows(trail, 0, H);
    paintBands(trail, [&](Canvas &c) {
        // Opacities of 1, 1/2, 1/3 and so on make a running average: after three copies each
        // counts for a third. At x = 0.5 the copies span camera positions from 0.5 back to 0.43.
        for (int i = 0; i < n; ++i)
            drawWithOpacity(c, hole, camera(x - K * i / L), 1.0 / (i + 1));
    });
    paintBands(
        out, [&](Canvas &c) { c.painter.drawImage(0, 0, trail); }, false);
    return out;
}

QImage portal(const Frame &f)
{
    // The last frame is B itself, free of any leftover resampling or glow.
    if (f.p >= 1)
        return f.b.copy();
    const double soften = f.t.softness > 0 ? f.s * 0.04 * f.h : 0;
    QImage window = f.window.isNull() ? windowShape(f.size, soften) : fitPicture(f.window, f.size);
    // windowShape has already softened the default window, so only a supplied one is blurred here.
    if (!f.window.isNull() && soften > 0)
        window = blurPicture(window, soften);
    const double tilt = f.d % 2 == 0 ? 0 : f.d == 1 ? 28 : -28;
    const bool glow = f.t.color.isValid() && f.t.color != QColor(0, 0, 0);
    // Directions 0 and 1 fly into a window in A with B behind it. The inside starts as A, so the
    // cut does not show at first, and it has become B by f.p = 0.18.
    if (f.d <= 1) {
        QImage inside = crossfadeMade([&] { return f.a; },
                                            [&] { return zoomThrough(f, f.b, f.c, -tilt * 0.3 * (1 - f.c)); },
                                            smoothstep(clamp01(f.p / 0.18)));
        // The glow stays full until f.c = 0.55 and is gone by 0.95, before the window's edge has
        // left the frame for good.
        const double g = glow ? 1 - smoothstep(clamp01((f.c - 0.55) / 0.4)) : 0;
        return portalComposite(f, f.a, std::move(inside), window, f.c, tilt, f.t.color, g);
    }
    // The other directions run the flight backwards: B is the outer picture and the camera backs
    // out of its window, which shows A. From f.p = 0.62 the inside fades to B, so the window
    // closes unseen at the end.
    QImage inside = crossfadeMade([&] { return zoomThrough(f, f.a, 1 - f.c, tilt * 0.3 * f.c); }, [&] { return f.b; },
                                        smoothstep(clamp01((f.p - 0.62) / 0.38)));
    // The glow rises between f.c = 0.05 and 0.45, and the other factor takes it away between f.p =
    // 0.7 and 1.
    const double g = glow ? (1 - smoothstep(clamp01((f.p - 0.7) / 0.3))) * smoothstep(clamp01((f.c - 0.05) / 0.4)) : 0;
    return portalComposite(f, f.b, std::move(inside), window, 1 - f.c, tilt, f.t.color, g);
}

} // namespace

// Pairs each kind's name with the function that draws one frame of it. Those functions have
// internal linkage, so this table is how other code reaches them.
std::vector<Style> spaceStyles()
{
    return {{"cube", cube},         {"flip", flip},         {"door", door},     {"fold", fold},
            {"carousel", carousel}, {"tileFlip", tileFlip}, {"louvre", louvre}, {"portal", portal}};
}

} // namespace editor::transitions
