/*
 * Builds the page of colour controls and converts between them and SceneEffects. The controls
 * themselves hold the state: effects() reads them together, and setControls() writes them together
 * while m_updating holds back the change signals, so a preset, a reset or a correction reaches
 * listeners as one effectsChanged. A slider or wheel moved by hand reports through emitChanged()
 * instead. The automatic correction takes two steps: the button clears the wheels and emits
 * autoRequested, and the measuring happens once autoCorrect() is called with a picture.
 */
#include "studio/ui/scenes/effectsdialog.h"

#include "common/colorwheel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// These values index m_sliders, so their order must match the array. Hue is kept apart in m_hue.
enum Slider { Brightness, Contrast, Saturation, Temperature, Vignette };

// The defaults are the neutral wheels: lift and gamma add nothing at 0, gain multiplies by 1. Hue
// is not a parameter and keeps the default of SceneEffects.
SceneEffects look(int brightness, int contrast, int saturation, int temperature, int vignette,
                  std::array<double, 3> lift = {0, 0, 0}, std::array<double, 3> gamma = {0, 0, 0},
                  std::array<double, 3> gain = {1, 1, 1})
{
    SceneEffects e;
    e.brightness = brightness;
    e.contrast = contrast;
    e.saturation = saturation;
    e.temperature = temperature;
    e.vignette = vignette;
    e.lift = lift;
    e.gamma = gamma;
    e.gain = gain;
    return e;
}

// Rounds to hundredths, so a measured lift of -0.1135 is stored as -0.11.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

} // namespace

// The table is built on the first call and shared afterwards. Its index is also the index in the
// preset box, and several methods select 0 for "no matching look", so "None" has to stay first.
// The names are only marked for translation here and are translated where they are displayed.
const std::array<EffectPreset, 9> &effectPresets()
{
    static const std::array<EffectPreset, 9> presets{{
        {QT_TRANSLATE_NOOP("EffectsDialog", "None"), look(0, 0, 0, 0, 0)},
        {QT_TRANSLATE_NOOP("EffectsDialog", "Black & White"), look(0, 10, -100, 0, 0)},
        {QT_TRANSLATE_NOOP("EffectsDialog", "Sepia"), look(5, 0, -100, 60, 0)},
        {QT_TRANSLATE_NOOP("EffectsDialog", "Warm"), look(0, 0, 10, 35, 0)},
        {QT_TRANSLATE_NOOP("EffectsDialog", "Cold"), look(0, 0, 0, -35, 0)},
        {QT_TRANSLATE_NOOP("EffectsDialog", "High contrast"), look(0, 35, 20, 0, 0)},
        {QT_TRANSLATE_NOOP("EffectsDialog", "Cinematic"),
         look(-5, 15, -15, 10, 45, {0, 0.02, 0.05}, {0, 0, 0}, {1.04, 1.0, 0.95})},
        {QT_TRANSLATE_NOOP("EffectsDialog", "Teal and orange"),
         look(0, 12, 5, 0, 15, {-0.03, 0.02, 0.06}, {0.03, 0, -0.03}, {1.08, 1.0, 0.92})},
        {QT_TRANSLATE_NOOP("EffectsDialog", "Faded film"),
         look(0, -15, -25, 8, 20, {0.08, 0.07, 0.06}, {0, 0, 0}, {0.95, 0.95, 0.93})},
    }};
    return presets;
}

