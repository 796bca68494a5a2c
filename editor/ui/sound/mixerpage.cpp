/*
 * Joins a wide mixer panel and an effects card in one window, with one selected strip shared
 * between them. A click on a strip goes through select, which fills the card; a change in the card
 * goes to the panel's setStripFx for the same strip. setProject hands a new project to the panel
 * first, because the selection and the card are then checked against what the panel holds.
 */
#include "editor/ui/sound/mixerpage.h"

#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/sound/soundsettingseditor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>

namespace editor {

MixerPage::MixerPage(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("mixerPage"));
    setWindowTitle(tr("Audio mixer"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    m_panel = new MixerPanel(nullptr, true);
    m_panel->setObjectName(QStringLiteral("mixerPagePanel"));
    m_panel->setPageMode(true);
    m_card = new SoundSettingsEditor;
    m_card->setMinimumWidth(560);
    // The settings scroll where their words are longer than the screen has room for.
    auto *cardScroll = new QScrollArea;
    cardScroll->setWidgetResizable(true);
    cardScroll->setFrameShape(QFrame::NoFrame);
    cardScroll->setWidget(m_card);
    cardScroll->setMinimumWidth(360);
    splitter->addWidget(m_panel);
    splitter->addWidget(cardScroll);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    row->addWidget(splitter);
    setStyleSheet(QStringLiteral("QWidget#mixerPage { background: #0d0d0f; }"));
    // With this function set, the panel's FX buttons choose a strip here instead of opening a
    // dialog of their own.
    m_panel->stripClicked = [this](int track, int bus) { select(track, bus); };
    m_card->onChanged = [this](const AudioFxSettings &settings, const QString &look) {
        m_panel->setStripFx(m_track, m_bus, settings, look);
    };
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(area.width() * 9 / 10, area.height() * 85 / 100);
    } else {
        resize(1500, 880);
    }
}

MixerPage::~MixerPage() = default;

void MixerPage::setProject(const Project &project)
{
    m_project = project;
    setWindowTitle(tr("Audio mixer") + QStringLiteral(" \u00b7 JORV Editor"));
    m_panel->setProject(project);
    AudioFxSettings fx;
    QString look, name;
    // The settings read here are thrown away; the call only tests whether the selected strip still
    // exists. If its track or bus is gone, the selection falls back to the master.
    if (!m_panel->stripSettings(m_track, m_bus, &fx, &look, &name)) {
        m_track = 0;
        m_bus = 0;
    }
    // The first project selects its first audio track, or leaves the selection alone when it has
    // none. Later projects, or a strip chosen before, keep the selection.
    if (!m_chosen) {
        const QList<int32_t> audio = project.trackIds(1);
        if (!audio.isEmpty())
            m_track = audio.first();
        m_chosen = true;
    }
    showSelected(false);
}

void MixerPage::select(int track, int bus)
{
    m_track = track;
    m_bus = bus;
    m_chosen = true;
    showSelected(true);
}

void MixerPage::showSelected(bool force)
{
    AudioFxSettings fx;
    QString look, name;
    if (!m_panel->stripSettings(m_track, m_bus, &fx, &look, &name)) {
        // The strip may not be in a project yet: keep the highlight asked for.
        m_panel->highlightStrip(m_track, m_bus);
        return;
    }
    m_panel->highlightStrip(m_track, m_bus);
    // An edit made in the card comes back as a project with the same settings; comparing first
    // keeps the card from being filled again while it is in use.
    if (force || !(fx == m_card->settings()) || look != m_card->look() || name != m_card->title())
        m_card->setSettings(name, fx, look);
}

} // namespace editor
