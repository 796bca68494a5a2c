// The scene state: the rundown's scenes, Preview, Program and the lanes,
// the takes between them and the engine kept in line with them.
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow_p.h"
#include "studio/ui/widgets/scenerules.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/captions/subtitlepainter.h"
#include "studio/engine/compositor.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/engine/videolayout.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/graphics/studio3d/studiolayer.h"
#include "studio/graphics/titles/graphicshooks.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/scenes/previewvideobar.h"

#include <QJsonDocument>
#include <QListWidget>
#include <QTime>

#include <algorithm>

using namespace mainwindow;

namespace {
constexpr int kCaptureErrorRepeatMs = 600000; // the same text reaches the event log once in 10 minutes
constexpr int kInputMessageMs = 10000;
} // namespace

SceneStateArea::SceneStateArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// Sends the hub's errors and notices to the status line and the input log. Only the event log is
// spared repeats, and only of errors.
void SceneStateArea::logInputMessages()
{
    connect(m_services.hub, &CaptureHub::captureError, this, [this](const QString &message) {
        m_host.showStatus(message, kInputMessageMs);
        m_inputLog.append(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + message);
        // The steady clock: a clock set back cannot silence a repeated error for long.
        const qint64 now = m_services.context->clock().steadyMillis();
        // Counted per exact text from the last logged one: an error at 0 ms is logged, its repeat
        // at 300000 ms is not, and one at 600000 ms is again.
        if (!m_errorLoggedAt.contains(message) || now - m_errorLoggedAt.value(message) >= kCaptureErrorRepeatMs) {
            m_errorLoggedAt.insert(message, now);
            logEvent(LogLevel::Warning, QStringLiteral("input"), message);
        }
    });
    connect(m_services.hub, &CaptureHub::inputNotice, this, [this](const QString &message) {
        m_host.showStatus(message, kInputMessageMs);
        m_inputLog.append(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + message);
        logEvent(LogLevel::Info, QStringLiteral("input"), message);
    });
}

// Only reads the stored choices; nothing reaches the engine until the next syncEngineScenes.
void SceneStateArea::load(Database &db)
{
    m_secondSceneId = db.setting(QStringLiteral("layout/secondScene"), 0).toLongLong();
    // Here lane counts array places 0 and 1, which belong to lanes 2 and 3 and to the keys
    // videoScene3 and videoScene4.
    for (int lane = 0; lane < 2; ++lane)
        m_videoSceneIds[size_t(lane)] = db.setting(QStringLiteral("layout/videoScene%1").arg(lane + 3), 0).toLongLong();
    m_playFromStartOnAir = db.setting(QStringLiteral("video/fromStartOnAir"), true).toBool();
}

void SceneStateArea::setPlayFromStartOnAir(bool on)
{
    m_playFromStartOnAir = on;
    m_services.database->setSetting(QStringLiteral("video/fromStartOnAir"), on);
}

// The first visible video file of the Preview scene; empty without a scene or such a source.
QString SceneStateArea::previewVideoId() const
{
    const Scene *scene = selectedScene();
    if (!scene)
        return {};
    for (const Source &s : scene->sources)
        if (s.visible && s.kind == int(SourceKind::VideoFile))
            return sourceCaptureId(s);
    return {};
}

void SceneStateArea::buildPreviewVideoBar(QWidget *previewMonitor)
{
    m_previewVideoBar = new PreviewVideoBar(m_services.hub, previewMonitor);
    // The bar asks through these callbacks each time, so it follows the selected scene and the
    // setting without being told of changes.
    m_previewVideoBar->videoId = [this] { return previewVideoId(); };
    m_previewVideoBar->fromStart = [this] { return m_playFromStartOnAir; };
    m_previewVideoBar->setFromStart = [this](bool on) { setPlayFromStartOnAir(on); };
}