SceneEffects autoCorrectEffects(const QImage &picture, const SceneEffects &current)
{
    // The wheels go to neutral before the null check, so a null picture yields neutral wheels with
    // the sliders' values kept.
    SceneEffects out = current;
    out.lift = {0, 0, 0};
    out.gamma = {0, 0, 0};
    out.gain = {1, 1, 1};
    if (picture.isNull())
        return out;
    // The fixed small size bounds the work at 57600 pixels whatever the source; the aspect ratio
    // does not matter for a histogram. RGB32 is what allows the rows to be read as QRgb below.
    const QImage small = picture.scaled(320, 180, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    std::array<std::array<qint64, 256>, 3> histogram{};
    for (int y = 0; y < small.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            ++histogram[0][qRed(line[x])];
            ++histogram[1][qGreen(line[x])];
            ++histogram[2][qBlue(line[x])];
        }
    }
    const double n = double(small.width()) * small.height();
    std::array<double, 3> mean{};
    for (int c = 0; c < 3; ++c) {
        const auto &h = histogram[size_t(c)];
        // Finds the lowest level at which the running count reaches the given share of the pixels.
        auto indexAt = [&](double share) {
            qint64 sum = 0;
            for (int i = 0; i < 256; ++i) {
                sum += h[size_t(i)];
                if (double(sum) >= share * n)
                    return i;
            }
            return 255;
        };
        // Black and white points skip the outer half percent at each end, 288 of 57600 pixels, so
        // a few stray dark or bright pixels do not decide the balance.
        const int b = indexAt(0.005);
        const int w = indexAt(0.995);
        const double k = b / 255.0;
        // Solves (1 - k) * lift + k = 0, which sends the black point to 0. With b = 51, k is 0.2
        // and the lift is -0.2 / 0.8 = -0.25. At k = 1 the division would be by zero, so the lower
        // limit is used directly.
        const double rawLift = k >= 1.0 ? -0.5 : std::clamp(-k / (1.0 - k), -0.5, 0.0);
        // White is held at least 0.2 above black, which keeps the divisor of the gain positive and
        // stops a flat picture from being stretched without bound. With k = 0.2, lift -0.25 and w
        // = 204, v is 0.8 and the gain is 1 / (0.2 * -0.25 + 0.8) = 1.33, which brings the white
        // point to 1.
        const double v = std::max(k + 0.2, w / 255.0);
        const double rawGain = 1.0 / ((1.0 - v) * rawLift + v);
        out.lift[size_t(c)] = round2(rawLift);
        out.gain[size_t(c)] = round2(std::clamp(rawGain, 0.5, 2.0));
        // The channel's mean is taken after the rounded lift and gain, so the gamma is worked out
        // from the values that are really stored.
        double sum = 0;
        for (int i = 0; i < 256; ++i) {
            const double x = i / 255.0;
            sum += double(h[size_t(i)])
                   * std::clamp(((1.0 - x) * out.lift[size_t(c)] + x) * out.gain[size_t(c)], 0.0, 1.0);
        }
        // Keeps the mean off 0 and 1, where the logarithms below would be infinite or zero and the
        // division would fail.
        mean[size_t(c)] = std::clamp(sum / n, 0.02, 0.98);
    }
    // Logarithm of the weighted brightness of the three means, the common grey each channel is
    // pulled towards.
    const double l = std::log(0.299 * mean[0] + 0.587 * mean[1] + 0.114 * mean[2]);
    for (int c = 0; c < 3; ++c)
        out.gamma[size_t(c)] = round2(std::clamp(-0.5 * std::log2(l / std::log(mean[size_t(c)])), -0.25, 0.25));
    return out;
}

