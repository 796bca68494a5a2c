/*
 * Connects the 3D studio window with the stored scenes: it makes, changes and finds scenes that
 * hold a 3D studio source, and draws their models once ahead of use. The window reaches all this
 * through callbacks set when it is created. Scene changes are written to the database, and the
 * host then reloads its list from there. Two settings per scene, a list of child ids and a made
 * mark, tie scenes into families. Methods that add a scene first ask the host whether the studio
 * may be changed.
 */
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/shell/mainwindow_p.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/compositor.h"
#include "studio/engine/compositorhooks.h"
#include "studio/graphics/studio3d/gpu.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/graphics/studio3d/slides.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/graphics/studio3d/view.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/studio3dwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace {

const QString kArea = QStringLiteral("studio3d");

// The rectangle is in fractions, so 0, 0, 1, 1 fills the picture. The id is not set here; a caller
// that goes on working with the record fills it in from addSource.
Source wholePicture(SourceKind kind, const QString &name, const QString &path, const QString &text = QString())
{
    Source s;
    s.kind = int(kind);
    s.name = name;
    s.path = path;
    s.text = text;
    s.rect = QRectF(0, 0, 1, 1);
    s.visible = true;
    return s;
}

// A camera source keeps its colour key in the text field. The key here has its default settings
// and is switched on, so the studio can show around the person.
Source keyedPerson(int number, const QString &device)
{
    ColorKey key;
    key.enabled = true;
    return wholePicture(SourceKind::Camera, Studio3DArea::tr("Person %1").arg(number), device, ColorKey::toString(key));
}

// Paths are compared as text, so both sides must pass through here: models/../a.glb and a.glb then
// give the same absolute path. Qt resource paths stay as they are, since they name no file on
// disk.
QString cleanPath(const QString &path)
{
    return path.startsWith(QLatin1String(":/")) ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Live pictures that can cover the whole studio when they are not keyed.
constexpr SourceKind kCoveringKinds[] = {SourceKind::TestPattern,   SourceKind::SolidColor, SourceKind::Camera,
                                         SourceKind::Screen,        SourceKind::VideoFile,  SourceKind::Network,
                                         SourceKind::ProgramWindow, SourceKind::Slideshow,  SourceKind::VirtualStudio};
// The covering kinds whose text may hold a colour key. With the key enabled the studio shows
// through them, and putStudioInScene leaves them visible.
constexpr SourceKind kKeyableKinds[] = {SourceKind::Camera, SourceKind::Screen, SourceKind::VideoFile,
                                        SourceKind::Network, SourceKind::ProgramWindow};

// Model paths already drawn once on the card in this run; never emptied, so a
// model removed and added again is not warmed twice.
QSet<QString> &warmedModels()
{
    // No lock guards the set: prepare3DStudios reads and fills it before the pool job starts, and
    // the job itself must not touch it.
    static QSet<QString> paths;
    return paths;
}

constexpr int kWarmUpDelayMs = 1500;

// A scene's 3D children as stored: ids joined by commas.
QString childrenKey(qint64 id)
{
    return QStringLiteral("studio3d/children/%1").arg(id);
}

// A true value marks a scene as belonging to the 3D studio, whatever it is renamed to later.
QString madeKey(qint64 id)
{
    return QStringLiteral("studio3d/made/%1").arg(id);
}

QList<qint64> storedChildren(const Database &db, qint64 parentId)
{
    QList<qint64> ids;
    const QString text = db.setting(childrenKey(parentId), QString()).toString();
    // Parts that are not a positive number are dropped: "4, x,7" gives 4 and 7, because toLongLong
    // returns 0 for the x.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const qint64 id = part.trimmed().toLongLong(); id > 0)
            ids.append(id);
    return ids;
}

void storeChildren(Database &db, qint64 parentId, const QList<qint64> &children)
{
    QStringList texts;
    for (qint64 id : children)
        texts.append(QString::number(id));
    db.setSetting(childrenKey(parentId), texts.join(QLatin1Char(',')));
}

// Takes the kind as the int that a source stores, and works on both kind tables above.
template <typename List>
bool among(const List &list, int kind)
{
    return std::find(std::begin(list), std::end(list), SourceKind(kind)) != std::end(list);
}

} // namespace

