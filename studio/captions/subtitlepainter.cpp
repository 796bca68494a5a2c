/*
 * Draws a subtitle, word-wrapped and centred, in one of five designs near the top or bottom of a
 * rectangle. layOut picks the font, breaks the text and measures it; drawLayout paints that
 * result, and inkBounds tells how large a picture must be to hold it. paintSubtitle keeps finished
 * drawings in a short list, shared between threads under a mutex, and hands over to
 * paintSubtitleDirectly when a kept picture would not match a direct drawing.
 */
#include "studio/captions/subtitlepainter.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <list>

namespace {

// Sizes are mostly fractions: kLineWidth of the rectangle's width, the line heights, padding,
// shadow step and outline width of the font height. kMinPixels and kMinOutline are in pixels.
constexpr double kLineWidth = 0.84;
constexpr int kMinPixels = 6;
constexpr double kBoxLineHeight = 1.18;
constexpr double kLineHeight = 1.08;
constexpr double kBoxPadding = 0.32;
constexpr int kBoxAlpha = 200;
constexpr int kBandTopAlpha = 150;
constexpr int kBandBottomAlpha = 190;
constexpr double kShadowStep = 0.06;
constexpr int kShadowAlpha = 70;
constexpr int kOutlineAlpha = 230;
constexpr double kOutlineWidth = 0.13;
constexpr double kMinOutline = 2;
const QColor kCinemaYellow(255, 222, 40);

// The order matters: layOut casts the look's design number to this type, and subtitleFont gives
// the numbers up to Band the lighter weight.
enum class Design { Box, Band, Outline, Shadow, Cinema };

// The design font where the system has it, else the one every Linux machine has.
const QString &subtitleFamily()
{
    // Looked up once, on the first call, and kept for the life of the process.
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("Segoe UI")) ? QStringLiteral("Segoe UI")
                                                                                       : QStringLiteral("DejaVu Sans");
    return family;
}

} // namespace

QFont subtitleFont(const SubtitleLook &look, double rectHeight)
{
    QFont font(subtitleFamily());
    // A size of 5 percent gives 54 pixels in a rectangle 1080 high; at 100 high it would give 5,
    // so the minimum of 6 applies.
    font.setPixelSize(std::max(kMinPixels, int(std::lround(rectHeight * look.sizePercent / 100.0))));
    font.setWeight(look.design <= int(Design::Band) ? QFont::DemiBold : QFont::Bold);
    return font;
}

// Fills each line greedily. With room for ten equally wide characters, "one two three" becomes
// "one two" and "three". A newline always ends a line, runs of spaces shrink to one, and blank
// paragraphs yield no line. A single word wider than maxWidth is not cut: it stands alone and
// sticks out.
QStringList breakSubtitleLines(const QString &text, const QFontMetricsF &metrics, double maxWidth)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (line.isEmpty()) {
                line = word;
                continue;
            }
            const QString longer = line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(longer) <= maxWidth) {
                line = longer;
            } else {
                lines.append(line);
                line = word;
            }
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