EffectsDialog::EffectsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("effectsDialog"));
    m_preset = new QComboBox(this);
    m_preset->setObjectName(QStringLiteral("preset"));
    for (const EffectPreset &p : effectPresets())
        m_preset->addItem(tr(p.name), QString::fromLatin1(p.name));
    // activated fires on the user's choice only, so the setCurrentIndex() calls elsewhere do not
    // come back into choosePreset().
    connect(m_preset, &QComboBox::activated, this, &EffectsDialog::choosePreset);

    auto *left = new QVBoxLayout;
    left->setSpacing(10);
    auto *wheels = new QHBoxLayout;
    wheels->setSpacing(22);
    const QString titles[] = {tr("Lift"), tr("Gamma"), tr("Gain")};
    const QString tips[] = {tr("Shadows"), tr("Middle tones"), tr("Highlights")};
    for (int i = 0; i < 3; ++i) {
        m_wheels[size_t(i)] = new ColorWheel(titles[i], i, this);
        m_wheels[size_t(i)]->setToolTip(tips[i]);
        connect(m_wheels[size_t(i)], &ColorWheel::changed, this, &EffectsDialog::emitChanged);
        wheels->addWidget(m_wheels[size_t(i)]);
    }
    wheels->addStretch(1);
    left->addLayout(wheels);
    auto *row = new QHBoxLayout;
    row->setSpacing(18);
    QWidget *hueRow = makeNeutralSlider(tr("Hue"), -180, 180, &m_hue);
    hueRow->setObjectName(QStringLiteral("hueRow"));
    row->addWidget(hueRow, 1);
    QWidget *saturationRow = makeNeutralSlider(tr("Saturation"), -100, 100, &m_sliders[Saturation]);
    saturationRow->setObjectName(QStringLiteral("saturationRow"));
    row->addWidget(saturationRow, 1);
    auto *autoButton = new QPushButton(tr("Basic auto correct"), this);
    autoButton->setObjectName(QStringLiteral("autoCorrect"));
    autoButton->setToolTip(tr("Sets black, white and the colour balance from the picture in Preview"));
    connect(autoButton, &QPushButton::clicked, this, [this] {
        // The flag holds back what the three wheels report while they reset, leaving the single
        // emit below. The neutral wheels are announced before autoRequested, so a directly
        // connected listener has them before it answers the request.
        m_updating = true;
        for (ColorWheel *w : m_wheels)
            w->reset();
        m_updating = false;
        emit effectsChanged(effects());
        emit autoRequested();
    });
    row->addWidget(autoButton);
    left->addLayout(row);
    left->addStretch(1);

    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("gradeDivider"));
    divider->setFrameShape(QFrame::VLine);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->addRow(tr("Preset"), m_preset);
    m_sliders[Brightness] = addSliderRow(form, tr("Brightness"), -100, 100);
    m_sliders[Contrast] = addSliderRow(form, tr("Contrast"), -100, 100);
    m_sliders[Temperature] = addSliderRow(form, tr("Temperature"), -100, 100);
    m_sliders[Vignette] = addSliderRow(form, tr("Vignette"), 0, 100);
    right->addLayout(form);
    auto *reset = new QPushButton(tr("Reset"), this);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setToolTip(tr("Everything on this page back to neutral"));
    connect(reset, &QPushButton::clicked, this, [this] {
        // Default effects go in silently, then one signal reports them. Selecting index 0 applies
        // nothing by itself.
        setControls(SceneEffects());
        m_preset->setCurrentIndex(0);
        emit effectsChanged(effects());
    });
    right->addWidget(reset, 0, Qt::AlignRight);
    right->addStretch(1);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(14, 10, 14, 8);
    outer->setSpacing(16);
    outer->addLayout(left);
    outer->addWidget(divider);
    outer->addLayout(right, 1);
    resize(940, 300);
}

EffectsDialog::~EffectsDialog() = default;

QSlider *EffectsDialog::addSliderRow(QFormLayout *form, const QString &name, int minimum, int maximum)
{
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(minimum, maximum);
    auto *value = new QLabel(QStringLiteral("0"), this);
    value->setFixedWidth(34);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The number label is not subject to m_updating, so it also follows values set by
    // setControls().
    connect(slider, &QSlider::valueChanged, value, [value](int v) { value->setNum(v); });
    connect(slider, &QSlider::valueChanged, this, &EffectsDialog::emitChanged);
    auto *row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(value);
    form->addRow(name, row);
    return slider;
}