// The rundown's row indexes m_scenes directly, so both must hold the same scenes in the same
// order. The pointer is good only until m_scenes is loaded again.
const Scene *SceneStateArea::selectedScene() const
{
    const int row = m_rundown->currentRow();
    return (row >= 0 && row < m_scenes.size()) ? &m_scenes[row] : nullptr;
}

// Null while nothing is on air, and also once the scene on air is gone from the list.
const Scene *SceneStateArea::programScene() const
{
    return findScene(m_scenes, m_programSceneId);
}

// Without a chosen scene, or with one since deleted, the second lane follows Preview.
const Scene *SceneStateArea::secondScene() const
{
    if (const Scene *s = findScene(m_scenes, m_secondSceneId))
        return s;
    return selectedScene();
}

// Lane 0 is Program, lane 1 the second scene, lanes 2 and 3 the chosen scenes or else the next
// free ones in the rundown. With A, B, C, D, Program A, Preview B and nothing chosen, lane 2 gets
// C and lane 3 gets D. When every scene is taken, the lane shows Program.
const Scene *SceneStateArea::laneScene(int lane) const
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
    // Lane 3 leaves out what lane 2 shows. The call goes one level deep, as lane 2 never asks for
    // lane 3.
    if (lane == 3)
        if (const Scene *s = laneScene(2))
            taken.insert(s->id);
    // Start after Program; without one in the rundown, as if it stood first.
    int start = 1;
    for (int i = 0; i < m_scenes.size(); ++i)
        if (program && m_scenes[i].id == program->id)
            start = i + 1;
    // The modulo wraps past the end of the rundown, so each scene is tried once.
    for (int step = 0; step < m_scenes.size(); ++step) {
        const Scene &s = m_scenes[(start + step) % m_scenes.size()];
        if (!taken.contains(s.id))
            return &s;
    }
    return program;
}

void SceneStateArea::selectRow(int row)
{
    m_rundown->setCurrentRow(row);
}

// Reads the scenes from the database again, refills the rundown and passes the result on. A keepId
// of 0 keeps the present selection. Every Scene pointer taken before this call is invalid after
// it.
void SceneStateArea::reloadScenes(qint64 keepId)
{
    // Edits still held back must be written first, or the load below would bring back the older
    // sources.
    m_host.flushEdits();
    if (keepId == 0)
        if (const Scene *s = selectedScene())
            keepId = s->id;
    m_scenes = m_services.database->loadScenes();
    // The effects live in a setting per scene id and are joined to the loaded scenes here.
    for (Scene &scene : m_scenes)
        scene.effects = SceneEffects::fromJson(
            QJsonDocument::fromJson(
                m_services.database->setting(QStringLiteral("effects/%1").arg(scene.id)).toByteArray())
                .object());
    // If the scene to keep no longer exists the first row is selected; an empty rundown has no
    // row.
    int row = m_scenes.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_scenes.size(); ++i)
        if (m_scenes[i].id == keepId)
            row = i;
    {
        // Clearing and refilling would signal a string of current rows. With the list silent, the
        // panels and the engine are brought up to date once, below.
        const QSignalBlocker block(m_rundown);
        m_rundown->clear();
        for (const Scene &scene : std::as_const(m_scenes)) {
            auto *item = new QListWidgetItem(scene.name, m_rundown);
            item->setData(kSceneIdRole, scene.id);
        }
        m_rundown->setCurrentRow(row);
    }
    m_host.refreshScenePanels(-1);
    syncEngineScenes();
    m_host.scenesReloaded();
}

