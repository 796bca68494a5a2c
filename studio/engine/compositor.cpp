/*
 * Draws a scene's layers from the bottom up, either into a canvas of its own or over a painter
 * handed in. render() and drawOverlays() take one copy of the scene and one set of tables, draw
 * with them, and then drop the state of layers that are gone. Most layers go through the draw
 * function registered for their source kind, which leads back to methods here such as drawTicker
 * or drawTitle. These keep entrance and exit times per layer id between frames, so a hidden
 * graphic stays in its table until its exit has run. The mutex guards the scene and the tables
 * pointer; the drawing methods use the layer states, canvases and picture caches without it.
 */
#include "studio/engine/compositor.h"

#include "common/bands.h"
#include "common/sceneeffects.h"
#include "studio/engine/drawingservices.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/engine/layerbands.h"
#include "studio/engine/qrcode.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/sources/animatedimages.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"

#include <QColorSpace>
#include <QDateTime>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// A 32-bit picture scaled down by less than half (bilinear, pixel centres
// matched) in bands on the band pool: a camera made the size of its keyed
// layer each frame. Null when the picture is not one this scales.
// With a key, each row is keyed as soon as it is scaled, into a premultiplied
// picture: the same pixels as keying the scaled picture afterwards, without
// another pass over it. A picture of the size and format that nothing else
// holds can be handed in to be written over.
QImage scaledInBands(const QImage &source, const QSize &size, const ColorKeyRows *key = nullptr, QImage reuse = {})
{
    // Two neighbouring pixels per direction are enough only down to half size; below that source
    // pixels would be skipped. A 1920 by 1080 source is taken for sizes from 960 by 540 up to its
    // own. The width of at least 2 is needed because each pixel is mixed with its right neighbour.
    if ((source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32_Premultiplied)
        || size.isEmpty() || size.width() > source.width() || size.height() > source.height()
        || size.width() * 2 < source.width() || size.height() * 2 < source.height() || source.width() < 2)
        return QImage();
    const QImage::Format format = key ? QImage::Format_ARGB32_Premultiplied : source.format();
    QImage out = std::move(reuse);
    // Writing into a picture that someone else still holds would force a copy, so only an unshared
    // one is reused. The default null picture fails this test too and leads to a new one.
    if (out.size() != size || out.format() != format || !out.isDetached())
        out = QImage(size, format);
    if (out.isNull())
        return out;
    uchar *const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const int sw = source.width();
    const int sh = source.height();
    thread_local std::vector<int> from;
    thread_local std::vector<quint32> weight;
    from.resize(size_t(size.width()));
    weight.resize(size_t(size.width()));
    for (int x = 0; x < size.width(); ++x) {
        // Matches pixel centres. From 1920 to 1280 wide, x 0, 1 and 2 fall at 0.25, 1.75 and 3.25,
        // giving source pixels 0, 1 and 3 with weights 64, 192 and 64 of 256.
        const double u = std::clamp((x + 0.5) * sw / size.width() - 0.5, 0.0, double(sw - 1));
        // Held one short of the last pixel so that u0 + 1 exists; the last pixel is then reached
        // with a weight of 256.
        const int u0 = std::min(int(u), sw - 2);
        from[size_t(x)] = u0;
        weight[size_t(x)] = quint32(std::lround((u - u0) * 256));
    }
    // The vectors are per thread, so inside the bands their names would mean each worker's own
    // vectors. Plain pointers carry this thread's tables over.
    const int *const fromX = from.data();
    const quint32 *const byX = weight.data();
    // a + (b - a) * f / 256 on the four channels at once.
    const auto lerp = [](quint32 a, quint32 b, quint32 f) {
        // Two channels share each multiplication, 16 bits apart. The weights add up to 256, so a
        // channel reaches at most 255 * 256 = 65280 and cannot spill into its neighbour.
        const quint32 g = 256 - f;
        const quint32 rb = (((a & 0xff00ffu) * g + (b & 0xff00ffu) * f) >> 8) & 0xff00ffu;
        const quint32 ag = (((a >> 8) & 0xff00ffu) * g + ((b >> 8) & 0xff00ffu) * f) & 0xff00ff00u;
        return rb | ag;
    };
    // At exactly half the width, x lands at 2x + 0.5, so each output pixel mixes one pair with the
    // same weight 128. The loop confirms this from the tables before the simpler row function is
    // used.
    bool halving = size.width() * 2 == sw;
    for (int x = 0; x < size.width() && halving; ++x)
        halving = fromX[x] == 2 * x && byX[x] == byX[0];
    bands::run(size.height(), 0, [&](int first, int end) {
        // Scratch rows are kept per worker thread, which spares an allocation per band and keeps
        // workers out of each other's rows.
        thread_local std::vector<quint32> row;
        thread_local std::vector<quint32> scaled;
        row.resize(size_t(sw));
        quint32 *const mixed = row.data();
        if (key)
            scaled.resize(size_t(size.width()));
        for (int y = first; y < end; ++y) {
            const double v = std::clamp((y + 0.5) * sh / size.height() - 0.5, 0.0, double(sh - 1));
            const int v0 = int(v);
            const int v1 = std::min(v0 + 1, sh - 1);
            const quint16 f = quint16(std::lround((v - v0) * 256));
            const quint16 g = quint16(256 - f);
            // Mixes the two source rows at full width first; the horizontal step then has just one
            // row to read.
            layerbands::mixRowBytes(source.constScanLine(v0), source.constScanLine(v1),
                                    reinterpret_cast<uchar *>(mixed), 4 * sw, f, g);
            auto *const outRow = reinterpret_cast<quint32 *>(outBits + y * outStride);
            quint32 *const line = key ? scaled.data() : outRow;
            if (halving) {
                layerbands::halveRow(mixed, line, size.width(), byX[0]);
            } else {
                for (int x = 0; x < size.width(); ++x)
                    line[x] = lerp(mixed[fromX[x]], mixed[fromX[x] + 1], byX[x]);
            }
            // The key must have been built for the output size, since its crop limits and row
            // width come from there, and y counts output rows.
            if (key)
                key->key(line, outRow, y);
        }
    });
    return out;
}

// Whether the picture carries nothing but what a new picture carries, as
// the keyed pictures made from scaled ones do.
bool hasPlainMetadata(const QImage &picture)
{
    // Compared against a real new picture because defaults such as the dots per metre can depend
    // on the platform.
    static const QImage plain(1, 1, QImage::Format_ARGB32_Premultiplied);
    return picture.devicePixelRatio() == plain.devicePixelRatio() && picture.dotsPerMeterX() == plain.dotsPerMeterX()
        && picture.dotsPerMeterY() == plain.dotsPerMeterY() && picture.offset() == plain.offset()
        && picture.colorSpace() == plain.colorSpace() && picture.textKeys().isEmpty();
}

constexpr double kZoomEpsilon = 1.0001;
constexpr qint64 kQrEntranceMs = 350;
constexpr qint64 kQrExitMs = 300;
constexpr qint64 kGfxExitMs = 500;
constexpr qint64 kNameTitleExitMs = 650;
constexpr qint64 kNewsStrapExitMs = 700;
constexpr qint64 kNameTitleResumeCap = 1000;
constexpr qint64 kNewsStrapResumeCap = 1200;
constexpr int kGfxTimersSection = 7;
constexpr double kGfxBottom = 0.93;
constexpr qint64 kSlideFadeMs = 600;
constexpr qint64 kMinSlideMs = 500;

// QR symbols by text, shared by all compositors: encoding is the costly part.
std::mutex g_qrMutex;
QHash<QString, QrMatrix> g_qrSymbolCache;

// A kind that is not registered counts as having none of the flags.
bool kindHas(int kind, SourceKindFlag flag)
{
    const SourceKindInfo *info = SourceKinds::byStored(kind);
    return info && info->has(flag);
}

// Where drawFitted puts a picture of the size into the rectangle.
QRectF fittedRect(const QSize &picture, const QRect &rect)
{
    // A 1280 by 720 picture in a 400 by 400 rectangle becomes 400 by 225 with its top at 87.5. The
    // centre is taken in floating point because QRect's own centre is rounded to whole pixels.
    const QSizeF fitted = QSizeF(picture).scaled(QSizeF(rect.size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect).center());
    return target;
}

