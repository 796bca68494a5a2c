#include "studio/graphics/cgtextcache.h"

#include "studio/graphics/cgpage.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStaticText>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxEntries = 256;
constexpr qint64 kMaxPixels = 8ll * 1024 * 1024;
// Pictures of a page that is no longer drawn go after this many page drawings.
constexpr quint64 kStaleDrawings = 250;

struct Entry
{
    QStringList lines;
    QList<QPointF> origins; // baseline starts in design units
    double widest = 0;
    QPainterPath path;
    bool hasPath = false;
    QImage picture;
    QPoint origin; // the picture's top-left in scaled units
    // Put down after the picture, each over the pixels where more partly
    // clear steps met than the picture can hold; origins as the picture's.
    QList<std::pair<QPoint, QImage>> layers;
    QList<QStaticText> statics; // plain lines, laid out once
    double ascent = 0;
    quint64 used = 0;
    quint64 drawing = 0; // the page drawing that last used it
    bool afresh = false; // cannot be kept exactly: drawn afresh each time

    qint64 pixelCount() const
    {
        qint64 n = qint64(picture.width()) * picture.height();
        for (const auto &layer : layers)
            n += qint64(layer.second.width()) * layer.second.height();
        return n;
    }
};

struct Cache
{
    QHash<QString, Entry> map;
    quint64 counter = 0;
    quint64 drawings = 0;
    qint64 pixels = 0;
    double sx = 1, sy = 1;

    void trim()
    {
        while (map.size() > kMaxEntries || pixels > kMaxPixels) {
            auto oldest = map.begin();
            for (auto it = map.begin(); it != map.end(); ++it)
                if (it->used < oldest->used)
                    oldest = it;
            pixels -= oldest->pixelCount();
            map.erase(oldest);
        }
    }
};

Cache &cache()
{
    thread_local Cache c;
    return c;
}