// The common end of scene changes: it settles what is on air, then hands Preview, Program, lanes,
// thumbnails, outputs, tables and inputs on from the same m_scenes. Call it after changing an id
// or the list, not before.
void SceneStateArea::syncEngineScenes()
{
    const Scene *preview = selectedScene();
    // With nothing on air the operator's Preview goes on air too; a scene
    // that came by itself changes nothing on air.
    if (!programScene() && preview && preview->id != m_receivedSceneId)
        m_programSceneId = preview->id;
    const Scene *program = programScene();
    m_host.noteProgramScene(m_programSceneId);
    if (preview)
        m_services.engine->setPreviewScene(*preview);
    if (program)
        m_services.engine->programCompositor.setScene(*program);
    if (const Scene *second = secondScene())
        m_services.engine->setLaneScene(1, *second);
    for (int lane = 2; lane <= 3; ++lane)
        if (const Scene *s = laneScene(lane))
            m_services.engine->setLaneScene(lane, *s);
    m_services.engine->setThumbnailScenes(m_scenes.mid(0, kThumbnailScenes));
    m_services.engine->refreshOutputScenes(m_scenes);
    // The sender may be absent, and gets scenes only while it is enabled.
    if (SceneSender *sender = m_host.sceneSender(); sender && sender->isEnabled())
        sender->setScenes(m_scenes.mid(0, kSenderScenes));
    publishCompositorTables();
    updateGridScenes();
    // Comes after the Program id is settled, because the sets of heard and wanted inputs are
    // worked out from it.
    refreshInputs();
    m_host.refreshSceneViews();
}

// The quick path while a layer is dragged: the scene comes from the caller, and nothing is stored,
// reloaded or worked out again for the inputs.
void SceneStateArea::handToEngineDuringDrag(const Scene &scene)
{
    m_services.engine->setPreviewScene(scene);
    if (scene.id == m_programSceneId)
        m_services.engine->programCompositor.setScene(scene);
    if (const Scene *second = secondScene(); second && second->id == scene.id)
        m_services.engine->laneCompositor(1).setScene(scene);
}

// Renders with a compositor of its own, so taking a still leaves the engine's scenes alone.
QImage SceneStateArea::sceneStill(const Scene &scene, const QSize &size, qint64 atMs) const
{
    // Longer than any entrance, so every graphic stands as it does on air.
    constexpr qint64 kOnAirForMs = 60000;
    Compositor compositor(m_services.hub);
    compositor.useVirtualCamera = false;
    compositor.setTables(compositorTables());
    compositor.setScene(scene);
    // For a still at 90000 ms the graphics count as shown since 30000 ms.
    compositor.showGraphicsSince(scene, atMs - kOnAirForMs);
    // The deep copy owns its pixels, independent of the compositor that ends with this call.
    return compositor.render(size, atMs).copy();
}

// Builds a fresh set on each call, so a change is made by publishing a new set and not by editing
// the one in use.
std::shared_ptr<CompositorTables> SceneStateArea::compositorTables() const
{
    auto tables = std::make_shared<CompositorTables>();
    tables->setScenes(m_scenes);
    tables->graphicsTop = m_host.graphicsTop(); // scenes' subtitles stand above the overlay's bands
    tables->subtitleLine = m_host.subtitleLine();
    // Donations are optional. The other callbacks used here must be set, as calling an empty
    // std::function throws.
    if (m_host.donations)
        m_host.donations(tables->donations);
    m_host.installSlideHooks(tables->hooks);
    installGraphicsHooks(tables->hooks, m_services.context->sharedClock());
    Studio3D::installStudioLayerHooks(tables->hooks, m_services.context->sharedClock());
    m_host.installCameraHooks(tables->hooks);
    tables->hooks.paintSubtitle = paintSubtitle;
    return tables;
}

void SceneStateArea::publishCompositorTables()
{
    // Engine and sender share this one set, so both draw from the same scenes and hooks.
    const std::shared_ptr<CompositorTables> tables = compositorTables();
    m_services.engine->setCompositorTables(tables);
    if (SceneSender *sender = m_host.sceneSender())
        sender->setCompositorTables(tables);
}

