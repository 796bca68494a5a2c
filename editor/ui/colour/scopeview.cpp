/*
 * Draws whichever scope the current mode picks. The setters store their data and ask for a repaint
 * only when the shown scope uses it; paintEvent then fills the widget and hands a painter and an
 * inset area to one paint method. Waveform, parade and vectorscope share one cached trace, which
 * setMode drops, and setPicture too while a picture scope is shown. The histogram, goniometer and
 * spectrum are worked out again at each paint from the stored picture or samples.
 */
#include "editor/ui/colour/scopeview.h"

#include "common/look.h"
#include "editor/effects/scopes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QColor kLabel(200, 200, 205, 140);

QColor white(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

// Any mode past the list draws the loudness view.
ScopeMode shownMode(int mode)
{
    // A negative mode falls back to mode 0, so the switch in paintEvent gets a value from the
    // list.
    return ScopeMode(std::clamp(mode, 0, int(ScopeMode::Loudness)));
}

bool drawsPicture(int mode)
{
    // Rests on the order of ScopeMode: the scopes fed by the picture must come no later than
    // Histogram and the others after it, or setPicture would skip a repaint that is needed.
    return shownMode(mode) <= ScopeMode::Histogram;
}

} // namespace

ScopeView::ScopeView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(220, 160);
    // Qt no longer clears the background once this is set, so paintEvent has to fill the whole
    // rect itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScopeView::setMode(int mode)
{
    // The number is kept as given, so mode() can return a value outside the list; shownMode clamps
    // it at each use.
    m_mode = mode;
    // Waveform and parade draw at the same size, so the size test in paintWaveform would not
    // notice the switch and would go on showing the other scope's trace.
    m_cache = QImage();
    m_cacheSize = QSize();
    update();
}

void ScopeView::setPicture(const QImage &picture)
{
    m_picture = picture;
    // Outside the picture scopes the cache is already null, because setMode emptied it and only
    // the trace painters fill it, so storing the picture is enough.
    if (drawsPicture(m_mode)) {
        m_cache = QImage();
        m_cacheSize = QSize();
        update();
    }
}

void ScopeView::setAudio(const std::vector<float> &samples, int rate)
{
    m_samples = samples;
    m_rate = rate;
    // Worked out here rather than while painting, so correlation() is current whichever scope is
    // shown.
    m_correlation = stereoCorrelation(m_samples);
    if (shownMode(m_mode) == ScopeMode::Goniometer || shownMode(m_mode) == ScopeMode::Spectrum)
        update();
}

void ScopeView::setLoudness(double momentary, double shortTerm, double integrated, double truePeak)
{
    // paintLoudness names its rows by index and colours entries 2 and 3 by their own rules, so
    // this order must match it.
    m_loudness = {momentary, shortTerm, integrated, truePeak};
    if (shownMode(m_mode) == ScopeMode::Loudness)
        update();
}

void ScopeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(8, 8, 10));
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    switch (shownMode(m_mode)) {
    case ScopeMode::Waveform:
    case ScopeMode::Parade:
        paintWaveform(p, area);
        break;
    case ScopeMode::Vectorscope:
        paintVectorscope(p, area);
        break;
    case ScopeMode::Histogram:
        paintHistogram(p, area);
        break;
    case ScopeMode::Goniometer:
        paintGoniometer(p, area);
        break;
    case ScopeMode::Spectrum:
        paintSpectrum(p, area);
        break;
    case ScopeMode::Loudness:
        paintLoudness(p, area);
        break;
    }
}