Studio3DArea::Studio3DArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// The hooks capture nothing of the area and may therefore outlive it; what they need is looked up
// by folder, path or source id.
void Studio3DArea::installSlideHooks(CompositorHooks &hooks)
{
    hooks.slidesList = [](const QString &folder) { return Slides::list(folder); };
    hooks.slidesPosition = [](qint64 sourceId) {
        const SlidePlace place = Slides::position(sourceId);
        return SlidePosition{place.index, place.previous, place.since};
    };
    hooks.slidesElapsed = [] { return Slides::now(); };
    hooks.slidesImage = [](const QString &path) { return Slides::image(path); };
    hooks.slidesPrefetch = [](const QString &path) { Slides::prefetch(path); };
}

// Creates the window at the first call and returns the same one until closeStudio3DWindow. The
// callbacks below hold this, so the window must not call them once the area is gone.
Studio3DWindow *Studio3DArea::studio3DWindow()
{
    if (m_studio3D)
        return m_studio3D;
    m_studio3D = new Studio3DWindow(m_services.database, m_services.window);
    m_studio3D->setClock(m_services.context->sharedClock());
    Studio3DServices s;
    s.listScenes = [this] { return scenesProvider(); };
    // Hands out a copy, so the window does not hold a pointer that belongs to the host.
    s.previewScene = [this]() -> std::optional<Scene> {
        if (const Scene *scene = m_host.selectedScene())
            return *scene;
        return std::nullopt;
    };
    s.saveSource = [this](const Source &source) { updateSource(source); };
    s.addStudioScene = [this](const QString &path, const QString &camera, const QStringList &people) {
        return addStudio3DScene(path, camera, people);
    };
    s.putStudioIntoPreview = [this](const QString &path) { return putStudioInScene(path); };
    s.renderPreviewScene = [this](const QSize &size, const QString &text, qint64 ms) {
        return scenePicture(size, text, ms);
    };
    s.addViewScene = [this](const QString &text) { return addStudio3DViewScene(text); };
    s.tieSceneToCamera = [this](qint64 id, const QString &path, const QString &text, const QStringList &devices) {
        tieScene(id, path, text, devices);
    };
    s.findStudioScene = [this](const QString &path) { return findStudio3DScene(path); };
    s.addMadeScene = [this](const QString &name) { return addEmptyScene(name); };
    s.addScreenScene = [this](int kind, const QString &path, const QString &name) {
        return addStudio3DScreenScene(kind, path, name);
    };
    s.greenScreenMask = [] { return quint32(Compositor::cutOutTalentMask()); };
    m_studio3D->setServices(s);
    return m_studio3D;
}

void Studio3DArea::openStudio3DWindow()
{
    m_host.openToolWindow(studio3DWindow());
}

// The pointer is cleared so that the next studio3DWindow() builds a new window. Calling this
// without a window does nothing, as deleting null is allowed.
void Studio3DArea::closeStudio3DWindow()
{
    delete m_studio3D;
    m_studio3D = nullptr;
}

QList<QPair<qint64, QString>> Studio3DArea::scenesProvider() const
{
    QList<QPair<qint64, QString>> out;
    for (const Scene &scene : m_host.scenes())
        out.append({scene.id, scene.name});
    return out;
}

void Studio3DArea::updateSource(const Source &source)
{
    m_services.database->updateSource(source);
    m_host.reloadScenes(0);
}

bool Studio3DArea::isStudio3DScene(qint64 sceneId) const
{
    return m_services.database->setting(madeKey(sceneId), false).toBool();
}

QList<qint64> Studio3DArea::studio3DChildren(qint64 parentId) const
{
    return storedChildren(*m_services.database, parentId);
}

void Studio3DArea::addStudio3DChild(qint64 parentId, qint64 childId)
{
    // Ids start at 1, so 0 means that there is no such scene and nothing is stored. A scene is not
    // made its own child, and the check below keeps it from being listed twice.
    if (parentId <= 0 || childId <= 0 || parentId == childId)
        return;
    QList<qint64> children = studio3DChildren(parentId);
    if (children.contains(childId))
        return;
    children.append(childId);
    storeChildren(*m_services.database, parentId, children);
}

