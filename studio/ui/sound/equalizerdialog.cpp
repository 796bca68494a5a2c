/*
 * Shows ten band sliders for one channel's equaliser, with a curve of the resulting response and a
 * choice of presets. Moving a slider runs sliderMoved, which reads back all the sliders, redraws
 * the curve, picks the matching preset and emits bandsChanged. A preset, Reset and showChannel go
 * through load instead, which is silent, so the first two emit bandsChanged themselves. The
 * m_updating flag is what keeps load silent while it moves the sliders.
 */
#include "studio/ui/sound/equalizerdialog.h"

#include "common/look.h"
#include "common/voicepresets.h"
#include "common/voiceprocessor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBandHz[kGraphicBands] = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
constexpr int kGainMin = -12;
constexpr int kGainMax = 12;
// The plot reaches 18 dB either way, past the sliders' 12, and the curve is clamped to it.
constexpr double kPlotDb = 18.0;
const QColor kAmber(0xf5, 0xa6, 0x23);

QString gainText(int g)
{
    return g > 0 ? QStringLiteral("+%1").arg(g) : QString::number(g);
}

QString bandText(int hz)
{
    return hz >= 1000 ? QStringLiteral("%1k").arg(hz / 1000) : QString::number(hz);
}

} // namespace

EqualizerCurve::EqualizerCurve(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(150);
}

EqualizerCurve::~EqualizerCurve() = default;

void EqualizerCurve::setGains(const std::array<int, kGraphicBands> &gains)
{
    m_gains = gains;
    update();
}

void EqualizerCurve::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    // The width is a divisor below, so it is kept at 1 or more.
    const int w = std::max(1, width());
    const double h = height();
    // Puts 0 dB at mid-height and +18 dB 8 pixels from the top: at a height of 150, +12 dB lands
    // at 75 - 67 * 12 / 18, about 30.
    auto y = [&](double g) { return h / 2 - (h / 2 - 8) * g / kPlotDb; };
    p.setFont(uiFont(10, 400));
    for (int g : {-12, -6, 0, 6, 12}) {
        p.setPen(QPen(g == 0 ? LookColors::muted : LookColors::line, 1));
        p.drawLine(QPointF(0, y(g)), QPointF(w, y(g)));
        p.setPen(LookColors::muted);
        p.drawText(QPointF(4, y(g) - 2), QString::number(g));
    }
    p.setPen(QPen(LookColors::panel, 1));
    for (int hz : kBandHz) {
        // Log scale from 20 Hz to 20 kHz, a ratio of 1000: 1000 Hz sits at log(50) / log(1000),
        // about 0.57 of the width. The curve below uses the inverse, so the two must change
        // together.
        const double x = std::log(hz / 20.0) / std::log(1000.0) * w;
        p.drawLine(QPointF(x, 0), QPointF(x, h));
    }
    QPainterPath path;
    for (int x = 0; x <= w; x += 2) {
        const double f = 20.0 * std::pow(1000.0, double(x) / w);
        const double g = std::clamp(eqResponse(m_gains.data(), f), -kPlotDb, kPlotDb);
        if (x == 0)
            path.moveTo(x, y(g));
        else
            path.lineTo(x, y(g));
    }
    p.setPen(QPen(kAmber, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

EqualizerDialog::EqualizerDialog(QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("equalizerdialog"));
    setWindowTitle(tr("Equalizer"));
    resize(640, 500);
    auto *box = new QVBoxLayout(this);
    box->setSpacing(8);
    m_curve = new EqualizerCurve;
    box->addWidget(m_curve, 2);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(3);
    for (int i = 0; i < kGraphicBands; ++i) {
        m_labels[i] = new QLabel(QStringLiteral("0"));
        m_labels[i]->setAlignment(Qt::AlignCenter);
        m_labels[i]->setFont(uiFont(12, 600));
        grid->addWidget(m_labels[i], 0, i);
        m_sliders[i] = new QSlider(Qt::Vertical);
        m_sliders[i]->setObjectName(QStringLiteral("band:%1").arg(i));
        m_sliders[i]->setRange(kGainMin, kGainMax);
        m_sliders[i]->setMinimumHeight(170);
        grid->addWidget(m_sliders[i], 1, i, Qt::AlignHCenter);
        auto *freq = new QLabel(bandText(kBandHz[i]));
        freq->setAlignment(Qt::AlignCenter);
        freq->setFont(uiFont(12, 400, 0.5));
        freq->setStyleSheet(QStringLiteral("color: %1;").arg(kAmber.name()));
        grid->addWidget(freq, 2, i);
        connect(m_sliders[i], &QSlider::valueChanged, this, &EqualizerDialog::sliderMoved);
    }
    box->addLayout(grid, 3);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Preset")));
    m_preset = new QComboBox;
    // Custom takes index 0, so preset n sits at index n + 1; the handler below and matchPreset
    // both rely on this shift.
    m_preset->addItem(tr("Custom"));
    for (const EqPreset &preset : eqPresets())
        m_preset->addItem(tr(preset.name.toUtf8().constData()));
    row->addWidget(m_preset, 1);
    auto *reset = new QPushButton(tr("Reset"));
    row->addWidget(reset);
    box->addLayout(row);
    m_preset->setCurrentIndex(0);

    // The activated signal comes from the operator's choice, not from setCurrentIndex, so
    // matchPreset can set the box without loading a preset again.
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        if (index <= 0 || index > eqPresets().size())
            return;
        std::array<int, kGraphicBands> gains;
        std::copy_n(eqPresets()[index - 1].gains, kGraphicBands, gains.begin());
        load(gains);
        emit bandsChanged(m_key, bands());
    });
    connect(reset, &QPushButton::clicked, this, &EqualizerDialog::reset);
}