void ScopeView::paintLevelScale(QPainter &p, const QRectF &w)
{
    p.setFont(uiFont(9, 600));
    for (int level : {0, 25, 50, 75, 100}) {
        // Level 0 lies on the bottom edge and 100 on the top: with a height of 200, level 25 is
        // drawn 50 pixels up.
        const double y = w.bottom() - w.height() * level / 100;
        p.setPen(white(level == 0 || level == 100 ? 60 : 28));
        p.drawLine(QPointF(w.left(), y), QPointF(w.right(), y));
        p.setPen(kLabel);
        // The labels reach 30 pixels left of the given rectangle, so the caller has to leave that
        // margin; paintWaveform leaves 32.
        p.drawText(QRectF(w.left() - 30, y - 7, 26, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(level));
    }
}

void ScopeView::paintWaveform(QPainter &p, const QRectF &area)
{
    const QRectF w = area.adjusted(32, 6, -4, -6);
    paintLevelScale(p, w);
    const QSize rounded = w.size().toSize();
    // m_cacheSize holds the size of the drawing area, not that of the image. The image is asked
    // for at no less than 30 pixels a side, so testing the image's own size could rebuild the
    // trace at every paint of a smaller area.
    if (m_cache.isNull() || m_cacheSize != rounded) {
        m_cache = waveformImage(m_picture, QSize(std::max(30, int(w.width())), std::max(30, int(w.height()))),
                                shownMode(m_mode) == ScopeMode::Parade);
        m_cacheSize = rounded;
    }
    // Plus adds the trace's light to what is already there, so the scale lines stay visible
    // beneath it. The mode stays on the painter until changed, hence the reset before the
    // dividers.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(w.topLeft(), m_cache);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (shownMode(m_mode) == ScopeMode::Parade) {
        p.setPen(white(40));
        for (int k = 1; k <= 2; ++k) {
            const double x = w.left() + w.width() * k / 3;
            p.drawLine(QPointF(x, w.top()), QPointF(x, w.bottom()));
        }
    }
}

