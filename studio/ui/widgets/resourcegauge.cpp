/*
 * Turns one resource sample into processor, graphics and memory readings, and draws a reading as a
 * title, a value, a detail and a segmented bar. A negative number stands for "not measured" all
 * the way through: the text functions answer "-" or an empty text, and the bar lights nothing. The
 * reading functions touch no widget; setValues() takes the three parts of a reading and schedules
 * the repaint.
 */
#include "studio/ui/widgets/resourcegauge.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "studio/diagnostics/resourcesampler.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kRed(232, 32, 46);
const QColor kBrass(245, 166, 35);
constexpr int kTextHeight = 19;
constexpr int kValueX = 32;
constexpr int kDetailGap = 3;
constexpr int kBarY = 21;
constexpr int kBarHeight = 3;

QFont valueFont()
{
    return uiFont(13, 600);
}

QFont detailFont()
{
    return uiFont(11, 400);
}

// Room for the widest reading any gauge shows, so no figure is ever cut.
int gaugeWidth()
{
    const QFontMetrics value(valueFont()), detail(detailFont());
    int widest = 0;
    for (const QString &text : {memoryText(1023), memoryText(99.9 * 1024), percentText(100)})
        widest = std::max(widest, value.horizontalAdvance(text));
    return kValueX + widest + kDetailGap + detail.horizontalAdvance(percentDetail(100));
}

} // namespace

QString percentText(double percent)
{
    return percent < 0 ? QStringLiteral("-") : QStringLiteral("%1%").arg(std::lround(percent));
}

QString percentDetail(double percent)
{
    return percent < 0 ? QString() : QStringLiteral("/") + percentText(percent);
}

QString memoryText(double mb)
{
    if (mb < 0)
        return QStringLiteral("-");
    // The fraction is cut off before the comparison, so 1023.9 stays "1023" in megabytes and never
    // rounds up to 1024 there; 1536 becomes 1.5 in gigabytes.
    const qint64 whole = qint64(mb);
    if (whole < 1024)
        return megabytesText(double(whole), 0);
    return gigabytesText(double(whole) / 1024.0, 1);
}

GaugeReading cpuReading(const ResourceUsage &u, int cores)
{
    // 400 percent of one core on 8 cores is 50 percent of the computer. A core count of zero
    // divides by 1, and -1 skips the division so it stays recognisable.
    const double studio = u.processCpu < 0 ? -1 : std::min(100.0, u.processCpu / std::max(1, cores));
    return {studio < 0 ? -1 : studio / 100.0, percentText(studio), percentDetail(u.systemCpu)};
}

GaugeReading gpuReading(const ResourceUsage &u)
{
    // The cap leaves a negative figure as it is, so "not measured" still reaches the test below.
    const double studio = std::min(100.0, u.processGpu);
    return {studio < 0 ? -1 : studio / 100.0, percentText(studio), percentDetail(u.systemGpu)};
}

GaugeReading memoryReading(const ResourceUsage &u)
{
    const double total = u.systemMemoryTotalMb;
    // Without a known total there is nothing to divide by: the bar stays empty and the detail
    // blank, but the studio's own megabytes are still shown.
    const double fraction = u.processMemoryMb >= 0 && total > 0 ? u.processMemoryMb / total : -1;
    return {fraction, memoryText(u.processMemoryMb), total > 0 ? percentDetail(u.systemMemoryPct) : QString()};
}

ResourceGauge::ResourceGauge(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setFixedSize(gaugeWidth(), kHeight);
}

ResourceGauge::~ResourceGauge() = default;

void ResourceGauge::setValues(double fraction, const QString &value, const QString &detail)
{
    m_fraction = fraction;
    m_value = value;
    m_detail = detail;
    update();
}

int ResourceGauge::litSegments() const
{
    if (m_fraction < 0)
        return 0;
    // Rounding up lights one segment for the smallest use: 0.01 * 23 = 0.23 gives 1, 0.85 gives
    // 20. The cap keeps a fraction above 1 at 23.
    return int(std::ceil(std::min(m_fraction, 1.0) * kSegments));
}

void ResourceGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(uiFont(11, 600, 0.8));
    p.setPen(LookColors::muted);
    p.drawText(QRect(0, 0, width(), kTextHeight), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    // Measured in the value's font, since the detail starts right behind the value, wherever that
    // ends.
    const int a = QFontMetrics(valueFont()).horizontalAdvance(m_value);
    p.setFont(valueFont());
    p.setPen(LookColors::text);
    p.drawText(QRect(kValueX, 0, a, kTextHeight), Qt::AlignLeft | Qt::AlignVCenter, m_value);
    p.setFont(detailFont());
    p.setPen(LookColors::muted);
    p.drawText(QRect(a + kValueX + kDetailGap, 0, width() - a - kValueX - kDetailGap, kTextHeight),
               Qt::AlignLeft | Qt::AlignVCenter, m_detail);
    // Whole pixels per segment, the last one left as a gap; what the division leaves over stays
    // blank at the right.
    const int s = width() / kSegments;
    const int lit = litSegments();
    const QColor on = red() ? kRed : kBrass;
    for (int i = 0; i < kSegments; ++i)
        p.fillRect(QRect(i * s, kBarY, s - 1, kBarHeight), i < lit ? on : LookColors::raised);
}
