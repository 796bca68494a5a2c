/*
 * Edits an RGB triple as a tint plus a mean: the disc changes how far the channels lie apart, the
 * bar shifts all three together, and a number box sets one channel. Input from these and from the
 * reset button ends in accept, which stores the triple, updates the display through refresh and
 * then emits changed. setValue stores and refreshes without the signal, so a caller can load
 * values without hearing them back. Disc and bar keep no copy of the triple but read it from the
 * wheel when they paint.
 */
#include "common/colorwheel.h"

#include "common/wheelscrolling.h"

#include <QConicalGradient>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// Red lies at 104 degrees on screen, where the hue ring shows red.
constexpr double kTurnDegrees = 104.0;
// The same 104 degrees in radians. tintOf puts pure red at angle 0, and this turn brings it onto
// the ring's red, so both constants must change together.
constexpr double kTurnRadians = 1.8151424220741028;
const double kSqrt6 = std::sqrt(6.0);
const double kSqrt2 = std::sqrt(2.0);

double milli(double v)
{
    const double x = v * 1000.0;
    return (x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5)) / 1000.0;
}

} // namespace

class ColorWheel::Disc : public QWidget
{
public:
    explicit Disc(ColorWheel *wheel)
        : QWidget(wheel), m_wheel(wheel)
    {
    }

    QRectF inset() const { return QRectF(rect()).adjusted(3, 3, -3, -3); }
    // At the fixed size of 150 the inset is 144 wide and this is 60.48, which leaves the hues
    // visible around the shaded disc.
    double radius() const { return 0.84 * inset().width() / 2.0; }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pick(e->position());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // button() is NoButton during a move, so the held buttons are tested instead.
        if (e->buttons() & Qt::LeftButton)
            pick(e->position());
    }
    // Clears the tint but keeps the level, unlike reset, which restores both.
    void mouseDoubleClickEvent(QMouseEvent *) override { m_wheel->setFromDisc(QPointF(0, 0)); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = inset();
        const QPointF c = r.center();
        const double rho = radius();
        QConicalGradient ring(c, kTurnDegrees);
        // The thirteenth stop returns to hue 0, so the ring closes in red without a seam.
        for (int i = 0; i <= 12; ++i)
            ring.setColorAt(i / 12.0, QColor::fromHsvF(i == 12 ? 0.0 : i / 12.0, 1.0, 1.0));
        p.fillRect(r, ring);
        p.setPen(Qt::NoPen);
        QRadialGradient shade(c, rho);
        shade.setColorAt(0, QColor(36, 40, 44, 255));
        shade.setColorAt(0.75, QColor(36, 40, 44, 236));
        shade.setColorAt(1, QColor(36, 40, 44, 205));
        p.setBrush(shade);
        p.drawEllipse(c, rho, rho);
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.drawLine(QPointF(c.x() - rho, c.y()), QPointF(c.x() + rho, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - rho), QPointF(c.x(), c.y() + rho));

        const QPointF t = ColorWheel::tintOf(m_wheel->value);
        const double l = std::hypot(t.x(), t.y()) / m_wheel->scale;
        QPointF point = c;
        if (l >= 1e-9) {
            // Undoes the turn made in setFromDisc; the sine is subtracted below because widget y
            // grows downwards. For Gain, 1.408, 0.796, 0.796 has a tint length of about 0.5, which
            // divided by the scale of 0.5 lands on the rim at red.
            const double phi = std::atan2(t.y(), t.x()) + kTurnRadians;
            point = QPointF(c.x() + std::cos(phi) * l * rho, c.y() - std::sin(phi) * l * rho);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 140), 4));
        p.drawEllipse(point, 8, 8);
        p.setPen(QPen(Qt::white, 2.2));
        p.drawEllipse(point, 8, 8);
    }

private:
    void pick(QPointF mouse)
    {
        const QPointF c = inset().center();
        const double rho = radius();
        QPointF pt((mouse.x() - c.x()) / rho, (c.y() - mouse.y()) / rho);
        const double len = std::hypot(pt.x(), pt.y());
        // A pointer beyond the rim is pulled back along its own direction, so a drag outside the
        // disc still steers the hue at full strength.
        if (len > 1.0)
            pt /= len;
        m_wheel->setFromDisc(pt);
    }

    ColorWheel *m_wheel;
};

class ColorWheel::Bar : public QWidget
{
public:
    explicit Bar(ColorWheel *wheel)
        : QWidget(wheel), m_wheel(wheel)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            pick(e->position().y());
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (e->buttons() & Qt::LeftButton)
            pick(e->position().y());
    }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        // The midpoint equals neutral in each mode: 1 for Gain, 0 otherwise.
        m_wheel->setLevel((m_wheel->minimum + m_wheel->maximum) / 2.0);
    }
    void wheelEvent(QWheelEvent *e) override
    {
        const double step = (m_wheel->maximum - m_wheel->minimum) / 100.0;
        m_wheel->setLevel(ColorWheel::levelOf(m_wheel->value) + (e->angleDelta().y() > 0 ? step : -step));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const double h = height();
        p.fillRect(rect(), QColor(14, 17, 20));
        p.setPen(QPen(QColor(255, 255, 255, 30), 1));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const double t = std::clamp((ColorWheel::levelOf(m_wheel->value) - m_wheel->minimum)
                                        / (m_wheel->maximum - m_wheel->minimum), 0.0, 1.0);
        p.fillRect(QRectF(4, h - 8 - (h - 16) * t - 1.5, width() - 8, 3), Qt::white);
    }