void ScopeView::paintVectorscope(QPainter &p, const QRectF &area)
{
    const double side = std::min(area.width(), area.height());
    const QPointF c = area.center();
    const double r = 0.45 * side;
    p.setPen(white(50));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r / 2, r / 2);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));

    constexpr double cb = -0.08610882162737911, cr = 0.10771414484005438;
    const double d = std::sqrt(cb * cb + cr * cr);
    QPen skin(QColor(255, 200, 150, 110), 1, Qt::DashLine);
    p.setPen(skin);
    // Dividing by d leaves a pure direction, so the dashed line ends on the outer circle. With r =
    // 100 it ends about 62 left of the centre and 78 above it; cr is subtracted because y grows
    // downwards.
    p.drawLine(c, QPointF(c.x() + r * cb / d, c.y() - r * cr / d));

    // Places a colour by its Rec. 709 colour differences. The divisors bring each difference into
    // -0.5 to 0.5 and 2 * r stretches that to the circle. Pure red has y = 0.2126, so it lands
    // about 0.23 r left of the centre and r above it.
    const auto at = [&](double red, double green, double blue) {
        const double y = 0.2126 * red + 0.7152 * green + 0.0722 * blue;
        return QPointF(c.x() + (blue - y) / 1.8556 * 2 * r, c.y() - (red - y) / 1.5748 * 2 * r);
    };
    struct Target
    {
        int r, g, b;
        const char *label;
    };
    static constexpr Target kTargets[] = {{191, 0, 0, "R"},    {191, 0, 191, "Mg"}, {0, 0, 191, "B"},
                                          {0, 191, 191, "Cy"}, {0, 191, 0, "G"},    {191, 191, 0, "Yl"}};
    p.setFont(uiFont(9, 600));
    for (const Target &t : kTargets) {
        p.setPen(QPen(QColor(t.r ? 255 : 90, t.g ? 230 : 90, t.b ? 255 : 90, 170), 1));
        // 191 of 255 is about 75%, so the box marks the colour at three-quarter strength, and the
        // small circle drawn last marks the same hue at full strength, further out on the same
        // line.
        const QPointF q = at(t.r / 255.0, t.g / 255.0, t.b / 255.0);
        p.drawRect(QRectF(q.x() - 5, q.y() - 5, 10, 10));
        p.drawText(QRectF(q.x() + 6, q.y() - 14, 24, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(t.label));
        p.drawEllipse(at(t.r ? 1.0 : 0.0, t.g ? 1.0 : 0.0, t.b ? 1.0 : 0.0), 2.5, 2.5);
    }

    // Dividing by the 0.45 used for r gives back the side of the square, so the trace and the
    // circles share one scale. Changing one of the two factors alone would move the trace off its
    // targets.
    const int traceSide = std::max(40, int(std::floor(r / 0.45)));
    if (m_cache.isNull() || m_cache.size() != QSize(traceSide, traceSide)) {
        m_cache = vectorscopeImage(m_picture, traceSide);
        m_cacheSize = QSize(traceSide, traceSide);
    }
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(QPointF(c.x() - traceSide / 2.0, c.y() - traceSide / 2.0), m_cache);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void ScopeView::paintHistogram(QPainter &p, const QRectF &area)
{
    const QRectF h = area.adjusted(4, 6, -4, -6);
    const Histogram counts = histogram(m_picture);
    p.setPen(white(30));
    for (int k = 1; k <= 3; ++k) {
        const double x = h.left() + h.width() * k / 4;
        p.drawLine(QPointF(x, h.top()), QPointF(x, h.bottom()));
    }
    // One fill per table of counts, in the same order. Under Plus the overlaps add up, so areas
    // shared by several tables turn lighter.
    static const QColor kFills[] = {QColor(255, 70, 60, 110), QColor(70, 230, 90, 110), QColor(80, 130, 255, 110),
                                    QColor(230, 230, 230, 90)};
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    for (size_t table = 0; table < 4; ++table) {
        QPainterPath path(h.bottomLeft());
        // Bin 0 sits on the left edge and bin 255 on the right. Heights are relative to the peak
        // and cut off at the top: with a peak of 200, a count of 50 reaches a quarter of the
        // height and a count of 300 the full height.
        for (int j = 0; j < 256; ++j)
            path.lineTo(h.left() + h.width() * j / 255,
                        h.bottom() - h.height() * std::min(double(counts.counts[table][size_t(j)]) / counts.peak, 1.0));
        path.lineTo(h.bottomRight());
        path.closeSubpath();
        p.fillPath(path, kFills[table]);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void ScopeView::paintGoniometer(QPainter &p, const QRectF &area)
{
    // The 22 pixels kept free below the square hold the correlation bar, whose top lies 14 above
    // the bottom edge, so at least 8 remain between them.
    const double side = std::min(area.height() - 22, area.width());
    const QRectF square(area.center().x() - side / 2, area.top(), side, side);
    const QPointF c = square.center();
    // 0.707 is about the sine of 45 degrees, so the diagonals end at the same distance h from the
    // centre as the upright axes.
    const double h = side / 2 - 4, d = 0.707 * h;
    p.setPen(white(45));
    p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
    p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
    p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
    p.drawLine(QPointF(c.x() + d, c.y() - d), QPointF(c.x() - d, c.y() + d));
    p.setFont(uiFont(9, 600));
    p.setPen(kLabel);
    p.drawText(QRectF(c.x() - 20, square.top(), 40, 12), Qt::AlignCenter, QStringLiteral("M"));
    p.drawText(QRectF(c.x() - d - 14, c.y() - d - 12, 14, 12), Qt::AlignCenter, QStringLiteral("L"));
    p.drawText(QRectF(c.x() + d, c.y() - d - 12, 14, 12), Qt::AlignCenter, QStringLiteral("R"));

    p.setPen(Qt::NoPen);
    const QColor dot(110, 230, 170, 120);
    // Samples alternate left and right. Testing i + 1 leaves out a lone last sample and also holds
    // for an empty vector, where size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < m_samples.size(); i += 2) {
        const double l = std::clamp(double(m_samples[i]), -1.0, 1.0),
                     r = std::clamp(double(m_samples[i + 1]), -1.0, 1.0);
        // The sum of the channels runs upwards and their difference sideways. Both at 1 give a dot
        // h straight above the centre; left alone at 1 gives one half of h left and half of h up,
        // on the L diagonal.
        p.fillRect(QRectF(c.x() - (l - r) * 0.5 * h, c.y() - (l + r) * 0.5 * h, 1.4, 1.4), dot);
    }

    const QRectF bar(area.left() + 20, area.bottom() - 14, area.width() - 40, 8);
    p.setBrush(QColor(40, 40, 46));
    p.drawRoundedRect(bar, 3, 3);
    const double mid = bar.center().x(), end = mid + bar.width() * m_correlation * 0.5;
    p.setBrush(m_correlation >= 0 ? QColor(90, 210, 120) : QColor(240, 80, 70));
    // The fill runs from the middle to the value: a bar 200 wide with a correlation of -0.5 is
    // filled from 50 left of the middle. The 2 extra pixels keep a sliver visible at 0.
    p.drawRoundedRect(QRectF(std::min(mid, end), bar.top(), std::fabs(end - mid) + 2, bar.height()), 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(200, 200, 205, 160));
    p.drawText(QRectF(area.left(), bar.top() - 3, 18, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("-1"));
    p.drawText(QRectF(area.right() - 18, bar.top() - 3, 18, 14), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("+1"));
}

void ScopeView::paintSpectrum(QPainter &p, const QRectF &area)
{
    const QRectF s = area.adjusted(30, 6, -4, -16);
    p.setFont(uiFont(9, 600));
    for (int db : {0, -20, -40, -60, -80}) {
        // db is zero or negative, so subtracting it moves down from the top; the bottom edge
        // stands for -90.
        const double y = s.top() - s.height() * db / 90;
        p.setPen(white(28));
        p.drawLine(QPointF(s.left(), y), QPointF(s.right(), y));
        p.setPen(kLabel);
        p.drawText(QRectF(s.left() - 30, y - 7, 26, 14), Qt::AlignRight | Qt::AlignVCenter, QString::number(db));
    }
    static const std::pair<double, const char *> kFreqs[] = {{100, "100"}, {1000, "1k"}, {10000, "10k"}};
    for (const auto &[f, label] : kFreqs) {
        // The axis is logarithmic over three decades, 20 Hz to 20 kHz: 1000 Hz gives log10(50) /
        // 3, about 0.57 of the width.
        const double x = s.left() + s.width() * std::log10(f / 20) / 3;
        p.setPen(white(28));
        p.drawLine(QPointF(x, s.top()), QPointF(x, s.bottom()));
        p.setPen(kLabel);
        p.drawText(QRectF(x - 15, s.bottom() + 2, 30, 12), Qt::AlignCenter, QString::fromLatin1(label));
    }
    // Asks for one level per two pixels of width. Without levels the grid stays on its own.
    const std::vector<double> levels = spectrumLevels(m_samples, m_rate, int(std::floor(s.width() * 0.5)));
    if (levels.empty())
        return;
    // n is the last index, not the count, so the last level falls on the right edge. Levels are
    // measured downwards: 0 draws at the top and 1 at the bottom.
    const int n = int(levels.size()) - 1;
    QPainterPath path(s.bottomLeft());
    for (int i = 0; i <= n; ++i)
        path.lineTo(s.left() + s.width() * i / n, s.top() + s.height() * levels[size_t(i)]);
    path.lineTo(s.bottomRight());
    path.closeSubpath();
    QLinearGradient fill(s.topLeft(), s.bottomLeft());
    fill.setColorAt(0, QColor(245, 166, 35, 220));
    fill.setColorAt(1, QColor(245, 166, 35, 40));
    p.setPen(Qt::NoPen);
    p.fillPath(path, fill);
}

void ScopeView::paintLoudness(QPainter &p, const QRectF &area)
{
    const QString names[] = {tr("Momentary"), tr("Short-term"), tr("Integrated"), tr("True peak")};
    const double rowHeight = area.height() / 4;
    // Half the row height, held between 12 and 26: a row of 40 gives 20.
    const QFont valueFont = uiFont(std::clamp(int(std::floor(rowHeight * 0.5)), 12, 26), 700);
    for (int i = 0; i < 4; ++i) {
        const QRectF row(area.left(), area.top() + rowHeight * i, area.width(), rowHeight);
        const double value = m_loudness[size_t(i)];
        // Momentary and short-term keep the invalid default colour and so take the plain text
        // colour below, as does a value for which a colour helper returns an invalid one.
        QColor colour = i == 2 ? integratedColor(value) : i == 3 ? truePeakColor(value) : QColor();
        if (!colour.isValid())
            colour = LookColors::text;
        p.setFont(uiFont(11, 600));
        p.setPen(LookColors::muted);
        p.drawText(row.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, names[i]);
        p.setFont(valueFont);
        p.setPen(colour);
        p.drawText(row.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                   loudnessText(value, i == 3 ? QStringLiteral("dBTP") : QStringLiteral("LUFS")));
    }
    p.setFont(uiFont(9, 600));
    p.setPen(LookColors::muted);
    p.drawText(area, Qt::AlignHCenter | Qt::AlignBottom,
               tr("Target: -23 LUFS ±1, true peak below -1 dBTP (EBU R128)"));
}

} // namespace editor
