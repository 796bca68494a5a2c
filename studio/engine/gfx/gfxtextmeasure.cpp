/*
 * Remembers text measures, text pictures and wrapped layouts, so that later frames reuse the first
 * one's result. The measuring functions key each result by font, text and width; slotFor finds the
 * entry in a fixed hash table or claims a slot that the caller must fill at once. The drawing
 * functions keep small rings of finished pictures and layouts, searched in full and replaced in
 * turn. All these stores are thread_local, so they need no locks, and one thread never sees
 * another's entries.
 */
#include "studio/engine/gfx/gfxtextmeasure.h"

#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QTextOption>

#include <array>
#include <cmath>

namespace {

enum class Measure : quint8 { Advance, Fit, Wrap };

// Texts and family lists are held by reference count: a look-up copies no characters.
struct Entry
{
    bool used = false;
    Measure measure = Measure::Advance;
    QString text;
    QStringList families;
    int pixelSize = 0;
    int weight = 0;
    int stretch = 0;
    bool italic = false;
    double letterSpacing = 0;
    double width = 0;
    size_t hash = 0;
    double value = 0;
    // Filled for Measure::Fit; the other two measures use value.
    QFont fitted;
};

constexpr int kSlots = 512;

struct Table
{
    std::array<Entry, kSlots> entries;
    int count = 0;
};

Table &table()
{
    thread_local Table t;
    return t;
}

size_t hashOf(Measure m, const QFont &font, const QString &text, double width)
{
    size_t h = qHash(text);
    h = h * 31 + size_t(m);
    h = h * 31 + size_t(font.pixelSize());
    h = h * 31 + size_t(font.weight());
    h = h * 31 + size_t(font.stretch());
    h = h * 31 + size_t(font.italic());
    // Width is hashed in whole 64ths, so 100.001 and 100.002 both give 6400; the exact comparison
    // in same() tells them apart.
    h = h * 31 + qHash(qint64(width * 64));
    if (!font.families().isEmpty())
        h = h * 31 + qHash(font.families().first());
    return h;
}

bool same(const Entry &e, size_t hash, Measure m, const QFont &font, const QString &text, double width)
{
    // The cheap tests come first, so texts and families are compared only when the numbers agree.
    // A font property that should separate two measures has to be compared here and stored in both
    // branches of slotFor.
    return e.used && e.hash == hash && e.measure == m && e.pixelSize == font.pixelSize() &&
           e.weight == font.weight() && e.stretch == font.stretch() && e.italic == font.italic() &&
           e.width == width && e.letterSpacing == font.letterSpacing() && e.text == text &&
           e.families == font.families();
}

// Open addressing over a short run of slots; a full run overwrites its first slot.
Entry &slotFor(Measure m, const QFont &font, const QString &text, double width, bool *found)
{
    // When found comes back false, the key is already written but value and fitted are not, so the
    // caller must store its result before the next look-up. The reference is good until a later
    // look-up overwrites the slot.
    Table &t = table();
    const size_t hash = hashOf(m, font, text, width);
    const int start = int(hash % kSlots);
    // The run wraps round the table: a start of 510 tries 510, 511 and then 0 to 5.
    for (int i = 0; i < 8; ++i) {
        Entry &e = t.entries[size_t((start + i) % kSlots)];
        if (same(e, hash, m, font, text, width)) {
            *found = true;
            return e;
        }
        // Slots are freed only all together, so no match can lie beyond an unused one.
        if (!e.used) {
            ++t.count;
            *found = false;
            e.used = true;
            e.hash = hash;
            e.measure = m;
            e.text = text;
            e.families = font.families();
            e.pixelSize = font.pixelSize();
            e.weight = font.weight();
            e.stretch = font.stretch();
            e.italic = font.italic();
            e.letterSpacing = font.letterSpacing();
            e.width = width;
            return e;
        }
    }
    // The slot was already counted when first used, so count stays as it is and never passes
    // kSlots.
    Entry &e = t.entries[size_t(start)];
    *found = false;
    e.hash = hash;
    e.measure = m;
    e.text = text;
    e.families = font.families();
    e.pixelSize = font.pixelSize();
    e.weight = font.weight();
    e.stretch = font.stretch();
    e.italic = font.italic();
    e.letterSpacing = font.letterSpacing();
    e.width = width;
    return e;
}

} // namespace

double gfxAdvance(const QFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool found = false;
    Entry &e = slotFor(Measure::Advance, font, text, 0, &found);
    if (!found)
        e.value = QFontMetricsF(font).horizontalAdvance(text);
    return e.value;
}

QFont gfxFitted(const QFont &font, const QString &text, double maxWidth)
{
    bool found = false;
    Entry &e = slotFor(Measure::Fit, font, text, maxWidth, &found);
    if (!found)
        e.fitted = fitFontToWidth(font, text, maxWidth);
    return e.fitted;
}

double gfxWrappedHeight(const QFont &font, const QString &text, double width)
{
    if (text.isEmpty())
        return 0;
    bool found = false;
    Entry &e = slotFor(Measure::Wrap, font, text, width, &found);
    if (!found)
        e.value = wrappedTextHeight(font, text, width);
    return e.value;
}

int gfxTextMeasureCount() { return table().count; }

void gfxClearTextMeasures()
{
    Table &t = table();
    // Clears this thread's measures only; kept pictures and wrapped layouts stay.
    for (Entry &e : t.entries)
        e = Entry();
    t.count = 0;
}