QWidget *EffectsDialog::makeNeutralSlider(const QString &name, int minimum, int maximum, QSlider **slider)
{
    auto *box = new QWidget(this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(name, box));
    auto *s = new QSlider(Qt::Horizontal, box);
    s->setRange(minimum, maximum);
    s->setMinimumWidth(90);
    layout->addWidget(s, 1);
    auto *spin = new QSpinBox(box);
    spin->setRange(minimum, maximum);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignCenter);
    spin->setFixedWidth(48);
    layout->addWidget(spin);
    auto *neutral = new QToolButton(box);
    neutral->setText(QString(QChar(0x21BA)));
    neutral->setAutoRaise(true);
    neutral->setToolTip(tr("Back to neutral"));
    layout->addWidget(neutral);
    // Slider and number box drive each other. The loop ends by itself because setting an unchanged
    // value emits nothing, and only the slider is connected to emitChanged(), so one edit in
    // either gives one report.
    connect(s, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    connect(spin, &QSpinBox::valueChanged, s, &QSlider::setValue);
    connect(neutral, &QToolButton::clicked, s, [s] { s->setValue(0); });
    connect(s, &QSlider::valueChanged, this, &EffectsDialog::emitChanged);
    *slider = s;
    return box;
}

void EffectsDialog::setControls(const SceneEffects &e)
{
    // Without the flag the first setValue() would emit a mixture of new brightness and old
    // remaining values, since effects() reads every control. The earlier state is restored rather
    // than cleared, so a call made while updates are already held back does not release them.
    const bool was = m_updating;
    m_updating = true;
    m_sliders[Brightness]->setValue(e.brightness);
    m_sliders[Contrast]->setValue(e.contrast);
    m_sliders[Saturation]->setValue(e.saturation);
    m_sliders[Temperature]->setValue(e.temperature);
    m_sliders[Vignette]->setValue(e.vignette);
    m_hue->setValue(e.hue);
    m_wheels[0]->setValue(e.lift[0], e.lift[1], e.lift[2]);
    m_wheels[1]->setValue(e.gamma[0], e.gamma[1], e.gamma[2]);
    m_wheels[2]->setValue(e.gain[0], e.gain[1], e.gain[2]);
    m_updating = was;
}

// Values come back as the controls hold them, so a number outside a slider's range returns limited
// to that range.
SceneEffects EffectsDialog::effects() const
{
    SceneEffects e;
    e.brightness = m_sliders[Brightness]->value();
    e.contrast = m_sliders[Contrast]->value();
    e.saturation = m_sliders[Saturation]->value();
    e.temperature = m_sliders[Temperature]->value();
    e.vignette = m_sliders[Vignette]->value();
    e.lift = m_wheels[0]->value;
    e.gamma = m_wheels[1]->value;
    e.gain = m_wheels[2]->value;
    e.hue = m_hue->value();
    return e;
}

void EffectsDialog::emitChanged()
{
    if (!m_updating)
        emit effectsChanged(effects());
}

void EffectsDialog::setScene(const QString &name, const SceneEffects &effects)
{
    m_name = name;
    setWindowTitle(tr("Effects - %1").arg(name));
    setControls(effects);
    // Index 0 stands when no preset equals the effects, so a look made by hand also shows as
    // "None".
    m_preset->setCurrentIndex(0);
    for (int i = 0; i < int(effectPresets().size()); ++i)
        if (effectPresets()[size_t(i)].effects == effects)
            m_preset->setCurrentIndex(i);
}

void EffectsDialog::choosePreset(int index)
{
    if (index < 0 || index >= int(effectPresets().size()))
        return;
    // Needed for calls from code, where the box has not moved yet; after a user's choice it
    // changes nothing.
    m_preset->setCurrentIndex(index);
    setControls(effectPresets()[size_t(index)].effects);
    emit effectsChanged(effects());
}

int EffectsDialog::presetIndex() const
{
    return m_preset->currentIndex();
}

void EffectsDialog::autoCorrect(const QImage &picture)
{
    m_autoPicture = picture;
    // effects() is passed in so that the sliders and hue survive the correction; only the wheels
    // get new values.
    setControls(autoCorrectEffects(picture, effects()));
    m_preset->setCurrentIndex(0);
    emit effectsChanged(effects());
}

void EffectsDialog::driveWheel(int wheel, QPointF point, double level)
{
    // setWheel() maps its number to 0, 1 or 2 before it gets here, so this check matters to direct
    // callers.
    if (wheel < 0 || wheel > 2)
        return;
    m_wheels[size_t(wheel)]->setLevel(level);
    m_wheels[size_t(wheel)]->setFromDisc(point);
}