// Graphics go on drawing after they are hidden until their exit has run.
bool isDrawn(const Source &s)
{
    return s.visible || kindHas(s.kind, SourceKindFlag::Graphic);
}

bool hasEnabledKey(const Source &s)
{
    return ColorKey::fromString(s.text).enabled;
}

quint64 packSize(const QSize &s)
{
    // Going through quint32 stops a negative height from spreading its sign bits over the width.
    return (quint64(quint32(s.width())) << 32) | quint32(s.height());
}

// A null text marks a look that was not parsed yet. Storing a null path as it is would make
// drawTicker and drawTitle parse it again on each frame.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

QFont boldFont(const QPainter &painter, int pixelSize)
{
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(pixelSize);
    return font;
}

using LayerDraw = void (*)(Compositor &, QPainter &, const Source &, const QRect &, const QSize &, qint64);

// Whether the kind's drawing is that function.
bool drawsWith(const SourceKindInfo *info, LayerDraw function)
{
    // target() gives null when the stored callable is of another type, such as a lambda, so such a
    // kind simply counts as drawn some other way.
    const LayerDraw *draw = info && info->draw ? info->draw.target<LayerDraw>() : nullptr;
    return draw && *draw == function;
}

// A scene whose drawn layers are all live pictures (or draw nothing).
bool onlyLiveLayers(const Scene &scene)
{
    // Stays false for a scene that draws nothing, which sends render() down the path that fills
    // the canvas black.
    bool any = false;
    for (const Source &s : scene.sources) {
        if (!isDrawn(s))
            continue;
        const SourceKindInfo *info = SourceKinds::byStored(s.kind);
        if (info && info->has(SourceKindFlag::Composite))
            return false; // drawn by its hook, not by a draw of its own
        if (!info || !info->draw)
            continue;
        if (!drawsWith(info, &drawLiveLayer))
            return false;
        any = true;
    }
    return any;
}

// A layer drawn as an image file is: its picture fitted into its rectangle.
bool isImageLayer(const Source &s)
{
    return drawsWith(SourceKinds::byStored(s.kind), &drawImageLayer);
}

// The live layers of such a scene, drawn flat: the pictures are taken as
// drawLiveLayer takes them; the layers from the bottom up to the first whose
// placement the band drawing does not make as the painter does are put down
// in one banded pass, the rest painted over them.
void drawLiveLayers(Compositor &compositor, const Scene &scene, QImage &canvas)
{
    const QSize size = canvas.size();
    std::vector<layerbands::Placed> banded;
    std::vector<std::pair<QImage, QRectF>> painted;
    for (const Source &s : scene.sources) {
        if (!isDrawn(s))
            continue;
        const SourceKindInfo *info = SourceKinds::byStored(s.kind);
        if (!info || !info->draw)
            continue;
        const QRect rect = layerRect(s.rect, size);
        QImage picture = compositor.livePicture(s);
        if (ColorKey::fromString(s.text).enabled)
            picture = compositor.keyedPicture(s, picture, rect.size());
        if (picture.isNull() || rect.isEmpty())
            continue;
        const QRectF target = fittedRect(picture.size(), rect);
        // Once one layer is left to the painter, those above it must follow, even if they would
        // fit the bands; otherwise they would end up beneath it.
        if (painted.empty() && layerbands::fits(picture, target, size))
            banded.push_back({picture, target.toRect()});
        else
            painted.emplace_back(picture, target);
    }
    // Called even with an empty list: render() does not fill the canvas on this path, and nothing
    // else here covers its old contents.
    layerbands::draw(canvas, banded);
    if (painted.empty())
        return;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const auto &[picture, target] : painted)
        painter.drawImage(target, picture);
}

// How a ticker comes in and goes out, by the look's entrance number; e runs
// from 0 (out) to 1 (in). An unknown number slides up.
using TickerEntrance = void (*)(QPainter &, const QRect &, double w, double h, double e);
// The position in this table is the number stored in the look, so entries must not be reordered
// and new ones belong at the end.
constexpr TickerEntrance kTickerEntrances[] = {
    [](QPainter &p, const QRect &rect, double, double h, double e) { // slide up
        // The clip is set before the move, so it stays on the layer's rectangle while the contents
        // slide into it. With a height of 100 and e at 0.25 they sit 75 lower.
        p.setClipRect(rect, Qt::IntersectClip);
        p.translate(0, h * (1 - e));
    },
    [](QPainter &p, const QRect &rect, double w, double, double e) { // from the left
        p.setClipRect(rect, Qt::IntersectClip);
        p.translate(-w * (1 - e), 0);
    },
    [](QPainter &p, const QRect &rect, double w, double, double e) { // from the right
        p.setClipRect(rect, Qt::IntersectClip);
        p.translate(w * (1 - e), 0);
    },
    [](QPainter &p, const QRect &rect, double w, double h, double e) { // open
        // Opens from the middle line: with a height of 100 and e at 0.5, the rows from 25 to 75
        // show.
        p.setClipRect(QRectF(rect.left(), rect.top() + (h - h * e) / 2, w, h * e), Qt::IntersectClip);
    },
    [](QPainter &p, const QRect &, double, double, double e) { p.setOpacity(p.opacity() * e); }, // fade
    [](QPainter &p, const QRect &rect, double w, double h, double e) { // wipe
        p.setClipRect(QRectF(rect.left(), rect.top(), w * e, h), Qt::IntersectClip);
    },
};
constexpr int kTickerEntranceCount = int(std::size(kTickerEntrances));

// Common bookkeeping of showing and hiding; false when nothing is to be drawn.
template <class State>
State *showHide(QHash<qint64, State> &table, const Source &s, qint64 time)
{
    // A hiddenAt of -1 means shown. Showing a layer again during its exit restarts its entrance,
    // and a layer first met hidden gets no state. The caller removes the state once the exit has
    // run; the pointer returned is into the table and ends with that removal.
    auto it = table.find(s.id);
    if (s.visible) {
        if (it == table.end()) {
            it = table.insert(s.id, State{});
            it->shownAt = time;
            it->hiddenAt = -1;
        } else if (it->hiddenAt >= 0) {
            it->shownAt = time;
            it->hiddenAt = -1;
        }
        return &*it;
    }
    if (it == table.end())
        return nullptr;
    // Only the first hidden frame sets the time, or the exit would start anew on each frame.
    if (it->hiddenAt < 0)
        it->hiddenAt = time;
    return &*it;
}

} // namespace

QRect layerRect(const QRectF &r, const QSize &canvas)
{
    return QRect(qRound(canvas.width() * r.x()), qRound(canvas.height() * r.y()),
                 qRound(canvas.width() * r.width()), qRound(canvas.height() * r.height()));
}


Studio3DJob::Studio3DJob()
{
    // A job that was not started yet is a future already cancelled and finished, so waiting for it
    // returns at once.
    QFutureInterface<QImage> none;
    none.reportStarted();
    none.cancel();
    none.reportFinished();
    job = none.future();
}

// ---------------------------------------------------------------- helpers

void drawFitted(QPainter &painter, const QImage &picture, const QRect &rect)
{
    if (picture.isNull() || rect.isEmpty())
        return;
    painter.drawImage(fittedRect(picture.size(), rect), picture);
}

