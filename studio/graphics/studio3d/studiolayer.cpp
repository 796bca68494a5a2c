/*
 * Builds one picture of a 3D set with live scenes on its screens and panels and keyed sources
 * standing in it. studioLayerPicture gathers a Request on the calling thread, and draw turns it
 * into pixels on the GPU or, failing that, on the processor over a cached static set. Off air the
 * drawing happens within the call; on air fromJob passes it to a thread pool and returns the last
 * finished picture. The compositor's tables and the process-wide newest pictures, keyed by source
 * and size, carry state between calls.
 */
#include "studio/graphics/studio3d/studiolayer.h"

#include "studio/engine/colorkey.h"
#include "studio/engine/compositor.h"
#include "studio/engine/drawingservices.h"
#include "studio/graphics/studio3d/gpu.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/people.h"
#include "studio/graphics/studio3d/software.h"
#include "studio/model/studioclock.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Studio3D {

namespace {

constexpr QSize kScreenPicture(960, 540);
constexpr QSize kPersonPicture(1280, 720);
constexpr double kDefaultPersonSize = 2.4;
constexpr int kMaskSlots = 31;

QImage emptyStudio(const QSize &size)
{
    // Each side becomes at least 1, since placeholder also paints here for an empty size.
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(QColor(10, 12, 18));
    return picture;
}

QImage placeholder(const QSize &size, const QString &why)
{
    QImage picture = emptyStudio(size);
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter,
                     QStringLiteral("3D: %1").arg(why.isEmpty() ? QStringLiteral("no file") : why));
    return picture;
}

bool isPersonKind(int kind)
{
    switch (SourceKind(kind)) {
    case SourceKind::Camera:
    case SourceKind::Screen:
    case SourceKind::VideoFile:
    case SourceKind::Network:
    case SourceKind::ProgramWindow:
        return true;
    default:
        return false;
    }
}

bool keyed(const Source &s)
{
    return ColorKey::fromString(s.text).enabled;
}

// A person from another scene: its first keyed live source, else its first
// live source under the default green key.
bool personFromScene(const Scene &scene, Source &out)
{
    // Two passes, so a keyed source late in the scene wins over an unkeyed one before it.
    for (const Source &s : scene.sources)
        if (s.visible && isPersonKind(s.kind) && keyed(s)) {
            out = s;
            return true;
        }
    for (const Source &s : scene.sources)
        if (s.visible && isPersonKind(s.kind)) {
            out = s;
            ColorKey green;
            green.enabled = true;
            out.text = ColorKey::toString(green);
            return true;
        }
    return false;
}

template<typename T>
T entryOr(const QList<T> &list, qsizetype i, T fallback)
{
    // Set-up lists may be shorter than the number of people; missing entries take the fallback.
    // The index must not be negative.
    return i < list.size() ? list.at(i) : fallback;
}

QString cacheKey(const Source &source, const QSize &size, const QStringList &screens, const QMatrix4x4 &camera)
{
    QString key = QStringLiteral("%1|%2x%3|%4|").arg(source.path).arg(size.width()).arg(size.height()).arg(
        screens.join(QLatin1Char(',')));
    const float *m = camera.constData();
    for (int i = 0; i < 16; ++i)
        key += QString::number(m[i], 'g', 7) + QLatin1Char(',');
    // The set-up's parts, court and desk change the static set too.
    key += source.text;
    return key;
}

struct LayerPerson
{
    QVector3D place;
    QImage picture;
    double size = kDefaultPersonSize;
    double lift = 0;
    double turn = 0;
};

// Everything one picture needs, gathered on the caller's thread; drawing it
// touches no compositor.
struct Request
{
    // Shared ownership keeps the model alive until a pool job has finished with it.
    std::shared_ptr<const Model> model;
    Setup setup;
    View view;
    QSize size;
    QString key;
    QStringList screens;
    QHash<QString, QImage> pictures;
    QHash<QString, std::vector<Triangle>> panels;
    QList<LayerPerson> people;
};

