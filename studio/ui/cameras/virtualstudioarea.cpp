/*
 * Keeps the drawn studio sets in step between the rundown's scenes, the studio window, the engine
 * and the database. Scenes belong to one set when the JSON in their VirtualStudio sources carries
 * the same studio name, so lookups walk the scenes and parse that path. New shots are written to
 * the database first and then reloaded into the rundown. Edits go the other way: the scenes in
 * memory change, the engine is synced, and the changed sources wait in a pending map until a timer
 * stores them. That timer and the window's signals are set up when openVirtualStudio first builds
 * the window.
 */
#include "studio/ui/cameras/virtualstudioarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/virtualset.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "studio/ui/content/chromakeywindow.h"

#include <QTimer>

namespace {

// Edits of a drawn studio reach the engine at once and the database this long after the last one.
constexpr qint64 kStudioStoreMs = 300;
// The store happens at the first poll at or after the due time, so it can come about one interval
// later than kStudioStoreMs asks.
constexpr int kStudioStorePollMs = 50;
constexpr int kStudioMadeMessageMs = 8000;

// The drawn set of a scene, when it holds one.
const Source *studioLayer(const Scene &scene)
{
    // The first match stands for the whole scene, which may hold a second VirtualStudio source for
    // the desk. The pointer leads into the scene's own list, so it must not be kept once that list
    // changes.
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::VirtualStudio))
            return &s;
    return nullptr;
}

} // namespace

// Finds the name that a further shot of the set should share, from the first scene that already
// shows the set; the fallback serves when no scene does.
QString shotBaseName(const QList<Scene> &scenes, const VirtualSet &set, const QString &fallback)
{
    for (const Scene &scene : scenes) {
        const Source *first = studioLayer(scene);
        if (!first || VirtualSet::fromJson(first->path).studio != set.studio)
            continue;
        // The last separator is the one that counts, so a set name may hold one itself: "News -
        // Late - Wide" gives "News - Late". A name without a separator, or with it at the very
        // start, is kept whole.
        const qsizetype cut = scene.name.lastIndexOf(QStringLiteral(" - "));
        return cut > 0 ? scene.name.left(cut) : scene.name;
    }
    return fallback;
}

VirtualStudioArea::VirtualStudioArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// An empty result means that the scene holds no drawn set.
QString VirtualStudioArea::setNameOf(const Scene &scene)
{
    const Source *layer = studioLayer(scene);
    return layer ? VirtualSet::fromJson(layer->path).studio : QString();
}

VirtualStudioWindow *VirtualStudioArea::openVirtualStudio(qint64 sceneId)
{
    // The window is built once and then reused, so the connections and the store timer are not
    // doubled when it is opened again.
    if (!m_virtualStudioWindow) {
        m_virtualStudioWindow = new VirtualStudioWindow(m_services.window);
        wireVirtualStudioWindow();
        connect(m_virtualStudioWindow, &VirtualStudioWindow::createRequested, this,
                &VirtualStudioArea::createVirtualStudio);
        connect(m_virtualStudioWindow, &VirtualStudioWindow::changed, this, &VirtualStudioArea::changeVirtualStudio);
        connect(m_virtualStudioWindow, &VirtualStudioWindow::addShotRequested, this,
                &VirtualStudioArea::onAddShotRequested);
        auto *store = new QTimer(this);
        store->setInterval(kStudioStorePollMs);
        connect(store, &QTimer::timeout, this, [this] {
            // A negative due time means that nothing is waiting. The steady clock is the one
            // changeVirtualStudio sets the due time from, so the two readings can be compared.
            if (m_studioStoreDueMs >= 0 && m_services.context->clock().steadyMillis() >= m_studioStoreDueMs)
                storeStudioEdits();
        });
        store->start();
    }
    const Scene *scene = nullptr;
    for (const Scene &s : m_host.scenes())
        if (s.id == sceneId)
            scene = &s;
    const Source *layer = scene ? studioLayer(*scene) : nullptr;
    // An unknown scene id and a scene without a drawn set both end here, which newVirtualStudioSet
    // relies on.
    if (!layer) {
        m_virtualStudioWindow->newSet();
    } else {
        const VirtualSet set = VirtualSet::fromJson(layer->path);
        QList<int> shots;
        QString camera, key;
        bool cameraMet = false;
        // Gathers the set's state from all its scenes: each shot once, in rundown order, and the
        // camera and key of the first camera source met. The flag rather than an empty path marks
        // that camera as found, so a first camera with no path still counts.
        for (const Scene &s : m_host.scenes()) {
            const Source *other = studioLayer(s);
            if (!other || VirtualSet::fromJson(other->path).studio != set.studio)
                continue;
            for (const Source &src : s.sources) {
                if (src.kind == int(SourceKind::VirtualStudio)) {
                    // The desk in front (layer 1) is the same shot again.
                    const VirtualSet shown = VirtualSet::fromJson(src.path);
                    if (shown.layer == 0 && !shots.contains(shown.shot))
                        shots.append(shown.shot);
                } else if (src.kind == int(SourceKind::Camera) && !cameraMet) {
                    cameraMet = true;
                    camera = src.path;
                    key = src.text;
                }
            }
        }
        m_virtualStudioWindow->openStudio(set, camera, key, shots);
    }
    m_host.openToolWindow(m_virtualStudioWindow);
    return m_virtualStudioWindow;
}