void SceneStateArea::chooseSecondScene(int row)
{
    // A row outside the list stores 0, and the lane goes back to following Preview.
    m_secondSceneId = (row >= 0 && row < m_scenes.size()) ? m_scenes[row].id : 0;
    m_services.database->setSetting(QStringLiteral("layout/secondScene"), qlonglong(m_secondSceneId));
    syncEngineScenes();
}

void SceneStateArea::chooseVideoScene(int lane, int row)
{
    if (lane < 2 || lane > 3)
        return;
    // Lane 2 is kept at index 0 and stored as layout/videoScene3, matching the keys load reads.
    m_videoSceneIds[size_t(lane - 2)] = (row >= 0 && row < m_scenes.size()) ? m_scenes[row].id : 0;
    m_services.database->setSetting(QStringLiteral("layout/videoScene%1").arg(lane + 1),
                                    qlonglong(m_videoSceneIds[size_t(lane - 2)]));
    syncEngineScenes();
}

// The list has already moved its items while m_scenes still has the old order. The new order is
// stored and then everything is loaded again from the database.
void SceneStateArea::onRundownReordered()
{
    QList<qint64> rows;
    for (int i = 0; i < m_rundown->count(); ++i)
        rows.append(m_rundown->item(i)->data(kSceneIdRole).toLongLong());
    QList<qint64> ids;
    for (const Scene &s : std::as_const(m_scenes))
        ids.append(s.id);
    // Stops when nothing moved, and also when an item has no id or the counts differ, so an
    // incomplete list is never stored as the order.
    if (rows == ids || rows.contains(0) || rows.size() != ids.size())
        return;
    qint64 keep = 0;
    // The id is taken from the item itself, since the current row would point at another scene in
    // the old m_scenes.
    if (QListWidgetItem *current = m_rundown->currentItem())
        keep = current->data(kSceneIdRole).toLongLong();
    else if (const Scene *s = selectedScene())
        keep = s->id;
    m_services.database->setSceneOrder(rows);
    logEvent(LogLevel::Info, QStringLiteral("rundown"), QStringLiteral("Scenes reordered by dragging"));
    reloadScenes(keep);
}

void SceneStateArea::updateGridScenes()
{
    // The grid tiles are drawn only while Screen 2 is open.
    const bool open = m_host.multiviewOpen();
    // An empty list clears the grid's scenes while Screen 2 is closed.
    m_services.engine->setGridScenes(open ? m_scenes : QList<Scene>());
}

// The inputs of the visible layers only, each once; a null scene gives an empty set, which lets
// callers pass programScene without a check.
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

// The inputs of scenes shown inside this one, by a scene layer or a 3D studio. It goes one level
// deep: if A shows B and B shows C, the result for A has B's own inputs and not C's.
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
    // A scene that shows itself adds nothing here; its own inputs are counted by sceneCaptureIds.
    shown.remove(scene->id);
    for (const Scene &other : scenes)
        if (shown.contains(other.id))
            ids += sceneCaptureIds(&other);
    return ids;
}

QSet<QString> SceneStateArea::layoutCaptureIds() const
{
    QSet<QString> ids;
    // Lane 0 is Program and is counted by the caller, so a layout of three frames adds lanes 1 and
    // 2.
    const int frames = videoLayoutFrames(m_host.videoLayout()).count;
    for (int lane = 1; lane < frames; ++lane)
        ids += sceneCaptureIds(laneScene(lane));
    return ids;
}

