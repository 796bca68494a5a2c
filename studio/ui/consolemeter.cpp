#include "studio/ui/consolemeter.h"

#include "common/look.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr int kMeterWidth = 35;
constexpr int kMeterMinHeight = 40;
constexpr int kBarWidth = 8;
constexpr int kRightBarX = 9;
constexpr int kDimAlpha = 36;
constexpr int kAllMarksFrom = 37; // segments from which -6 and -30 are drawn too
const QColor kRed(0xe8, 0x20, 0x2e);
const QColor kAmber(0xf5, 0xa6, 0x23);
const QColor kGreen(0x14, 0xc8, 0x5a);

QColor dimmed(QColor c, bool lit)
{
    if (!lit)
        c.setAlpha(kDimAlpha);
    return c;
}
} // namespace

LevelMeter::LevelMeter(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(kMeterWidth);
    setMinimumHeight(kMeterMinHeight);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

LevelMeter::~LevelMeter() = default;

void LevelMeter::setLevels(float left, float right)
{
    m_sides[0].update(left);
    m_sides[1].update(right);
    update();
}

QList<int> LevelMeter::scaleMarks(int height)
{
    if (meterSegmentCount(height) < kAllMarksFrom)
        return {0, -12, -20, -40, -60};
    return {0, -6, -12, -20, -30, -40, -60};
}

int LevelMeter::litSegments(int side) const
{
    return meterLitSegments(meterSegmentCount(height()), this->side(side).level);
}

int LevelMeter::peakSegment(int side) const
{
    return meterLitSegments(meterSegmentCount(height()), this->side(side).peak) - 1;
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int h = height();
    const int c = meterSegmentCount(h);
    for (int s = 0; s < 2; ++s) {
        const int x = s == 0 ? 0 : kRightBarX;
        const int lit = litSegments(s);
        const int peak = peakSegment(s);
        for (int j = 0; j < c; ++j) {
            const double r = (j + 0.5) / c;
            const QColor colour = r >= 0.95 ? kRed : r >= 0.8 ? kAmber : kGreen;
            p.fillRect(QRect(x, h - 13 - 3 * j, kBarWidth, 2), dimmed(colour, j < lit || j == peak));
        }
        p.fillRect(QRect(x, 0, kBarWidth, 7), dimmed(kRed, m_sides[s].clipLit()));
    }
    p.setPen(LookColors::muted);
    p.setFont(uiFont(9, 600));
    p.drawText(QRect(0, h - 11, kBarWidth, 11), Qt::AlignCenter, QStringLiteral("L"));
    p.drawText(QRect(kRightBarX, h - 11, kBarWidth, 11), Qt::AlignCenter, QStringLiteral("R"));
    p.setFont(uiFont(9, 400));
    for (int m : scaleMarks(h)) {
        const int y = (h - 11) - int(std::lround((m + 60) / 60.0 * 3 * c));
        p.fillRect(QRect(18, y, 3, 1), LookColors::muted);
        p.drawText(QRect(21, y - 6, 14, 12), Qt::AlignLeft | Qt::AlignVCenter, QString::number(-m));
    }
}

StripName::StripName(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_text(name)
{
    setFixedHeight(15);
    setToolTip(name);
}

StripName::~StripName() = default;

void StripName::setOnAir(bool on)
{
    m_onAir = on;
    update();
}

void StripName::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont font = uiFont(12, m_onAir ? 700 : 400);
    p.setFont(font);
    p.setPen(m_onAir ? kRed : LookColors::text);
    p.drawText(rect(), Qt::AlignCenter, QFontMetrics(font).elidedText(m_text, Qt::ElideMiddle, width()));
}