// Links are stored with the parent alone, so the parent is found by searching the lists of the
// other scenes, and the first match in scene order wins. A scene that no list holds gets its own
// id back, which callers use as the test for a top-level scene. The search goes one level up, not
// to the root.
qint64 Studio3DArea::studio3DParent(qint64 sceneId) const
{
    for (const Scene &scene : m_host.scenes())
        if (scene.id != sceneId && studio3DChildren(scene.id).contains(sceneId))
            return scene.id;
    return sceneId;
}

bool Studio3DArea::isStudio3DScene(const Scene &scene) const
{
    const auto studio = std::find_if(scene.sources.begin(), scene.sources.end(),
                                     [](const Source &s) { return s.kind == int(SourceKind::Studio3D); });
    // A scene without a 3D studio source does not count, even if it carries the made mark.
    if (studio == scene.sources.end())
        return false;
    if (isStudio3DScene(scene.id))
        return true;
    // A view scene is "<studio> - <camera>"; found once, it is remembered.
    if (const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(studio->path, nullptr))
        for (const Studio3D::Camera &camera : model->cameras)
            if (scene.name.endsWith(QStringLiteral(" - ") + camera.name)) {
                // Stored although the method is const: from now on the mark answers before the
                // model has to be loaded, and a later rename does not change the answer.
                m_services.database->setSetting(madeKey(scene.id), true);
                return true;
            }
    // The studio's display name in front is enough as well: "News - Guest" counts for a studio
    // shown as News. This match is not stored.
    if (scene.name.startsWith(studioDisplayName(studio->path) + QStringLiteral(" - ")))
        return true;
    // Last, a scene that another one lists as its child counts whatever its name is.
    return studio3DParent(scene.id) != scene.id;
}

// Returns the given ids followed by their descendants. An id joins once, so links that form a
// circle still come to an end. Children without a scene in the list are passed over, and nothing
// is reached through the excluded one. If scene 1 lists 2 and 2 lists 3, {1} gives {1, 2, 3}.
QList<qint64> Studio3DArea::studio3DFamily(QList<qint64> ids, qint64 excluded) const
{
    // Walks the list while it grows, so grandchildren join too.
    for (int i = 0; i < ids.size(); ++i)
        for (qint64 child : studio3DChildren(ids[i]))
            if (child != excluded && !ids.contains(child) && mainwindow::findScene(m_host.scenes(), child))
                ids.append(child);
    return ids;
}

// Clears the links in both directions: the scene's own list and mark, then its id in the lists of
// the others. Its children are not handed to another parent, so a child that no other list holds
// becomes top-level.
void Studio3DArea::forgetStudio3DLinks(qint64 id)
{
    m_services.database->setSetting(childrenKey(id), QString());
    m_services.database->setSetting(madeKey(id), QString());
    for (const Scene &other : m_host.scenes()) {
        if (other.id == id)
            continue;
        QList<qint64> children = studio3DChildren(other.id);
        // removeAll returns how many entries went, so lists that did not hold the id are not
        // written again.
        if (children.removeAll(id))
            storeChildren(*m_services.database, other.id, children);
    }
}

// The new scene becomes a child of the Preview scene's 3D parent.
void Studio3DArea::addToStudio3DFamily(qint64 sceneId)
{
    // Taking the parent and not the Preview scene itself makes the new scene a sibling when
    // Preview already shows a child.
    if (const Scene *preview = m_host.selectedScene())
        addStudio3DChild(studio3DParent(preview->id), sceneId);
}