private:
    void pick(double y)
    {
        const double h = height();
        // The travel ends 8 pixels short of top and bottom, matching paintEvent. At a height of
        // 150, y = 75 gives (142 - 75) / 134 = 0.5, the middle of the range.
        const double t = std::clamp((h - 8 - y) / (h - 16), 0.0, 1.0);
        m_wheel->setLevel(m_wheel->minimum + (m_wheel->maximum - m_wheel->minimum) * t);
    }

    ColorWheel *m_wheel;
};

// value is initialised from neutral, so neutral must stay declared before it in the class.
ColorWheel::ColorWheel(const QString &title, int mode_, QWidget *parent)
    : QWidget(parent)
    , mode(mode_)
    , neutral(mode_ == Gain ? 1.0 : 0.0)
    , minimum(mode_ == Gain ? 0.0 : -0.5)
    , maximum(mode_ == Gain ? 2.0 : 0.5)
    , scale(mode_ == Gain ? 0.5 : 0.25)
    , value{neutral, neutral, neutral}
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addSpacing(24);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("wheelTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    header->addWidget(titleLabel, 1);
    auto *resetButton = new QToolButton;
    resetButton->setObjectName(QStringLiteral("wheelReset"));
    resetButton->setText(QString(QChar(0x21BA)));
    resetButton->setAutoRaise(true);
    resetButton->setToolTip(tr("Back to neutral"));
    connect(resetButton, &QToolButton::clicked, this, &ColorWheel::reset);
    header->addWidget(resetButton);

    auto *wheelRow = new QHBoxLayout;
    wheelRow->setContentsMargins(0, 0, 0, 0);
    wheelRow->setSpacing(8);
    m_disc = new Disc(this);
    m_disc->setFixedSize(150, 150);
    m_disc->setCursor(Qt::CrossCursor);
    m_disc->setToolTip(tr("Drag the point towards a colour. Double-click: back to the middle."));
    m_bar = new Bar(this);
    m_bar->setFixedSize(22, 150);
    m_bar->setCursor(Qt::SizeVerCursor);
    m_bar->setToolTip(tr("Overall level. Double-click: back to the middle."));
    WheelScrolling::takesWheel(m_bar);
    wheelRow->addWidget(m_disc);
    wheelRow->addWidget(m_bar);

    auto *boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(0, 0, 0, 0);
    boxRow->setSpacing(6);
    const char *names[3] = {"R", "G", "B"};
    const QString tips[3] = {tr("Red"), tr("Green"), tr("Blue")};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QDoubleSpinBox;
        box->setObjectName(QStringLiteral("wheel%1").arg(QLatin1String(names[i])));
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignCenter);
        box->setDecimals(2);
        box->setSingleStep(0.01);
        // Wider than the bar's range, because a single channel can lie further out than the mean.
        if (mode == Gain)
            box->setRange(0.0, 3.0);
        else
            box->setRange(-1.0, 1.0);
        box->setFixedWidth(54);
        box->setToolTip(tips[i]);
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            if (std::abs(value[size_t(i)] - v) < 0.0005)
                return;
            std::array<double, 3> candidate = value;
            candidate[size_t(i)] = v;
            accept(candidate);
        });
        m_boxes[i] = box;
        boxRow->addWidget(box);
    }

    // Adding the rows here gives the label, button and boxes, made without a parent, to this
    // widget, which then owns them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addLayout(wheelRow);
    layout->addLayout(boxRow);
    refresh();
}

// Equal channels give (0, 0), and a shift common to all three cancels out, which is why setLevel
// leaves the tint alone.
QPointF ColorWheel::tintOf(const std::array<double, 3> &v)
{
    const double m = levelOf(v);
    const double r = v[0] - m, g = v[1] - m, b = v[2] - m;
    return QPointF((2 * r - g - b) / kSqrt6, (g - b) / kSqrt2);
}

void ColorWheel::setValue(double r, double g, double b)
{
    value = {r, g, b};
    refresh();
}

void ColorWheel::reset()
{
    const std::array<double, 3> n{neutral, neutral, neutral};
    if (value != n)
        accept(n);
}

void ColorWheel::setLevel(double level)
{
    // Only the mean is limited, not each channel. Raising 1.2, 0.9, 0.9 to level 1.5 adds 0.5 to
    // each and gives 1.7, 1.4, 1.4.
    level = std::clamp(level, minimum, maximum);
    const double d = level - levelOf(value);
    accept({milli(value[0] + d), milli(value[1] + d), milli(value[2] + d)});
}

void ColorWheel::setFromDisc(QPointF point)
{
    const double r = std::hypot(point.x(), point.y()) * scale;
    const double theta = std::atan2(point.y(), point.x()) - kTurnRadians;
    const double x = r * std::cos(theta);
    const double y = r * std::sin(theta);
    const double m = levelOf(value);
    // The inverse of tintOf around the current mean; the three offsets sum to zero, so the level
    // holds up to rounding. For Gain at level 1, the rim at red has x = 0.5, y = 0 and gives
    // 1.408, 0.796, 0.796.
    accept({milli(m + 2 * x / kSqrt6), milli(m - x / kSqrt6 + y / kSqrt2), milli(m - x / kSqrt6 - y / kSqrt2)});
}

void ColorWheel::accept(const std::array<double, 3> &candidate)
{
    // Exact comparison suffices: drags that round to the same thousandths give equal triples and
    // no signal.
    if (candidate == value)
        return;
    value = candidate;
    refresh();
    emit changed();
}

void ColorWheel::refresh()
{
    for (int i = 0; i < 3; ++i) {
        if (!m_boxes[i])
            continue;
        // Without the block, 1.408 shown as 1.41 would come back through valueChanged, overwrite
        // the finer value and emit changed.
        const QSignalBlocker block(m_boxes[i]);
        m_boxes[i]->setValue(value[size_t(i)]);
    }
    if (m_disc)
        m_disc->update();
    if (m_bar)
        m_bar->update();
}
