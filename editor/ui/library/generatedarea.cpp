/*
 * Puts generated clips such as titles, drawings, scenes and broadcast graphics on the timeline.
 * The public entry points leave their extra input in the m_pending members and call addGenerator,
 * which picks up what suits the kind, places a clip and fills it. Edits are made on a copy of the
 * project that reaches the real one only through the undo area, so returning early leaves the
 * project as it was.
 */
#include "editor/ui/library/generatedarea.h"

#include "editor/effects/drawingreplay.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/scenes/scenedesign.h"
#include "editor/graphics/designs/designcode.h"
#include "editor/library/mydesigns.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/commands/commandtargets.h"
#include "editor/ui/shell/undoarea.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <functional>

namespace editor {


GeneratedArea::GeneratedArea(Services services, Host host) : m_services(services), m_host(std::move(host)) {}

const Project &GeneratedArea::project() const
{
    return m_services.undo->project();
}

void GeneratedArea::addGenerator(const QString &kind, int variant)
{
    GeneratedInput in;
    in.variant = variant;
    in.fps = project().fps;
    // Taken out as it is read, so a pending broadcast serves one clip only. The design and stroke
    // below are merely copied, and the functions that set them clear them again.
    if (kind == QLatin1String("broadcast"))
        in.broadcast = std::exchange(m_pendingBroadcast, std::nullopt);
    if (kind == QLatin1String("text") || kind == QLatin1String("jvcode") || kind == QLatin1String("jvscene"))
        in.design = m_pendingDesign;
    if (kind == QLatin1String("drawing"))
        in.stroke = m_pendingStroke;
    std::optional<EffectPack> pack;
    // A pack of another kind is not applied to this clip and stays pending.
    if (m_pendingPack && m_pendingPack->effectiveKind() == kind)
        pack = std::exchange(m_pendingPack, std::nullopt);
    const GeneratedKind &description = generatedKind(kind);

    Project next = project();
    int32_t media = 0;
    // Clips of one kind share a single media entry. It is added the first time the kind is used;
    // an id of 0 stands for none found.
    for (const Media &m : std::as_const(next.media)) {
        if (m.generator == kind)
            media = m.id;
    }
    if (media == 0) {
        Media m;
        m.hasVideo = true;
        m.still = true;
        m.generator = kind;
        media = next.addMedia(m);
    }
    const int64_t start = m_host.playhead();
    // A pack keeps its own length, counted in the sequence's frames; one
    // that holds none (the shop's packs name only a kind) lasts as the kind.
    const int64_t length =
        pack && pack->length > 1
            ? std::max<int64_t>(1, std::llround(double(pack->length) * next.fps / std::max(1, pack->fps)))
            : generatedLength(description.seconds(in), next.fps);
    // The track is chosen for the final length. A pack of 50 frames at 25 fps, for example, takes
    // up 60 frames in a 30 fps sequence.
    const int32_t track = generatedTrack(next, start, length);
    const QList<int32_t> placed = next.placeMedia(media, 0, length, start, track, 0, false);
    if (placed.isEmpty())
        return;
    if (kind == QLatin1String("drawing"))
        m_pendingStroke.reset();
    Clip &clip = *next.clip(placed.constFirst());
    // The kind's own values go in first and the pack is applied over them; the other order would
    // let fill overwrite the pack.
    QString what = description.fill(clip, in);
    if (pack) {
        if (!pack->anim.text.isEmpty())
            clip.fx->text.clear();
        const QString mine = m_services.context->myEffects() ? m_services.context->myEffects()->folder() : QString();
        pack->applyTo(clip, next, mine + QStringLiteral("/looks"));
        // The pack's settings carry no kind of their own: its place decides.
        if (const int motion = packMotionKind(*pack); kind == QLatin1String("motion") && motion >= 0)
            clip.fx->overlay = motion;
        if (kind == QLatin1String("broadcast"))
            what = tr("New broadcast graphic") + QStringLiteral(": ") + pack->name;
        else if (kind == QLatin1String("motion"))
            what = tr("New motion graphic") + QStringLiteral(": ") + pack->name;
        else
            what = pack->name;
    }
    m_services.undo->commit(next, what);
    // The clip is looked up again in the committed project, so nothing is selected that is not
    // there.
    if (!project().clip(placed.constFirst()))
        return;
    m_host.select({placed.constFirst()});
    m_host.showEffects();
}

void GeneratedArea::applyLibraryItem(const QString &id)
{
    // Without the user's folder only the built-in packs are found.
    std::optional<EffectPack> pack =
        m_services.context->myEffects() ? m_services.context->myEffects()->find(id) : MyEffects(QString()).find(id);
    const QString kind = pack ? pack->effectiveKind() : QString();
    if (kind.isEmpty()) {
        // A look pack goes onto the selected clip through the effect controls.
        m_host.activateLibraryItem(QStringLiteral("pack:") + id);
        return;
    }
    const int motion = packMotionKind(*pack);
    // A motion pack passes its motion kind as the variant when it has one. Otherwise the pack's
    // graphic number is used, with negative values raised to 0.
    const int variant = kind == QLatin1String("motion") && motion >= 0 ? motion : std::max(0, pack->graphic);
    // The kind and variant are worked out above because the pack must not be read after this move.
    m_pendingPack = std::move(pack);
    addGenerator(kind, variant);
}

// Returns 0 when there is no such clip. The editor:: prefix is needed, as the plain name would
// find this member instead of the free function.
int GeneratedArea::drawingClipAt(qint64 frame) const
{
    return editor::drawingClipAt(project(), m_host.selection(), frame);
}

// Adds the stroke to the drawing clip found at the playhead, or makes a new drawing clip when
// there is none.
void GeneratedArea::addDrawing(const DrawStroke &stroke)
{
    if (!m_host.canEdit())
        return;
    const qint64 at = m_host.playhead();
    if (const int id = drawingClipAt(at)) {
        Project next = project();
        Clip *c = next.clip(id);
        DrawStroke placed = stroke;
        // The stroke's start is stored in seconds of the clip's source, not of the timeline:
        // source frame 30 at 25 fps gives 1.2. Positions before the source's start count as 0.
        placed.insert(QStringLiteral("at"),
                      std::max(0.0, c->sourceFrameAt(double(at)) / double(std::max(1, next.fps))));
        c->fx->drawing.strokes.append(placed);
        m_services.undo->commit(next,
                       tr("Draw") + QStringLiteral(": ") + drawing::toolName(int(drawing::strokeOf(stroke).tool)));
        m_host.select({id});
        return;
    }
    m_pendingStroke = stroke;
    addGenerator(QStringLiteral("drawing"), 0);
    // addGenerator clears the stroke only after placing a clip. Clearing it here too keeps a
    // stroke that found no place from turning up in a later drawing.
    m_pendingStroke.reset();
}

void GeneratedArea::addDesigned(const QString &kind, const QJsonObject &design)
{
    m_pendingDesign = design;
    addGenerator(kind, 0);
    // addGenerator leaves the design in place, so without this a later title or scene would pick
    // it up.
    m_pendingDesign = {};
}

void GeneratedArea::addDesignTitle(const QJsonObject &design)
{
    m_pendingDesign = design;
    addGenerator(QStringLiteral("text"), 0);
    m_pendingDesign = {};
}

// Chooses by file ending, ignoring case: .jvcode and .jvscene files become clips, and anything
// else is imported into My designs without being placed. Every path writes a message to status,
// which must not be null.
bool GeneratedArea::openDesignFile(const QString &path, QString *status)
{
    const QString name = QFileInfo(path).fileName();
    if (path.endsWith(QLatin1String(".jvcode"), Qt::CaseInsensitive)) {
        DesignCode code;
        QString why;
        if (!DesignCode::load(path, &code, &why)) {
            *status = name + QStringLiteral(": ") + why;
            return false;
        }
        m_pendingDesign = DesignCode::toJson(code);
        addGenerator(QStringLiteral("jvcode"), 0);
        m_pendingDesign = {};
        // Problems found by the check are only reported. The design has already been handed over
        // for placing, and the result is still true.
        const QStringList problems = DesignCode::check(code);
        *status = problems.isEmpty() ? tr("Opened the design %1").arg(code.name)
                                     : name + QStringLiteral(": ") + problems.join(QStringLiteral(" "));
        return true;
    }
    if (path.endsWith(QLatin1String(".jvscene"), Qt::CaseInsensitive)) {
        SceneDesign scene;
        QString why;
        if (!SceneDesign::load(path, &scene, &why)) {
            *status = name + QStringLiteral(": ") + why;
            return false;
        }
        // The id from keep is set before the scene is turned into JSON for addScene.
        scene.id = SceneDesign::keep(scene);
        addScene(scene.toJson());
        const QStringList problems = scene.readElements();
        *status = problems.isEmpty() ? tr("Opened the scene %1").arg(scene.name)
                                     : name + QStringLiteral(": ") + problems.join(QStringLiteral(" "));
        return true;
    }
    MyDesigns *mine = m_services.context->myDesigns().get();
    QString id;
    QString designName;
    QString why;
    if (!mine || !mine->importFile(path, &id, &designName, &why)) {
        *status = name + QStringLiteral(": ") + (mine ? why : tr("My designs are not available."));
        return false;
    }
    *status = tr("The text design %1 is in My designs").arg(designName);
    return true;
}

void GeneratedArea::eraseDrawing(const QPointF &at, double radius, bool first)
{
    const qint64 playhead = m_host.playhead();
    const int clipId = drawingClipAt(playhead);
    if (clipId == 0)
        return;
    Project next = project();
    Clip *c = next.clip(clipId);
    // Measured as in addDrawing, in source seconds, so that it compares with the "at" values
    // stored on the strokes.
    const double time = std::max(0.0, c->sourceFrameAt(double(playhead)) / double(std::max(1, next.fps)));
    QList<int> hit = drawing::hitStrokes(c->fx->drawing.strokes, at, radius, time);
    if (hit.isEmpty())
        return;
    // Removing from the highest index down keeps the remaining ones valid. With hits 1 and 3,
    // taking out 1 first would move stroke 3 to index 2.
    std::sort(hit.begin(), hit.end(), std::greater<int>());
    for (int i : std::as_const(hit))
        c->fx->drawing.strokes.removeAt(i);
    const QString key = QStringLiteral("erase:%1").arg(clipId);
    // The first call passes an empty key and later ones the clip's own key, which is set again
    // after each commit. Erasing in one go can thus merge into a single undo step, apart from the
    // one before it.
    m_services.undo->commitMerged(next, tr("Erase"), first ? QString() : key);
    m_services.undo->setMergeKey(key);
}

} // namespace editor
