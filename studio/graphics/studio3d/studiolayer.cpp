#include "studio/graphics/studio3d/studiolayer.h"

#include "studio/engine/colorkey.h"
#include "studio/engine/compositor.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/people.h"
#include "studio/graphics/studio3d/software.h"
#include "studio/model/studioclock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Studio3D {

namespace {

constexpr QSize kScreenPicture(960, 540);
constexpr QSize kPersonPicture(1280, 720);
constexpr double kDefaultPersonSize = 2.4;
constexpr int kMaskSlots = 31;

QImage placeholder(const QSize &size, const QString &why)
{
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(QColor(10, 12, 18));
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

struct Person
{
    QVector3D place;
    QImage picture;
    double size = kDefaultPersonSize;
    double lift = 0;
    double turn = 0;
};

} // namespace

QImage studioLayerPicture(Compositor &compositor, const Source &source, const QSize &size, qint64 time,
                          qint64 wallMs, QList<qint64> *consumed)
{
    QString why;
    const std::shared_ptr<const Model> model = loadModel(source.path, &why);
    if (!model || size.isEmpty())
        return placeholder(size, why);

    const Scene *drawing = compositor.drawingScene();
    const Scene scene = drawing ? *drawing : compositor.scene();
    const std::shared_ptr<const CompositorTables> frame = compositor.frameTables();
    const CompositorTables &tables = *frame;
    const bool top = compositor.nestingDepth == 0;
    const Setup setup = readSetup(source.text);

    CameraView camera;
    if (compositor.useVirtualCamera && tables.hooks.currentView)
        camera = tables.hooks.currentView(scene.id);
    const View view = viewAt(*model, setup, camera.zoom, camera.x, camera.y,
                             double(size.width()) / double(size.height()), time, wallMs);

    // Screens and panels show other scenes, rendered once per scene in this call.
    QHash<QString, QImage> pictures;
    QHash<qint64, QImage> rendered;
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
    QStringList screens;
    if (top) {
        for (auto it = setup.screens.cbegin(); it != setup.screens.cend(); ++it)
            if (model->screens.contains(it.key()) && tables.scenes.contains(it.value()) && it.value() != scene.id)
                screens.append(it.key());
        std::sort(screens.begin(), screens.end());
        for (const QString &name : std::as_const(screens))
            pictures.insert(name, sceneAt(setup.screens.value(name)));
    }
    QHash<QString, std::vector<Triangle>> panels;
    if (top) {
        for (qsizetype i = 0; i < setup.panels.size(); ++i) {
            const Panel &panel = setup.panels.at(i);
            if (!panel.shown || !tables.scenes.contains(panel.scene) || panel.scene == scene.id)
                continue;
            const QString name = QStringLiteral("JORV_Panel_%1").arg(i + 1);
            rendered.remove(panel.scene); // every panel renders its scene again
            pictures.insert(name, sceneAt(panel.scene));
            panels.insert(name, panelMesh(panel, 16.0 / 9.0));
        }
    }

    // People: the scene's keyed live sources in order, or the scene a slot names.
    QList<const Source *> candidates;
    for (const Source &s : scene.sources)
        if (s.visible && isPersonKind(s.kind) && keyed(s))
            candidates.append(&s);
    qsizetype nextCandidate = 0;
    QList<qint64> taken;
    QList<Person> people;
    int mask = 0;
    const int n = peopleCount(*model, setup);
    for (int i = 0; i < n; ++i) {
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
        Person p;
        p.place = personPlace(*model, setup, i);
        p.size = entryOr<double>(setup.sizes, i, kDefaultPersonSize);
        p.lift = entryOr<double>(setup.lifts, i, 0.0);
        p.turn = personTurn(*model, setup, i);
        const QImage live = compositor.livePicture(person);
        if (!live.isNull() && !setup.hiddenPeople.contains(i)) {
            p.picture = compositor.keyedPicture(person, live, kPersonPicture);
            if (cutOutUnkeyed(p.picture) && i < kMaskSlots)
                mask |= 1 << i;
        }
        people.append(p);
    }
    if (consumed) {
        consumed->append(taken);
        for (const Source *s : std::as_const(candidates))
            if (!taken.contains(s->id))
                consumed->append(s->id);
    }
    if (top)
        Compositor::publishCutOutTalentMask(mask);

    // The static set is drawn again only when the camera, size, screens or set-up change.
    Studio3DBase &base = compositor.studio3DBases[source.id];
    const QString key = cacheKey(source, size, screens, view.viewProjection);
    const float *vp = view.viewProjection.constData();
    if (key != base.key || base.base.size() != size) {
        const SoftwareLooks looks = softwareLooks(*model, setup);
        renderSoftware(*model, vp, size, screens, base.base, base.depth, &looks);
        base.key = key;
    }
    QImage out = base.base.copy();
    std::vector<float> &depth = base.depth;
    for (const QString &name : std::as_const(screens))
        drawPicture(model->screens.value(name), pictures.value(name), vp, out, depth, false);
    for (auto it = panels.cbegin(); it != panels.cend(); ++it)
        drawPicture(it.value(), pictures.value(it.key()), vp, out, depth, false);
    for (const Person &p : std::as_const(people))
        if (!p.picture.isNull())
            drawPicture(project(p.place, p.picture.size(), p.size, p.lift, view, 0.5f, 1.0f, p.turn), p.picture, vp,
                        out, depth, true);
    return out;
}

void installStudioLayerHooks(CompositorHooks &hooks, std::shared_ptr<const StudioClock> clock)
{
    if (!clock)
        clock = StudioClock::system();
    hooks.studio3D = [clock](Compositor &compositor, const Source &source, const QSize &size, qint64 time,
                             QList<qint64> *consumed) {
        return studioLayerPicture(compositor, source, size, time, clock->localNow().toMSecsSinceEpoch(), consumed);
    };
}

} // namespace Studio3D
