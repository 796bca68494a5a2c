/*
 * Draws the stereo meter and the name label of a strip, and keeps the gains behind its fader and
 * mute button. Levels go into one ballistics object per side; their state is reduced to segment
 * numbers, and only a change in those causes a repaint, which copies lit segments over a cached
 * background. StripGains holds the exact gain by channel key, stores what the operator does and
 * then reports it through a callback.
 */
#include "studio/ui/sound/consolemeter.h"

#include "common/look.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMeterWidth = 35;
constexpr int kMeterMinHeight = 40;
constexpr int kBarWidth = 8;
constexpr int kRightBarX = 9;
constexpr int kDimAlpha = 36;
constexpr int kAllMarksFrom = 37; // segments from which -6 and -30 are drawn too
constexpr int kNamePixels = 12;
constexpr int kNameMinPixels = 10;
constexpr int kNameMargin = 2;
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

// Both sides take in the new level on every call, even when nothing is repainted, because the fall
// of level and peak lives in that state. Many ticks move neither bar by a whole segment and end at
// the comparison.
void LevelMeter::setLevels(float left, float right)
{
    m_sides[0].update(left);
    m_sides[1].update(right);
    const Shown now = shown();
    if (now == m_shown)
        return;
    m_shown = now;
    update();
}

LevelMeter::Shown LevelMeter::shown() const
{
    Shown s;
    for (int i = 0; i < 2; ++i) {
        s.lit[i] = litSegments(i);
        s.peak[i] = peakSegment(i);
        s.clip[i] = m_sides[i].clipLit();
    }
    return s;
}

// Scale marks in dB, 0 first; -6 and -30 only on taller meters.
constexpr int kMarks[] = {0, -6, -12, -20, -30, -40, -60};

static bool markShown(int mark, int segments)
{
    return segments >= kAllMarksFrom || (mark != -6 && mark != -30);
}

// Where a mark's tick stands on a meter of c segments, h high.
static int markY(int mark, int h, int c)
{
    // Three pixels belong to each segment, and -60 dB stands at h - 11. With h = 140 and c = 40,
    // -60 is at 129, -30 at 69 and 0 at 9.
    return (h - 11) - int(std::lround((mark + 60) / 60.0 * 3 * c));
}

// Labels closer than this stand over each other.
constexpr int kLeastMarkGap = 10;

QList<int> LevelMeter::scaleMarks(int height)
{
    // The ends stay; a mark between them whose label would stand over its
    // neighbour's, on a short meter, is left out.
    const int c = meterSegmentCount(height);
    const int bottom = markY(-60, height, c);
    QList<int> marks{0};
    for (int m : kMarks) {
        if (m == 0 || m == -60 || !markShown(m, c))
            continue;
        const int y = markY(m, height, c);
        // The gap is measured to the last mark kept, not to the last one tried. With height 80 and
        // 20 segments, 0 stands at 9, -12 at 21 and -20 at 29: -20 is only 8 px below -12 and is
        // dropped, while -40 at 49 stays.
        if (y - markY(marks.last(), height, c) >= kLeastMarkGap && bottom - y >= kLeastMarkGap)
            marks.append(m);
    }
    marks.append(-60);
    return marks;
}

int LevelMeter::litSegments(int side) const
{
    return meterLitSegments(meterSegmentCount(height()), this->side(side).level);
}

int LevelMeter::peakSegment(int side) const
{
    // Turns a count into a zero-based index, so a peak that lights no segment gives -1.
    return meterLitSegments(meterSegmentCount(height()), this->side(side).peak) - 1;
}

static QColor segmentColor(int j, int c)
{
    // The middle of the segment decides its colour. Of 40 segments, 0 to 31 are green, 32 to 37
    // amber, and 38 and 39 red.
    const double r = (j + 0.5) / c;
    return r >= 0.95 ? kRed : r >= 0.8 ? kAmber : kGreen;
}

void LevelMeter::paintBackground()
{
    const qreal dpr = devicePixelRatioF();
    m_background = QPixmap(size() * dpr);
    m_background.setDevicePixelRatio(dpr);
    m_background.fill(Qt::transparent);
    // Copied while still blank and before a painter is open on either pixmap, so both share size
    // and pixel ratio but the lit one holds nothing except full-colour segments.
    m_lit = m_background;
    QPainter p(&m_background);
    QPainter lit(&m_lit);
    const int h = height();
    const int c = meterSegmentCount(h);
    for (int x : {0, kRightBarX}) {
        for (int j = 0; j < c; ++j) {
            // Segments are 2 px high with a gap of 1 px, counted upward from segment 0; the 11 px
            // below them hold the letters L and R.
            const QRect segment(x, h - 13 - 3 * j, kBarWidth, 2);
            p.fillRect(segment, dimmed(segmentColor(j, c), false));
            lit.fillRect(segment, segmentColor(j, c));
        }
        p.fillRect(QRect(x, 0, kBarWidth, 7), dimmed(kRed, false));
    }
    p.setPen(LookColors::muted);
    p.setFont(uiFont(9, 600));
    p.drawText(QRect(0, h - 11, kBarWidth, 11), Qt::AlignCenter, QStringLiteral("L"));
    p.drawText(QRect(kRightBarX, h - 11, kBarWidth, 11), Qt::AlignCenter, QStringLiteral("R"));
    p.setFont(uiFont(9, 400));
    for (int m : scaleMarks(h)) {
        const int y = markY(m, h, c);
        p.fillRect(QRect(18, y, 3, 1), LookColors::muted);
        // The scale is written without its minus sign: -12 is drawn as 12.
        p.drawText(QRect(21, y - 6, 14, 12), Qt::AlignLeft | Qt::AlignVCenter, QString::number(-m));
    }
}