void VirtualStudioArea::newVirtualStudioSet()
{
    // No scene has the id 0: the window opens on a new default set.
    openVirtualStudio(0);
}

void VirtualStudioArea::wireVirtualStudioWindow()
{
    connect(m_virtualStudioWindow, &VirtualStudioWindow::shotShown, this, &VirtualStudioArea::selectStudioShotScene);
    connect(m_virtualStudioWindow, &VirtualStudioWindow::studio3DRequested, this,
            &VirtualStudioArea::studio3DRequested);
    connect(m_virtualStudioWindow, &VirtualStudioWindow::keySettingsRequested, this,
            &VirtualStudioArea::openStudioKeySettings);
    if (m_services.engine)
        connect(m_services.engine, &LiveEngine::previewFrameReady, this, &VirtualStudioArea::showStudioPreviewPicture);
}

void VirtualStudioArea::showStudioPreviewPicture(const QImage &picture)
{
    // Only a set already in the rundown, on Preview at the shot the window shows, gets the live picture.
    VirtualStudioWindow *studio = m_virtualStudioWindow;
    if (!studio || !studio->isVisible() || studio->creating())
        return;
    const Scene *preview = m_host.selectedScene();
    if (!preview || setNameOf(*preview) != studio->set().studio)
        return;
    for (const Source &s : preview->sources)
        if (s.kind == int(SourceKind::VirtualStudio) && VirtualSet::fromJson(s.path).shot == studio->currentShot()) {
            studio->setPicture(picture);
            return;
        }
}

void VirtualStudioArea::openStudioKeySettings(const QString &camera, const QString &key)
{
    // Reached through the studio window's own signal, so that window exists by now and can be
    // given to the key window and connected to it.
    if (!m_studioKeyWindow) {
        m_studioKeyWindow = new ChromaKeyWindow(m_services.hub, m_virtualStudioWindow);
        // The studio takes the edited key, switched on, for its set.
        connect(m_studioKeyWindow, &ChromaKeyWindow::keyEdited, m_virtualStudioWindow, &VirtualStudioWindow::setKey);
    }
    // A temporary source that only carries the camera and key into the editor; it belongs to no
    // scene. The edited key comes back through the connection to setKey.
    Source presenter;
    presenter.kind = int(SourceKind::Camera);
    presenter.name = tr("Presenter");
    presenter.path = camera;
    presenter.text = key;
    m_studioKeyWindow->editKey(presenter);
    m_host.openToolWindow(m_studioKeyWindow);
}

void VirtualStudioArea::openVirtualStudioSet(const QString &studio)
{
    // Scenes without a drawn set also give an empty name in setNameOf, so an empty name would
    // match the first of those.
    if (studio.isEmpty())
        return;
    qint64 firstScene = 0;
    for (const Scene &scene : m_host.scenes())
        if (setNameOf(scene) == studio) {
            firstScene = scene.id;
            break;
        }
    // Going on with 0 would open the window on a new default set instead.
    if (firstScene == 0)
        return; // no scene uses that set
    // Opening comes first because it loads the set that currentShot is then asked about. Preview
    // is moved only when it shows another set or none; a scene of this set stays selected,
    // whichever shot it has.
    VirtualStudioWindow *window = openVirtualStudio(firstScene);
    const Scene *preview = m_host.selectedScene();
    if (!preview || setNameOf(*preview) != studio)
        selectStudioShotScene(studio, window->currentShot());
}

// Selects the first row that shows this shot of the set; without a match the selection stays as it
// is.
void VirtualStudioArea::selectStudioShotScene(const QString &studio, int shot)
{
    const QList<Scene> &scenes = m_host.scenes();
    for (int row = 0; row < scenes.size(); ++row)
        for (const Source &s : scenes.at(row).sources) {
            if (s.kind != int(SourceKind::VirtualStudio))
                continue;
            const VirtualSet set = VirtualSet::fromJson(s.path);
            if (set.studio == studio && set.shot == shot) {
                m_host.selectRow(row);
                return;
            }
        }
}