// people has one entry per place, in order: "none", "scene:" with an id, a camera's id, or an
// empty text for the default camera. Returns the new scene's id, or 0 when none was added.
qint64 Studio3DArea::addStudio3DScene(const QString &path, const QString &camera, const QStringList &people)
{
    if (!m_host.canChangeStudio())
        return 0;
    // The display name, by which a view scene of the studio is known again.
    const QString studioName = studioDisplayName(path);
    // The first top-level scene of this model is the parent of every later one.
    const QString wanted = cleanPath(path);
    // Stays 0 for the model's first scene; addStudio3DChild then stores no link and the scene
    // becomes the parent for later ones.
    qint64 parent = 0;
    for (const Scene &scene : std::as_const(m_host.scenes())) {
        const bool ofModel = std::any_of(scene.sources.cbegin(), scene.sources.cend(), [&wanted](const Source &s) {
            return s.kind == int(SourceKind::Studio3D) && cleanPath(s.path) == wanted;
        });
        // The path test goes first because it is cheap: isStudio3DScene may load the model, and
        // studio3DParent reads the lists of other scenes.
        if (ofModel && isStudio3DScene(scene) && studio3DParent(scene.id) == scene.id) {
            parent = scene.id;
            break;
        }
    }
    const qint64 id = m_services.database->addScene(QStringLiteral("%1 - %2").arg(studioName, camera));
    if (id < 1)
        return 0;
    m_services.database->setSetting(madeKey(id), true);
    addStudio3DChild(parent, id);
    Studio3D::Setup setup;
    setup.camera = camera;
    // Turns each choice into a number: "none" becomes -1, "scene:12" becomes 12, and a camera or
    // an empty choice becomes 0.
    for (const QString &choice : people)
        setup.peopleScenes.append(choice == QLatin1String("none")                  ? -1
                                      : choice.startsWith(QLatin1String("scene:")) ? choice.mid(6).toLongLong()
                                                                                   : 0);
    const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(path, nullptr);
    const int places = model ? int(model->talents.size()) : 0;
    // Drops entries beyond the model's places from the end, but stops at one that names a scene.
    // With 2 places, 12, 0, -1, 0 becomes 12, 0, while 0, 0, 12 stays whole. A model that does not
    // load counts as having no places.
    while (!setup.peopleScenes.isEmpty() && setup.peopleScenes.last() <= 0 && places < setup.peopleScenes.size())
        setup.peopleScenes.removeLast();
    m_services.database->addSource(id,
                                   wholePicture(SourceKind::Studio3D, tr("3D studio"), path,
                                                Studio3D::writeSetup(setup)));
    QString defaultCamera;
    int number = 0;
    for (const QString &choice : people) {
        // Counts places without a camera too, so "Person 3" is the person at the third place
        // whatever the first two hold.
        ++number;
        if (choice == QLatin1String("none") || choice.startsWith(QLatin1String("scene:")))
            continue;
        // The host is asked when a place first needs the default camera, and the answer serves the
        // places after it.
        if (choice.isEmpty() && defaultCamera.isEmpty()) {
            defaultCamera = m_host.defaultVideoInput();
        }
        m_services.database->addSource(id, keyedPerson(number, choice.isEmpty() ? defaultCamera : choice));
    }
    logEvent(LogLevel::Info, kArea, QStringLiteral("A scene of the 3D studio %1 from %2").arg(studioName, camera));
    m_host.reloadScenes(id);
    return id;
}

qint64 Studio3DArea::addStudio3DSceneFromFile(const QString &path)
{
    const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(path, nullptr);
    // Refused before the window is created or changed: without a camera there is no view to make a
    // scene from.
    if (!model || model->cameras.isEmpty())
        return 0;
    // The window takes the file even if no scene can be added afterwards, but it is brought up
    // only when one was.
    studio3DWindow()->openStudioFile(path);
    // One empty text per place gives each person the default camera.
    const qint64 id =
        addStudio3DScene(path, model->cameras.first().name, QStringList(qsizetype(model->talents.size()), QString()));
    if (id > 0)
        openStudio3DWindow();
    return id;
}

