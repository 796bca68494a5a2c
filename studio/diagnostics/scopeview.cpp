/*
 * Turns a picture into a translucent trace image and draws it over a measuring grid. waveformImage
 * and vectorscopeImage shrink the picture, count how many pixels fall on each cell of a grid with
 * 256 levels, and let plot turn the counts into brightness. ScopeView runs one of the two in
 * setPicture and keeps the result, so paintEvent just scales the stored trace into place. The
 * setters repaint the grid and labels at once, but a new mode or zoom reaches the trace with the
 * next setPicture.
 */
#include "studio/diagnostics/scopeview.h"

#include "common/signalmath.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// These bring Cb and Cr to -0.5..0.5 for RGB in 0..1: pure blue has a BT.709 luma of 0.0722, so
// its Cb is (1 - 0.0722) / 1.8556 = 0.5.
constexpr double kCbScale = 1.8556;
constexpr double kCrScale = 1.5748;
// 123 degrees, counted anticlockwise from the Cb axis; the painter negates the sine because y
// grows downwards.
constexpr double kSkinToneRad = 2.1467549799530232;

struct Chroma
{
    double y, cb, cr;
};

Chroma chromaOf(double r, double g, double b)
{
    const double y = luma709(r, g, b);
    return {y, (b - y) / kCbScale, (r - y) / kCrScale};
}

// Log-scaled counts: single pixels show (alpha 60 and more), flat areas do not saturate.
void plot(QImage &image, int x, int y, int count, double norm, const QColor &c)
{
    // `norm` is the logarithm of 1 + the count that reaches full brightness. With norm = log(46) a
    // single pixel gives 95 and 45 pixels give 255; larger counts are capped there.
    const int v = std::min(255, int(195.0 / norm * std::log(1.0 + count) + 60));
    // The target images are premultiplied, so each colour part is scaled by the alpha before it is
    // stored.
    image.setPixel(x, y, qRgba(c.red() * v / 255, c.green() * v / 255, c.blue() * v / 255, v));
}