// Writes one shot as a scene of its own and returns its id, or 0 after telling the operator. The
// host's scenes are not touched, so the caller has to reload them.
qint64 VirtualStudioArea::addVirtualStudioShot(const QString &setName, const VirtualSet &set, const QString &cameraPath,
                                               const QString &keyText, int shot)
{
    Database *db = m_services.database;
    // The " - " here is the separator that shotBaseName cuts at; the two must stay the same. Both
    // arguments go into one arg call, so a "%2" inside the set name is not taken for a
    // placeholder.
    const qint64 sceneId = db->addScene(QStringLiteral("%1 - %2").arg(setName, VirtualSet::shotName(shot)));
    if (sceneId <= 0) {
        m_host.tell(true, tr("Virtual studio"), tr("The scene for %1 could not be made.").arg(setName));
        return 0;
    }
    Source studio;
    studio.kind = int(SourceKind::VirtualStudio);
    studio.name = tr("Studio");
    // Sources are added from back to front: the set as layer 0, the presenter, then the desk as
    // layer 1 if the set has one.
    studio.path = set.forLayer(0, shot).toJson();
    db->addSource(sceneId, studio);
    Source presenter;
    presenter.kind = int(SourceKind::Camera);
    presenter.name = tr("Presenter");
    presenter.path = cameraPath;
    presenter.text = keyText;
    presenter.rect = set.presenterRect(shot);
    db->addSource(sceneId, presenter);
    if (set.hasDesk()) {
        Source front = studio;
        front.name = tr("Studio, in front");
        front.path = set.forLayer(1, shot).toJson();
        db->addSource(sceneId, front);
    }
    return sceneId;
}

qint64 VirtualStudioArea::onAddShotRequested(const VirtualSet &set, const QString &camera, const QString &key, int shot)
{
    const qint64 id = addVirtualStudioShot(shotBaseName(m_host.scenes(), set, tr("Studio")), set, camera, key, shot);
    if (id > 0)
        m_host.reloadScenes(id);
    return id;
}

void VirtualStudioArea::createVirtualStudio(const QString &name, const VirtualSet &set, const QString &camera,
                                            const QString &key, const QList<int> &shots)
{
    qint64 first = 0;
    int made = 0;
    // With three shots asked for and the second refused, the first scene stays, made is 1, and the
    // rundown is reloaded with that one shot.
    for (int shot : shots) {
        // A shot the database refuses ends the set; addVirtualStudioShot has said why.
        const qint64 scene = addVirtualStudioShot(name, set, camera, key, shot);
        if (scene <= 0)
            break;
        ++made;
        if (!first)
            first = scene;
    }
    if (!first)
        return;
    m_host.reloadScenes(first);
    m_host.refreshScenePanels(-1);
    m_host.showStatus(tr("The studio is in the rundown: %1 shots.").arg(made), kStudioMadeMessageMs);
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             QStringLiteral("Virtual studio %1 made with %2 shots").arg(name).arg(made));
}

// Applies one edit to every scene whose set has the same studio name. Each scene keeps its own
// shot and each drawn source its own layer; the rest of the set comes from the window.
void VirtualStudioArea::changeVirtualStudio(const VirtualSet &set, const QString &camera, const QString &key)
{
    bool touched = false;
    for (Scene &scene : m_host.editScenes()) {
        const Source *layer = studioLayer(scene);
        if (!layer)
            continue;
        // Parsed before the loop below, which overwrites the path that layer points to.
        const VirtualSet own = VirtualSet::fromJson(layer->path);
        if (own.studio != set.studio)
            continue;
        bool presenterDone = false;
        // Only the first camera takes the presenter's camera, key and place; further cameras and
        // other kinds of source are left alone.
        for (Source &s : scene.sources) {
            if (s.kind == int(SourceKind::VirtualStudio)) {
                s.path = set.forLayer(VirtualSet::fromJson(s.path).layer, own.shot).toJson();
            } else if (s.kind == int(SourceKind::Camera) && !presenterDone) {
                s.path = camera;
                s.text = key;
                s.rect = set.presenterRect(own.shot);
                presenterDone = true;
            } else {
                continue;
            }
            // Keyed by source id, so a later edit replaces the waiting one and a long drag still
            // leaves one entry for each source.
            m_pendingStudioSources.insert(s.id, s);
            touched = true;
        }
    }
    if (!touched)
        return;
    // On air at once; stored once the burst of edits has settled, in one transaction.
    m_host.syncEngineScenes();
    // Each edit moves the due time on: edits at 1000 and 1200 ms make it 1300, then 1500, and one
    // store covers both.
    m_studioStoreDueMs = m_services.context->clock().steadyMillis() + kStudioStoreMs;
}

void VirtualStudioArea::storeStudioEdits()
{
    // Clearing the due time keeps the next poll from storing again; the next edit sets it anew.
    m_studioStoreDueMs = -1;
    const QList<Source> sources = m_pendingStudioSources.values();
    m_pendingStudioSources.clear();
    m_services.database->updateSources(sources);
}