// Works out which inputs are on air, heard and wanted, then tells the hub and the audio. onAir is
// the base; heard adds what sounds along with Program, and wanted adds what must be open for
// Preview, thumbnails, recordings, outputs and stingers. Run it again whenever one of these
// changes.
void SceneStateArea::refreshInputs()
{
    const Scene *program = programScene();
    const Scene *preview = selectedScene();
    QSet<QString> onAir = sceneCaptureIds(program);
    onAir += layoutCaptureIds();
    // The playout's clip is on air over Program; the next rundown clip opens ahead of time.
    if (const QString clip = m_host.playoutClip(); !clip.isEmpty())
        onAir.insert(clip);
    if (const QString intro = m_host.introClip(); !intro.isEmpty())
        onAir.insert(intro);
    // During a take the incoming scene counts as on air beside the outgoing one, so both can be
    // heard while they cross.
    if (m_transitionRunning) {
        onAir += sceneCaptureIds(findScene(m_scenes, m_incomingSceneId));
        if (!m_transitionName.isEmpty() && m_transitionName.contains(QLatin1Char(':')))
            onAir.insert(m_transitionName);
    }
    // Whatever the studio opens is heard on the programme only while it is on
    // air: Preview, the scene bank, recordings of other scenes, the playout's
    // next clip, a stinger or a replay angle opened ahead are silent there, and
    // a source stops being heard as it leaves.
    QSet<QString> heard = onAir + nestedSceneInputs(program, m_scenes);
    for (const Source &s : m_host.overlaySources())
        if (s.visible)
            heard.insert(sourceCaptureId(s));
    // The layout's background is heard only when the layout has more than one frame, though it is
    // kept open below in either case.
    if (const QString video = m_host.layoutBackgroundSource();
        !video.isEmpty() && videoLayoutFrames(m_host.videoLayout()).count > 1)
        heard.insert(video);
    m_services.hub->setPageSoundSources(heard);

    QSet<QString> wanted = onAir;
    if (const QString next = m_host.playoutNextClip(); !next.isEmpty())
        wanted.insert(next);
    wanted += sceneCaptureIds(preview);
    wanted += m_host.replayAngleInputs();
    wanted += m_host.introClips();
    if (const QString page = m_host.pageControlSource(); !page.isEmpty())
        wanted.insert(page);
    for (const Source &s : m_host.overlaySources())
        if (s.visible)
            if (const QString id = sourceCaptureId(s); !id.isEmpty())
                wanted.insert(id);
    // Either scene may be null here; nestedSceneInputs then returns an empty set.
    for (const Scene *outer : {program, preview})
        wanted += nestedSceneInputs(outer, m_scenes);
    if (const QString video = m_host.layoutBackgroundSource(); !video.isEmpty())
        wanted.insert(video);
    // With the multiview on Screen 2 every scene is drawn.
    const bool multiview = m_host.multiviewOpen();
    QSet<QString> recordedPages;
    for (const Scene &scene : std::as_const(m_scenes)) {
        if (multiview)
            wanted += sceneCaptureIds(&scene);
        // A scene counts when it is set to be recorded or is being recorded at this moment.
        if (!m_host.storedSettings().recordScenes.contains(scene.id) && !m_host.sceneRecording(scene.id))
            continue;
        const QSet<QString> ids = sceneCaptureIds(&scene);
        wanted += ids;
        for (const Source &s : scene.sources)
            if (s.visible && isKind(s, SourceKind::WebPage))
                recordedPages.insert(sourceCaptureId(s));
    }
    // The same first scenes that syncEngineScenes gives the engine as thumbnails, so their inputs
    // are open.
    for (int i = 0; i < m_scenes.size() && i < kThumbnailScenes; ++i)
        wanted += sceneCaptureIds(&m_scenes[i]);
    for (const OutputConfig &c : m_host.jobOutputs())
        if (c.kind == OutputConfig::OwnScene)
            wanted += sceneCaptureIds(&c.scene);
    // Built-in stingers need no input. A slot holding clip.mp4 is wanted as stinger:clip.mp4.
    for (const QString &slot : m_host.stingers())
        if (!slot.isEmpty() && !slot.startsWith(QLatin1String("builtin:")))
            wanted.insert(QStringLiteral("stinger:") + slot);
    // Web pages keep running in every scene, switched on or off, so that one
    // switched on shows its page at once.
    for (const Scene &scene : std::as_const(m_scenes))
        for (const Source &s : scene.sources)
            if (isKind(s, SourceKind::WebPage) && !s.path.isEmpty())
                wanted.insert(sourceCaptureId(s));

    // Visible pages of Preview and of recorded scenes form a set of their own, handed to the hub
    // beside the wanted inputs.
    QSet<QString> previewPages = recordedPages;
    if (preview)
        for (const Source &s : preview->sources)
            if (s.visible && isKind(s, SourceKind::WebPage))
                previewPages.insert(sourceCaptureId(s));
    // The gate also covers sources of every scene that are hidden or not wanted now, so it has an
    // answer for each of them before they open.
    QSet<QString> opened = wanted;
    for (const Scene &scene : std::as_const(m_scenes))
        for (const Source &s : scene.sources)
            if (const QString id = sourceCaptureId(s); !id.isEmpty())
                opened.insert(id);
    opened.remove(QString());
    // The second set is the part of the first that may sound. With opened cam, mic and clip, and
    // heard cam and clip, the mic stays silent.
    m_services.audio->setProgramGate(opened, opened & heard);
    m_services.hub->setWanted(wanted);
    m_services.hub->setPageDemand(wanted, previewPages);

    // Stored before the mixer is rebuilt, so that a reader of these sets during the rebuild gets
    // the new ones.
    m_onAirInputs = onAir;
    m_wantedInputs = wanted;
    m_host.rebuildMixer();
}

