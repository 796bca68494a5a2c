#include "studio/graphics/cgtextcache.h"

#include "studio/graphics/cgpage.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <cmath>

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
    QList<QStaticText> statics; // plain lines, laid out once
    double ascent = 0;
    quint64 used = 0;
    quint64 drawing = 0; // the page drawing that last used it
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
            pixels -= qint64(oldest->picture.width()) * oldest->picture.height();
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

// Cuts a kept drawing down to the pixels it covers (its origin then says
// where they start): the clear margins would only be blended for nothing.
void trimClear(Entry &e)
{
    const QImage &pic = e.picture;
    int top = pic.height(), bottom = -1, left = pic.width(), right = -1;
    for (int y = 0; y < pic.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(pic.constScanLine(y));
        int first = 0;
        while (first < pic.width() && qAlpha(row[first]) == 0)
            ++first;
        if (first == pic.width())
            continue;
        int last = pic.width() - 1;
        while (qAlpha(row[last]) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) {
        e.picture = QImage();
        return;
    }
    if (left > 0 || top > 0 || right < pic.width() - 1 || bottom < pic.height() - 1) {
        e.picture = pic.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
        e.origin = QPoint(left, top);
    }
}

} // namespace

void cgSetTargetScale(double sx, double sy)
{
    Cache &c = cache();
    c.sx = sx;
    c.sy = sy;
    if (++c.drawings % 64 == 0 && c.drawings > kStaleDrawings) {
        for (auto it = c.map.begin(); it != c.map.end();) {
            if (it->drawing + kStaleDrawings < c.drawings) {
                c.pixels -= qint64(it->picture.width()) * it->picture.height();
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

bool paintKeptPicture(QPainter *p, const QRectF &rect, const QString &key, double opacity,
                      const std::function<void(QPainter &)> &draw)
{
    const QTransform t = p->worldTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
        return false;
    const QSize size(int(std::ceil(rect.width() * t.m11())) + 1, int(std::ceil(rect.height() * t.m22())) + 1);
    if (size.width() < 1 || size.height() < 1 || qint64(size.width()) * size.height() > kMaxPixels / 8)
        return false;
    if (opacity <= 0)
        return true;
    Cache &c = cache();
    const QString full = key + QStringLiteral("|%1|%2").arg(rectKey(QRectF(0, 0, rect.width(), rect.height())),
                                                            rectKey(QRectF(0, 0, t.m11(), t.m22())));
    auto it = c.map.find(full);
    if (it == c.map.end()) {
        Entry e;
        e.picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        e.picture.fill(Qt::transparent);
        {
            QPainter ip(&e.picture);
            ip.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            ip.scale(t.m11(), t.m22());
            ip.setClipRect(QRectF(0, 0, rect.width(), rect.height()));
            ip.translate(-rect.topLeft());
            draw(ip);
        }
        trimClear(e);
        c.pixels += qint64(e.picture.width()) * e.picture.height();
        e.used = ++c.counter;
        it = c.map.insert(full, e);
        c.trim();
        it = c.map.find(full);
        if (it == c.map.end())
            return false;
    }
    it->used = ++c.counter;
    it->drawing = c.drawings;
    const QPointF at = t.map(rect.topLeft());
    p->save();
    p->setWorldTransform(QTransform());
    p->setOpacity(p->opacity() * std::min(1.0, opacity));
    p->drawImage(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))) + it->origin, it->picture);
    p->restore();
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
