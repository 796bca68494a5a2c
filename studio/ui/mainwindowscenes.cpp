#include "studio/ui/mainwindow.h"
#include "studio/ui/overlaysarea.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/mainwindow_p.h"
#include "studio/ui/sourceseditstore.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/graphics/studio3d/studiolayer.h"
#include "studio/graphics/titles/graphicshooks.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/effectsdialog.h"
#include "studio/ui/previewwidget.h"
#include "studio/ui/soundtracks.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/workspacearea.h"

#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using namespace mainwindow;

const Scene *MainWindow::selectedScene() const
{
    const int row = m_rundown->currentRow();
    return (row >= 0 && row < m_scenes.size()) ? &m_scenes[row] : nullptr;
}

const Scene *MainWindow::programScene() const
{
    return findScene(m_scenes, m_programSceneId);
}

const Scene *MainWindow::secondScene() const
{
    if (const Scene *s = findScene(m_scenes, m_secondSceneId))
        return s;
    return selectedScene();
}

const Scene *MainWindow::laneScene(int lane) const
{
    if (lane == 1)
        return secondScene();
    const Scene *program = programScene();
    if (lane < 2 || lane > 3)
        return program;
    if (const Scene *s = findScene(m_scenes, m_videoSceneIds[size_t(lane - 2)]))
        return s;
    if (m_scenes.isEmpty())
        return program;
    QSet<qint64> taken;
    if (program)
        taken.insert(program->id);
    if (const Scene *second = secondScene())
        taken.insert(second->id);
    if (lane == 3)
        if (const Scene *s = laneScene(2))
            taken.insert(s->id);
    // Start after Program; without one in the rundown, as if it stood first.
    int start = 1;
    for (int i = 0; i < m_scenes.size(); ++i)
        if (program && m_scenes[i].id == program->id)
            start = i + 1;
    for (int step = 0; step < m_scenes.size(); ++step) {
        const Scene &s = m_scenes[(start + step) % m_scenes.size()];
        if (!taken.contains(s.id))
            return &s;
    }
    return program;
}

void MainWindow::cutToRow(int row)
{
    if (m_transitionRunning || row < 0 || row >= m_scenes.size())
        return;
    restartIncomingMedia(m_scenes[row]);
    m_programSceneId = m_scenes[row].id;
    syncEngineScenes();
}

void MainWindow::refreshScenePanels(int sourceRow)
{
    const Scene *scene = selectedScene();
    if (!scene) {
        m_sourcesWindow->setScene(QString(), {}, -1);
        return;
    }
    m_effectsDialog->setScene(scene->name, scene->effects);
    const int row = sourceRow >= 0 ? int(scene->sources.size()) - sourceRow - 1 : -1;
    m_sourcesWindow->setScene(scene->name, scene->sources, row);
    m_previewMonitor->setSelected(-1);
    refreshMonitorItems();
}

void MainWindow::selectRow(int row)
{
    m_rundown->setCurrentRow(row);
}

void MainWindow::reloadScenes(qint64 keepId)
{
    m_sourceEdits->flush();
    if (m_saveTimer->isActive())
        saveState();
    if (keepId == 0)
        if (const Scene *s = selectedScene())
            keepId = s->id;
    m_scenes = m_database->loadScenes();
    for (Scene &scene : m_scenes)
        scene.effects = SceneEffects::fromJson(
            QJsonDocument::fromJson(m_database->setting(QStringLiteral("effects/%1").arg(scene.id)).toByteArray())
                .object());
    int row = m_scenes.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i].id == keepId)
            row = i;
    {
        const QSignalBlocker block(m_rundown);
        m_rundown->clear();
        for (const Scene &scene : std::as_const(m_scenes)) {
            auto *item = new QListWidgetItem(scene.name, m_rundown);
            item->setData(kSceneIdRole, scene.id);
        }
        m_rundown->setCurrentRow(row);
    }
    refreshScenePanels(-1);
    syncEngineScenes();
    m_recordings->updateEngineOutputs();
    filterRundown();
    armStudioWarmUp();
}

void MainWindow::syncEngineScenes()
{
    const Scene *preview = selectedScene();
    if (!programScene() && preview)
        m_programSceneId = preview->id;
    const Scene *program = programScene();
    m_recordings->noteProgramScene(m_programSceneId);
    if (preview)
        m_engine->setPreviewScene(*preview);
    if (program)
        m_engine->programCompositor.setScene(*program);
    if (const Scene *second = secondScene())
        m_engine->setLaneScene(1, *second);
    for (int lane = 2; lane <= 3; ++lane)
        if (const Scene *s = laneScene(lane))
            m_engine->setLaneScene(lane, *s);
    m_engine->setThumbnailScenes(m_scenes.mid(0, kThumbnailScenes));
    m_engine->refreshOutputScenes(m_scenes);
    if (m_sceneSender && m_sceneSender->isEnabled())
        m_sceneSender->setScenes(m_scenes.mid(0, kSenderScenes));
    publishCompositorTables();
    updateGridScenes();
    refreshInputs();
    refreshRundownRows();
    refreshMonitorItems();
}