namespace {

// Where a subtitle's lines stand, from the text, the look and the rectangle.
struct Layout
{
    QFont font;
    QStringList lines;
    Design design = Design::Box;
    double fontHeight = 0;
    double ascent = 0;
    double lineHeight = 0;
    double y0 = 0;
    QList<double> widths;
};

// Returns false when there is nothing to draw. Pass a fresh Layout, because the widths are
// appended and must match the lines index by index.
bool layOut(const QRectF &rect, const QString &text, const SubtitleLook &look, Layout *out)
{
    if (text.trimmed().isEmpty() || rect.isEmpty())
        return false;
    out->font = subtitleFont(look, rect.height());
    const QFontMetricsF metrics(out->font);
    out->lines = breakSubtitleLines(text, metrics, kLineWidth * rect.width());
    if (out->lines.isEmpty())
        return false;
    out->design = Design(std::clamp(look.design, 0, SubtitleLook::kDesigns - 1));
    out->fontHeight = metrics.height();
    out->ascent = metrics.ascent();
    out->lineHeight = out->fontHeight * (out->design == Design::Box ? kBoxLineHeight : kLineHeight);
    const double n = out->lines.size();
    const double E = rect.height() * look.edgePercent / 100.0;
    // y0 is the top of the first line. At the bottom of a rectangle from 0 to 1080, with an edge
    // of 5 percent and two lines of 60, it is 1080 - 54 - 120 = 906; further lines push the text
    // upwards while its lower edge stays at 1026.
    out->y0 = look.top ? rect.top() + E : rect.bottom() - E - n * out->lineHeight;
    for (const QString &line : std::as_const(out->lines))
        out->widths.append(metrics.horizontalAdvance(line));
    return true;
}

// Everything the drawing can touch: the lines with their boxes, outlines
// and shadows, and the band.
QRectF inkBounds(const QRectF &rect, const Layout &l)
{
    // The furthest that a box, outline or shadow reaches beyond its line, plus 2 pixels for
    // antialiasing. The kept picture is cut to these bounds, so a design that draws further out
    // needs a larger margin here.
    const double margin = std::max({kBoxPadding * l.fontHeight, std::max(kOutlineWidth * l.fontHeight, kMinOutline),
                                    3 * kShadowStep * l.fontHeight})
        + 2;
    QRectF bounds;
    for (int i = 0; i < l.lines.size(); ++i) {
        const double w = l.widths.at(i);
        bounds |= QRectF(rect.center().x() - w / 2 - margin, l.y0 + i * l.lineHeight - margin, w + 2 * margin,
                         l.lineHeight + 2 * margin);
    }
    // The same rectangle as the band in drawLayout: a quarter line above the text and a quarter
    // below, across the full width. Change both together.
    if (l.design == Design::Band)
        bounds |= QRectF(rect.left(), l.y0 - 0.25 * l.lineHeight, rect.width(), (l.lines.size() + 0.5) * l.lineHeight);
    return bounds;
}

void drawLayout(QPainter &painter, const QRectF &rect, const Layout &l, const SubtitleLook &look)
{
    const Design design = l.design;
    const double fontHeight = l.fontHeight;
    const double L = l.lineHeight;
    const double n = l.lines.size();
    const double y0 = l.y0;
    const QStringList &lines = l.lines;
    const QFont &font = l.font;
    const QColor C = design == Design::Cinema ? kCinemaYellow : look.color;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    if (design == Design::Band) {
        const QRectF band(rect.left(), y0 - 0.25 * L, rect.width(), n * L + 0.5 * L);
        QLinearGradient shade(band.topLeft(), band.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, kBandTopAlpha));
        shade.setColorAt(1, QColor(0, 0, 0, kBandBottomAlpha));
        painter.fillRect(band, shade);
    }
    const double centre = rect.center().x();
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const double w = l.widths.at(i);
        const double x = centre - w / 2;
        const double t = y0 + i * L;
        // The baseline: the font height is centred in the line, then the ascent is added. With a
        // line of 59, a font height of 50 and an ascent of 40, it lies 44.5 below the line's top.
        const double b = t + (L - fontHeight) / 2 + l.ascent;
        switch (design) {
        case Design::Box: {
            const double p = kBoxPadding * fontHeight;
            painter.fillRect(QRectF(x - p, t, w + 2 * p, L), QColor(0, 0, 0, kBoxAlpha));
            painter.setPen(C);
            painter.drawText(QPointF(x, b), line);
            break;
        }
        case Design::Band:
            painter.setPen(C);
            painter.drawText(QPointF(x, b), line);
            break;
        case Design::Shadow: {
            const double D = kShadowStep * fontHeight;
            painter.setPen(QColor(0, 0, 0, kShadowAlpha));
            // Twenty-five faint copies overlap into a soft shadow. They run from -1 to 3 steps
            // across and from -0.5 to 3.5 down, so it falls to the lower right.
            for (int j = -2; j <= 2; ++j)
                for (int k = -2; k <= 2; ++k)
                    painter.drawText(QPointF(x + (k + 1) * D, b + (j + 1.5) * D), line);
            painter.setPen(C);
            painter.drawText(QPointF(x, b), line);
            break;
        }
        case Design::Outline:
        case Design::Cinema: {
            QPainterPath path;
            path.addText(QPointF(x, b), font, line);
            QPen outline(QColor(0, 0, 0, kOutlineAlpha), std::max(kOutlineWidth * fontHeight, kMinOutline),
                         Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            // The stroke is centred on the glyph's edge and the fill then covers its inner half,
            // so the order matters: at a font height of 50 the pen is 6.5 wide and 3.25 shows
            // outside.
            painter.strokePath(path, outline);
            painter.fillPath(path, C);
            break;
        }
        }
    }
    painter.restore();
}