QString rectKey(const QRectF &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void layOut(Entry &e, const CgObject &o, const QString &text, int align)
{
    const QFontMetricsF fm(o.qfont());
    e.lines = text.split(QLatin1Char('\n'));
    const double spacing = fm.lineSpacing();
    double baseline = o.rect.top() + (o.rect.height() - e.lines.size() * spacing) / 2 + fm.ascent();
    for (const QString &line : std::as_const(e.lines)) {
        const double advance = fm.horizontalAdvance(line);
        e.widest = std::max(e.widest, advance);
        const double x = align == 1 ? o.rect.center().x() - advance / 2
            : align == 2            ? o.rect.right() - advance
                                    : o.rect.left();
        e.origins.append(QPointF(x, baseline));
        baseline += spacing;
    }
}

const QPainterPath &pathOf(Entry &e, const CgObject &o)
{
    if (!e.hasPath) {
        const QFont f = o.qfont();
        for (qsizetype i = 0; i < e.lines.size(); ++i)
            e.path.addText(e.origins[i], f, e.lines[i]);
        e.hasPath = true;
    }
    return e.path;
}

void drawOutline(QPainter *p, const QPainterPath &path, const CgObject &o)
{
    paintCgShadow(p, path, o, false, false);
    if (o.strokeW > 0)
        p->setPen(QPen(o.stroke, o.strokeW, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p->setPen(Qt::NoPen);
    p->setBrush(o.fillBrush());
    p->drawPath(path);
}

void makePicture(Entry &e, const CgObject &o, double sx, double sy)
{
    const QPainterPath &path = pathOf(e, o);
    const double pad = o.strokeW / 2 + 2;
    QRectF bounds = path.boundingRect().adjusted(-pad, -pad, pad, pad);
    if (o.shadow) {
        const double d = o.shadowD * 0.7071;
        bounds |= bounds.translated(d, d).adjusted(-o.shadowS, -o.shadowS, o.shadowS, o.shadowS);
    }
    const QRectF scaled(bounds.x() * sx, bounds.y() * sy, bounds.width() * sx, bounds.height() * sy);
    e.origin = QPoint(int(std::floor(scaled.left())), int(std::floor(scaled.top())));
    const QSize size(int(std::ceil(scaled.right())) - e.origin.x() + 1, int(std::ceil(scaled.bottom())) - e.origin.y() + 1);
    e.picture = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    e.picture.fill(Qt::transparent);
    QPainter ip(&e.picture);
    ip.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    ip.translate(-e.origin.x(), -e.origin.y());
    ip.scale(sx, sy);
    drawOutline(&ip, path, o);
}

// The first and last pixels of a row that are not clear; false when all are.
bool coveredSpan(const QRgb *row, int width, int *first, int *last)
{
    int a = 0;
    while (a < width && qAlpha(row[a]) == 0)
        ++a;
    if (a == width)
        return false;
    int b = width - 1;
    while (qAlpha(row[b]) == 0)
        --b;
    *first = a;
    *last = b;
    return true;
}

// Cuts a kept picture down to the pixels it covers (its origin then says
// where they start): the clear margins would only be blended for nothing.
void trimClear(QImage &pic, QPoint &origin)
{
    int top = pic.height(), bottom = -1, left = pic.width(), right = -1;
    for (int y = 0; y < pic.height(); ++y) {
        int first, last;
        if (!coveredSpan(reinterpret_cast<const QRgb *>(pic.constScanLine(y)), pic.width(), &first, &last))
            continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) {
        pic = QImage();
        return;
    }
    if (left > 0 || top > 0 || right < pic.width() - 1 || bottom < pic.height() - 1) {
        pic = pic.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
        origin += QPoint(left, top);
    }
}

// Each channel times a / 255, rounded as the raster engine rounds it.
QRgb byteMul(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// The raster engine's source-over of one premultiplied pixel.
QRgb over(QRgb s, QRgb d)
{
    return s + byteMul(d, 255 - qAlpha(s));
}

// Takes a drawing apart into the steps it is drawn in, each drawn alone on
// the cleared picture. Where a pixel meets an opaque step, or only one
// partly clear one, the drawing made whole puts down exactly what the steps
// would one by one; where two or more partly clear steps meet with nothing
// opaque, each after the first is kept in a layer of its own, as blending
// them together first would round differently. A step that overlaps itself
// (a hairline's corners, touching letters) over such pixels cannot be put
// down exactly: it is found by drawing each step over four opaque colours
// too, and such a drawing is not kept.
class StepSplitter
{
public:
    // Only the region of the target is ever cleared or read.
    StepSplitter(QImage &target, const QRect &region)
        : m_target(target),
          m_region(region),
          m_drawn(QPoint(), region.size()),
          m_alone(size_t(region.width()) * region.height(), 0),
          m_count(size_t(region.width()) * region.height(), 0)
    {
    }

    void take(const std::function<void()> &step)
    {
        const int w = m_region.width();
        fill(m_drawn, 0);
        step();
        // Only what the step touched is looked at again.
        m_drawn = QRect();
        for (int y = 0; y < m_region.height(); ++y) {
            const QRgb *drawn = row(y);
            int first, last;
            if (!coveredSpan(drawn, w, &first, &last))
                continue;
            m_drawn |= QRect(first, y, last - first + 1, 1);
            std::memcpy(m_alone.data() + size_t(y) * w + first, drawn + first, size_t(last - first + 1) * sizeof(QRgb));
        }
        if (m_drawn.isEmpty())
            return;
        for (const QRgb probe : {qRgb(77, 128, 200), qRgb(200, 33, 128), qRgb(128, 200, 77), qRgb(33, 170, 240)}) {
            fill(m_drawn, probe);
            step();
            for (int y = m_drawn.top(); y <= m_drawn.bottom(); ++y) {
                const QRgb *drawn = row(y);
                const QRgb *alone = m_alone.data() + size_t(y) * w;
                const quint8 *count = m_count.data() + size_t(y) * w;
                for (int x = m_drawn.left(); x <= m_drawn.right(); ++x)
                    if (count[x] != kDone && drawn[x] != over(alone[x], probe))
                        m_overlapped.insert(size_t(y) * w + x);
            }
        }
        for (int y = m_drawn.top(); y <= m_drawn.bottom(); ++y) {
            QRgb *alone = m_alone.data() + size_t(y) * w;
            quint8 *count = m_count.data() + size_t(y) * w;
            for (int x = m_drawn.left(); x <= m_drawn.right(); ++x) {
                const QRgb s = std::exchange(alone[x], 0);
                if (s == 0 || count[x] == kDone)
                    continue;
                if (qAlpha(s) == 255) {
                    count[x] = kDone;
                    continue;
                }
                while (m_layers.size() <= count[x]) {
                    m_layers.append(QImage(m_region.size(), QImage::Format_ARGB32_Premultiplied));
                    m_layers.last().fill(Qt::transparent);
                }
                reinterpret_cast<QRgb *>(m_layers[count[x]].scanLine(y))[x] = s;
                count[x] = std::min(count[x] + 1, kDone - 1);
            }
        }
    }

    // The region of the target now holds the whole drawing as the painter
    // made it; it becomes the picture to put down first, with the layers to
    // put down over it. False when a step overlaps itself where it matters.
    bool finish(Entry &e)
    {
        const int w = m_region.width();
        for (const size_t i : std::as_const(m_overlapped))
            if (m_count[i] != kDone)
                return false;
        QImage merged(m_region.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < m_region.height(); ++y) {
            auto *out = reinterpret_cast<QRgb *>(merged.scanLine(y));
            std::memcpy(out, row(y), size_t(w) * sizeof(QRgb));
            const quint8 *count = m_count.data() + size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                if (count[x] == kDone) {
                    for (qsizetype i = 1; i < m_layers.size(); ++i)
                        reinterpret_cast<QRgb *>(m_layers[i].scanLine(y))[x] = 0;
                } else if (count[x] >= 2) {
                    out[x] = reinterpret_cast<const QRgb *>(m_layers[0].constScanLine(y))[x];
                }
            }
        }
        e.picture = merged;
        e.origin = m_region.topLeft();
        for (qsizetype i = 1; i < m_layers.size(); ++i)
            e.layers.append({m_region.topLeft(), m_layers[i]});
        return true;
    }

    // Clears the region for the whole drawing made at once.
    void clear() { fill(QRect(QPoint(), m_region.size()), 0); }

private:
    QRgb *row(int y) { return reinterpret_cast<QRgb *>(m_target.scanLine(m_region.top() + y)) + m_region.left(); }

    void fill(const QRect &part, QRgb value)
    {
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::fill_n(row(y) + part.left(), part.width(), value);
    }

    static constexpr quint8 kDone = 255;
    QImage &m_target;
    QRect m_region;
    QRect m_drawn;               // in the region: what the last step touched
    std::vector<QRgb> m_alone;   // the step being taken, drawn alone
    std::vector<quint8> m_count; // partly clear steps so far, or kDone once opaque
    QList<QImage> m_layers;      // the first, second, ... partly clear step at each pixel
    QSet<size_t> m_overlapped;   // pixels where a step overlapped itself
};

} // namespace

void cgSetTargetScale(double sx, double sy)
{
    Cache &c = cache();
    c.sx = sx;
    c.sy = sy;
    if (++c.drawings % 64 == 0 && c.drawings > kStaleDrawings) {
        for (auto it = c.map.begin(); it != c.map.end();) {
            if (it->drawing + kStaleDrawings < c.drawings) {
                c.pixels -= it->pixelCount();
                it = c.map.erase(it);
            } else {
                ++it;
            }
        }
    }
}

int cgTextCacheCount() { return int(cache().map.size()); }

void cgClearTextCache()
{
    cache().map.clear();
    cache().pixels = 0;
}

namespace {

void drawShape(QPainter *p, const QPainterPath &outline, const CgObject &o)
{
    if (o.strokeW > 0)
        p->setPen(QPen(o.stroke, o.strokeW, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        p->setPen(Qt::NoPen);
    p->setBrush(o.fillBrush());
    p->drawPath(outline);
}

} // namespace

bool paintCgShadowPicture(QPainter *p, const QPainterPath &outline, const CgObject &o, bool line, bool withShape)
{
    Cache &c = cache();
    const QTransform t = p->worldTransform();
    if (!(t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0 && std::abs(t.m11() - c.sx) < 1e-9
          && std::abs(t.m22() - c.sy) < 1e-9))
        return false;
    QString key = QStringLiteral("shadow|%1|%2|%3|%4|%5|%6|%7|%8|%9")
                      .arg(o.type)
                      .arg(rectKey(o.rect))
                      .arg(o.corner)
                      .arg(o.points)
                      .arg(o.strokeW)
                      .arg(o.shadowColor.rgba())
                      .arg(o.shadowD)
                      .arg(o.shadowS)
                      .arg(rectKey(QRectF(line, withShape, c.sx, c.sy)));
    if (withShape)
        key += QStringLiteral("|%1|%2|%3|%4|%5")
                   .arg(o.fill.rgba())
                   .arg(o.grad)
                   .arg(o.fill2.rgba())
                   .arg(o.gradAngle)
                   .arg(o.stroke.rgba());
    auto it = c.map.find(key);
    if (it == c.map.end()) {
        Entry e;
        const double pad = std::max(o.strokeW, 4.0) + o.shadowS + 2;
        const double d = o.shadowD * 0.7071;
        QRectF bounds = outline.boundingRect().translated(d, d).adjusted(-pad, -pad, pad, pad);
        if (withShape)
            bounds |= outline.boundingRect().adjusted(-pad, -pad, pad, pad);
        const QRectF scaled(bounds.x() * c.sx, bounds.y() * c.sy, bounds.width() * c.sx, bounds.height() * c.sy);
        e.origin = QPoint(int(std::floor(scaled.left())), int(std::floor(scaled.top())));
        const QSize size(int(std::ceil(scaled.right())) - e.origin.x() + 1, int(std::ceil(scaled.bottom())) - e.origin.y() + 1);
        e.picture = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        e.picture.fill(Qt::transparent);
        {
            QPainter ip(&e.picture);
            ip.setRenderHints(QPainter::Antialiasing);
            ip.translate(-e.origin.x(), -e.origin.y());
            ip.scale(c.sx, c.sy);
            paintCgShadow(&ip, outline, o, line, false);
            if (withShape)
                drawShape(&ip, outline, o);
        }
        c.pixels += qint64(e.picture.width()) * e.picture.height();
        it = c.map.insert(key, e);
        c.trim();
        it = c.map.find(key);
        if (it == c.map.end())
            return false;
    }
    it->used = ++c.counter;
    it->drawing = c.drawings;
    p->save();
    p->setWorldTransform(QTransform::fromTranslate(t.dx(), t.dy()));
    p->drawImage(QPointF(it->origin), it->picture);
    p->restore();
    return true;
}

namespace {

// The size of the kept picture of rect at the painter's scale; false when
// the painter turns or shears, or the picture would be too large.
bool keptSize(const QTransform &t, const QRectF &rect, QSize *size)
{
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
        return false;
    *size = QSize(int(std::ceil(rect.width() * t.m11())) + 1, int(std::ceil(rect.height() * t.m22())) + 1);
    return size->width() >= 1 && size->height() >= 1 && qint64(size->width()) * size->height() <= kMaxPixels / 8;
}

// The drawing kept under key, made by `make` when it is not kept yet.
const Entry *kept(const QString &key, const std::function<void(Entry &)> &make)
{
    Cache &c = cache();
    auto it = c.map.find(key);
    if (it == c.map.end()) {
        Entry e;
        make(e);
        trimClear(e.picture, e.origin);
        for (auto &layer : e.layers)
            trimClear(layer.second, layer.first);
        c.pixels += e.pixelCount();
        e.used = ++c.counter;
        it = c.map.insert(key, e);
        c.trim();
        it = c.map.find(key);
        if (it == c.map.end())
            return nullptr;
    }
    it->used = ++c.counter;
    it->drawing = c.drawings;
    return &*it;
}

// Puts a kept drawing down with its pixels' origins in device pixels from base.
void putDown(QPainter *p, const QPoint &base, const Entry &e, double opacity)
{
    p->save();
    p->setWorldTransform(QTransform());
    p->setOpacity(p->opacity() * std::min(1.0, opacity));
    p->drawImage(base + e.origin, e.picture);
    for (const auto &layer : e.layers)
        p->drawImage(base + layer.first, layer.second);
    p->restore();
}

} // namespace

bool paintKeptPicture(QPainter *p, const QRectF &rect, const QString &key, double opacity,
                      const std::function<void(QPainter &)> &draw)
{
    const QTransform t = p->worldTransform();
    QSize size;
    if (!keptSize(t, rect, &size))
        return false;
    if (opacity <= 0)
        return true;
    const QString full = key
        + QStringLiteral("|%1|%2").arg(rectKey(QRectF(0, 0, rect.width(), rect.height())),
                                       rectKey(QRectF(0, 0, t.m11(), t.m22())));
    const Entry *e = kept(full, [&](Entry &made) {
        made.picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        made.picture.fill(Qt::transparent);
        QPainter ip(&made.picture);
        ip.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        ip.scale(t.m11(), t.m22());
        ip.setClipRect(QRectF(0, 0, rect.width(), rect.height()));
        ip.translate(-rect.topLeft());
        draw(ip);
    });
    if (!e)
        return false;
    const QPointF at = t.map(rect.topLeft());
    putDown(p, QPoint(int(std::lround(at.x())), int(std::lround(at.y()))), *e, opacity);
    return true;
}

bool paintKeptSteps(QPainter *p, const QRectF &rect, const QString &key,
                    const std::function<void(QPainter &, const KeptStep &)> &draw)
{
    // The steps are drawn where they stand on the device, as the painter
    // would: its edges fall on the same fractions of a pixel only there, and
    // a clip of its own would cut them otherwise. The blending is the raster
    // engine's over 32-bit pictures.
    const QTransform t = p->worldTransform();
    QPaintDevice *device = p->device();
    if (t.type() > QTransform::TxTranslate || p->hasClipping() || p->opacity() < 1
        || p->compositionMode() != QPainter::CompositionMode_SourceOver || !device
        || device->devType() != QInternal::Image || device->devicePixelRatio() != 1)
        return false;
    const QImage::Format format = static_cast<const QImage *>(device)->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRect region = t.mapRect(rect).toAlignedRect() & QRect(0, 0, device->width(), device->height());
    if (region.isEmpty() || qint64(region.width()) * region.height() > kMaxPixels / 8)
        return false;
    const QString full = key
        + QStringLiteral("|steps|%1|%2|%3")
              .arg(rectKey(rect), rectKey(QRectF(t.dx(), t.dy(), 0, 0)), rectKey(QRectF(region)));
    const Entry *e = kept(full, [&](Entry &made) {
        QImage target(region.right() + 1, region.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
        StepSplitter steps(target, region);
        QPainter ip(&target);
        ip.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        ip.setWorldTransform(t);
        draw(ip, [&](const std::function<void()> &step) { steps.take(step); });
        steps.clear();
        draw(ip, [](const std::function<void()> &step) { step(); });
        ip.end();
        made.afresh = !steps.finish(made);
    });
    if (!e || e->afresh)
        return false;
    putDown(p, QPoint(), *e, 1);
    return true;
}

bool paintTextLinePicture(QPainter *p, const QRectF &rect, int flags, const QString &text, const QFont &font,
                          const QColor &colour)
{
    if (text.isEmpty())
        return paintKeptPicture(p, rect, QString(), 0, {});
    const QString key = QStringLiteral("line|%1|%2|%3|").arg(font.key()).arg(colour.rgb()).arg(flags) + text;
    const QColor opaque(colour.rgb());
    return paintKeptPicture(p, rect, key, colour.alphaF(), [&](QPainter &ip) {
        ip.setFont(font);
        ip.setPen(opaque);
        ip.drawText(rect, flags, text);
    });
}

void paintCgText(QPainter *p, const CgObject &o, const QString &text, double phase)
{
    const CgMotion motion = CgMotion(o.motion);
    const bool oneLine = motion == CgMotion::Crawl;
    const QString words = oneLine ? QString(text).replace(QLatin1Char('\n'), QStringLiteral("   ")) : text;
    const int align = oneLine ? 0 : o.align;
    const bool plain = !o.grad && o.strokeW <= 0 && !o.shadow;

    Cache &c = cache();
    const QTransform t = p->worldTransform();
    const bool atTarget = !plain && t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0
        && std::abs(t.m11() - c.sx) < 1e-9 && std::abs(t.m22() - c.sy) < 1e-9;
    QString key = words + QChar(0x1f) + o.font + QChar(0x1f)
        + QStringLiteral("%1|%2|%3|%4|").arg(o.size).arg(o.bold).arg(o.italic).arg(align) + rectKey(o.rect);
    if (atTarget)
        key += QStringLiteral("|%1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(o.fill.rgba())
                   .arg(o.grad ? o.fill2.rgba() : 0)
                   .arg(o.grad ? o.gradAngle : 0)
                   .arg(o.strokeW > 0 ? o.stroke.rgba() : 0)
                   .arg(o.strokeW)
                   .arg(o.shadow ? o.shadowColor.rgba() : 0)
                   .arg(o.shadow ? o.shadowD : 0)
                   .arg(o.shadow ? o.shadowS : 0)
                   .arg(rectKey(QRectF(0, 0, c.sx, c.sy)));
    auto it = c.map.find(key);
    if (it == c.map.end()) {
        it = c.map.insert(key, Entry());
        layOut(*it, o, words, align);
    }
    Entry &e = *it;
    e.used = ++c.counter;
    e.drawing = c.drawings;

    QPointF shift;
    if (motion == CgMotion::Crawl) {
        p->setClipRect(o.rect, Qt::IntersectClip);
        const double u = std::fmod(45 * phase, o.rect.width() + e.widest);
        shift.setX(o.rect.width() - u);
    } else if (motion == CgMotion::RollUp) {
        p->setClipRect(o.rect, Qt::IntersectClip);
        const QRectF b = pathOf(e, o).boundingRect();
        const double u = std::fmod(25 * phase, b.height() + o.rect.height());
        shift.setY(o.rect.bottom() - b.top() - u);
    }

    if (plain) {
        const QFont font = o.qfont();
        if (e.statics.isEmpty()) {
            e.ascent = QFontMetricsF(font).ascent();
            for (const QString &line : std::as_const(e.lines)) {
                QStaticText st(line);
                st.setTextFormat(Qt::PlainText);
                st.setPerformanceHint(QStaticText::AggressiveCaching);
                st.prepare(t, font);
                e.statics.append(st);
            }
        }
        p->setFont(font);
        p->setPen(o.fill);
        for (qsizetype i = 0; i < e.lines.size(); ++i)
            p->drawStaticText(e.origins[i] + shift - QPointF(0, e.ascent), e.statics[i]);
        return;
    }
    if (!atTarget) {
        p->save();
        p->translate(shift);
        drawOutline(p, pathOf(e, o), o);
        p->restore();
        return;
    }
    if (e.picture.isNull()) {
        makePicture(e, o, c.sx, c.sy);
        c.pixels += qint64(e.picture.width()) * e.picture.height();
        c.trim();
        it = c.map.find(key);
        if (it == c.map.end())
            return;
    }
    const QPointF at = t.map(shift);
    p->save();
    p->setWorldTransform(QTransform::fromTranslate(at.x(), at.y()));
    p->drawImage(QPointF(it->origin), it->picture);
    p->restore();
}