// Returns how many sources were hidden. That is 0 when nothing covered the studio, and also when
// there is no Preview scene or the studio may not be changed.
int Studio3DArea::putStudioInScene(const QString &path)
{
    const Scene *preview = m_host.selectedScene();
    if (!preview || !m_host.canChangeStudio())
        return 0;
    // The host's scene is const, so the work is done on a copy while the changes go to the
    // database; the reload at the end brings them into the host's list.
    Scene scene = *preview;
    bool hasStudio = false;
    for (Source &s : scene.sources)
        if (s.kind == int(SourceKind::Studio3D)) {
            hasStudio = true;
            if (s.path != path) {
                s.path = path;
                m_services.database->updateSource(s);
            }
        }
    if (!hasStudio) {
        Source studio = wholePicture(SourceKind::Studio3D, tr("3D studio"), path);
        // The new id goes into the record before the list is handed to setSourceOrder, which puts
        // the studio first.
        studio.id = m_services.database->addSource(scene.id, studio);
        scene.sources.prepend(studio);
        m_services.database->setSourceOrder(scene.sources);
    }
    int hidden = 0;
    for (Source &s : scene.sources) {
        // Covering means at least 0.9 of both width and height, wherever the source stands: one of
        // 1.0 by 0.8 stays visible.
        if (!s.visible || !among(kCoveringKinds, s.kind) || s.rect.width() < 0.9 || s.rect.height() < 0.9)
            continue;
        if (among(kKeyableKinds, s.kind) && ColorKey::fromString(s.text).enabled)
            continue;
        s.visible = false;
        m_services.database->updateSource(s);
        ++hidden;
    }
    if (hidden > 0)
        logEvent(LogLevel::Info, kArea, QStringLiteral("%1 sources covering the 3D studio were hidden").arg(hidden));
    m_host.reloadScenes(scene.id);
    return hidden;
}

// Scene, tables and compositor are collected here, and the returned function works on what it
// captured, without going back to the area or the host. Without a Preview scene the result is an
// empty function, which must be tested before it is called.
std::function<QImage()> Studio3DArea::scenePicture(const QSize &size, const QString &setupText, qint64 ms)
{
    const Scene *preview = m_host.selectedScene();
    if (!preview)
        return {};
    Scene copy = *preview;
    bool hasStudio = false;
    for (Source &s : copy.sources)
        if (s.kind == int(SourceKind::Studio3D)) {
            // Goes into the copy alone, so a view can be tried out without being stored.
            s.text = setupText;
            hasStudio = true;
        }
    // A scene without a studio shows the window's studio alone, not covered by the scene's pictures.
    if (!hasStudio)
        copy.sources = {wholePicture(SourceKind::Studio3D, tr("3D studio"), studio3DWindow()->studioPath(), setupText)};
    // Made once and kept for later pictures. The returned function shares ownership, so a drawing
    // still to come keeps the compositor alive after the area is gone.
    if (!m_studio3DCompositor)
        m_studio3DCompositor = std::make_shared<Compositor>(m_services.hub);
    const std::shared_ptr<CompositorTables> tables = m_host.compositorTables();
    // The window runs one drawing at a time, so the compositor is never shared.
    return [compositor = m_studio3DCompositor, tables, copy, size, ms] {
        compositor->setTables(tables);
        compositor->setScene(copy);
        return compositor->render(size, ms);
    };
}

// Copies the Preview scene with its sources and gives the studio in the copy the view described by
// setupText.
qint64 Studio3DArea::addStudio3DViewScene(const QString &setupText)
{
    const Scene *preview = m_host.selectedScene();
    if (!preview || !m_host.canChangeStudio())
        return 0;
    const Scene source = *preview;
    QString base = source.name;
    // Cuts off the last part of the name so that views of views do not pile up: "News - Left" and
    // "News - view 1" both give "News".
    const int cut = base.lastIndexOf(QLatin1String(" - "));
    if (cut > 0)
        base.truncate(cut);
    const QString word = tr("view");
    const QString prefix = base + QStringLiteral(" - ") + word;
    // With "News - view 1" and "News - view 2" present, the count is 2 and the new scene becomes
    // "News - view 3".
    const int n = 1 + int(std::count_if(m_host.scenes().cbegin(), m_host.scenes().cend(), [&prefix](const Scene &s) {
                      return s.name.startsWith(prefix);
                  }));
    const qint64 id = m_services.database->addScene(QStringLiteral("%1 - %2 %3").arg(base, word).arg(n));
    m_services.database->setSetting(madeKey(id), true);
    // Linked before the reload, while the scene the view was taken from is still the selected one.
    addToStudio3DFamily(id);
    // Each source is taken by value, so the new setup text reaches the copies and not the scene
    // they come from.
    for (Source s : source.sources) {
        if (s.kind == int(SourceKind::Studio3D))
            s.text = setupText;
        m_services.database->addSource(id, s);
    }
    logEvent(LogLevel::Info, kArea, QStringLiteral("A scene from the view of the 3D window"));
    m_host.reloadScenes(id);
    return id;
}