void paintTestPattern(QPainter &painter, const QRect &rect, qint64 time)
{
    static const QColor bars[7] = {{192, 192, 192}, {192, 192, 0}, {0, 192, 192}, {0, 192, 0},
                                   {192, 0, 192},   {192, 0, 0},   {0, 0, 192}};
    const int L = rect.left(), T = rect.top(), W = rect.width(), H = rect.height();
    // Each bar ends where the next begins, so rounding leaves no gaps: a width of 100 gives edges
    // at 0, 14, 28, 42, 57, 71, 85 and 100.
    for (int i = 0; i < 7; ++i) {
        const int x0 = L + i * W / 7;
        const int x1 = L + (i + 1) * W / 7;
        painter.fillRect(QRect(x0, T, x1 - x0, H), bars[i]);
    }
    const int b = std::max(W / 80, 4);
    // The second remainder keeps the phase within 0 to 3999 for negative times as well.
    const qint64 phase = ((time % 4000) + 4000) % 4000;
    painter.fillRect(QRect(L + int(qint64(W - b) * phase / 4000), T, b, H), Qt::white);
    if (H <= 23)
        return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF band(L, T + 0.4 * H, W, 0.2 * H);
    painter.fillRect(band, QColor(12, 13, 16, 225));
    const QString title = QStringLiteral("JORV TREMOLA");
    QFont titleFont(QStringLiteral("Segoe UI"));
    titleFont.setWeight(QFont::Bold);
    int px = std::max(8, qRound(band.height() * 0.36));
    titleFont.setPixelSize(px);
    titleFont.setLetterSpacing(QFont::PercentageSpacing, 108);
    const double advance = QFontMetricsF(titleFont).horizontalAdvance(title);
    if (advance > 0.9 * band.width()) {
        // Text width grows about in step with the pixel size, so one proportion brings the title
        // down to nine tenths of the band.
        px = std::max(6, int(band.width() * px * 0.9 / advance));
        titleFont.setPixelSize(px);
    }
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(L, band.top(), W, 0.68 * band.height()), Qt::AlignHCenter | Qt::AlignBottom, title);
    QFont second(QStringLiteral("Segoe UI"));
    second.setWeight(QFont::Normal);
    second.setPixelSize(std::max(6, qRound(band.height() * 0.15)));
    painter.setFont(second);
    painter.setPen(QColor(245, 166, 35));
    painter.drawText(QRectF(L, band.top() + 0.7 * band.height(), W, 0.25 * band.height()),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Quennic"));
    painter.restore();
}

// a is the width to height ratio of the area the places lie in, b that of the pictures put there.
// Rectangles are fractions of the area. An entry with a number but no usable rectangle gets a cell
// of a grid.
QList<ScenePlace> parsePlaces(const QString &text, double a, double b)
{
    constexpr int kMaxPlaces = 9;
    QList<ScenePlace> places;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList at = part.split(QLatin1Char('@'), Qt::KeepEmptyParts);
        // Text that is no number gives 0 and is dropped together with negative ids.
        const qint64 id = at.first().trimmed().toLongLong();
        if (id <= 0)
            continue;
        ScenePlace place;
        place.sceneId = id;
        const QStringList numbers = (at.size() > 1 ? at.at(1) : QString()).split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (numbers.size() == 4) {
            const QRectF r(numbers[0].toDouble(), numbers[1].toDouble(), numbers[2].toDouble(), numbers[3].toDouble());
            // Fields that cannot be read count as 0, so a broken width or height also sends the
            // place to the grid.
            if (r.width() > 0.001 && r.height() > 0.001) {
                place.rect = r;
                place.hasRect = true;
            }
        }
        places.append(place);
        if (places.size() == kMaxPlaces)
            break;
    }

    const int n = int(places.size());
    if (n == 0)
        return places;
    // One place takes one column, two to four take two, five to nine take three. Rows are rounded
    // up, so five places make two rows.
    const int c = n == 1 ? 1 : (n <= 4 ? 2 : 3);
    const int r = (n + c - 1) / c;
    // Written this way round so that a ratio that is not a number is replaced too.
    if (!(a > 0))
        a = 16.0 / 9.0;
    const double g = n == 1 ? 0 : 0.006;
    const double cw = (1 - (c - 1) * g) / c;
    // The gap is a fraction of the width; multiplied by a it covers the same number of pixels in
    // height. At 1920 by 1080 both come to about 11.5 pixels.
    const double ch = (1 - (r - 1) * g * a) / r;
    for (int i = 0; i < n; ++i) {
        ScenePlace &place = places[i];
        // The cell of a place with its own rectangle stays empty, since cells are counted over all
        // places.
        if (place.hasRect)
            continue;
        const QRectF cell((cw + g) * (i % c), (ch + g * a) * (i / c), cw, ch);
        if (n == 1) {
            place.rect = cell;
            continue;
        }
        // Widths are measured here in units of the area's height so that they compare with
        // heights. Two places with a and b both 16:9 have cells 0.497 wide and 1 high; each
        // picture becomes 0.497 by 0.497 and sits at y 0.2515.
        double tw = cw * a;
        double th = ch;
        if (b < tw / th)
            tw = th * b;
        else
            th = tw / b;
        const QPointF centre = cell.center();
        place.rect = QRectF(centre.x() - tw / a / 2, centre.y() - th / 2, tw / a, th);
    }
    return places;
}

QString placesToString(const QList<ScenePlace> &places)
{
    QStringList items;
    for (const ScenePlace &p : places) {
        // Grid places are written without numbers, so they are laid out afresh when the text is
        // read and the number of places has changed.
        if (!p.hasRect) {
            items << QString::number(p.sceneId);
            continue;
        }
        items << QStringLiteral("%1@%2:%3:%4:%5")
                     .arg(p.sceneId)
                     .arg(p.rect.x(), 0, 'f', 4)
                     .arg(p.rect.y(), 0, 'f', 4)
                     .arg(p.rect.width(), 0, 'f', 4)
                     .arg(p.rect.height(), 0, 'f', 4);
    }
    return items.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- class

Compositor::Compositor(CaptureHub *hub)
    : m_hub(hub)
{
    // The kinds must be registered before the first lookup, as drawing skips layers whose kind is
    // not found.
    registerBuiltinSourceKinds();
}

Compositor::~Compositor() = default;

void Compositor::setPictureFeed(PictureFeed feed)
{
    // Set it before drawing begins: it is stored without the mutex, and childFor copies it to a
    // child only when that child is made.
    m_feed = std::move(feed);
}

void Compositor::setScene(const Scene &scene)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scene = scene;
}

Scene Compositor::scene() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scene;
}

void Compositor::setTables(std::shared_ptr<const CompositorTables> tables)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tables = std::move(tables);
}

std::shared_ptr<const CompositorTables> Compositor::tables() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without tables this gives the shared empty ones, so callers need no null test.
    return m_tables ? m_tables : CompositorTables::none();
}

QImage Compositor::livePicture(const Source &source)
{
    const QString id = sourceCaptureId(source);
    if (id.isEmpty())
        return QImage();
    // A feed replaces the hub entirely; when it has no picture the hub is not asked.
    if (m_feed)
        return m_feed(id);
    return m_hub ? m_hub->sourcePicture(id) : QImage();
}

Compositor::View Compositor::viewOf(const Scene &scene, const QSize &size, bool) const
{
    View view;
    CameraView camera;
    if (useVirtualCamera && m_frame->hooks.currentView)
        camera = m_frame->hooks.currentView(scene.id);
    view.transform = camera.transform(size);
    view.zoom = camera.zoom;
    view.onlySetMoves = useVirtualCamera && m_frame->hooks.onlySetMoves && m_frame->hooks.onlySetMoves(scene.id);
    for (const Source &s : scene.sources) {
        // Only a visible one counts, so hiding it gives the camera view back to the other layers.
        if (s.visible && kindHas(s.kind, SourceKindFlag::Composite)) {
            view.zoom = 1; // a 3D studio carries the camera itself
            view.transform = QTransform();
            break;
        }
    }
    return view;
}

// Finds the case where a scene is nothing but one picture over the whole canvas, which render()
// can hand out without drawing. Effects, a second drawn layer, an enabled key or a zoomed camera
// rule it out. Size and format are left for the caller to test.
const QImage *Compositor::passThrough(const Scene &scene, qint64 time, QImage *picture)
{
    if (!scene.effects.isNeutral())
        return nullptr;
    const Source *only = nullptr;
    for (const Source &s : scene.sources) {
        if (!isDrawn(s))
            continue;
        if (only)
            return nullptr;
        only = &s;
    }
    // The test for visible is needed because isDrawn also lets hidden graphics through while they
    // leave.
    if (!only || !only->visible || only->rect != QRectF(0, 0, 1, 1) || hasEnabledKey(*only))
        return nullptr;
    const bool live = kindHas(only->kind, SourceKindFlag::Live);
    if (live && !m_hub && !m_feed)
        return nullptr;
    if (!live && !isImageLayer(*only))
        return nullptr;
    if (useVirtualCamera && m_frame->hooks.currentView && m_frame->hooks.currentView(scene.id).zoom > kZoomEpsilon)
        return nullptr;
    *picture = live ? livePicture(*only) : imageLayerPicture(*this, *only, time);
    return picture->isNull() ? nullptr : picture;
}

