#include "editor/graphics/broadcast/broadcastdraw.h"

#include "common/bands.h"
#include "common/poolthread.h"
#include "common/readonce.h"
#include "editor/graphics/broadcast/broadcastctx.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/broadcast/broadcastpainters.h"
#include "editor/graphics/broadcast/laidouttext.h"
#include "editor/graphics/broadcast/poolrelay.h"
#include "editor/model/generators.h"
#include "editor/model/project.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QMutex>
#include <QPainterPath>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace editor {

namespace {

// Design layouts are made for this width.
constexpr double kDesignWidth = 1920;
constexpr double kTitleSafeInset = 0.05;
constexpr double kCrawlSpeed = 150; // design pixels a second
// A logo larger than this is not read: it would only be shrunk to a bug.
constexpr qint64 kLogoMaxPixels = 4096LL * 4096LL;
// The cache is emptied past this many paths rather than growing for ever.
constexpr int kLogoCacheEntries = 64;
// Kept backdrops are whole frames (8 MB at 1080p): a few sizes and colours at once.
constexpr int kBackdropCacheEntries = 8;

using Painter = void (*)(const BroadcastCtx &);

// The painter of each kind, by kind number.
const Painter kPainters[] = {
    paintNewsOpener,  paintNewsCloser,      paintNewsBumper,      paintBreakingBanner,    paintNameStrap,
    paintLiveBug,     paintNewsTicker,      paintCountdownLeader, paintCommercialSlate,   paintScoreBug,
    paintSegmentCard, paintColourBars,      paintQuoteCard,       paintProgrammeTitle,    paintPlaceholder,
    paintWeatherMap,  paintElectionResults, paintMarkets,         paintAnimatedHeadlines, paintFullScreenGraphic,
    paintBrandingBug, paintAnimatedLogo,    paintEndCredits,      paintOnAirCountdown,
};

QRectF insetBy(const QRectF &r, double f)
{
    return r.adjusted(r.width() * f, r.height() * f, -r.width() * f, -r.height() * f);
}

ReadOnce<QImage> &logoCache()
{
    static ReadOnce<QImage> cache(kLogoCacheEntries);
    return cache;
}

struct BackdropCache
{
    QMutex mutex;
    QHash<QString, QImage> pictures;
};

BackdropCache &backdropCache()
{
    static BackdropCache cache;
    return cache;
}

// Whether the painter draws onto a frame of plain premultiplied pixels, so another painter on the
// same rows, with the same transform, clip and opacity, gives the very same bytes.
bool framePainter(const QPainter &p)
{
    if (!p.device() || p.device()->devType() != QInternal::Image)
        return false;
    const auto *frame = static_cast<const QImage *>(p.device());
    return frame->format() == QImage::Format_ARGB32_Premultiplied && frame->devicePixelRatio() == 1
        && p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Whether a picture drawn apart and copied over the whole frame gives the frame's very bytes.
bool plainFramePainter(const QPainter &p)
{
    return framePainter(p) && p.worldTransform().isIdentity() && !p.hasClipping() && p.opacity() == 1;
}

// Text the frame's thread fills slowly: under a fading opacity Qt blends each glyph's spans
// through its pool, batch by batch.
bool slowText(const QPainter &p)
{
    return p.opacity() < 1;
}

// Text the raster engine draws as glyph outlines (its glyph cache stops at 64 pixels), which the
// laid-out text fills in one walk; each piece is checked again against the engine's own bound.
bool outlineText(const QPainter &p)
{
    const QFont &font = p.font();
    const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * p.device()->logicalDpiY() / 72.0;
    return px * px * std::abs(p.combinedTransform().determinant()) > 64.0 * 64.0;
}

// Runs work on a thread of Qt's pool and waits for it, through the frame's relay where it has one.
void onPool(const BroadcastCtx &c, const std::function<void()> &work)
{
    if (c.relay)
        c.relay->run(work);
    else
        poolthread::run(work);
}

QImage readLogo(const QString &path)
{
    const QImage picture = readPictureWithin(path, kLogoMaxPixels);
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

double broadcastClamp01(double x)
{
    return x < 0 ? 0 : x > 1 ? 1 : x;
}

double broadcastOut3(double x)
{
    const double p = 1 - broadcastClamp01(x);
    return 1 - p * p * p;
}

double broadcastEaseInOut(double x)
{
    x = broadcastClamp01(x);
    if (x < 0.5)
        return 4 * x * x * x;
    const double u = 2 - 2 * x;
    return 1 - u * u * u / 2;
}

QRectF actionSafeBox43(const QRectF &r)
{
    const double w = std::min(r.height() * 4.0 / 3.0, r.width());
    return QRectF(r.center().x() - w / 2, r.top(), w, r.height());
}

QFont fittedFont(const QString &family, double pixelSize, int weight, const QString &text, double maxWidth)
{
    QFont f(family);
    f.setItalic(false);
    f.setWeight(QFont::Weight(weight));
    int px = std::max(1, int(pixelSize));
    f.setPixelSize(px);
    if (maxWidth > 0 && !text.isEmpty()) {
        const double advance = QFontMetricsF(f).horizontalAdvance(text);
        if (advance > maxWidth) {
            px = std::max(1, int(px * maxWidth / advance));
            f.setPixelSize(px);
        }
    }
    return f;
}

QImage logoPicture(const QString &path)
{
    if (path.isEmpty())
        return {};
    return logoCache().value(path, [&path] { return readLogo(path); });
}

std::pair<QString, QString> splitLabelValue(const QString &line)
{
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {line.trimmed(), QString()};
    return {line.left(colon).trimmed(), line.mid(colon + 1).trimmed()};
}

QString BroadcastCtx::line(int n) const
{
    if (n < 1 || n > lines.size())
        return {};
    return lines.at(n - 1).trimmed();
}

double BroadcastCtx::textWidth(const QString &text, double px, int weight) const
{
    QFont f(family);
    f.setWeight(QFont::Weight(weight));
    f.setPixelSize(std::max(1, int(px * scale)));
    return QFontMetricsF(f).horizontalAdvance(text);
}

void BroadcastCtx::crawl(const QRectF &rect, const QString &text, double px, const QColor &colour, double delay) const
{
    if (text.isEmpty())
        return;
    const QString unit = text + QStringLiteral("     \u2022     ");
    const double w = textWidth(unit, px, 600);
    if (w <= 0)
        return;
    double x0 = rect.right() - kCrawlSpeed * scale * std::max(t - delay, 0.0);
    if (rect.left() > x0 + w)
        x0 = rect.left() - std::fmod(rect.left() - x0, w);
    // Only a clip of the crawl's own can be set again on another painter.
    const QRectF clip = painter->hasClipping() ? QRectF() : rect;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setFont(fittedFont(family, px * scale, 600, QString(), 0));
    painter->setPen(colour);
    for (double x = x0; x < rect.right(); x += w)
        drawText(QRectF(x, rect.top(), w + 4, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, unit, clip);
    painter->restore();
}

bool BroadcastCtx::keptBackdrop(QPainter &onto, const QString &key, const std::function<void(QPainter &)> &draw)
{
    if (!plainFramePainter(onto))
        return false;
    const QImage *frame = static_cast<const QImage *>(onto.device());
    const QString fullKey = QStringLiteral("%1 %2x%3").arg(key).arg(frame->width()).arg(frame->height());
    BackdropCache &cache = backdropCache();
    QImage picture;
    {
        QMutexLocker lock(&cache.mutex);
        picture = cache.pictures.value(fullKey);
    }
    if (picture.isNull()) {
        // Drawn outside the lock, on a painter set up as the frame's.
        picture = QImage(frame->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHints(onto.renderHints());
        draw(p);
        p.end();
        QMutexLocker lock(&cache.mutex);
        if (cache.pictures.size() >= kBackdropCacheEntries)
            cache.pictures.clear();
        cache.pictures.insert(fullKey, picture);
    }
    // A straight copy of rows: every pixel of the backdrop is opaque. The
    // rows are copied side by side straight into the frame's memory when it
    // is the frame's own (the raster painter keeps no pixels of its own).
    auto *target = static_cast<QImage *>(onto.device());
    if (target->isDetached() && target->size() == picture.size() && target->format() == picture.format()) {
        uchar *dst = target->bits();
        const uchar *src = picture.constBits();
        const qsizetype to = target->bytesPerLine();
        const qsizetype from = picture.bytesPerLine();
        const size_t row = size_t(picture.width()) * 4;
        bands::run(picture.height(), 0, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::memcpy(dst + y * to, src + y * from, row);
        });
        return true;
    }
    onto.save();
    onto.setCompositionMode(QPainter::CompositionMode_Source);
    onto.drawImage(QPointF(0, 0), picture);
    onto.restore();
    return true;
}

bool BroadcastCtx::onPoolThread(const std::function<void(QPainter &)> &draw) const
{
    if (!plainFramePainter(*painter))
        return false;
    auto *frame = static_cast<QImage *>(painter->device());
    if (!frame->isDetached())
        return false;
    // The same rows under a painter of the job's own; the frame's painter waits meanwhile.
    QImage rows(frame->bits(), frame->width(), frame->height(), frame->bytesPerLine(),
                QImage::Format_ARGB32_Premultiplied);
    const QPainter::RenderHints hints = painter->renderHints();
    const auto job = [&] {
        QPainter p(&rows);
        p.setRenderHints(hints);
        draw(p);
    };
    onPool(*this, job);
    return true;
}

struct SideBySideShapes::Job
{
    std::function<void(QPainter &)> draw;
    QSemaphore done;
    bool waited = false;
};

SideBySideShapes::SideBySideShapes(const BroadcastCtx &c)
{
    if (!plainFramePainter(*c.painter))
        return;
    auto *frame = static_cast<QImage *>(c.painter->device());
    if (!frame->isDetached())
        return;
    m_bits = frame->bits();
    m_size = frame->size();
    m_stride = frame->bytesPerLine();
    m_hints = c.painter->renderHints();
}

SideBySideShapes::~SideBySideShapes()
{
    for (int n = 0; n < int(m_jobs.size()); ++n)
        wait(n);
}

bool SideBySideShapes::ok() const
{
    return m_bits != nullptr;
}

void SideBySideShapes::start(std::function<void(QPainter &)> draw)
{
    auto job = std::make_shared<Job>();
    job->draw = std::move(draw);
    m_jobs.push_back(job);
    // Each job has a picture of its own on the frame's rows.
    const auto paint = [job, bits = m_bits, size = m_size, stride = m_stride, hints = m_hints] {
        QImage rows(bits, size.width(), size.height(), stride, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&rows);
            p.setRenderHints(hints);
            job->draw(p);
        }
        job->done.release();
    };
    if (!QThreadPool::globalInstance()->tryStart(paint))
        paint();
}

void SideBySideShapes::wait(int n)
{
    Job &job = *m_jobs.at(size_t(n));
    if (job.waited)
        return;
    job.done.acquire();
    job.waited = true;
}

bool broadcastApart(const QList<QRectF> &rects)
{
    for (qsizetype i = 0; i < rects.size(); ++i)
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            if (rects.at(i).intersects(rects.at(j)))
                return false;
    return true;
}

QString monogramInitials(const QString &name)
{
    QString initials;
    const QStringList parts = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (initials.size() >= 3)
            break;
        initials += part.at(0).toUpper();
    }
    return initials;
}

void BroadcastCtx::monogram(const QRectF &rect, const QString &name) const
{
    const QString initials = monogramInitials(name);
    QPainterPath path;
    const double radius = 0.22 * rect.width();
    path.addRoundedRect(rect, radius, radius);
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, accent.lighter(125));
    QColor dark = accent;
    dark.setRgbF(accent.redF() * 0.7f, accent.greenF() * 0.7f, accent.blueF() * 0.7f, accent.alphaF());
    g.setColorAt(1, dark);
    painter->fillPath(path, g);
    painter->setFont(fittedFont(family, 0.5 * rect.height(), 900, initials, 0.8 * rect.width()));
    painter->setPen(broadcastPaper);
    drawText(rect, Qt::AlignCenter, initials);
}

void BroadcastCtx::drawText(const QRectF &rect, int flags, const QString &text, const QRectF &clip) const
{
    QPainter &p = *painter;
    auto *frame = framePainter(p) ? static_cast<QImage *>(p.device()) : nullptr;
    // A clip is set again as the caller set it, so only where nothing turns or scales the picture.
    const QTransform transform = p.worldTransform();
    if (frame && !slowText(p) && !text.isEmpty() && transform.type() <= QTransform::TxScale && outlineText(p)) {
        const LaidOutText laid(*frame, p.font(), transform, rect, flags, text);
        if (laid.ok())
            laid.fill(p);
        else
            p.drawText(rect, flags, text);
        return;
    }
    if (!frame || !frame->isDetached() || !slowText(p) || p.hasClipping() != clip.isValid() || text.isEmpty()
        || transform.type() > QTransform::TxScale || (clip.isValid() && !transform.isIdentity())) {
        p.drawText(rect, flags, text);
        return;
    }
    // Laid out here, with this thread's fonts; filled from a pool thread.
    const LaidOutText laid(*frame, p.font(), transform, rect, flags, text);
    if (!laid.ok()) {
        p.drawText(rect, flags, text);
        return;
    }
    QImage rows(frame->bits(), frame->width(), frame->height(), frame->bytesPerLine(),
                QImage::Format_ARGB32_Premultiplied);
    const QPainter::RenderHints hints = p.renderHints();
    const double opacity = p.opacity();
    const QPen pen = p.pen();
    const QFont font = p.font();
    onPool(*this, [&] {
        QPainter q(&rows);
        q.setRenderHints(hints);
        q.setOpacity(opacity);
        q.setFont(font);
        q.setPen(pen);
        q.setWorldTransform(transform);
        if (clip.isValid())
            q.setClipRect(clip, Qt::IntersectClip);
        laid.fill(q);
    });
}

void BroadcastCtx::textInRect(const QRectF &rect, int flags, const QString &text, double size, int weight,
                              const QColor &colour, bool fit) const
{
    painter->setFont(fittedFont(family, size * scale, weight, text, fit ? rect.width() : 0));
    painter->setPen(colour);
    drawText(rect, flags, text);
}

void drawBroadcast(QImage &picture, const Clip &clip, double frame, int fps, double scale)
{
    const int kind = std::clamp(clip.fx->overlay, 0, int(std::size(kPainters)) - 1);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PoolRelay relay;
    BroadcastCtx c;
    c.painter = &painter;
    c.relay = &relay;
    c.fps = fps < 2 ? 1 : fps;
    const GeneratorTime time = timelineTime(clip, frame, c.fps);
    c.length = time.length;
    QString text = clip.fx->text;
    if (text.isEmpty())
        text = broadcastSampleText(kind, int(std::lround(c.length)));
    c.width = picture.width();
    c.height = picture.height();
    c.scale = scale > 0 ? scale : c.width / kDesignWidth;
    c.safe = insetBy(QRectF(0, 0, c.width, c.height), kTitleSafeInset);
    c.accent = clip.fx->overlayColor.isValid() ? clip.fx->overlayColor : broadcastAccent(kind);
    c.family = clip.fx->font.isEmpty() ? QStringLiteral("Arial") : clip.fx->font;
    c.lines = text.split(QLatin1Char('\n'));
    c.t = time.t;
    c.remaining = std::max(c.length - c.t, 0.0);
    kPainters[kind](c);
    painter.end();
}

} // namespace editor