// A subtitle stays on the picture for many frames: its drawing is kept as a
// picture of its own and put down again while text, look and rectangle stay.
// Source-over onto a transparent picture and then onto the frame gives the
// frame drawn directly, so the pixels are those of the drawing itself.
struct CachedSubtitle
{
    QString text;
    QString key;
    QRgb color = 0;
    QRectF rect;
    // Where the picture's top left corner goes, in the coordinates of rect.
    QPoint origin;
    QImage image;
};

// The list runs from the latest used to the longest unused, and the last entry is dropped when a
// ninth comes in.
constexpr int kCachedSubtitles = 8;

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

std::list<CachedSubtitle> &cache()
{
    static std::list<CachedSubtitle> entries;
    return entries;
}

// Only where a picture put down at whole pixels lands exactly as the drawing would.
bool canReuse(const QPainter &painter)
{
    // A shift by (10, 20) passes; a shift by 10.5, a scaling or a rotation would resample the kept
    // picture.
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0
        && painter.device() && painter.device()->devType() == QInternal::Image;
}

} // namespace

void paintSubtitle(QPainter &painter, const QRectF &rect, const QString &text, const SubtitleLook &look)
{
    if (text.trimmed().isEmpty() || rect.isEmpty())
        return;
    if (!canReuse(painter)) {
        paintSubtitleDirectly(painter, rect, text, look);
        return;
    }
    const QString key = look.key();
    const QRgb color = look.color.rgba();
    QImage image;
    QPoint origin;
    {
        QMutexLocker lock(&cacheMutex());
        std::list<CachedSubtitle> &entries = cache();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->rect == rect && it->color == color && it->key == key && it->text == text) {
                // Moves the entry to the front without copying it; the iterator stays valid for
                // the reads below.
                entries.splice(entries.begin(), entries, it);
                // QImage shares its pixels, so this copy is cheap and outlives the entry if
                // another thread drops it after the unlock.
                image = it->image;
                origin = it->origin;
                break;
            }
    }
    if (image.isNull()) {
        Layout layout;
        if (!layOut(rect, text, look, &layout))
            return;
        const QRectF bounds = inkBounds(rect, layout);
        // Rounded outwards to whole pixels: bounds from 10.4 to 20.2 give an origin of 10 and a
        // width of 11.
        origin = QPoint(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
        const QPoint end(int(std::ceil(bounds.right())), int(std::ceil(bounds.bottom())));
        image = QImage(QSize(end.x() - origin.x(), end.y() - origin.y()), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels until it is filled.
        image.fill(Qt::transparent);
        {
            // Drawing happens outside the lock, so other threads are not held up. The block ends
            // the painter before the image is copied into the list; copying an image still being
            // painted on would duplicate its pixels.
            QPainter p(&image);
            p.translate(-origin);
            drawLayout(p, rect, layout, look);
        }
        QMutexLocker lock(&cacheMutex());
        std::list<CachedSubtitle> &entries = cache();
        entries.push_front({text, key, color, rect, origin, image});
        if (entries.size() > kCachedSubtitles)
            entries.pop_back();
    }
    painter.drawImage(origin, image);
}

// Compares the same four values as the search in paintSubtitle, so the two must change together.
// It leaves the order of the list alone, and asking does not keep an entry from being dropped.
bool subtitleDrawingKept(const QRectF &rect, const QString &text, const SubtitleLook &look)
{
    const QString key = look.key();
    const QRgb color = look.color.rgba();
    QMutexLocker lock(&cacheMutex());
    for (const CachedSubtitle &c : cache())
        if (c.rect == rect && c.color == color && c.key == key && c.text == text)
            return true;
    return false;
}

// Lays the text out anew on every call and never touches the kept drawings, so it works under any
// transform, opacity or paint device.
void paintSubtitleDirectly(QPainter &painter, const QRectF &rect, const QString &text, const SubtitleLook &look)
{
    Layout layout;
    if (layOut(rect, text, look, &layout))
        drawLayout(painter, rect, layout, look);
}