QImage Compositor::render(const QSize &size, qint64 time)
{
    // Scene and tables are taken once, so a change from another thread shows in the next frame and
    // not halfway through this one.
    const Scene scene = this->scene();
    m_frame = tables();
    m_drawnSceneId = scene.id;

    QImage passed;
    if (passThrough(scene, time, &passed) && passed.size() == size && passed.format() == QImage::Format_RGB32) {
        // State is pruned on this short way out too, or layers removed from the scene would keep
        // theirs.
        pruneState(scene);
        return passed;
    }
    passed = QImage();

    QImage &canvas = scenePicture(size);
    const View view = canvas.isNull() ? View() : viewOf(scene, size, liveStudio3D);
    if (!canvas.isNull() && view.zoom <= kZoomEpsilon && onlyLiveLayers(scene)) {
        drawLiveLayers(*this, scene, canvas);
    } else {
        // A pooled canvas still holds an earlier frame, and layers need not cover all of it.
        canvas.fill(Qt::black);
        if (!canvas.isNull()) {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            drawLayers(painter, scene, size, time, view, QTransform());
            painter.resetTransform();
        }
    }
    pruneState(scene);
    EffectsEngine::apply(canvas, scene.effects);
    // The returned picture shares its pixels with the pooled canvas. While the caller holds it,
    // scenePicture sees the canvas as taken and the next frame is drawn into another.
    return canvas;
}

void Compositor::drawOverlays(QPainter &painter, const QSize &size, qint64 time)
{
    const Scene scene = this->scene();
    m_frame = tables();
    // The caller's own transform stays beneath each layer's and is put back at the end. Unlike
    // render(), this neither fills the background nor applies the scene's effects.
    const QTransform base = painter.transform();
    drawLayers(painter, scene, size, time, viewOf(scene, size, liveStudio3D), base);
    painter.setTransform(base);
    pruneState(scene);
}

void Compositor::drawLayers(QPainter &painter, const Scene &scene, const QSize &size, qint64 time, const View &view,
                            const QTransform &base)
{
    // drawNested reads m_drawing to learn which scene it is in; the earlier value is put back at
    // the end in case drawing is nested.
    const Scene *const outer = m_drawing;
    m_drawing = &scene;
    // The 3D studio hook lists here the layers it has taken into its own picture. They are skipped
    // from then on, so this only works for layers that come after the studio in the list.
    QList<qint64> consumed;
    for (const Source &s : scene.sources) {
        if (!isDrawn(s) || consumed.contains(s.id))
            continue;
        const QRect rect = layerRect(s.rect, size);
        // Flat layers ignore the camera. That holds without a zoom, for kinds marked as outside
        // it, and for keyed live pictures when only the set is to move.
        const bool flat = view.zoom <= kZoomEpsilon || kindHas(s.kind, SourceKindFlag::OutsideZoom)
            || (view.onlySetMoves && kindHas(s.kind, SourceKindFlag::Live) && hasEnabledKey(s));
        // Qt applies the left factor first, so the camera moves the layer within the canvas and
        // the caller's transform then places the result.
        painter.setTransform(flat ? base : view.transform * base);
        if (kindHas(s.kind, SourceKindFlag::Composite)) {
            if (m_frame->hooks.studio3D) {
                const QImage studio = m_frame->hooks.studio3D(*this, s, rect.size(), time, &consumed);
                if (!studio.isNull())
                    painter.drawImage(rect, studio);
            }
            continue;
        }
        drawSource(painter, s, rect, size, time);
    }
    painter.setTransform(base);
    m_drawing = outer;
}

// Answers 1 or 0 and not a count of layers. Graphics whose state is still kept count even when
// their layers are hidden, so an exit in progress is not taken for an empty scene.
int Compositor::layerCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!tickerStates.isEmpty() || !titleStates.isEmpty() || !qrShowHide.isEmpty())
        return 1;
    for (const Source &s : m_scene.sources) {
        if (s.visible)
            return 1;
    }
    return 0;
}

bool Compositor::squeezeArea(const QSize &canvas, qint64 time, QRectF &out)
{
    Source found;
    bool have = false;
    GfxItem item;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Source &s : m_scene.sources) {
            // Looking for the word first spares parsing the JSON of paths that do not contain it.
            if (s.kind != int(SourceKind::Gfx) || !s.path.contains(QLatin1String("style")))
                continue;
            if (!s.visible && !titleStates.contains(s.id))
                continue;
            const GfxItem g = GfxItem::fromJson(s.path);
            if (!isSqueezeGfx(g.type))
                continue;
            found = s;
            item = g;
            have = true;
            break;
        }
    }
    if (!have)
        return false;
    const auto it = titleStates.constFind(found.id);
    const bool hasState = it != titleStates.constEnd();
    qint64 age = 0;
    // The age stays 0 while the kept state does not match the scene yet: the layer is shown again
    // but still marked as leaving, or its type has changed. The next drawTitle call brings the
    // state up to date.
    if (hasState && (!found.visible || (it->hiddenAt < 0 && it->gfx.type == item.type)))
        age = time - it->shownAt;
    qint64 exit = -1;
    if (!found.visible) {
        if (!hasState)
            return false;
        // A layer hidden since the last drawing has no hiddenAt yet, so its exit counts as
        // starting now. Once the exit has lasted its 500 ms, there is no squeeze any more.
        exit = it->hiddenAt < 0 ? 0 : time - it->hiddenAt;
        if (exit >= kGfxExitMs)
            return false;
    }
    const auto frame = tables();
    const CompositorHooks *hooks = &frame->hooks;
    out = hooks->gfxSqueezeRect ? hooks->gfxSqueezeRect(item, canvas.width(), canvas.height(), age, exit)
                                : defaultGfxSqueezeRect(item, canvas.width(), canvas.height(), age, exit);
    return true;
}

QImage &Compositor::scenePicture(const QSize &size)
{
    const quint64 key = packSize(size);
    // A new size arriving when the pool is full drops all sizes at once. References returned
    // earlier may then be gone, so a canvas should be used before another is asked for.
    if (!canvasPool.contains(key) && canvasPool.size() >= kPoolSizes)
        canvasPool.clear();
    QList<QImage> &list = canvasPool[key];
    for (QImage &canvas : list) {
        // A null canvas (empty size) is never "detached"; without the first
        // test every request for it would add another one.
        if (canvas.isNull() || canvas.isDetached())
            return canvas;
    }
    // Reached when each canvas of this size is still held somewhere, for instance by a caller
    // keeping earlier frames. The list grows to as many as are held at one time.
    list.append(QImage(size, QImage::Format_RGB32));
    return list.last();
}

void Compositor::pruneState(const Scene &scene)
{
    // Two sets, because hidden layers that are still in the scene need their ticker or title state
    // for the exit, while a keyed picture is of no use once its layer is hidden.
    QSet<qint64> ids;
    QSet<qint64> visibleIds;
    for (const Source &s : scene.sources) {
        ids.insert(s.id);
        if (s.visible)
            visibleIds.insert(s.id);
    }
    for (auto it = tickerStates.begin(); it != tickerStates.end();)
        it = ids.contains(it.key()) ? std::next(it) : tickerStates.erase(it);
    for (auto it = titleStates.begin(); it != titleStates.end();)
        it = ids.contains(it.key()) ? std::next(it) : titleStates.erase(it);
    for (auto it = keyedPictures.begin(); it != keyedPictures.end();)
        it = visibleIds.contains(it.key()) ? std::next(it) : keyedPictures.erase(it);
}

