// Clip actions over the selection: breaking compound clips apart.
#include "editor/ui/editorwindow.h"

#include "editor/ui/timelinewidget.h"

#include <algorithm>

namespace editor {

namespace {

QString refusalText(const QString &reason)
{
    if (reason == QLatin1String("multicam"))
        return EditorWindow::tr("A multi-camera clip is switched, not broken apart");
    if (reason == QLatin1String("retimed"))
        return EditorWindow::tr("Set the clip back to normal speed before breaking it apart");
    if (reason == QLatin1String("locked"))
        return EditorWindow::tr("The clip's track is locked");
    return EditorWindow::tr("Select a compound or nested clip");
}

} // namespace

void EditorWindow::breakApartSelected()
{
    // Ascending ids, so that the same selection always breaks apart the same way.
    QList<int32_t> candidates;
    for (int32_t id : m_timeline->selection()) {
        const Clip *c = m_project.clip(id);
        const Media *m = c ? m_project.mediaById(c->media) : nullptr;
        if (m && m->generator == QLatin1String("sequence"))
            candidates.append(id);
    }
    std::sort(candidates.begin(), candidates.end());
    if (candidates.isEmpty()) {
        if (const Clip *c = m_project.clipAt(m_timeline->targetVideoTrack(), m_timeline->playhead()))
            candidates.append(c->id);
    }
    Project next = m_project;
    QSet<int32_t> handled;
    QSet<int32_t> pieces;
    QString reason;
    bool effectsLost = false;
    for (int32_t id : std::as_const(candidates)) {
        const Clip *c = next.clip(id);
        if (handled.contains(id) || !c)
            continue;
        handled.unite(next.withLinked({id}));
        const bool plain = c->fx.isDefault();
        const QList<int32_t> made = next.breakApart(id, &reason);
        for (int32_t piece : made)
            pieces.insert(piece);
        if (!plain && !made.isEmpty())
            effectsLost = true;
    }
    if (pieces.isEmpty()) {
        showStatus(refusalText(reason));
        return;
    }
    commit(next, tr("Break apart"));
    m_timeline->setSelection(pieces);
    if (effectsLost)
        showStatus(tr("The compound clip's own effects are not carried over to its pieces"));
}

} // namespace editor