RenderRequest gpuRequest(const Request &r)
{
    RenderRequest g;
    g.model = r.model;
    g.view = r.view;
    g.size = r.size;
    g.screenPictures = r.pictures;
    g.panelShapes = r.panels;
    for (const LayerPerson &p : r.people)
        g.people.append({p.place, p.picture, p.size, p.lift, p.turn});
    g.exposure = r.setup.exposure;
    g.shine = r.setup.shine;
    g.blur = r.setup.blur;
    g.glow = r.setup.glow;
    g.shadows = r.setup.shadows;
    g.showDesk = deskDrawn(*r.model, r.setup);
    g.partLooks = partLooks(r.setup, *r.model);
    return g;
}

QImage draw(const Request &r, Studio3DBase &base)
{
    if (gpuReady()) {
        const QImage picture = renderOnGpu(gpuRequest(r));
        if (!picture.isNull())
            return picture;
    }
    const float *vp = r.view.viewProjection.constData();
    // The static set is drawn again only when the camera, size, screens or set-up change.
    if (r.key != base.key || base.base.size() != r.size) {
        // New pictures on the screens or of the people do not change the key, so with a still
        // camera only the cards are drawn again.
        const SoftwareLooks looks = softwareLooks(*r.model, r.setup);
        renderSoftware(*r.model, vp, r.size, r.screens, base.base, base.depth, &looks);
        base.key = r.key;
    }
    // Cards are painted on a deep copy; painted on base.base, this frame's people would still
    // stand in the next one.
    QImage out = base.base.copy();
    std::vector<float> &depth = base.depth;
    for (const QString &name : r.screens)
        drawPicture(r.model->screens.value(name), r.pictures.value(name), vp, out, depth, false);
    for (auto it = r.panels.cbegin(); it != r.panels.cend(); ++it)
        drawPicture(it.value(), r.pictures.value(it.key()), vp, out, depth, false);
    // People come last because they are blended: what shows through their soft edges must already
    // be in the picture.
    for (const LayerPerson &p : r.people)
        if (!p.picture.isNull())
            drawPicture(project(p.place, p.picture.size(), p.size, p.lift, r.view, 0.5f, 1.0f, p.turn), p.picture, vp,
                        out, depth, true);
    return out;
}

// One entry per source and picture size: an output of another size than
// Program has jobs and pictures of its own, so neither shows the other's
// picture scaled (softer, its edges off by a pixel or two).
qint64 sizedKey(qint64 source, const QSize &size)
{
    // Width and height take 16 bits each below the source id, so sides up to 65535 stay distinct.
    // Source 5 at 1920x1080 gives 0x507800438.
    return (source << 32) ^ (qint64(size.width() & 0xffff) << 16) ^ qint64(size.height() & 0xffff);
}

// The newest picture of each 3D source and size drawn by any compositor:
// what a live compositor shows before its own first job has finished (a take
// from Preview finds the picture Preview drew at that size).
class NewestPictures
{
public:
    void keep(qint64 key, const QImage &picture)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures.insert(key, picture);
        // Sources that are gone do not keep their pictures for good: the least
        // recently drawn go first.
        m_order.removeOne(key);
        // With the key moved to the end, the front is the one drawn longest ago, and a 17th key
        // pushes it out. Reading through find does not move a key.
        m_order.append(key);
        while (m_order.size() > kKept)
            m_pictures.remove(m_order.takeFirst());
    }
    QImage find(qint64 key) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures.value(key);
    }

private:
    static constexpr qsizetype kKept = 16;
    mutable std::mutex m_mutex;
    QHash<qint64, QImage> m_pictures;
    QList<qint64> m_order;
};

NewestPictures &newestPictures()
{
    static NewestPictures pictures;
    return pictures;
}

