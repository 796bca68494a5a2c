// New generated clips at the playhead, and strokes of the drawing tool.
#include "editor/ui/editorwindow.h"

#include "editor/effects/drawingreplay.h"
#include "editor/library/effectpack.h"
#include "editor/library/myeffects.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effectcontrols.h"
#include "editor/ui/generatedclips.h"
#include "editor/ui/timelinewidget.h"

#include <QDockWidget>

#include <algorithm>
#include <cmath>

namespace editor {

// Builds the clip in a copy of the project and commits the copy once, so a new media entry, the
// placed clip and its filling are undone together. The pending members carry what kind and variant
// cannot say.
void EditorWindow::addGenerator(const QString &kind, int variant)
{
    GeneratedInput in;
    in.variant = variant;
    in.fps = project().fps;
    // Taken out of the member, so the next broadcast clip does not get it again. The pending
    // design is only read and stays for further text clips.
    if (kind == QLatin1String("broadcast"))
        in.broadcast = std::exchange(m_pendingBroadcast, std::nullopt);
    if (kind == QLatin1String("text"))
        in.design = m_pendingDesign;
    if (kind == QLatin1String("drawing"))
        in.stroke = m_pendingStroke;
    std::optional<EffectPack> pack;
    // A pack waiting for another kind is left where it is.
    if (m_pendingPack && m_pendingPack->effectiveKind() == kind)
        pack = std::exchange(m_pendingPack, std::nullopt);
    const GeneratedKind &description = generatedKind(kind);

    Project next = project();
    int32_t media = 0;
    // Clips of one kind share one media entry; a new entry is added only if the project has none
    // yet.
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
    const int64_t start = m_timeline->playhead();
    // A pack keeps its own length, counted in the sequence's frames.
    const int64_t length =
        pack ? std::max<int64_t>(1, std::llround(double(pack->length) * next.fps / std::max(1, pack->fps)))
             : generatedLength(description.seconds(in), next.fps);
    const int32_t track = generatedTrack(next, start, length);
    const QList<int32_t> placed = next.placeMedia(media, 0, length, start, track, 0, false);
    // Nothing was committed yet, so returning here drops the copy and leaves the project
    // untouched.
    if (placed.isEmpty())
        return;
    if (kind == QLatin1String("drawing"))
        m_pendingStroke.reset();
    Clip &clip = *next.clip(placed.constFirst());
    QString what = description.fill(clip, in);
    // Applied after fill(), so that the pack's values go over those of the plain kind. Its own
    // animated text replaces the text that fill() put in.
    if (pack) {
        if (!pack->anim.text.isEmpty())
            clip.fx.text.clear();
        const QString mine = m_context->myEffects() ? m_context->myEffects()->folder() : QString();
        pack->applyTo(clip, next, mine + QStringLiteral("/looks"));
        if (kind == QLatin1String("broadcast"))
            what = tr("New broadcast graphic") + QStringLiteral(": ") + pack->name;
        else if (kind == QLatin1String("motion"))
            what = tr("New motion graphic") + QStringLiteral(": ") + pack->name;
        else
            what = pack->name;
    }
    m_undo->commit(next, what);
    // The selection below needs a clip of the live project, not of the copy.
    if (!project().clip(placed.constFirst()))
        return;
    m_timeline->setSelection({placed.constFirst()});
    m_effectsDock->show();
    m_effectsDock->raise();
}

void EditorWindow::applyLibraryItem(const QString &id)
{
    // Without the user's folder only the built-in packs are found.
    std::optional<EffectPack> pack =
        m_context->myEffects() ? m_context->myEffects()->find(id) : MyEffects(QString()).find(id);
    const QString kind = pack ? pack->effectiveKind() : QString();
    // An id that is not found has an empty kind as well and takes this way too.
    if (kind.isEmpty()) {
        // A look pack goes onto the selected clip through the effect controls.
        m_effectControls->activateLibraryItem(QStringLiteral("pack:") + id);
        return;
    }
    const int variant = std::max(0, pack->graphic);
    // Kind and variant are read before the move, and the pack is stored before addGenerator(),
    // which picks it up by its kind.
    m_pendingPack = std::move(pack);
    addGenerator(kind, variant);
}

int EditorWindow::drawingClipAt(qint64 frame) const
{
    // The qualified name reaches the free function; unqualified, the lookup would stop at this
    // method.
    return editor::drawingClipAt(project(), m_timeline->selection(), frame);
}

// A stroke joins the drawing clip found at the playhead; without one, a new drawing clip is made
// to carry it.
void EditorWindow::addDrawing(const DrawStroke &stroke)
{
    if (!canEdit())
        return;
    const qint64 at = m_timeline->playhead();
    if (const int id = drawingClipAt(at)) {
        Project next = project();
        Clip *c = next.clip(id);
        DrawStroke placed = stroke;
        // The stroke's time is kept in seconds of the clip's source, not of the timeline: source
        // frame 75 at 25 fps gives 3.0. Times before the source's start become 0.
        placed.insert(QStringLiteral("at"),
                      std::max(0.0, c->sourceFrameAt(double(at)) / double(std::max(1, next.fps))));
        c->fx.drawing.strokes.append(placed);
        m_undo->commit(next,
                       tr("Draw") + QStringLiteral(": ") + drawing::toolName(int(drawing::strokeOf(stroke).tool)));
        m_timeline->setSelection({id});
        return;
    }
    m_pendingStroke = stroke;
    addGenerator(QStringLiteral("drawing"), 0);
    // addGenerator() can return early with the stroke still pending, and a later drawing clip
    // would then pick it up.
    m_pendingStroke.reset();
}

} // namespace editor
