// The registered intro styles: one row per style number.
#include "studio/graphics/introstyles.h"
#include "common/poolthread.h"

#include "common/bands.h"

#include <QPaintDevice>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

SoftLayer::SoftLayer(const QRectF &target, QPainter::CompositionMode mode, double scale)
    : m_target(target),
      m_scale(scale),
      m_mode(mode),
      m_picture(std::max(1, int(std::ceil(target.width() * scale))),
                std::max(1, int(std::ceil(target.height() * scale))), QImage::Format_ARGB32_Premultiplied)
{
    m_picture.fill(Qt::transparent);
    m_painter.begin(&m_picture);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setCompositionMode(mode);
    m_painter.scale(scale, scale);
    m_painter.translate(-target.topLeft());
}

void SoftLayer::drawOnto(QPainter &p)
{
    if (m_painter.isActive())
        m_painter.end();
    blendLayer(p, m_target, m_picture, m_scale, m_mode);
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define INTRO_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define INTRO_ROW_KERNEL
#endif

// Screen onto the frame as the engine blends it, at 16 bits a channel: a + b - ab / 65535 on the channels
// widened by 257, rounded back to 8 bits. Channel by channel in 32-bit steps, so that the compiler runs it
// on whole vectors.
INTRO_ROW_KERNEL void screenRow(const uchar *__restrict src, int channels, uchar *__restrict dest)
{
    for (int i = 0; i < channels; ++i) {
        const quint32 a = quint32(dest[i]) * 257;
        const quint32 b = quint32(src[i]) * 257;
        const quint32 product = a * b;
        const quint32 wide = a + b - ((product + (product >> 16) + 0x8000) >> 16);
        dest[i] = uchar((wide - (wide >> 8) + 0x80) >> 8);
    }
}

// Plus as the engine blends it: each channel added, held at 255.
INTRO_ROW_KERNEL void plusRow(const uchar *__restrict src, int channels, uchar *__restrict dest)
{
    for (int i = 0; i < channels; ++i)
        dest[i] = uchar(std::min(255, dest[i] + src[i]));
}

// Where the layer's enlarged pixels land on p's picture, when they can be blended here by hand.
bool handBlendedArea(QPainter &p, const QRectF &shown, QPainter::CompositionMode mode, QRect *area)
{
    if (mode != QPainter::CompositionMode_Screen && mode != QPainter::CompositionMode_Plus)
        return false;
    if (!p.device() || p.device()->devType() != QInternal::Image || p.opacity() < 1 || p.hasClipping())
        return false;
    const auto *image = static_cast<const QImage *>(p.device());
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1
        || !image->isDetached())
        return false;
    return wholeDeviceRect(p, shown, area);
}

} // namespace

bool wholeDeviceRect(const QPainter &p, const QRectF &target, QRect *area)
{
    const QTransform &t = p.worldTransform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    const QRectF device = target.translated(t.dx(), t.dy());
    const QRect whole(int(std::lround(device.left())), int(std::lround(device.top())), int(std::lround(device.width())),
                      int(std::lround(device.height())));
    constexpr double kExact = 1e-6;
    if (whole.isEmpty() || std::abs(whole.left() - device.left()) > kExact
        || std::abs(whole.top() - device.top()) > kExact || std::abs(whole.width() - device.width()) > kExact
        || std::abs(whole.height() - device.height()) > kExact)
        return false;
    *area = whole;
    return true;
}

void blendLayer(QPainter &p, const QRectF &target, const QImage &picture, double scale, QPainter::CompositionMode mode)
{
    const QRectF shown(target.topLeft(), QSizeF(picture.width() / scale, picture.height() / scale));
    QRect area;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied || !handBlendedArea(p, shown, mode, &area)) {
        p.save();
        p.setCompositionMode(mode);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(shown, picture);
        p.restore();
        return;
    }
    auto *frame = static_cast<QImage *>(p.device());
    const QRect onFrame = area & frame->rect();
    if (onFrame.isEmpty())
        return;
    // The engine enlarges the layer (as it would sample it for the blend) into a picture kept between
    // frames, so that no frame allocates it.
    thread_local QImage enlarged;
    if (enlarged.size() != area.size())
        enlarged = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter e(&enlarged);
        e.setCompositionMode(QPainter::CompositionMode_Source);
        e.setRenderHint(QPainter::SmoothPixmapTransform);
        e.drawImage(QRectF(QPointF(0, 0), shown.size()), picture);
    }
    uchar *const bits = frame->bits();
    const qsizetype stride = frame->bytesPerLine();
    const QImage &layer = enlarged;
    const auto row = mode == QPainter::CompositionMode_Screen ? &screenRow : &plusRow;
    bands::run(onFrame.height(), 0, [&](int first, int end) {
        for (int y = onFrame.top() + first; y < onFrame.top() + end; ++y)
            row(layer.constScanLine(y - area.top()) + 4 * (onFrame.left() - area.left()), 4 * onFrame.width(),
                bits + y * stride + 4 * onFrame.left());
    });
}

void runOnPoolThread(const std::function<void()> &work)
{
    poolthread::run(work);
}

namespace {
using M = IntroMoment;
using P = IntroPlay;
} // namespace

const QList<IntroStyle> &introStyles()
{
    // clang-format off
    static const QList<IntroStyle> styles = {
        {0, &paintCurtain},
        {1, &paintBars, true},
        {2, &paintCircle},
        {3, &paintZoom},
        {4, &paintOpeningLines},
        {5, &paintDiagonalSweep},
        {7, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintParticles(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {8, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintLightLeak(p, r, i, m.timeMs, m.inProgress, m.outProgress, m.leaving, m.cover, m.textOpacity); }},
        {9, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintDigitalGlitch(p, r, i, m.timeMs, m.inProgress, m.outProgress, m.leaving, m.textOpacity); }},
        {10, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintShatter(p, r, i, m.timeMs, m.inProgress, m.outProgress, m.leaving, m.textOpacity); }},
        {11, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintInkSpread(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {12, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintEnergyBurst(p, r, i, m.timeMs, m.inProgress, m.outProgress, m.leaving, m.cover, m.textOpacity); }},
        {13, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintVenetianBlinds(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {14, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintCornerSplit(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {15, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintClockWipe(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {16, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintDiamondStar(p, r, i, m.timeMs, m.cover, m.textOpacity, false); }},
        {17, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintCheckerboard(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {18, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintPixelMosaic(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {19, &paintSlideIn},
        {20, &paintFlip},
        {21, &paintCubeTurn},
        {22, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintSpiralTiles(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {23, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintWave(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {24, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintDiamondStar(p, r, i, m.timeMs, m.cover, m.textOpacity, true); }},
        {25, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintFilmCountdown(p, r, i, m.timeMs, m.cover, m.leaving, m.textOpacity); }},
        {26, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintNeonSign(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {27, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintTypewriter(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {28, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintSplitSlide(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {29, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintTileFlip(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {30, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintSunburst(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {31, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintTornPaper(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {32, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintBokeh(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {33, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintBreakingNews(p, r, i, m.timeMs, m.cover, m.leaving, m.textOpacity); }},
    };
    // clang-format on
    return styles;
}