void LevelMeter::paintEvent(QPaintEvent *)
{
    // The dim parts change only with the size: drawn once, then the lit ones over them.
    if (m_background.isNull() || m_background.deviceIndependentSize().toSize() != size())
        paintBackground();
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
    const int h = height();
    const int c = meterSegmentCount(h);
    for (int s = 0; s < 2; ++s) {
        const int x = s == 0 ? 0 : kRightBarX;
        const int lit = std::min(litSegments(s), c);
        if (lit > 0) {
            // Segments 0 .. lit - 1 span from the top of the highest to the bottom of segment 0.
            const QRect part(x, h - 13 - 3 * (lit - 1), kBarWidth, 3 * (lit - 1) + 2);
            // The target is in logical pixels, but the source rectangle must be in the pixmap's
            // own pixels. Ten lit segments are 8 by 29 logical pixels, which at a ratio of 2 are
            // read from 16 by 58.
            p.drawPixmap(part, m_lit,
                         QRectF(part.topLeft() * m_lit.devicePixelRatio(), part.size() * m_lit.devicePixelRatio()));
        }
        const int peak = peakSegment(s);
        // Drawn only when it stands above the lit bar. An index of -1 fails the first test even
        // when nothing is lit.
        if (peak >= lit && peak < c)
            p.fillRect(QRect(x, h - 13 - 3 * peak, kBarWidth, 2), segmentColor(peak, c));
        if (m_sides[s].clipLit())
            p.fillRect(QRect(x, 0, kBarWidth, 7), kRed);
    }
}

StripName::StripName(const QString &name, const QString &tip, QWidget *parent)
    : QWidget(parent),
      m_text(name)
{
    setFixedHeight(15);
    setToolTip(tip.isEmpty() ? name : tip);
}

StripName::~StripName() = default;

void StripName::setOnAir(bool on)
{
    m_onAir = on;
    update();
}

int StripName::shownRoom() const
{
    // The letters' overhang and the antialiasing need a little beyond their advance.
    return std::max(0, width() - 2 * kNameMargin);
}

int StripName::wholeWidth(const QString &name)
{
    return QFontMetrics(uiFont(kNameMinPixels, 700)).horizontalAdvance(name) + 2 * kNameMargin;
}

// Sizes 12 and 11 are measured; 10 is returned unmeasured as the last resort, and shownText then
// cuts what still does not fit.
QFont StripName::shownFont() const
{
    // The bold face of on air is measured too, so that a name never grows out of its strip.
    for (int size = kNamePixels; size > kNameMinPixels; --size)
        if (QFontMetrics(uiFont(size, 700)).horizontalAdvance(m_text) <= shownRoom())
            return uiFont(size, m_onAir ? 700 : 400);
    return uiFont(kNameMinPixels, m_onAir ? 700 : 400);
}

QString StripName::shownText() const
{
    return QFontMetrics(shownFont()).elidedText(m_text, Qt::ElideRight, shownRoom());
}

void StripName::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(shownFont());
    p.setPen(m_onAir ? kRed : LookColors::text);
    p.drawText(rect().adjusted(kNameMargin, 0, -kNameMargin, 0), Qt::AlignCenter, shownText());
}

// Rounds to whole dB and then limits to the fader's travel: -7.4 becomes -7, and 15.2 becomes 12.
int StripGains::faderValue(double gainDb)
{
    return int(std::clamp<long>(std::lround(gainDb), kFaderMin, kFaderMax));
}

QString StripGains::gainText(int faderValue)
{
    // Only the lowest position reads as off; -59 is still a number.
    return faderValue < kFaderMin + 1 ? QCoreApplication::translate("StripGains", "off", "short")
                                      : QString::number(faderValue);
}

// The connections keep `this` and the `updating` pointer, so both must live as long as the
// connections do; these end with the owner or with the control that sends the signal.
void StripGains::wire(QObject *owner, const QString &key, QSlider *fader, QToolButton *mute, QLabel *label,
                      const bool *updating, std::function<void(const QString &, double, bool)> changed)
{
    QObject::connect(fader, &QSlider::valueChanged, owner, [this, key, label, mute, updating, changed](int value) {
        // Set before the `updating` test, because a fader moved by the desk itself needs its label
        // changed too, though nothing is stored or reported.
        label->setText(gainText(value));
        if (*updating)
            return;
        // Stored before the callback runs, so a callback that asks channel() already gets the new
        // gain.
        store(key, double(value), mute->isChecked());
        changed(key, value, mute->isChecked());
    });
    // With -7.4 stored and the fader at -7, muting reports -7.4, so muting and unmuting do not
    // shift the gain. The fader's value serves only for a key with nothing stored yet.
    QObject::connect(mute, &QToolButton::toggled, owner, [this, key, fader, updating, changed](bool on) {
        if (*updating)
            return;
        // The stored gain, not the fader's whole-dB picture of it.
        const double gain = m_levels.value(key, {double(fader->value()), false}).first;
        store(key, gain, on);
        changed(key, gain, on);
    });
}
