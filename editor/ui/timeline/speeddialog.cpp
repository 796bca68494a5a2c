/*
 * Asks for a clip's speed, direction and ripple choice, and shows the length that results. Each
 * change of the speed box runs showDuration, which works from the fixed source length. The dialog
 * changes no clip itself; the caller reads choice() for the values.
 */
#include "editor/ui/timeline/speeddialog.h"

#include "editor/ui/widgets/timecode.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {
// The model keeps speeds within 0.1x..10x.
constexpr double kMinPercent = 10;
constexpr double kMaxPercent = 1000;
} // namespace

SpeedDialog::SpeedDialog(const SpeedChoice &start, qint64 sourceFrames, int fps, QWidget *parent)
    : QDialog(parent),
      m_sourceFrames(std::max<qint64>(1, sourceFrames)),
      m_fps(std::max(1, fps))
{
    setWindowTitle(tr("Speed / duration"));
    setObjectName(QStringLiteral("speedDialog"));
    auto *form = new QFormLayout;
    m_speed = new QDoubleSpinBox(this);
    m_speed->setObjectName(QStringLiteral("speedPercent"));
    // Range and decimals are set before the value, since a spin box bounds and rounds what it is
    // given: with its default maximum of 99.99, a start of 100 would be cut.
    m_speed->setRange(kMinPercent, kMaxPercent);
    m_speed->setDecimals(1);
    m_speed->setSuffix(QStringLiteral(" %"));
    m_speed->setValue(std::clamp(start.percent, kMinPercent, kMaxPercent));
    m_speed->setToolTip(tr("Speed in percent (100 is normal speed)"));
    form->addRow(tr("Speed"), m_speed);
    m_duration = new QLabel(this);
    m_duration->setObjectName(QStringLiteral("speedDuration"));
    form->addRow(tr("Duration"), m_duration);
    m_reverse = new QCheckBox(tr("Play backwards"), this);
    m_reverse->setObjectName(QStringLiteral("speedReverse"));
    m_reverse->setChecked(start.reverse);
    m_ripple = new QCheckBox(tr("Move the clips that follow"), this);
    m_ripple->setObjectName(QStringLiteral("speedRipple"));
    m_ripple->setChecked(start.ripple);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_reverse);
    layout->addWidget(m_ripple);
    layout->addWidget(buttons);
    connect(m_speed, &QDoubleSpinBox::valueChanged, this, &SpeedDialog::showDuration);
    // The value was set before the signal was connected, so the first duration has to be filled in
    // by hand.
    showDuration();
}

SpeedChoice SpeedDialog::choice() const
{
    return {m_speed->value(), m_reverse->isChecked(), m_ripple->isChecked()};
}

void SpeedDialog::showDuration()
{
    // Length is source frames divided by speed: 250 frames at 200 % give 125, at 50 % give 500.
    // The floor of 1 keeps a very short clip from showing no length. The division is sound because
    // the box cannot go below 10 %.
    const qint64 frames =
        std::max<qint64>(1, std::llround(double(m_sourceFrames) / (m_speed->value() / 100.0)));
    m_duration->setText(formatTimecode(frames, m_fps));
}

} // namespace editor