// Winds the incoming scene's video and sound files to the start. It must run before the Program id
// changes, since it compares with what is on air now.
void SceneStateArea::restartIncomingMedia(const Scene &incoming)
{
    const Scene *program = programScene();
    if (!m_playFromStartOnAir || (program && program->id == incoming.id))
        return;
    // What both scenes show plays on without a jump.
    const QSet<QString> running = sceneCaptureIds(program);
    for (const Source &s : incoming.sources) {
        if (!s.visible || (s.kind != int(SourceKind::VideoFile) && s.kind != int(SourceKind::SoundFile)))
            continue;
        const QString id = sourceCaptureId(s);
        // Skips files already playing in Program and those the hub does not have present.
        if (running.contains(id) || !m_services.hub->videoState(id).present)
            continue;
        m_services.hub->seekVideo(id, 0);
        m_services.hub->playVideo(id);
    }
}

// Does more than test: on true the take has begun, its media are wound back and its sets are
// filled. The caller then runs the transition, and endTake must close it, as takes and cuts are
// refused until then.
bool SceneStateArea::canTake(const QString &transition)
{
    const Scene *preview = selectedScene();
    const Scene *program = programScene();
    // With nothing on air a take comes in from black: a scene that waits in
    // Preview goes on air by the operator's take as by a cut.
    if (m_transitionRunning || !preview || (program && preview->id == program->id))
        return false;
    restartIncomingMedia(*preview);
    m_transitionRunning = true;
    m_incomingSceneId = preview->id;
    m_transitionName = transition;
    const QSet<QString> in = sceneCaptureIds(preview);
    const QSet<QString> out = sceneCaptureIds(program);
    // Inputs in both scenes belong to neither set and keep their level. Incoming cam and clip over
    // outgoing cam and mic give clip as incoming only and mic as outgoing only.
    m_incomingOnly = in - out;
    m_outgoingOnly = out - in;
    // Silenced before refreshInputs lets the incoming inputs through the gate; otherwise they
    // could sound at full level before the fade starts.
    for (const QString &id : std::as_const(m_incomingOnly))
        m_services.audio->setKeyValue(id, 0);
    refreshInputs();
    m_host.refreshTakeKeys();
    return true;
}