// Writes a source and reloads only when something differs, so tying again with the same values
// costs no reload. An unknown scene id changes nothing.
void Studio3DArea::tieScene(qint64 sceneId, const QString &path, const QString &setupText, const QStringList &devices)
{
    const Scene *found = mainwindow::findScene(m_host.scenes(), sceneId);
    if (!found)
        return;
    Scene scene = *found;
    bool changed = false;
    auto studio = std::find_if(scene.sources.begin(), scene.sources.end(),
                               [](const Source &s) { return s.kind == int(SourceKind::Studio3D); });
    if (studio != scene.sources.end()) {
        if (studio->path != path || studio->text != setupText) {
            studio->path = path;
            studio->text = setupText;
            m_services.database->updateSource(*studio);
            changed = true;
        }
    } else {
        Source made = wholePicture(SourceKind::Studio3D, tr("3D studio"), path, setupText);
        made.id = m_services.database->addSource(sceneId, made);
        scene.sources.prepend(made);
        // A scene without a camera gets copies of those in Preview, with their keys and
        // rectangles; the loop over the devices may then move them to other cameras.
        if (std::none_of(scene.sources.cbegin(), scene.sources.cend(),
                         [](const Source &s) { return s.kind == int(SourceKind::Camera); }))
            if (const Scene *row = m_host.selectedScene())
                for (const Source &camera : row->sources)
                    if (camera.kind == int(SourceKind::Camera)) {
                        Source copied = camera;
                        copied.id = m_services.database->addSource(sceneId, camera);
                        scene.sources.append(copied);
                    }
        m_services.database->setSourceOrder(scene.sources);
        logEvent(LogLevel::Info, kArea, QStringLiteral("A virtual camera of the 3D studio tied to a scene"));
        changed = true;
    }
    // These pointers lead into scene.sources, so nothing may be added to or removed from that list
    // from here on. People added below therefore go to the database alone.
    QList<Source *> cameras;
    for (Source &s : scene.sources)
        if (s.kind == int(SourceKind::Camera))
            cameras.append(&s);
    // Entry i belongs to the scene's camera number i, and skipped entries still count. With "none"
    // and then B, device B goes to the second camera, or to a new "Person 2" if there is just one
    // camera and it is not on B.
    for (int i = 0; i < devices.size(); ++i) {
        const QString &device = devices[i];
        if (device.isEmpty() || device == QLatin1String("none") || device.startsWith(QLatin1String("scene:")))
            continue;
        if (i < cameras.size()) {
            if (cameras[i]->path != device) {
                cameras[i]->path = device;
                m_services.database->updateSource(*cameras[i]);
                changed = true;
            }
        } else if (std::none_of(cameras.cbegin(), cameras.cend(),
                                [&device](const Source *camera) { return camera->path == device; })) {
            // A person added by an earlier tie already stands on this camera.
            m_services.database->addSource(sceneId, keyedPerson(i + 1, device));
            changed = true;
        }
    }
    if (changed)
        m_host.reloadScenes(0);
}

// Searches twice, top-level scenes first and then all of them, so a parent wins over a child that
// stands earlier in the list. The scene found is also selected in the host; 0 means there is none.
qint64 Studio3DArea::findStudio3DScene(const QString &path)
{
    const QString wanted = cleanPath(path);
    for (const bool topOnly : {true, false})
        for (int row = 0; row < m_host.scenes().size(); ++row) {
            const Scene &scene = m_host.scenes()[row];
            if (topOnly && studio3DParent(scene.id) != scene.id)
                continue;
            const bool ofModel = std::any_of(scene.sources.cbegin(), scene.sources.cend(), [&wanted](const Source &s) {
                return s.kind == int(SourceKind::Studio3D) && cleanPath(s.path) == wanted;
            });
            if (ofModel && isStudio3DScene(scene)) {
                m_host.selectRow(row);
                return scene.id;
            }
        }
    return 0;
}

