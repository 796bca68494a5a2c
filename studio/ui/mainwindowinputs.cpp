#include "studio/ui/mainwindow.h"
#include "studio/ui/overlaysarea.h"
#include "studio/ui/playoutwindow.h"
#include "studio/ui/mainwindow_p.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/sources/browsercontrolwindow.h"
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

QSet<QString> nestedSceneInputs(const Scene *scene, const QList<Scene> &scenes)
{
    QSet<QString> ids;
    if (!scene)
        return ids;
    QSet<qint64> shown;
    for (const Source &s : scene->sources) {
        if (!s.visible)
            continue;
        if (isKind(s, SourceKind::SceneInScene)) {
            for (const ScenePlace &place : parsePlaces(s.path, kWide, kWide))
                shown.insert(place.sceneId);
        } else if (isKind(s, SourceKind::Studio3D)) {
            const Studio3D::Setup setup = Studio3D::readSetup(s.text);
            for (const qint64 id : setup.screens)
                shown.insert(id);
            for (const Studio3D::Panel &panel : setup.panels)
                if (panel.shown)
                    shown.insert(panel.scene);
        }
    }
    shown.remove(scene->id);
    for (const Scene &other : scenes)
        if (shown.contains(other.id))
            ids += sceneCaptureIds(&other);
    return ids;
}

QSet<QString> MainWindow::layoutCaptureIds() const
{
    QSet<QString> ids;
    const int frames = videoLayoutFrames(m_videoLayout).count;
    for (int lane = 1; lane < frames; ++lane)
        ids += sceneCaptureIds(laneScene(lane));
    return ids;
}

void MainWindow::refreshInputs()
{
    const Scene *program = programScene();
    const Scene *preview = selectedScene();
    QSet<QString> onAir = sceneCaptureIds(program);
    onAir += layoutCaptureIds();
    // The playout's clip is on air over Program; the next rundown clip opens ahead of time.
    if (m_playoutWindow)
        if (const QString clip = m_playoutWindow->currentSource(); !clip.isEmpty())
            onAir.insert(clip);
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
    if (m_playoutWindow)
        if (const QString next = m_playoutWindow->nextClip(); !next.isEmpty())
            wanted.insert(next);
    wanted += sceneCaptureIds(preview);
    wanted += replayAngleInputs();
    if (m_pageControl && m_pageControl->isVisible() && !m_pageControl->sourceId().isEmpty())
        wanted.insert(m_pageControl->sourceId());
    for (const Source &s : m_overlays->overlaySources())
        if (s.visible)
            if (const QString id = sourceCaptureId(s); !id.isEmpty())
                wanted.insert(id);
    for (const Scene *outer : {program, preview})
        wanted += nestedSceneInputs(outer, m_scenes);
    if (!m_layoutBackgroundVideo.isEmpty())
        wanted.insert(QStringLiteral("video:") + m_layoutBackgroundVideo);
    // With the multiview on Screen 2 every scene is drawn.
    const bool multiview = !m_workspace->screenKeys().isEmpty() && m_workspace->screenKeys().first()->isChecked();
    QSet<QString> recordedPages;
    for (const Scene &scene : std::as_const(m_scenes)) {
        if (multiview)
            wanted += sceneCaptureIds(&scene);
        if (!m_settings.recordScenes.contains(scene.id) && !m_recordings->sceneRecording(scene.id))
            continue;
        const QSet<QString> ids = sceneCaptureIds(&scene);
        wanted += ids;
        for (const Source &s : scene.sources)
            if (s.visible && isKind(s, SourceKind::WebPage))
                recordedPages.insert(sourceCaptureId(s));
    }
    for (int i = 0; i < m_scenes.size() && i < kThumbnailScenes; ++i)
        wanted += sceneCaptureIds(&m_scenes[i]);
    for (int job = 0; job < RecordingsArea::kOutputJobs; ++job)
        for (const OutputConfig &c : m_recordings->jobOutputs(RecordingsArea::OutputJob(job)))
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
    m_soundDesk->rebuildMixer();
}
