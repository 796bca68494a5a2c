#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/effectsdialog.h"
#include "studio/ui/previewwidget.h"
#include "studio/ui/soundtracks.h"
#include "studio/ui/sourceswindow.h"

#include <QJsonDocument>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kSceneIdRole = Qt::UserRole + 42;
constexpr int kOnAirRole = Qt::UserRole + 40;
constexpr double kWide = 16.0 / 9.0;

const Scene *findScene(const QList<Scene> &scenes, qint64 id)
{
    if (id == 0)
        return nullptr;
    for (const Scene &s : scenes)
        if (s.id == id)
            return &s;
    return nullptr;
}

bool isKind(const Source &s, SourceKind kind)
{
    return s.kind == int(kind);
}

} // namespace

QSet<QString> sceneCaptureIds(const Scene *scene)
{
    QSet<QString> ids;
    if (!scene)
        return ids;
    for (const Source &s : scene->sources) {
        if (!s.visible)
            continue;
        const QString id = sourceCaptureId(s);
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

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

QSet<QString> MainWindow::layoutCaptureIds() const
{
    QSet<QString> ids;
    const int frames = videoLayoutFrames(m_videoLayout).count;
    for (int lane = 1; lane < frames; ++lane)
        ids += sceneCaptureIds(laneScene(lane));
    return ids;
}

void MainWindow::cutToRow(int row)
{
    if (m_transitionRunning || row < 0 || row >= m_scenes.size())
        return;
    m_programSceneId = m_scenes[row].id;
    syncEngineScenes();
}

void MainWindow::onSourceDeleteRequested(int index)
{
    const Scene *scene = selectedScene();
    if (!scene || index < 0 || index >= scene->sources.size())
        return;
    m_database->deleteSource(scene->sources[index].id);
    reloadScenes();
    refreshScenePanels(-1);
}

void MainWindow::onSceneAudioChosen(int track, int kind, const QString &path, const QString &name)
{
    const Scene *scene = selectedScene();
    if (!scene)
        return;
    const QList<int> trackSlots = soundTrackSlots(scene->sources, kSceneSoundTracks);
    const int on = (track >= 0 && track < trackSlots.size()) ? trackSlots[track] : -1;
    const QString trackText = QStringLiteral("track:%1").arg(track);
    if (!path.isEmpty() && on < 0) {
        Source s;
        s.kind = kind;
        s.path = path;
        s.name = name;
        s.visible = true;
        s.rect = QRectF(0, 0, 1, 1);
        s.text = trackText;
        m_database->addSource(scene->id, s);
    } else if (!path.isEmpty()) {
        Source s = scene->sources[on];
        s.kind = kind;
        s.path = path;
        s.name = name;
        s.visible = true;
        s.text = trackText;
        m_database->updateSource(s);
    } else if (on >= 0) {
        m_database->deleteSource(scene->sources[on].id);
    }
    logEvent(LogLevel::Info, QStringLiteral("audio"),
             QStringLiteral("Scene %1: sound track %2 %3")
                 .arg(scene->name)
                 .arg(track + 1)
                 .arg(path.isEmpty() ? QStringLiteral("cleared") : name));
    reloadScenes();
    refreshScenePanels(-1);
    m_sourcesWindow->showPage(6);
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

QString safeFileName(const QString &text)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:/\\\\|?*\"\\x00-\\x1f]"));
    QString out = text;
    out.replace(forbidden, QStringLiteral("_"));
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString posText(double x, double y)
{
    return QStringLiteral("%1;%2").arg(x).arg(y);
}

void MainWindow::selectRow(int row)
{
    m_rundown->setCurrentRow(row);
}

void MainWindow::reloadScenes(qint64 keepId)
{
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
    updateEngineOutputs();
}

void MainWindow::syncEngineScenes()
{
    const Scene *preview = selectedScene();
    if (!programScene() && preview)
        m_programSceneId = preview->id;
    const Scene *program = programScene();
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
    refreshInputs();
    refreshRundownRows();
    refreshMonitorItems();
}

void MainWindow::refreshRundownRows()
{
    for (int i = 0; i < m_rundown->count() && i < m_scenes.size(); ++i) {
        QListWidgetItem *item = m_rundown->item(i);
        item->setText(m_scenes[i].name);
        item->setData(kOnAirRole, m_scenes[i].id == m_programSceneId);
    }
}

void MainWindow::setEngineOutputs(const QList<OutputConfig> &outputs)
{
    m_engine->setOutputs(outputs);
    note(QStringLiteral("engine outputs %1").arg(outputs.size()));
}

void MainWindow::updateEngineOutputs()
{
    const QList<qint64> recorded = m_sceneRecordings.keys();
    for (qint64 id : recorded)
        if (!findScene(m_scenes, id))
            stopSceneRecording(id);
    QList<OutputConfig> &sceneOutputs = m_jobOutputs[size_t(OutputJob::SceneRecording)];
    sceneOutputs.clear();
    const int h = m_settings.sceneRecHeight > 0 ? m_settings.sceneRecHeight : m_settings.height;
    for (const Scene &scene : std::as_const(m_scenes)) {
        const auto it = m_sceneRecordings.constFind(scene.id);
        if (it == m_sceneRecordings.constEnd())
            continue;
        OutputConfig c;
        c.kind = OutputConfig::OwnScene;
        c.scene = scene;
        c.encoder = *it;
        c.size = QSize(h * 16 / 9, h);
        sceneOutputs.append(c);
    }
    QList<OutputConfig> all;
    if (!m_closing)
        for (const auto &list : m_jobOutputs)
            all += list;
    setEngineOutputs(all);
}

void MainWindow::refreshInputs()
{
    const Scene *program = programScene();
    const Scene *preview = selectedScene();
    QSet<QString> onAir = sceneCaptureIds(program);
    onAir += layoutCaptureIds();
    if (m_transitionRunning) {
        onAir += sceneCaptureIds(findScene(m_scenes, m_incomingSceneId));
        if (!m_transitionName.isEmpty() && m_transitionName.contains(QLatin1Char(':')))
            onAir.insert(m_transitionName);
    }
    m_hub->setPageSoundSources(onAir);

    QSet<QString> microphones;
    for (const Scene &scene : std::as_const(m_scenes))
        for (const Source &s : scene.sources)
            if (isKind(s, SourceKind::SceneMicrophone) && !s.path.isEmpty())
                microphones.insert(s.path);
    m_audio->setSceneMicrophones(microphones, microphones & onAir);

    QSet<QString> wanted = onAir;
    wanted += sceneCaptureIds(preview);
    for (const Source &s : std::as_const(m_overlays))
        if (s.visible)
            if (const QString id = sourceCaptureId(s); !id.isEmpty())
                wanted.insert(id);
    for (const Scene *outer : {program, preview}) {
        if (!outer)
            continue;
        for (const Source &s : outer->sources)
            if (s.visible && isKind(s, SourceKind::SceneInScene))
                for (const ScenePlace &place : parsePlaces(s.path, kWide, kWide))
                    wanted += sceneCaptureIds(findScene(m_scenes, place.sceneId));
    }
    if (!m_layoutBackgroundVideo.isEmpty())
        wanted.insert(QStringLiteral("video:") + m_layoutBackgroundVideo);
    QSet<QString> recordedPages;
    for (const Scene &scene : std::as_const(m_scenes)) {
        if (!m_settings.recordScenes.contains(scene.id) && !m_sceneRecordings.contains(scene.id))
            continue;
        const QSet<QString> ids = sceneCaptureIds(&scene);
        wanted += ids;
        for (const Source &s : scene.sources)
            if (s.visible && isKind(s, SourceKind::WebPage))
                recordedPages.insert(sourceCaptureId(s));
    }
    for (int i = 0; i < m_scenes.size() && i < kThumbnailScenes; ++i)
        wanted += sceneCaptureIds(&m_scenes[i]);
    for (const auto &list : m_jobOutputs)
        for (const OutputConfig &c : list)
            if (c.kind == OutputConfig::OwnScene)
                wanted += sceneCaptureIds(&c.scene);
    for (const QString &slot : m_stingers)
        if (!slot.isEmpty() && !slot.startsWith(QLatin1String("builtin:")))
            wanted.insert(QStringLiteral("stinger:") + slot);
    for (const Scene &scene : std::as_const(m_scenes))
        for (const Source &s : scene.sources)
            if (isKind(s, SourceKind::WebPage) && !s.path.isEmpty())
                wanted.insert(sourceCaptureId(s));

    QSet<QString> previewPages = recordedPages;
    if (preview)
        for (const Source &s : preview->sources)
            if (s.visible && isKind(s, SourceKind::WebPage))
                previewPages.insert(sourceCaptureId(s));
    m_hub->setWanted(wanted);
    m_hub->setPageDemand(wanted, previewPages, recordedPages);
    m_onAirInputs = onAir;
    m_wantedInputs = wanted;
}

bool MainWindow::canTake(const QString &transition)
{
    const Scene *preview = selectedScene();
    const Scene *program = programScene();
    if (m_transitionRunning || !preview || !program || preview->id == program->id)
        return false;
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
    return true;
}

void MainWindow::endTake()
{
    if (!m_transitionRunning)
        return;
    m_transitionRunning = false;
    if (findScene(m_scenes, m_incomingSceneId))
        m_programSceneId = m_incomingSceneId;
    m_incomingSceneId = 0;
    m_transitionName.clear();
    m_incomingOnly.clear();
    m_outgoingOnly.clear();
    m_audio->clearKeyValues();
    syncEngineScenes();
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

void MainWindow::replaceSelectedSource(int index, const Source &source)
{
    const int row = m_rundown->currentRow();
    if (row < 0 || row >= m_scenes.size() || index < 0 || index >= m_scenes[row].sources.size())
        return;
    Source copy = source;
    if (isKind(copy, SourceKind::Image) && !copy.path.isEmpty())
        copy.path = m_database->importMedia(copy.path);
    m_scenes[row].sources[index] = copy;
    m_database->updateSource(copy);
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

void MainWindow::refreshMonitorItems()
{
    m_subItems.clear();
    QList<QRectF> items;
    QList<QRectF> sub;
    if (const Scene *scene = selectedScene()) {
        for (const Source &s : scene->sources)
            items.append(s.visible ? s.rect : QRectF());
        const int h = m_settings.height;
        const double d = double(h * 16 / 9) / std::max(h, 1);
        for (int i = 0; i < scene->sources.size(); ++i) {
            const Source &s = scene->sources[i];
            if (!isKind(s, SourceKind::SceneInScene) || !s.visible || !s.path.contains(QLatin1Char(',')))
                continue;
            const QRectF r = s.rect;
            const QList<ScenePlace> places = parsePlaces(s.path, r.width() * d / std::max(r.height(), 0.000001), d);
            for (int j = 0; j < places.size(); ++j) {
                const QRectF p = places[j].rect;
                sub.append(QRectF(r.x() + p.x() * r.width(), r.y() + p.y() * r.height(), p.width() * r.width(),
                                  p.height() * r.height()));
                m_subItems.append({i, j});
            }
        }
    }
    const int first = sub.isEmpty() ? -1 : int(items.size());
    items += sub;
    m_previewMonitor->setItems(items, first);
    m_sourcesWindow->monitor()->setItems(items, first);
    QList<QRectF> overlays;
    for (const Source &s : std::as_const(m_overlays))
        overlays.append(s.visible ? s.rect : QRectF());
    m_programMonitor->setItems(overlays, -1);
}

void MainWindow::handToEngineDuringDrag(const Scene &scene)
{
    m_engine->setPreviewScene(scene);
    if (scene.id == m_programSceneId)
        m_engine->programCompositor.setScene(scene);
    if (const Scene *second = secondScene(); second && second->id == scene.id)
        m_engine->laneCompositor(1).setScene(scene);
}

void MainWindow::onPreviewItemMoved(int index, const QRectF &rect, bool finished)
{
    const int row = m_rundown->currentRow();
    if (row < 0 || row >= m_scenes.size() || index < 0)
        return;
    Scene &scene = m_scenes[row];
    const int count = int(scene.sources.size());
    if (index < count) {
        scene.sources[index].rect = rect;
        m_sourcesWindow->setSourceRect(index, rect);
        handToEngineDuringDrag(scene);
        if (finished) {
            m_database->updateSource(scene.sources[index]);
            syncEngineScenes();
        }
        return;
    }
    if (index - count >= m_subItems.size())
        return;
    const auto [i, j] = m_subItems[index - count];
    if (i >= count)
        return;
    Source &source = scene.sources[i];
    const int h = m_settings.height;
    const double d = double(h * 16 / 9) / std::max(h, 1);
    const QRectF sr = source.rect;
    QList<ScenePlace> places = parsePlaces(source.path, sr.width() * d / std::max(sr.height(), 0.000001), d);
    if (j >= places.size() || sr.width() <= 0 || sr.height() <= 0)
        return;
    places[j].rect = QRectF((rect.x() - sr.x()) / sr.width(), (rect.y() - sr.y()) / sr.height(),
                            rect.width() / sr.width(), rect.height() / sr.height());
    places[j].hasRect = true;
    source.path = placesToString(places);
    handToEngineDuringDrag(scene);
    if (finished) {
        m_database->updateSource(source);
        const QString text = source.path;
        syncEngineScenes();
        m_sourcesWindow->setPlacesText(i, text);
    }
}
