/*
 * Shows one studio picture as a waveform or a vectorscope, with its figures as text below. The
 * constructor builds the controls of one of the two kinds and restores them from the saved
 * settings; the boxes of the other kind stay null, and settings() goes by that. Nothing is
 * measured until setActive(true) starts the timer. Each tick then runs measure(), which fetches
 * the picture by the chosen key, hands it to the scope and prints the figures the scope reports.
 */
#include "studio/workspace/scopecontent.h"
#include "common/unittexts.h"

#include "studio/diagnostics/scopeview.h"
#include "studio/workspace/picturechoice.h"
#include "studio/workspace/workspacestudio.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMeasureMs = 100;
constexpr int kWaveformKind = 11;
constexpr int kWaveformScope = 0;
constexpr int kVectorScope = 1;
// Index of the last entry in the mode box, which holds 0, 1 and 2. A mode added there needs this
// raised too, or its saved index is clamped back to 2 on loading.
constexpr int kLastMode = 2;

} // namespace

ScopeContent::ScopeContent(int kindNumber, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent),
      m_studio(studio)
{
    kind = kindNumber;
    const bool waveform = kind == kWaveformKind;
    QVBoxLayout *column = flatColumn(this);
    QHBoxLayout *head = headRow(this, column);
    m_source = new PictureChoice(studio, this);
    const QString source = settings.value(QStringLiteral("source")).toString();
    // Settings without a source, such as empty ones, select the key "program".
    m_source->fill(source.isEmpty() ? QStringLiteral("program") : source);
    connect(m_source, &QComboBox::activated, this, &WorkspaceContent::changed);
    head->addWidget(m_source, 1);
    m_scope = new ScopeView(waveform ? kWaveformScope : kVectorScope, this);
    if (waveform) {
        m_mode = new QComboBox(this);
        m_mode->addItems({tr("Luma"), tr("RGB parade"), tr("YCbCr parade")});
        // A saved mode outside the box goes to the nearest end, so 7 becomes 2, and a missing one
        // reads as 0. The signal activated comes only from a choice by the user, so restoring a
        // mode here does not report a change.
        m_mode->setCurrentIndex(std::clamp(settings.value(QStringLiteral("mode")).toInt(), 0, kLastMode));
        m_scope->setWaveformMode(m_mode->currentIndex());
        connect(m_mode, &QComboBox::activated, this, [this](int index) {
            m_scope->setWaveformMode(index);
            emit changed();
        });
        head->addWidget(m_mode);
    } else {
        m_bars = new QComboBox(this);
        m_bars->addItems({tr("75 % bars"), tr("100 % bars")});
        m_bars->setCurrentIndex(settings.value(QStringLiteral("bars100")).toBool() ? 1 : 0);
        m_scope->setBars100(m_bars->currentIndex() == 1);
        connect(m_bars, &QComboBox::activated, this, [this](int index) {
            m_scope->setBars100(index == 1);
            emit changed();
        });
        head->addWidget(m_bars);
        m_zoom = new QComboBox(this);
        m_zoom->addItems({QStringLiteral("×1"), QStringLiteral("×2")});
        m_zoom->setToolTip(tr("×2 enlarges the middle, for pale pictures"));
        // The setting holds the factor, the box an index one lower: a saved 2 gives index 1, and
        // setZoom() gets 1 + 1 = 2. A missing factor counts as 1.
        m_zoom->setCurrentIndex(settings.value(QStringLiteral("zoom")).toInt(1) >= 2 ? 1 : 0);
        m_scope->setZoom(m_zoom->currentIndex() + 1);
        connect(m_zoom, &QComboBox::activated, this, [this](int index) {
            m_scope->setZoom(index + 1);
            emit changed();
        });
        head->addWidget(m_zoom);
    }
    column->addWidget(m_scope, 1);
    m_readout = new QLabel(this);
    m_readout->setStyleSheet(QStringLiteral("color: #9aa6b8; padding: 2px 6px;"));
    column->addWidget(m_readout);
    m_measure.setInterval(kMeasureMs);
    connect(&m_measure, &QTimer::timeout, this, &ScopeContent::measure);
}

QJsonObject ScopeContent::settings() const
{
    // Only keys whose box exists are written: a waveform saves source and mode, a vectorscope
    // source, bars100 and zoom.
    QJsonObject s{{QStringLiteral("source"), m_source->key()}};
    if (m_mode)
        s.insert(QStringLiteral("mode"), m_mode->currentIndex());
    if (m_bars)
        s.insert(QStringLiteral("bars100"), m_bars->currentIndex() == 1);
    if (m_zoom)
        s.insert(QStringLiteral("zoom"), m_zoom->currentIndex() + 1);
    return s;
}

void ScopeContent::setActive(bool active)
{
    if (active)
        m_measure.start();
    else
        m_measure.stop();
}

QString ScopeContent::title() const
{
    return kindName(kind) + QStringLiteral(": ") + m_source->currentText();
}

QString ScopeContent::readout() const
{
    return m_readout->text();
}

void ScopeContent::measure()
{
    const QImage picture = m_studio && m_studio->picture ? m_studio->picture(m_source->key()) : QImage();
    // The scope needs the picture first, as the figures below are read back from it. Without a
    // studio or its picture function the picture is null, which leads to the "No picture" line.
    m_scope->setPicture(picture);
    if (picture.isNull())
        m_readout->setText(tr("No picture"));
    else if (kind == kWaveformKind)
        m_readout->setText(tr("Darkest %1 % · brightest %2 % · at the top: %3 % of the picture")
                               .arg(figureText(m_scope->darkestPercent(), 0))
                               .arg(figureText(m_scope->brightestPercent(), 0))
                               .arg(figureText(m_scope->topPercent(), 1)));
    else
        m_readout->setText(tr("Saturation %1 %").arg(figureText(m_scope->saturationPercent(), 0)));
}

WorkspaceContent *makeScopeContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
{
    return new ScopeContent(kind, studio, settings, parent);
}