QPen scopePen(const QColor &c, Qt::PenStyle style = Qt::SolidLine, double width = 1)
{
    return QPen(c, width, style, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QImage waveformImage(const QImage &picture, int mode, int width, double *darkestOut, double *brightestOut,
                     double *topOut)
{
    const int parts = mode == 0 ? 1 : 3;
    const int columnWidth = std::max(16, width / parts);
    // The height follows the picture's shape: 1920 x 1080 becomes 480 x 270 in mode 0 and 160 x 90
    // in a parade of the same width. The inner max avoids a division by zero for a null picture.
    const int h = std::clamp(columnWidth * picture.height() / std::max(picture.width(), 1), 1, 270);
    // Fast scaling picks existing pixels and does not blend them, so the figures below come from
    // real picture values, though from a sample of them.
    const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                              .scaled(columnWidth, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const int columns = parts * columnWidth;
    // One histogram of 256 levels after another, one for each output column: the cell is column *
    // 256 + level.
    std::vector<int> counts(size_t(columns) * 256, 0);
    double lowest = 255, highest = 0;
    qint64 top = 0;
    for (int y = 0; y < scaled.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            const double luma = luma709(r, g, b);
            lowest = std::min(lowest, luma);
            highest = std::max(highest, luma);
            top += luma >= 250;
            int values[3] = {int(luma + 0.5), 0, 0};
            if (mode == 1) {
                values[0] = r;
                values[1] = g;
                values[2] = b;
            } else if (mode == 2) {
                // Here r, g and b run to 255, so chroma spans about ±127.5 around a neutral 128.
                // Pure blue comes to 127.5 + 128.5 = 256, which the clamp brings back to 255.
                values[1] = std::clamp(int((b - luma) / kCbScale + 128.5), 0, 255);
                values[2] = std::clamp(int((r - luma) / kCrScale + 128.5), 0, 255);
            }
            // Each component gets its own section of columns: with sections 160 wide, the third
            // component of x = 10 lands in column 330.
            for (int k = 0; k < parts; ++k)
                ++counts[size_t(k * columnWidth + x) * 256 + size_t(std::clamp(values[k], 0, 255))];
        }
    }
    const qint64 pixels = qint64(scaled.width()) * scaled.height();
    if (darkestOut)
        *darkestOut = lowest / 255 * 100;
    if (brightestOut)
        *brightestOut = highest / 255 * 100;
    if (topOut)
        *topOut = pixels > 0 ? double(top) * 100 / double(pixels) : 0;
    static const QColor colors[3][3] = {{{150, 240, 160}, {}, {}},
                                        {{255, 90, 80}, {90, 240, 110}, {90, 150, 255}},
                                        {{230, 235, 240}, {90, 150, 255}, {255, 90, 80}}};
    QImage image(columns, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A column receives h pixels, so a level that holds a sixth of them is drawn at full
    // brightness: 45 pixels for h = 270. The floor of 4 keeps small pictures from lighting up
    // fully at a single pixel.
    const double norm = std::log(1.0 + std::max(4, h / 6));
    // Level 255 goes to row 0, so bright values stand at the top. Empty cells are left transparent
    // and let the grid show through.
    for (int c = 0; c < columns; ++c)
        for (int level = 0; level < 256; ++level)
            if (const int n = counts[size_t(c) * 256 + size_t(level)])
                plot(image, c, 255 - level, n, norm, colors[std::clamp(mode, 0, 2)][c / columnWidth]);
    return image;
}

QImage vectorscopeImage(const QImage &picture, int zoom, double *saturationOut)
{
    const int h = std::clamp(320 * picture.height() / std::max(picture.width(), 1), 1, 240);
    const QImage scaled =
        picture.convertToFormat(QImage::Format_RGB32).scaled(320, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::vector<int> counts(256 * 256, 0);
    double saturation = 0;
    for (int y = 0; y < scaled.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        for (int x = 0; x < scaled.width(); ++x) {
            const Chroma c = chromaOf(qRed(row[x]) / 255.0, qGreen(row[x]) / 255.0, qBlue(row[x]) / 255.0);
            saturation += std::sqrt(c.cb * c.cb + c.cr * c.cr);
            // Chroma of ±0.5 lies 120 cells from the centre at zoom 1 and 240 at zoom 2. Points
            // beyond the grid are not plotted, but they have already counted towards the
            // saturation.
            const int cx = int(zoom * 240 * c.cb + 128);
            const int cy = int(128 - zoom * 240 * c.cr);
            if (cx >= 0 && cx <= 255 && cy >= 0 && cy <= 255)
                ++counts[size_t(cy) * 256 + size_t(cx)];
        }
    }
    const qint64 pixels = qint64(scaled.width()) * scaled.height();
    // The mean distance from neutral, with 0.5 read as 100 %. Pure red lies at about 0.513, which
    // would give 103 %, hence the cap.
    if (saturationOut)
        *saturationOut = pixels == 0 ? 0 : std::min(100.0, saturation / double(pixels) * 2 * 100);
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double norm = std::log(1.0 + std::max<qint64>(4, pixels / 400));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (const int n = counts[size_t(y) * 256 + size_t(x)])
                plot(image, x, y, n, norm, QColor(140, 240, 160));
    return image;
}

ScopeView::ScopeView(int kind, QWidget *parent)
    : QWidget(parent), m_kind(kind)
{
    setMinimumSize(160, 120);
    // Qt does not erase the background for this widget, so paintEvent must go on filling the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScopeView::setPicture(const QImage &picture)
{
    // A null picture drops the trace, and paintEvent then writes its notice over the empty grid.
    // Otherwise just the figures that belong to m_kind are renewed.
    m_hasPicture = !picture.isNull();
    if (!m_hasPicture)
        m_scope = {};
    else if (m_kind != 0)
        m_scope = vectorscopeImage(picture, m_zoom, &m_saturation);
    else
        m_scope = waveformImage(picture, m_waveformMode, 480, &m_darkest, &m_brightest, &m_top);
    update();
}

void ScopeView::setWaveformMode(int mode)
{
    // paintWaveform uses the mode as an array index without a check, so the range has to be
    // ensured here.
    m_waveformMode = std::clamp(mode, 0, 2);
    update();
}

void ScopeView::setBars100(bool on)
{
    m_bars100 = on;
    update();
}

void ScopeView::setZoom(int zoom)
{
    m_zoom = zoom < 2 ? 1 : 2;
    update();
}

void ScopeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(10, 13, 18));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (m_kind != 0)
        paintVectorscope(p, area);
    else
        paintWaveform(p, area);
    if (!m_hasPicture) {
        p.setPen(QColor(150, 160, 175));
        p.drawText(rect(), Qt::AlignCenter, tr("No picture"));
    }
}

void ScopeView::paintWaveform(QPainter &p, const QRectF &area)
{
    // The margins leave room for the percent numbers on the left and the component names below.
    const QRectF plotArea = area.adjusted(34, 4, -4, -14);
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    for (int value : {0, 25, 50, 75, 100}) {
        // 0 % lies on the bottom edge and 100 % on the top edge, matching the trace, whose 256
        // rows are stretched over the same rectangle.
        const double y = plotArea.bottom() - plotArea.height() * value / 100.0;
        p.setPen(value == 100 ? scopePen(QColor(232, 150, 60, 200))
                 : value == 0 ? scopePen(QColor(110, 120, 140, 200))
                              : scopePen(QColor(110, 120, 140, 110), Qt::DashLine));
        p.drawLine(QPointF(plotArea.left(), y), QPointF(plotArea.right(), y));
        p.setPen(QColor(140, 150, 168));
        p.drawText(QRectF(area.left(), y - 7, 30, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
    }
    if (!m_scope.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(plotArea, m_scope);
    }
    static const char *const names[3][3] = {{"Y", "", ""}, {"R", "G", "B"}, {"Y", "Cb", "Cr"}};
    const int n = m_waveformMode == 0 ? 1 : 3;
    for (int i = 0; i < n; ++i) {
        const double x = plotArea.left() + plotArea.width() * i / n;
        if (i > 0) {
            p.setPen(scopePen(QColor(110, 120, 140, 160)));
            p.drawLine(QPointF(x, plotArea.top()), QPointF(x, plotArea.bottom()));
        }
        p.setPen(QColor(150, 160, 175));
        p.drawText(QRectF(x, plotArea.bottom() + 1, plotArea.width() / n, 13), Qt::AlignCenter,
                   QLatin1String(names[m_waveformMode][i]));
    }
}

void ScopeView::paintVectorscope(QPainter &p, const QRectF &area)
{
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    const QPointF centre = area.center();
    const double radius = std::min(area.width(), area.height()) * 0.5 * 0.9;
    p.setPen(scopePen(QColor(110, 120, 140, 150)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
    p.setPen(scopePen(QColor(110, 120, 140, 90), Qt::DashLine));
    p.drawLine(centre - QPointF(radius, 0), centre + QPointF(radius, 0));
    p.drawLine(centre - QPointF(0, radius), centre + QPointF(0, radius));
    p.setPen(scopePen(QColor(232, 150, 60, 170), Qt::DashLine));
    p.drawLine(centre, centre + QPointF(std::cos(kSkinToneRad) * radius, -std::sin(kSkinToneRad) * radius));
    if (!m_scope.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // This is 256 / 120: the trace is 256 cells wide and chroma 0.5 lies 120 cells from its
        // centre at zoom 1, so that chroma falls on the circle. It must change together with the
        // factor 240 in vectorscopeImage.
        const double side = radius * 2.1333333333333333;
        p.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), m_scope);
    }
    const double a = m_bars100 ? 1.0 : 0.75;
    const struct
    {
        const char *name;
        double r, g, b;
        QColor color;
    } targets[] = {{"R", a, 0, 0, {255, 90, 80}},  {"Yl", a, a, 0, {240, 220, 80}}, {"G", 0, a, 0, {90, 240, 110}},
                   {"Cy", 0, a, a, {80, 220, 240}}, {"B", 0, 0, a, {90, 150, 255}}, {"Mg", a, 0, a, {240, 100, 240}}};
    // Targets use the same measure as the trace, chroma 0.5 = radius at zoom 1. With radius 100,
    // red of the 75 % bars (Cb -0.086, Cr 0.375) sits 17 to the left and 75 above the centre.
    const double scale = radius * 2 * m_zoom;
    for (const auto &t : targets) {
        const Chroma c = chromaOf(t.r, t.g, t.b);
        const QPointF at(centre.x() + c.cb * scale, centre.y() - c.cr * scale);
        p.setPen(scopePen(t.color, Qt::SolidLine, 1.2));
        p.drawRect(QRectF(at.x() - 5, at.y() - 5, 10, 10));
        const QPointF out = at - centre;
        const double len = std::hypot(out.x(), out.y());
        // The label moves 14 pixels further out along the line from the centre; on a tiny widget
        // that line has almost no length, and dividing by it is avoided.
        const QPointF label = len < 1 ? at : at + out / len * 14;
        p.drawText(QRectF(label.x() - 12, label.y() - 7, 24, 14), Qt::AlignCenter, QLatin1String(t.name));
    }
    p.setPen(QColor(140, 150, 168));
    p.drawText(area.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("%1 %").arg(m_bars100 ? 100 : 75) + (m_zoom == 2 ? QStringLiteral("  ×2") : QString()));
}