// On air the frame thread draws the set only for the first picture of a
// size: after that a job on the 3D pool does, while the frame shows the last
// finished picture.
QImage fromJob(Compositor &compositor, qint64 key, Request request, qint64 time)
{
    Studio3DJob &job = compositor.studio3DJobs[key];
    // A default future counts as finished but not valid, so a new entry skips the collecting and
    // goes on to its first drawing.
    if (job.job.isFinished()) {
        if (job.job.isValid() && job.job.resultCount() > 0) {
            const QImage done = job.job.result();
            if (!done.isNull())
                job.last = done;
        }
        // Back to the default future, so the same result is not collected again on the next frame.
        job.job = Studio3DJob().job;
    }
    job.lastUsed = time;
    if (job.last.isNull())
        job.last = newestPictures().find(key);
    if (job.last.isNull()) {
        // No pool job of this key is using base here: one is started only further down, after last
        // has been set.
        job.last = draw(request, *job.base);
        newestPictures().keep(key, job.last);
        return job.last;
    }
    // One job per key at a time, because the job writes to base. The lambda shares ownership of
    // base and owns the request, so neither depends on the table entry while it runs.
    if (job.job.isFinished()) {
        const std::shared_ptr<Studio3DBase> base = job.base;
        job.job = QtConcurrent::run(&studio3DPool(), [request = std::move(request), base, key] {
            markAirThread();
            QImage picture = draw(request, *base);
            newestPictures().keep(key, picture);
            return picture;
        });
    }
    return job.last;
}

} // namespace

