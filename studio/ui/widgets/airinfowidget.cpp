#include "studio/ui/widgets/airinfowidget.h"

#include "common/look.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMinWidth = 180;
constexpr QSize kHint{216, AirInfoWidget::kHeight};
constexpr int kMeterMargin = 24;
constexpr int kMeterLeft = 16;
constexpr int kMeterTops[] = {41, 50};
constexpr int kScaleDb[] = {-60, -40, -20, -12, -6, 0};
const QColor kMeterGround(20, 20, 23);
const QColor kGreen(46, 204, 113);
const QColor kAmber(245, 166, 35);
const QColor kRed(232, 32, 46);

QColor segmentColor(double share)
{
    return share >= 0.95 ? kRed : share >= 0.8 ? kAmber : kGreen;
}

} // namespace

AirInfoWidget::AirInfoWidget()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("airInfo"));
    setFixedHeight(kHeight);
    setMinimumWidth(kMinWidth);
    setToolTip(tr("Time of day, time on air, and the sound of the Master going on air"));
}

AirInfoWidget::~AirInfoWidget() = default;

QSize AirInfoWidget::sizeHint() const
{
    return kHint;
}

void AirInfoWidget::setTexts(const QString &time, const QString &airTime, bool live)
{
    if (time == m_timeText && airTime == m_airText && live == m_live)
        return;
    m_timeText = time;
    m_airText = airTime;
    m_live = live;
    ++m_repaints;
    update();
}

bool AirInfoWidget::step(Meter &meter, float value)
{
    const double db = value > 0.001f ? 20 * std::log10(double(value)) : -60.0;
    const float target = float(std::clamp((db + 60) / 60, 0.0, 1.0));
    const float before = meter.level;
    meter.level = std::max(meter.level - kFall, target);
    if (meter.peak <= meter.level) {
        meter.peak = meter.level;
        meter.hold = kHoldTicks;
    } else if (--meter.hold < 0) {
        meter.peak = std::max(meter.peak - kPeakFall, meter.level);
    }
    return std::abs(meter.level - before) > 0.001f || meter.hold <= 0;
}

void AirInfoWidget::setLevels(float left, float right)
{
    const bool a = step(m_meters[0], left);
    const bool b = step(m_meters[1], right);
    if (a || b) {
        ++m_repaints;
        update();
    }
}

void AirInfoWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    const int m = w - kMeterMargin;
    p.fillRect(rect(), LookColors::deep);
    p.setPen(LookColors::line);
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    const QString values[] = {m_timeText, m_airText};
    const char *captions[] = {QT_TR_NOOP("TIME"), QT_TR_NOOP("ON AIR")};
    for (int i = 0; i < 2; ++i) {
        const QRect half(i * w / 2 + 4, 3, w / 2 - 8, 34);
        const bool red = i == 1 && m_live;
        p.setFont(uiFont(8, 600, 1.5));
        p.setPen(red ? kRed : LookColors::muted);
        p.drawText(QRect(half.x(), 3, half.width(), 12), Qt::AlignCenter, tr(captions[i]));
        int n = 17;
        QFont font = uiFont(n, 700, 0.5);
        while (QFontMetrics(font).horizontalAdvance(values[i]) > half.width() && n > 10)
            font = uiFont(--n, 700, 0.5);
        p.setFont(font);
        p.setPen(red ? kRed : LookColors::text);
        p.drawText(QRect(half.x(), 15, half.width(), 22), Qt::AlignCenter, values[i]);
    }
    p.setPen(LookColors::line);
    p.drawLine(w / 2, 6, w / 2, 34);

    p.setFont(uiFont(8, 600, 0.5));
    for (int c = 0; c < 2; ++c) {
        const int y = kMeterTops[c];
        p.fillRect(QRect(kMeterLeft, y, m, 7), kMeterGround);
        const int reach = int(std::lround(m * double(m_meters[size_t(c)].level)));
        for (int o = 0; o < reach; o += 3)
            p.fillRect(QRect(kMeterLeft + o, y, 2, 7), segmentColor(m > 0 ? double(o) / m : 0));
        const float peak = m_meters[size_t(c)].peak;
        if (peak > 0.02f) {
            const int x = kMeterLeft + int(std::lround(m * double(peak))) - 1;
            p.fillRect(QRect(x, y, 2, 7), peak >= 0.95f ? kRed : LookColors::text);
        }
        p.setPen(LookColors::muted);
        p.drawText(QRect(3, y - 3, 12, 12), Qt::AlignCenter, c == 0 ? QStringLiteral("L") : QStringLiteral("R"));
    }
    p.setPen(LookColors::muted);
    for (int db : kScaleDb) {
        const int x = int(std::lround(m * (db + 60) / 60.0)) + 4;
        p.drawText(QRect(x, 59, 24, 12), Qt::AlignCenter, QString::number(db));
    }
}