std::shared_ptr<CompositorTables> MainWindow::compositorTables() const
{
    auto tables = std::make_shared<CompositorTables>();
    tables->setScenes(m_scenes);
    tables->graphicsTop = m_overlays->overlayLowerLine(); // scenes' subtitles stand above the overlay's bands
    tables->subtitleLine = m_overlays->subtitleLine();
    installSlideHooks(tables->hooks);
    installGraphicsHooks(tables->hooks, m_context->sharedClock());
    Studio3D::installStudioLayerHooks(tables->hooks, m_context->sharedClock());
    installCameraHooks(tables->hooks);
    return tables;
}

void MainWindow::publishCompositorTables()
{
    const std::shared_ptr<CompositorTables> tables = compositorTables();
    m_engine->setCompositorTables(tables);
    if (m_sceneSender)
        m_sceneSender->setCompositorTables(tables);
}

void MainWindow::refreshRundownRows()
{
    for (int i = 0; i < m_rundown->count() && i < m_scenes.size(); ++i) {
        QListWidgetItem *item = m_rundown->item(i);
        item->setText(m_scenes[i].name);
        item->setData(kOnAirRole, m_scenes[i].id == m_programSceneId);
    }
    refreshSceneViews();
}

bool MainWindow::canTake(const QString &transition)
{
    const Scene *preview = selectedScene();
    const Scene *program = programScene();
    if (m_transitionRunning || !preview || !program || preview->id == program->id)
        return false;
    restartIncomingMedia(*preview);
    m_transitionRunning = true;
    m_incomingSceneId = preview->id;
    m_transitionName = transition;
    const QSet<QString> in = sceneCaptureIds(preview);
    const QSet<QString> out = sceneCaptureIds(program);
    m_incomingOnly = in - out;
    m_outgoingOnly = out - in;
    for (const QString &id : std::as_const(m_incomingOnly))
        m_audio->setKeyValue(id, 0);
    refreshInputs();
    refreshTakeKeys();
    return true;
}

void MainWindow::endTake(bool completed)
{
    if (!m_transitionRunning)
        return;
    m_transitionRunning = false;
    if (completed && findScene(m_scenes, m_incomingSceneId))
        m_programSceneId = m_incomingSceneId;
    m_incomingSceneId = 0;
    m_transitionName.clear();
    m_incomingOnly.clear();
    m_outgoingOnly.clear();
    m_audio->clearKeyValues();
    syncEngineScenes();
    // Every ended take, the T-bar's and a cancelled one too, names what is on air.
    if (const Scene *program = programScene())
        logEvent(LogLevel::Info, QStringLiteral("studio"), tr("Take: %1").arg(program->name));
}

void MainWindow::chooseSecondScene(int row)
{
    m_secondSceneId = (row >= 0 && row < m_scenes.size()) ? m_scenes[row].id : 0;
    m_database->setSetting(QStringLiteral("layout/secondScene"), qlonglong(m_secondSceneId));
    syncEngineScenes();
}

void MainWindow::chooseVideoScene(int lane, int row)
{
    if (lane < 2 || lane > 3)
        return;
    m_videoSceneIds[size_t(lane - 2)] = (row >= 0 && row < m_scenes.size()) ? m_scenes[row].id : 0;
    m_database->setSetting(QStringLiteral("layout/videoScene%1").arg(lane + 1),
                           qlonglong(m_videoSceneIds[size_t(lane - 2)]));
    syncEngineScenes();
}

void MainWindow::onRundownReordered()
{
    QList<qint64> rows;
    for (int i = 0; i < m_rundown->count(); ++i)
        rows.append(m_rundown->item(i)->data(kSceneIdRole).toLongLong());
    QList<qint64> ids;
    for (const Scene &s : std::as_const(m_scenes))
        ids.append(s.id);
    if (rows == ids || rows.contains(0) || rows.size() != ids.size())
        return;
    qint64 keep = 0;
    if (QListWidgetItem *current = m_rundown->currentItem())
        keep = current->data(kSceneIdRole).toLongLong();
    else if (const Scene *s = selectedScene())
        keep = s->id;
    m_database->setSceneOrder(rows);
    logEvent(LogLevel::Info, QStringLiteral("rundown"), QStringLiteral("Scenes reordered by dragging"));
    reloadScenes(keep);
}

void MainWindow::updateGridScenes()
{
    // The grid tiles are drawn only while Screen 2 is open.
    const bool open = !m_workspace->screenKeys().isEmpty() && m_workspace->screenKeys().first()->isChecked();
    m_engine->setGridScenes(open ? m_scenes : QList<Scene>());
}