// Ends a take that finished or was cancelled; a second call does nothing. Only a completed take
// moves Program to the incoming scene.
void SceneStateArea::endTake(bool completed)
{
    if (!m_transitionRunning)
        return;
    m_transitionRunning = false;
    // The incoming scene may have been deleted during the transition; Program then keeps its id.
    if (completed && findScene(m_scenes, m_incomingSceneId))
        m_programSceneId = m_incomingSceneId;
    m_incomingSceneId = 0;
    m_transitionName.clear();
    m_incomingOnly.clear();
    m_outgoingOnly.clear();
    // Removes the fade's levels, so a cancelled take does not leave inputs half faded.
    m_services.audio->clearKeyValues();
    // The take's state is already cleared, so the inputs worked out here no longer count the
    // incoming scene as on air by itself.
    syncEngineScenes();
    // Every ended take, the T-bar's and a cancelled one too, names what is on air.
    if (const Scene *program = programScene())
        logEvent(LogLevel::Info, QStringLiteral("studio"), tr("Take: %1").arg(program->name));
}

qint64 SceneStateArea::addScene(const QString &name)
{
    const qint64 id = m_services.database->addScene(name);
    // An id of 0 or less adds nothing to the rundown and goes back to the caller as it is.
    if (id > 0)
        reloadScenes(id);
    return id;
}

void SceneStateArea::receiveScene(qint64 sceneId)
{
    // Set before the reload, because syncEngineScenes runs inside it and uses this id to keep the
    // scene from going on air by itself.
    m_receivedSceneId = sceneId;
    reloadScenes(sceneId);
}

void SceneStateArea::addSourceToSelected(const Source &source)
{
    const Scene *scene = selectedScene();
    if (!scene)
        return;
    m_services.database->addSource(scene->id, source);
    // The 0 keeps the same scene selected. The scene pointer above must not be used after this.
    reloadScenes(0);
}

void SceneStateArea::storeSource(const Source &source)
{
    m_services.database->updateSource(source);
    reloadScenes(0);
}

void SceneStateArea::cutToRow(int row)
{
    if (m_transitionRunning || row < 0 || row >= m_scenes.size())
        return;
    // Before the Program id changes, or the scene would look as if it were on air already and its
    // files would not be wound back.
    restartIncomingMedia(m_scenes[row]);
    m_programSceneId = m_scenes[row].id;
    syncEngineScenes();
}

// Starts a timed transition to Preview; false means no take was begun.
bool SceneStateArea::takeWithTransition(int kind, int durationMs, int stingerSlot)
{
    const Scene *preview = selectedScene();
    if (!preview || !canTake(preview->name))
        return false;
    // Only a stinger in slot 0 or 1 has a style; other kinds and slots pass an empty one.
    const QString style = kind == int(ActiveTransition::Kind::Stinger) && stingerSlot >= 0 && stingerSlot < 2
        ? m_host.stingers()[size_t(stingerSlot)]
        : QString();
    // A duration of 0 or less becomes 1 ms.
    m_services.engine->startTransition(kind, std::max(1, durationMs), *preview, style, 0);
    return true;
}

bool SceneStateArea::cutToProgram()
{
    const Scene *preview = selectedScene();
    const Scene *program = programScene();
    if (m_transitionRunning || !preview || (program && program->id == preview->id))
        return false;
    // The name is copied first, since the cut runs the host's callbacks and the pointer holds only
    // while m_scenes is unchanged.
    const QString name = preview->name;
    cutToRow(m_rundown->currentRow());
    logEvent(LogLevel::Info, QStringLiteral("studio"), tr("Cut: %1").arg(name));
    return true;
}

// Crosses the sound of the take: at a mix of 0.25 the incoming inputs stand at 0.25 and the
// outgoing ones at 0.75. Outside a take both sets are empty and nothing changes.
void SceneStateArea::fadeTakeSound(double audioMix)
{
    for (const QString &id : std::as_const(m_incomingOnly))
        m_services.audio->setKeyValue(id, float(audioMix));
    for (const QString &id : std::as_const(m_outgoingOnly))
        m_services.audio->setKeyValue(id, float(1 - audioMix));
}