EqualizerDialog::~EqualizerDialog() = default;

QSlider *EqualizerDialog::bandSlider(int index) const
{
    return index >= 0 && index < kGraphicBands ? m_sliders[size_t(index)] : nullptr;
}

QLabel *EqualizerDialog::gainLabel(int index) const
{
    return index >= 0 && index < kGraphicBands ? m_labels[size_t(index)] : nullptr;
}

QList<int> EqualizerDialog::bands() const
{
    return QList<int>(m_gains.begin(), m_gains.end());
}

void EqualizerDialog::showChannel(const QString &key, const QString &name, const QList<int> &bands)
{
    std::array<int, kGraphicBands> gains{};
    // A list shorter than ten leaves the remaining bands at 0 dB; entries past the tenth are
    // ignored.
    std::copy_n(bands.begin(), std::min<qsizetype>(bands.size(), kGraphicBands), gains.begin());
    showChannel(key, name, gains);
}

void EqualizerDialog::showChannel(const QString &key, const QString &name, const std::array<int, kGraphicBands> &bands)
{
    m_key = key;
    setWindowTitle(tr("Equalizer - %1").arg(name));
    load(bands);
}

// The slider clamps the gain to -12..12 and runs sliderMoved only when its value changes, so
// setting the same gain again emits nothing.
void EqualizerDialog::setBand(int index, int gainDb)
{
    if (QSlider *slider = bandSlider(index))
        slider->setValue(gainDb);
}

void EqualizerDialog::reset()
{
    load({});
    emit bandsChanged(m_key, bands());
}

void EqualizerDialog::load(const std::array<int, kGraphicBands> &gains)
{
    // Each setValue can emit valueChanged at once. Without the flag the first slider to change
    // would run sliderMoved, which would emit a mix of new and old gains.
    m_updating = true;
    for (int i = 0; i < kGraphicBands; ++i) {
        m_sliders[i]->setValue(gains[i]);
        m_labels[i]->setText(gainText(gains[i]));
    }
    m_updating = false;
    m_gains = gains;
    m_curve->setGains(gains);
    matchPreset();
}

// Index 0, Custom, stays when no preset equals all ten gains. The loop runs to the end, so of two
// equal presets the later one is shown.
void EqualizerDialog::matchPreset()
{
    int index = 0;
    const QList<EqPreset> &presets = eqPresets();
    for (qsizetype i = 0; i < presets.size(); ++i)
        if (std::equal(m_gains.begin(), m_gains.end(), presets[i].gains))
            index = int(i) + 1;
    m_preset->setCurrentIndex(index);
}

void EqualizerDialog::sliderMoved()
{
    if (m_updating)
        return;
    m_updating = true;
    for (int i = 0; i < kGraphicBands; ++i) {
        m_gains[i] = m_sliders[i]->value();
        m_labels[i]->setText(gainText(m_gains[i]));
    }
    m_updating = false;
    m_curve->setGains(m_gains);
    matchPreset();
    emit bandsChanged(m_key, bands());
}