// Makes layers that are already visible count as shown since the given time. With a time far
// enough back, the next frame shows them settled instead of playing their entrance. Layers that
// have a state keep it.
void Compositor::showGraphicsSince(const Scene &scene, qint64 since)
{
    for (const Source &s : scene.sources) {
        if (!s.visible)
            continue;
        const SourceKind kind = SourceKind(s.kind);
        if (kind == SourceKind::Ticker && !tickerStates.contains(s.id))
            tickerStates.insert(s.id, TickerState{.shownAt = since});
        else if ((kind == SourceKind::NameTitle || kind == SourceKind::TitleVariant || kind == SourceKind::Gfx)
                 && !titleStates.contains(s.id))
            titleStates.insert(s.id, TitleState{.shownAt = since});
        else if (kind == SourceKind::QrCode && !qrShowHide.contains(s.id))
            qrShowHide.insert(s.id, ShowHide{.shownAt = since});
    }
}

void Compositor::adoptGraphicsState(Compositor &other)
{
    if (&other == this)
        return; // taking over from itself would empty its own tables
    tickerStates = std::move(other.tickerStates);
    titleStates = std::move(other.titleStates);
    // A container that was moved from need not be empty, so both are cleared to leave the other
    // compositor with no state.
    other.tickerStates.clear();
    other.titleStates.clear();
}

void Compositor::adoptStudio3DJobs(Compositor &other)
{
    if (&other == this)
        return;
    // Unlike the graphics tables, jobs are merged: those already here stay unless the other has
    // one with the same key, which then wins.
    for (auto it = other.studio3DJobs.begin(); it != other.studio3DJobs.end(); ++it)
        studio3DJobs.insert(it.key(), it.value());
    other.studio3DJobs.clear();
}

QImage Compositor::cachedImage(const QString &path)
{
    const auto it = imageFiles.constFind(path);
    if (it != imageFiles.constEnd())
        return *it;
    QImageReader reader(path);
    // Decides by the file's contents, so a picture with the wrong suffix still loads.
    reader.setDecideFormatFromContent(true);
    // Upright as its orientation tag says, as the editor shows the same photo.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // A failed read is stored as a null picture too, so a missing or damaged file is tried only
    // once and not on each frame.
    imageFiles.insert(path, picture);
    return picture;
}

QImage Compositor::keyedPicture(const Source &source, const QImage &raw, const QSize &size)
{
    if (raw.isNull())
        return QImage();
    // The key runs at the size the layer is drawn, within the maximum: a 1920 by 1080 picture in
    // an 800 by 800 layer is keyed at 800 by 450.
    QSize target = raw.size().scaled(size, Qt::KeepAspectRatio);
    if (target.width() > kMaxKeyedWidth || target.height() > kMaxKeyedHeight)
        target = target.scaled(QSize(kMaxKeyedWidth, kMaxKeyedHeight), Qt::KeepAspectRatio);
    target = target.expandedTo(QSize(1, 1));

    KeyedEntry &entry = keyedPictures[source.id];
    // All three must match: the same raw picture, the same key text and the same size. A camera
    // that brought no new frame then costs nothing.
    if (entry.picture == PictureMark::of(raw) && entry.keyText == source.text && entry.size == target)
        return entry.keyed;
    const ColorKey key = ColorKey::fromString(source.text);
    QImage keyed;
    if (raw.size() != target) {
        // Last frame's keyed picture is written over once nothing else holds it.
        QImage last = std::move(entry.keyed);
        // The entry must let go of its picture, since a second reference would keep scaledInBands
        // from writing over it.
        entry.keyed = QImage();
        // The other branches can leave the source's resolution, colour space or texts on the keyed
        // picture, and reuse would carry them into a frame they do not belong to.
        if (!hasPlainMetadata(last))
            last = QImage();
        const ColorKeyRows rows(key, target);
        keyed = scaledInBands(raw, target, &rows, std::move(last));
        if (keyed.isNull()) {
            // Taken when the bands decline, for example for layers smaller than half the source or
            // for other pixel formats.
            keyed = raw.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            applyColorKey(keyed, key);
        }
    } else {
        // This shares pixels with raw only until applyColorKey makes or detaches its own picture,
        // so the source's frame is left unchanged.
        keyed = raw;
        applyColorKey(keyed, key);
    }
    entry.picture = PictureMark::of(raw);
    entry.keyText = source.text;
    entry.size = target;
    entry.keyed = keyed;
    return keyed;
}

void Compositor::applyKey(QImage &picture, const ColorKey &key)
{
    applyColorKey(picture, key);
}

namespace {
// One value for the whole process, atomic because the two functions below take no lock.
std::atomic<int> s_cutOutTalentMask{0};
}

int Compositor::cutOutTalentMask()
{
    return s_cutOutTalentMask.load();
}

void Compositor::publishCutOutTalentMask(int mask)
{
    s_cutOutTalentMask.exchange(mask);
}

Compositor &Compositor::childFor(qint64 key)
{
    // Children are kept between frames, so the entrances, canvases and keyed pictures of nested
    // scenes carry on instead of starting over.
    std::shared_ptr<Compositor> &child = childCompositors[key];
    if (!child) {
        child = std::make_shared<Compositor>(m_hub);
        child->nestingDepth = nestingDepth + 1;
        child->m_feed = m_feed;
    }
    // Handed over on each call, so that a child made earlier draws with the parent's present
    // tables.
    child->setTables(frameTables());
    return *child;
}

// ---------------------------------------------------------------- sources

void Compositor::drawSource(QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas, qint64 time)
{
    // A caller may draw a single source without render() or drawOverlays(), which otherwise set
    // the tables that the drawing methods read.
    if (!m_frame)
        m_frame = tables();
    const SourceKindInfo *info = SourceKinds::byStored(source.kind);
    if (info && info->draw) // sound, removed and unknown kinds draw nothing
        info->draw(*this, painter, source, rect, canvas, time);
}