QImage studioLayerPicture(Compositor &compositor, const Source &source, const QSize &size, qint64 time,
                          qint64 wallMs, QList<qint64> *consumed)
{
    QString why;
    Request r;
    r.model = loadModel(source.path, &why);
    // An empty size stops here as well, before the aspect ratio below divides by the height.
    if (!r.model || size.isEmpty())
        return placeholder(size, why);
    const Model &model = *r.model;
    r.size = size;
    const bool onAir = compositor.liveStudio3D && compositor.nestingDepth == 0;
    const qint64 key = sizedKey(source.id, size);
    if (onAir) {
        // While a job draws, the frame shows its last picture and gathers nothing.
        Studio3DJob &job = compositor.studio3DJobs[key];
        if (!job.job.isFinished() && !job.last.isNull()) {
            job.lastUsed = time;
            // The caller still needs the list from the last gathering, or the people would also be
            // drawn flat on these frames.
            if (consumed)
                consumed->append(job.consumed);
            return job.last;
        }
    }

    const Scene *drawing = compositor.drawingScene();
    const Scene scene = drawing ? *drawing : compositor.scene();
    // Holding the pointer keeps tables valid for the whole call, child renderings included.
    const std::shared_ptr<const CompositorTables> frame = compositor.frameTables();
    const CompositorTables &tables = *frame;
    const bool top = compositor.nestingDepth == 0;
    r.setup = readSetup(source.text);
    const Setup &setup = r.setup;

    CameraView camera;
    if (compositor.useVirtualCamera && tables.hooks.currentView)
        camera = tables.hooks.currentView(scene.id);
    r.view = viewAt(model, setup, camera.zoom, camera.x, camera.y, double(size.width()) / double(size.height()), time,
                    wallMs);

    // Screens and panels show other scenes, rendered once per scene in this call.
    QHash<qint64, QImage> rendered;
    // Remembers each scene, so three screens naming the same one cost one rendering. copy() gives
    // the stored picture pixels of its own, whatever happens to the child's picture later.
    const auto sceneAt = [&](qint64 id) {
        const auto found = rendered.constFind(id);
        if (found != rendered.constEnd())
            return *found;
        Compositor &child = compositor.childFor(id);
        child.setScene(tables.scenes.value(id));
        const QImage picture = child.render(kScreenPicture, time).copy();
        rendered.insert(id, picture);
        return picture;
    };
    // Filled at nesting depth 0 only, and never with the scene being drawn, which keeps scenes
    // that show each other from rendering one another without end.
    if (top) {
        for (auto it = setup.screens.cbegin(); it != setup.screens.cend(); ++it)
            if (model.screens.contains(it.key()) && tables.scenes.contains(it.value()) && it.value() != scene.id)
                r.screens.append(it.key());
        // Sorted because the names go into the cache key: another order of the same screens would
        // draw the static set again.
        std::sort(r.screens.begin(), r.screens.end());
        for (const QString &name : std::as_const(r.screens))
            r.pictures.insert(name, sceneAt(setup.screens.value(name)));
        for (qsizetype i = 0; i < setup.panels.size(); ++i) {
            const Panel &panel = setup.panels.at(i);
            if (!panel.shown || !tables.scenes.contains(panel.scene) || panel.scene == scene.id)
                continue;
            // Numbered by place in the list, so with the first panel hidden the second is still
            // JORV_Panel_2.
            const QString name = QStringLiteral("JORV_Panel_%1").arg(i + 1);
            rendered.remove(panel.scene); // every panel renders its scene again
            r.pictures.insert(name, sceneAt(panel.scene));
            r.panels.insert(name, panelMesh(panel, 16.0 / 9.0));
        }
    }

    // People: the scene's keyed live sources in order, or the scene a slot names.
    QList<const Source *> candidates;
    // The pointers refer to the local copy of the scene, so they hold until the return.
    for (const Source &s : scene.sources)
        if (s.visible && isPersonKind(s.kind) && keyed(s))
            candidates.append(&s);
    qsizetype nextCandidate = 0;
    QList<qint64> taken;
    int mask = 0;
    const int n = peopleCount(model, setup);
    for (int i = 0; i < n; ++i) {
        // 0 takes the next unused candidate of this scene, a positive id a person from that scene;
        // a negative id or this scene's own leaves the slot empty. With [0, 7, 0] and candidates A
        // and B, slot 0 shows A, slot 1 scene 7's person and slot 2 B.
        const qint64 from = entryOr<qint64>(setup.peopleScenes, i, 0);
        Source person;
        bool filled = false;
        if (from == 0) {
            if (nextCandidate < candidates.size()) {
                person = *candidates.at(nextCandidate++);
                filled = true;
                taken.append(person.id);
            }
        } else if (from > 0 && from != scene.id) {
            const auto found = tables.scenes.constFind(from);
            filled = found != tables.scenes.constEnd() && personFromScene(*found, person);
        }
        if (!filled)
            continue;
        LayerPerson p;
        p.place = personPlace(model, setup, i);
        p.size = entryOr<double>(setup.sizes, i, kDefaultPersonSize);
        p.lift = entryOr<double>(setup.lifts, i, 0.0);
        p.turn = personTurn(model, setup, i);
        const QImage live = compositor.livePicture(person);
        // Without a picture the person stays in the list and the source stays consumed, so hiding
        // someone does not bring the source back as a flat layer.
        if (!live.isNull() && !setup.hiddenPeople.contains(i)) {
            p.picture = compositor.keyedPicture(person, live, kPersonPicture);
            // cutOutUnkeyed stands first so that it also runs for slots past the mask; the limit
            // keeps 1 << i within a positive int. Slots 0 and 2 reporting true give mask 5.
            if (cutOutUnkeyed(p.picture) && i < kMaskSlots)
                mask |= 1 << i;
        }
        r.people.append(p);
    }
    // Keyed sources beyond the number of slots are reported too; people taken from other scenes
    // are not.
    QList<qint64> mine = taken;
    for (const Source *s : std::as_const(candidates))
        if (!taken.contains(s->id))
            mine.append(s->id);
    if (consumed)
        consumed->append(mine);
    // The mask does not belong to one compositor, so a nested rendering must not overwrite it.
    if (top)
        Compositor::publishCutOutTalentMask(mask);

    r.key = cacheKey(source, size, r.screens, r.view.viewProjection);
    if (onAir) {
        // Stored before the job starts, for the frames that return early while it runs.
        compositor.studio3DJobs[key].consumed = mine;
        return fromJob(compositor, key, std::move(r), time);
    }
    QImage picture = draw(r, compositor.studio3DBases[key]);
    newestPictures().keep(key, picture);
    return picture;
}

void installStudioLayerHooks(CompositorHooks &hooks, std::shared_ptr<const StudioClock> clock)
{
    if (!clock)
        clock = StudioClock::system();
    // The captured pointer keeps the clock alive as long as the hook exists.
    hooks.studio3D = [clock](Compositor &compositor, const Source &source, const QSize &size, qint64 time,
                             QList<qint64> *consumed) {
        return studioLayerPicture(compositor, source, size, time, clock->localNow().toMSecsSinceEpoch(), consumed);
    };
}

} // namespace Studio3D