qint64 Studio3DArea::addEmptyScene(const QString &name)
{
    if (!m_host.canChangeStudio())
        return 0;
    const qint64 id = m_services.database->addScene(name);
    if (id < 1)
        return id;
    // The scene starts without sources. With the mark it counts as a 3D studio scene as soon as a
    // studio source is put in, as tieScene does.
    m_services.database->setSetting(madeKey(id), true);
    addToStudio3DFamily(id);
    m_host.reloadScenes(0);
    return id;
}

qint64 Studio3DArea::addStudio3DScreenScene(int kind, const QString &path, const QString &name)
{
    if (!m_host.canChangeStudio())
        return 0;
    const qint64 id = m_services.database->addScene(tr("Screen: %1").arg(name));
    // Joins the family but gets no made mark, because the scene holds the picture for a screen and
    // not a studio of its own.
    addToStudio3DFamily(id);
    m_services.database->addSource(id, wholePicture(SourceKind(kind), name, path));
    logEvent(LogLevel::Info, kArea, QStringLiteral("A scene for a screen of the 3D studio"));
    m_host.reloadScenes(0);
    return id;
}

void Studio3DArea::armStudioWarmUp()
{
    if (!m_studioWarmUpTimer) {
        m_studioWarmUpTimer = new QTimer(this);
        m_studioWarmUpTimer->setSingleShot(true);
        m_studioWarmUpTimer->setInterval(kWarmUpDelayMs);
        connect(m_studioWarmUpTimer, &QTimer::timeout, this, [this] { prepare3DStudios(); });
    }
    // Starting a running timer begins its delay again, so a burst of calls leads to one warm-up,
    // 1500 ms after the last of them.
    m_studioWarmUpTimer->start();
}

// Returns the number of models queued, not of those drawn, since the drawing happens later on a
// pool thread.
int Studio3DArea::prepare3DStudios()
{
    // A first upload of textures and meshes takes the card for a while: never while on air.
    if (!m_host.studioIdle() || !Studio3D::gpuReady())
        return 0;
    QSet<QString> &warmed = warmedModels();
    QList<QPair<QString, QString>> queued;
    for (const Scene &scene : std::as_const(m_host.scenes()))
        for (const Source &s : scene.sources)
            if (s.kind == int(SourceKind::Studio3D) && !warmed.contains(s.path)) {
                // Marked when queued and not when drawn, so a model used by two scenes is queued
                // once, with the setup of the first, and another call during the job does not
                // queue it again.
                warmed.insert(s.path);
                queued.append({s.path, s.text});
            }
    if (queued.isEmpty())
        return 0;
    const int height = m_services.database->setting(QStringLiteral("output/height"), 1080).toInt();
    // The width follows from a 16:9 picture: a height of 1080 gives 1920, and 720 gives 1280.
    const QSize size(height * 16 / 9, height);
    // The job captures copies and not this, so it does not depend on the area's lifetime;
    // warmStudioModels must stay static for that.
    QThreadPool::globalInstance()->start([queued, size] { warmStudioModels(queued, size); });
    logEvent(LogLevel::Info, QStringLiteral("studio"),
             QStringLiteral("3D studios made ready before air: %1").arg(queued.size()));
    return int(queued.size());
}

// Draws each model once and throws the picture away, since the point is the upload of its textures
// and meshes. Returns how many gave a picture; a model that does not load is skipped.
int Studio3DArea::warmStudioModels(const QList<QPair<QString, QString>> &models, const QSize &size)
{
    int drawn = 0;
    for (const auto &[path, setupText] : models) {
        const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(path, nullptr);
        // An empty size is caught here, before the aspect ratio below divides by the height.
        if (!model || size.isEmpty())
            continue;
        const Studio3D::Setup setup = Studio3D::readSetup(setupText);
        Studio3D::RenderRequest request;
        request.model = model;
        request.view =
            Studio3D::viewAt(*model, setup, 1.0, 0.5, 0.5, double(size.width()) / size.height(), 0, setup.moveStart);
        request.size = size;
        // The look comes from the scene's stored setup, so the warm-up draws with the settings
        // that the scene holds.
        request.exposure = setup.exposure;
        request.shine = setup.shine;
        request.blur = setup.blur;
        request.glow = setup.glow;
        request.shadows = setup.shadows;
        if (!Studio3D::renderOnGpu(request).isNull())
            ++drawn;
    }
    return drawn;
}