void Compositor::drawClock(QPainter &painter, const Source &source, const QRect &rect)
{
    const QString text = QDateTime::currentDateTime().toString(
        source.text.isEmpty() ? QStringLiteral("HH:mm") : source.text);
    const double h = rect.height();
    painter.save();
    // The box is sized by the settings, not the text: the text shrinks into it,
    // at the size its longest digits need so it stays put as they change.
    const QFont font = boldFont(painter, std::max(6, qRound(h * 0.66)));
    // Leaves room at the sides for the rounded corners: a box 300 by 100 gives the text 276 by 92.
    const QSizeF room(rect.width() - 0.24 * h, h * 0.92);
    painter.setFont(fitFontToBox(font, withWidestDigits(text, font), room));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(255, 255, 255, 60), std::max(1.0, h * 0.03), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(source.color.isValid() ? source.color : QColor(0, 0, 0, 170));
    painter.drawRoundedRect(QRectF(rect), h * 0.14, h * 0.14, Qt::AbsoluteSize);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void Compositor::drawTicker(QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas, qint64 time)
{
    TickerState *st = showHide(tickerStates, source, time);
    if (!st)
        return;
    if (st->lookText.isNull() || st->lookText != source.path) {
        st->lookText = nonNull(source.path);
        st->look = TickerLook::fromJson(st->lookText);
    }
    // At least 1 ms, since the progress below is divided by it.
    const qint64 m = st->look.entranceMs < 2 ? 1 : st->look.entranceMs;
    if (st->hiddenAt >= 0 && time - st->hiddenAt >= m) {
        tickerStates.remove(source.id);
        return;
    }

    const qint64 t = time - st->shownAt;
    const double pIn = clamp01(double(t) / m);
    const double pOut = st->hiddenAt >= 0 ? clamp01(double(time - st->hiddenAt) / m) : 0;
    // The lower of the two progresses wins, so hiding in the middle of an entrance causes no jump.
    // With m at 400, hidden 100 ms after being shown, the ticker still comes in until 250 ms,
    // where both are at 0.625, and then goes out.
    const double p = std::min(pIn, 1 - pOut);
    const double e = 1 - std::pow(1 - p, 3);
    const double w = rect.width(), h = rect.height();

    painter.save();
    const int entrance = st->look.entrance;
    kTickerEntrances[entrance >= 0 && entrance < kTickerEntranceCount ? entrance : 0](painter, rect, w, h, e);
    const QFont font = boldFont(painter, std::max(1, qRound(source.fontPct / 100 * canvas.height())));
    painter.setFont(font);
    const TickerFrame frame = paintTickerFrame(painter, st->look, rect, font, t);

    // Line breaks and runs of spaces become single spaces, as the ticker has one line.
    const QString text = source.text.simplified();
    if (!text.isEmpty() && frame.lane.width() > 0) {
        // The strip is painted only when the text, colour or font size changes; otherwise each
        // frame just moves the finished picture.
        if (text != st->stripText || source.color != st->stripColor || font.pixelSize() != st->stripPixelSize) {
            // One period is the text plus a bullet between gaps, so copies laid end to end read as
            // an endless band.
            const QString period = text + QString(6, QLatin1Char(' ')) + QChar(0x2022) + QString(6, QLatin1Char(' '));
            st->stripAdvance = QFontMetricsF(font).horizontalAdvance(period);
            // Very long texts are painted smaller to keep the strip within its maximum width and
            // stretched again when drawn. At twice the maximum the scale is 0.5.
            st->stripScale = st->stripAdvance > 0 ? std::min(1.0, kMaxStripWidth / st->stripAdvance) : 1.0;
            QFont scaled = font;
            scaled.setPixelSize(std::max(1, qRound(font.pixelSize() * st->stripScale)));
            const QFontMetricsF metrics(scaled);
            QImage strip(int(std::ceil(st->stripAdvance * st->stripScale)) + 2, int(std::ceil(metrics.height())) + 2,
                         QImage::Format_ARGB32_Premultiplied);
            strip.fill(Qt::transparent);
            QPainter sp(&strip);
            sp.setRenderHint(QPainter::TextAntialiasing, true);
            sp.setFont(scaled);
            sp.setPen(source.color);
            sp.drawText(QPointF(0, metrics.ascent()), period);
            sp.end();
            st->strip = strip;
            st->stripText = text;
            st->stripColor = source.color;
            st->stripPixelSize = font.pixelSize();
        }
        painter.save();
        painter.setClipRect(frame.lane, Qt::IntersectClip);
        const QRect &lane = frame.lane;
        // The text starts at the lane's right edge and waits for half the entrance. Speed is in
        // pixels per second on a canvas 1080 high: at 120 on one of 2160, a second of running
        // moves it 240 pixels.
        double x = lane.left() + lane.width()
            - std::max(0.0, t - 0.5 * m) * st->look.speed * canvas.height() / 1080.0 / 1000.0;
        // Skips whole periods that have already left the lane, so the loop below does not grow
        // with running time. With the lane at 0, x at -2500 and a period of 1000, x becomes -500.
        if (st->stripAdvance > 0 && lane.left() > x + st->stripAdvance)
            x += std::floor((lane.left() - x) / st->stripAdvance) * st->stripAdvance;
        const double sw = st->strip.width() / st->stripScale;
        const double sh = st->strip.height() / st->stripScale;
        const double top = rect.top() + (h - sh) / 2;
        // Without the test on the advance, a period of no width would never move x on and the loop
        // would not end.
        while (st->stripAdvance > 0 && x <= lane.right()) {
            painter.drawImage(QRectF(x, top, sw, sh), st->strip);
            x += st->stripAdvance;
        }
        painter.restore();
    }

    if (st->look.shine && !frame.shine.isEmpty()) {
        // In each cycle of six seconds the sweep takes the first 1.2; for the rest a is 1 or more
        // and nothing is drawn.
        const double a = double(((t % 6000) + 6000) % 6000) / 1200.0;
        if (a < 1) {
            painter.save();
            painter.setClipPath(frame.shine, Qt::IntersectClip);
            const double c = 3 * h;
            // The sweep is 3h wide and its centre travels from 3h before the left edge to 3h past
            // the right one, so it begins and ends out of sight.
            const double cx = rect.left() - c + (w + 2 * c) * a;
            QLinearGradient sweep(cx - c / 2, 0, cx + c / 2, 0);
            sweep.setColorAt(0, QColor(255, 255, 255, 0));
            sweep.setColorAt(0.5, QColor(255, 255, 255, 70));
            sweep.setColorAt(1, QColor(255, 255, 255, 0));
            painter.fillRect(rect, sweep);
            painter.restore();
        }
    }
    painter.restore();
}

void Compositor::drawTitle(QPainter &painter, const Source &source, const QRect &rect, qint64 time)
{
    const SourceKind kind = SourceKind(source.kind);
    const qint64 exitMs = kind == SourceKind::Gfx ? kGfxExitMs : (kind == SourceKind::TitleVariant ? kNewsStrapExitMs : kNameTitleExitMs);
    auto it = titleStates.find(source.id);
    if (source.visible) {
        if (it == titleStates.end()) {
            it = titleStates.insert(source.id, TitleState{});
            it->shownAt = time;
        } else if (it->hiddenAt >= 0) {
            if (kind == SourceKind::Gfx) {
                it->shownAt = time;
            } else {
                // Resume the entrance from where the exit had got to.
                const qint64 cap = kind == SourceKind::TitleVariant ? kNewsStrapResumeCap : kNameTitleResumeCap;
                // Someone may show a title again halfway through its exit. For a name title shown
                // at 0, hidden at 5000 and shown again at 5325, p is 0.5 and back is half of the
                // 1000 cap, so the entrance goes on from 500 ms.
                const double p = std::min(1.0, double(time - it->hiddenAt) / exitMs);
                const qint64 back = qRound64((1 - p) * std::min(it->hiddenAt - it->shownAt, cap));
                it->shownAt = time - std::max<qint64>(0, back);
            }
            it->hiddenAt = -1;
        }
    } else {
        if (it == titleStates.end())
            return;
        if (it->hiddenAt < 0)
            it->hiddenAt = time;
    }
    TitleState &st = *it;

    // The parsed title is kept until path, text or colour changes, so it is not built anew on each
    // frame.
    if (st.lookText.isNull() || st.lookText != source.path || st.textSeen != source.text
        || st.colorSeen != source.color) {
        // Has to be worked out before lookText is overwritten below. It is false on the first
        // look, which is no change.
        const bool pathChanged = !st.lookText.isNull() && st.lookText != source.path;
        st.lookText = nonNull(source.path);
        st.textSeen = source.text;
        st.colorSeen = source.color;
        if (kind == SourceKind::NameTitle) {
            st.nameTitle = m_frame->hooks.makeNameTitle ? m_frame->hooks.makeNameTitle(st.lookText, source.text, source.color) : nullptr;
        } else if (kind == SourceKind::TitleVariant) {
            st.newsStrap = m_frame->hooks.makeNewsStrap ? m_frame->hooks.makeNewsStrap(st.lookText, source.color) : nullptr;
        } else {
            const GfxItem item = GfxItem::fromJson(st.lookText);
            if (pathChanged && source.visible) {
                const int section = m_frame->hooks.gfxSectionOf ? m_frame->hooks.gfxSectionOf(item.type) : defaultGfxSection(item.type);
                // Editing a graphic's wording leaves its clock running. Only a new type, or a new
                // text2 in the timers section, plays the entrance again.
                if (item.type != st.gfx.type || (section == kGfxTimersSection && item.text2 != st.gfx.text2)) {
                    st.shownAt = time;
                    st.hiddenAt = -1;
                }
            }
            st.gfx = item;
            // split() gives at least one part even for empty text, so at(0) exists. A text without
            // a second number places the graphic at the default height.
            const QStringList pos = source.text.split(QLatin1Char(';'));
            st.gfxX = pos.at(0).toDouble(); // 0 when empty or no number
            st.gfxY = pos.size() > 1 ? pos.at(1).toDouble() : kGfxBottom;
        }
    }

    // -1 tells the hooks that the title is not leaving.
    const qint64 exit = st.hiddenAt >= 0 ? time - st.hiddenAt : -1;
    if (exit >= exitMs) {
        // st refers into this entry, so nothing may use it after the erase.
        titleStates.erase(it);
        return;
    }
    const QRectF r(rect);
    if (kind == SourceKind::Gfx) {
        if (m_frame->hooks.renderGfx)
            m_frame->hooks.renderGfx(st.gfx, painter, r, time - st.shownAt, exit, QPointF(st.gfxX, st.gfxY));
        return;
    }
    // A name title's age stops at the moment it was hidden, so its exit starts from the state it
    // had then; the news strap's age runs on.
    const qint64 age = (kind == SourceKind::NameTitle && st.hiddenAt >= 0) ? st.hiddenAt - st.shownAt : time - st.shownAt;
    if (kind == SourceKind::NameTitle) {
        if (st.nameTitle && m_frame->hooks.paintNameTitle)
            m_frame->hooks.paintNameTitle(st.nameTitle.get(), painter, r, age, exit);
        return;
    }
    if (st.newsStrap && m_frame->hooks.paintNewsStrap) {
        const QString logo = m_frame->hooks.newsStrapLogo ? m_frame->hooks.newsStrapLogo(st.newsStrap.get()) : QString();
        m_frame->hooks.paintNewsStrap(st.newsStrap.get(), painter, r, age, exit, logo.isEmpty() ? QImage() : cachedImage(logo));
    }
}

void Compositor::drawQrSource(QPainter &painter, const Source &source, const QRect &rect, qint64 time)
{
    ShowHide *st = showHide(qrShowHide, source, time);
    if (!st)
        return;
    if (st->hiddenAt >= 0 && time - st->hiddenAt >= kQrExitMs) {
        qrShowHide.remove(source.id);
        return;
    }
    const double pIn = clamp01(double(time - st->shownAt) / kQrEntranceMs);
    const double pOut = st->hiddenAt >= 0 ? clamp01(double(time - st->hiddenAt) / kQrExitMs) : 0;
    const double u = 1 - pIn;
    // Entrance and exit are multiplied here, so a code hidden early starts to fade at once. Fully
    // shown and hidden for 150 of 300 ms, it is at half opacity.
    const double f = (1 - pOut) * (1 - u * u);
    if (f <= 0.001)
        return;

    QrMatrix symbol;
    {
        // The lock is held while encoding, so two compositors wanting the same new text do not
        // both do the work. The symbol is copied out and painted without the lock.
        std::lock_guard<std::mutex> lock(g_qrMutex);
        const auto found = g_qrSymbolCache.constFind(source.text);
        if (found != g_qrSymbolCache.constEnd()) {
            symbol = *found;
        } else {
            if (g_qrSymbolCache.size() > kQrCacheTexts)
                g_qrSymbolCache.clear();
            symbol = encodeQr(source.text.trimmed().toUtf8());
            // A text that cannot be encoded is stored as an empty symbol and not tried again on
            // each frame.
            g_qrSymbolCache.insert(source.text, symbol);
        }
    }
    if (symbol.isEmpty())
        return;

    const QString caption = source.path.trimmed();
    const double k = caption.isEmpty() ? 0 : 0.2;
    // A caption adds a fifth to the height: a 300 by 300 rectangle gives a code 250 wide in a box
    // 250 by 300.
    const double side = std::min(rect.height() / (1 + k), double(rect.width()));
    const QPoint centre = rect.center();
    const QRectF box(centre.x() - side / 2, centre.y() - (1 + k) * side / 2, side, (1 + k) * side);

    painter.save();
    painter.setOpacity(painter.opacity() * f);
    // Grows from nine tenths to full size on the way in. As u depends only on shownAt, the exit
    // fades without shrinking again.
    const double s = 0.9 + 0.1 * (1 - u * u);
    if (s < 0.999) {
        painter.translate(box.center());
        painter.scale(s, s);
        painter.translate(-box.center());
    }
    if (!caption.isEmpty())
        painter.fillRect(box, Qt::white);
    // A fully transparent colour would leave a code that cannot be scanned, so it counts as unset
    // and black is used.
    const QColor dark = source.color.isValid() && source.color.alpha() > 0 ? source.color : QColor(Qt::black);
    symbol.paintQr(&painter, QRectF(box.left(), box.top(), side, side), dark, Qt::white);
    if (!caption.isEmpty()) {
        const QRectF captionBox(box.left() + 0.06 * side, box.top() + 0.94 * side, 0.88 * side, 0.22 * side);
        painter.setFont(boldFont(painter, std::max(6, int(captionBox.height() * 0.5))));
        painter.setPen(dark);
        const QString elided = painter.fontMetrics().elidedText(caption, Qt::ElideRight, int(captionBox.width()));
        painter.drawText(captionBox, Qt::AlignCenter, elided);
    }
    painter.restore();
}

void Compositor::drawNested(QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas, qint64 time)
{
    const int rw = rect.width(), rh = rect.height();
    // The studio keeps the places in the path; layers stored before kept them in the text.
    const QString &placesText = source.path.trimmed().isEmpty() ? source.text : source.path;
    const QList<ScenePlace> places = parsePlaces(placesText, double(rw) / std::max(rh, 1),
                                                 double(canvas.width()) / std::max(canvas.height(), 1));
    // The depth limit ends loops that pass through several scenes, such as one showing a second
    // that shows the first. The test against ownId below catches only a scene that holds itself
    // directly.
    if (nestingDepth >= kMaxNesting || places.isEmpty() || rw <= 1 || rh <= 1)
        return;
    qint64 ownId;
    if (m_drawing) {
        ownId = m_drawing->id;
    } else { // drawSource called on its own
        std::lock_guard<std::mutex> lock(m_mutex);
        ownId = m_scene.id;
    }
    // Places laid out by the grid are drawn first, so those with a rectangle of their own lie over
    // them, whatever their order in the text.
    QList<ScenePlace> ordered;
    for (const ScenePlace &p : places)
        if (!p.hasRect)
            ordered.append(p);
    for (const ScenePlace &p : places)
        if (p.hasRect)
            ordered.append(p);

    for (const ScenePlace &place : std::as_const(ordered)) {
        if (place.sceneId == ownId)
            continue;
        const auto found = m_frame->scenes.constFind(place.sceneId);
        if (found == m_frame->scenes.constEnd())
            continue;
        const Scene &nested = *found;
        const QRect target = QRectF(rect.left() + rw * place.rect.x(), rect.top() + rh * place.rect.y(),
                                    rw * place.rect.width(), rh * place.rect.height())
                                 .toAlignedRect();
        if (target.width() < 2 || target.height() < 2)
            continue;
        // The child belongs to the scene and not to the place, so a scene that appears twice
        // shares one child and its graphics run on one clock.
        Compositor &child = childFor(-place.sceneId);
        child.setScene(nested);
        // No more pixels than the canvas has are rendered; a larger target gets the picture
        // stretched.
        const QImage picture = child.render(target.size().boundedTo(canvas), time);
        painter.drawImage(target, picture);
    }
}

void Compositor::drawSlideshow(QPainter &painter, const Source &source, const QRect &rect, qint64 time)
{
    if (!m_frame->hooks.slidesList || !m_frame->hooks.slidesImage)
        return;
    const QStringList slides = m_frame->hooks.slidesList(source.path);
    const int n = int(slides.size());
    if (n == 0)
        return;
    // An empty text or one that is no number gives 0, and the slides are then moved by hand
    // through the hooks.
    const double seconds = source.text.toDouble();
    int current = 0;
    int previous = -1;
    double f = 1;
    const auto prefetch = [&](int i) {
        if (m_frame->hooks.slidesPrefetch)
            m_frame->hooks.slidesPrefetch(slides.at(i));
    };
    if (seconds > 0) {
        // The slide follows from the time alone, with no state kept. With 5 seconds, 3 slides and
        // time 10300, k is 2: slide 2 fades in over slide 1 and f is 0.5.
        const qint64 P = std::max<qint64>(qRound64(seconds * 1000), kMinSlideMs);
        const qint64 k = time / P;
        current = int(((k % n) + n) % n);
        previous = k <= 0 ? -1 : int((((k - 1) % n) + n) % n);
        f = std::min(1.0, double(((time % P) + P) % P) / kSlideFadeMs);
        prefetch((current + 1) % n);
    } else {
        const SlidePosition pos = m_frame->hooks.slidesPosition ? m_frame->hooks.slidesPosition(source.id) : SlidePosition{};
        // The index is kept outside and the list may have become shorter since, so it is brought
        // into range.
        current = std::clamp(pos.index, 0, n - 1);
        previous = (pos.previous < 0 || pos.previous >= n) ? -1 : pos.previous;
        if (previous < 0) {
            f = 1;
        } else {
            const qint64 now = m_frame->hooks.slidesElapsed ? m_frame->hooks.slidesElapsed() : 0;
            f = std::min(1.0, double(now - pos.changedAt) / kSlideFadeMs);
        }
        // Stepping by hand can go either way, so both neighbours are fetched; the timed show needs
        // only the next.
        prefetch((current + 1) % n);
        prefetch((current - 1 + n) % n);
    }
    const QImage picture = m_frame->hooks.slidesImage(slides.at(current));
    // A slide with no picture counts as not begun, which keeps the previous one in full view
    // instead of an empty area.
    if (picture.isNull())
        f = 0;
    // The previous slide is drawn at full strength beneath, so the background does not shine
    // through during the fade.
    if (f < 1 && previous >= 0 && previous != current)
        drawFitted(painter, m_frame->hooks.slidesImage(slides.at(previous)), rect);
    if (!picture.isNull()) {
        painter.save();
        // Eases the fade at both ends: f at 0.25 gives about 0.16, 0.5 gives 0.5, and 1 gives 1.
        painter.setOpacity(painter.opacity() * (3 - 2 * f) * f * f);
        drawFitted(painter, picture, rect);
        painter.restore();
    }
}

void Compositor::drawDonations(QPainter &painter, const Source &source, const QRect &rect)
{
    if (rect.width() <= 7 || rect.height() <= 7)
        return;
    const DonationsSnapshot &snap = m_frame->donations;
    const QColor accent = source.color.isValid() && source.color.alpha() > 0 ? source.color : QColor(0, 200, 120);
    const QColor light = accent.lighter(130);
    const QRectF r(rect);
    const double d = r.height();
    const double L = r.left(), T = r.top();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(10, 14, 22, 215));
    const double radius = std::min(r.width(), d) * 0.08;
    painter.drawRoundedRect(r, radius, radius);
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    const QString title = source.text.isEmpty() ? snap.title : source.text;

    if (source.path == QLatin1String("recent")) {
        const double p = std::min(r.width(), d) * 0.05;
        // The height inside the padding is shared out as 1.2 rows for the title and five rows for
        // donations.
        const double q = (d - 2 * p) / 6.2;
        font.setPixelSize(std::max(6, int(0.62 * q)));
        painter.setFont(font);
        painter.setPen(light);
        painter.drawText(QRectF(L + 1.5 * p, T + p, r.width() - 3 * p, 1.2 * q), Qt::AlignLeft | Qt::AlignVCenter, title);
        font.setWeight(QFont::Normal);
        font.setPixelSize(std::max(6, int(0.55 * q)));
        painter.setFont(font);
        for (int i = 0; i < std::min<int>(5, int(snap.recent.size())); ++i) {
            const QRectF row(L + 1.5 * p, T + p + (i + 1.2) * q, r.width() - 3 * p, q);
            const DonationsSnapshot::Entry &e = snap.recent.at(i);
            // The amount is read whole; the name gives way to it.
            const QFont amountFont = fitFontToBox(font, e.amount, QSizeF(0.6 * row.width(), row.height()));
            const double room =
                std::max(10.0, row.width() - QFontMetricsF(amountFont).horizontalAdvance(e.amount) - q);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(font).elidedText(e.who, Qt::ElideRight, room));
            painter.setFont(amountFont);
            painter.setPen(light);
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, e.amount);
        }
    } else {
        const double m = 0.12 * d;
        const QRectF head(L + 1.4 * m, T + m, r.width() - 2.8 * m, 0.36 * d);
        font.setPixelSize(std::max(6, int(0.8 * head.height())));
        QString amount = formatAmount(snap.raised, snap.currency);
        if (snap.goal > 0)
            amount += QStringLiteral(" / ") + formatAmount(snap.goal, snap.currency);
        // The amount is read whole; the title gives way to it.
        const QFont amountFont = fitFontToBox(font, amount, QSizeF(0.7 * head.width(), head.height()));
        const double room = std::max(
            10.0, std::min(0.6 * head.width(),
                           head.width() - QFontMetricsF(amountFont).horizontalAdvance(amount) - 0.3 * head.height()));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(head, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(font).elidedText(title, Qt::ElideRight, room));
        painter.setFont(amountFont);
        painter.setPen(light);
        painter.drawText(head, Qt::AlignRight | Qt::AlignVCenter, amount);
        const QRectF bar(head.left(), head.bottom() + 0.8 * m, head.width(), r.bottom() - head.bottom() - 1.8 * m);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
        // Without a goal the bar stays empty, and past the goal it stays at 100 per cent.
        const double g = snap.goal > 0 ? clamp01(snap.raised / snap.goal) : 0;
        if (g > 0) {
            QLinearGradient fill(bar.topLeft(), bar.topRight());
            fill.setColorAt(0, accent.darker(130));
            fill.setColorAt(1, accent.lighter(120));
            painter.setBrush(fill);
            // The filled part is at least as wide as it is high, so a small share still shows with
            // properly rounded ends.
            painter.drawRoundedRect(QRectF(bar.left(), bar.top(), std::max(bar.width() * g, bar.height()), bar.height()),
                                    bar.height() / 2, bar.height() / 2);
        }
        font.setPixelSize(std::max(6, int(0.62 * bar.height())));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(bar, Qt::AlignCenter, QStringLiteral("%1%").arg(qRound(100 * g)));
    }
    painter.restore();
}