namespace {

struct TextPicture
{
    QString text;
    QFont font;
    QRgb color = 0;
    int flags = 0;
    // The size is part of the key but the position is not, so a moving text keeps its picture.
    QSizeF size;
    double scale = 0;
    QImage picture;
};

} // namespace

namespace {

// The picture of a text drawn inset from the left of its rectangle, kept per thread.
void drawKeptPicture(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font,
                     const QColor &color, double inset)
{
    // Both picture functions share these 24 places; a number drawn by characters takes one for
    // each different character.
    thread_local std::array<TextPicture, 24> kept;
    thread_local int next = 0;
    // Rounded to 64ths so that tiny changes of scale make no new picture: 1.3333 becomes 85/64,
    // about 1.328.
    const double k = std::round(gfxDeviceScale(painter) * 64) / 64;
    TextPicture *hit = nullptr;
    for (TextPicture &e : kept)
        if (e.scale == k && e.size == rect.size() && e.flags == flags && e.color == color.rgba() && e.text == text &&
            e.font == font) {
            hit = &e;
            break;
        }
    if (!hit) {
        hit = &kept[size_t(next)];
        next = (next + 1) % int(kept.size());
        hit->text = text;
        hit->font = font;
        hit->color = color.rgba();
        hit->flags = flags;
        hit->size = rect.size();
        hit->scale = k;
        const QSize pixels(int(std::ceil(rect.width() * k)), int(std::ceil(rect.height() * k)));
        if (hit->picture.size() != pixels)
            hit->picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Neither a reused nor a newly made QImage starts out blank.
        hit->picture.fill(Qt::transparent);
        QPainter p(&hit->picture);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(k, k);
        drawTextIn(p, QRectF(inset, 0, rect.width() - inset, rect.height()), flags, text, font, color);
    }
    // Whole device pixels keep the picture as sharp as text drawn directly.
    QPointF at = rect.topLeft();
    const QTransform device = painter.deviceTransform();
    // Under translation and scaling alone, the corner moves to the nearest device pixel and is
    // mapped back, so 100.4 lands on 100. A rotated painter keeps the exact position.
    if (device.type() <= QTransform::TxScale) {
        const QPointF d = device.map(at);
        at = device.inverted().map(QPointF(std::round(d.x()), std::round(d.y())));
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Takes the picture's own size, since ceil may have enlarged it: a width of 100.3 at scale 1.5
    // needs 151 pixels and is drawn about 100.67 wide, without shrinking.
    painter.drawImage(QRectF(at, QSizeF(hit->picture.width() / k, hit->picture.height() / k)), hit->picture);
    painter.restore();
}

} // namespace

void gfxDrawTextPicture(QPainter &painter, const QRectF &rect, int flags, const QString &text, const QFont &font,
                        const QColor &color)
{
    if (text.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    drawKeptPicture(painter, rect, flags, text, font, color, 0);
}

void gfxDrawTextByCharacters(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                             const QColor &color)
{
    constexpr int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (text.isEmpty() || rect.height() <= 0)
        return;
    // A surrogate is half a character and cannot be drawn alone, so a single one sends the whole
    // line to direct drawing.
    for (const QChar ch : text)
        if (ch.isSurrogate()) {
            drawTextIn(painter, rect, flags, text, font, color);
            return;
        }
    // Room for glyphs reaching past their advance.
    const double pad = 0.25 * rect.height();
    double x = rect.left();
    for (const QChar ch : text) {
        const QString one(ch);
        const double adv = gfxAdvance(font, one);
        // The picture starts pad before x and its text is inset by pad, so the glyph's origin
        // falls on x. At height 40 and advance 22 the picture is 42 wide and starts 10 to the
        // left. Spaces only move x.
        if (!ch.isSpace())
            drawKeptPicture(painter, QRectF(x - pad, rect.top(), adv + 2 * pad, rect.height()), flags, one, font, color,
                            pad);
        x += adv;
    }
}

namespace {

struct WrappedText
{
    QString text;
    QFont font;
    double width = -1;
    Qt::Alignment align;
    QStaticText layout;
};

} // namespace

void gfxDrawWrapped(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                    const QColor &color, Qt::Alignment align, bool clip)
{
    if (text.isEmpty())
        return;
    thread_local std::array<WrappedText, 32> kept;
    thread_local int next = 0;
    WrappedText *hit = nullptr;
    for (WrappedText &e : kept)
        if (e.width == rect.width() && e.align == align && e.text == text && e.font == font) {
            hit = &e;
            break;
        }
    if (!hit) {
        hit = &kept[size_t(next)];
        next = (next + 1) % int(kept.size());
        hit->text = text;
        hit->font = font;
        hit->width = rect.width();
        hit->align = align;
        hit->layout = QStaticText(text);
        // Otherwise QStaticText guesses the format and could take markup in the text for rich
        // text.
        hit->layout.setTextFormat(Qt::PlainText);
        hit->layout.setTextWidth(rect.width());
        hit->layout.setTextOption(QTextOption(align));
        hit->layout.prepare(QTransform(), font);
    }
    // Only clipped drawing restores the painter; without clip, the font and pen set below stay on
    // it.
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    painter.setFont(font);
    // The colour is applied here and is not in the key, so one layout serves different colours.
    painter.setPen(color);
    painter.drawStaticText(rect.topLeft(), hit->layout);
    if (clip)
        painter.restore();
}