void Compositor::drawSubtitles(QPainter &painter, const Source &source, const QRect &rect, const QSize &canvas)
{
    SubtitleLook look = SubtitleLook::parse(source.path);
    // A negative id marks a preview, which shows the source's own text and is not moved out of the
    // way of graphics.
    const bool preview = source.id < 0;
    const QString text = preview ? source.text : m_frame->subtitleLine;
    if (!preview && !look.top && rect.height() > 0) {
        const double top = m_frame->graphicsTop;
        if (top < 1) {
            // Raises subtitles at the bottom above the graphics, with a gap of 1.5 per cent of the
            // canvas height. For a layer covering a canvas 1080 high and graphics from 0.8 down,
            // the lift is about 231 pixels and the margin becomes 21.4 per cent. A larger margin
            // in the look is kept.
            const double lift = rect.bottom() - canvas.height() * (top - 0.015);
            if (lift > look.edgePercent * rect.height() / 100)
                look.edgePercent = lift * 100 / rect.height();
        }
    }
    if (m_frame->hooks.paintSubtitle)
        m_frame->hooks.paintSubtitle(painter, QRectF(rect), text, look);
}

// ---------------------------------------------------------------- shared state

void CompositorTables::setScenes(const QList<Scene> &list)
{
    scenes.clear();
    for (const Scene &s : list) {
        // Preparing files here, when the tables are built, comes before any frame is drawn from
        // them. If two scenes share an id, the later one stays.
        prepareSceneFiles(s);
        scenes.insert(s.id, s);
    }
}

void prepareSceneFiles(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (const SourceKindInfo *info = SourceKinds::byStored(s.kind); info && info->prepare)
            info->prepare(s);
}

std::shared_ptr<const CompositorTables> CompositorTables::none()
{
    // One empty set is made on first use and shared by all; C++ makes this initialisation happen
    // once even with several threads.
    static const std::shared_ptr<const CompositorTables> empty = std::make_shared<const CompositorTables>();
    return empty;
}

int Compositor::qrCacheCount()
{
    std::lock_guard<std::mutex> lock(g_qrMutex);
    return int(g_qrSymbolCache.size());
}
