// Drops onto the timeline and the track menu.
#include "editor/ui/timeline/timelinewidget.h"

#include "editor/library/catalogue.h"

#include "editor/model/editsupport.h"
#include "editor/ui/timeline/medialibrary.h"

#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace editor {

using namespace timeline;

namespace {

// Both the move and the drop test for a transition first and an effect second, so a drag that
// carries several formats is taken as the first one that matches.
const QString kTransitionMime = QStringLiteral("application/x-jorv-transition");
const QString kEffectMime = QStringLiteral("application/x-jorv-effect");
// A drop carries at most this many files.
constexpr int kMaxDroppedFiles = 1000;

// Gives an empty string for text longer than kMaxDropText bytes and for text that isLibraryKey
// refuses, and the callers treat that as nothing to drop. The size is checked before decoding, so
// oversized text is turned down whole and not cut into some other key.
QString effectKey(const QMimeData *data)
{
    const QByteArray bytes = data->data(kEffectMime);
    if (bytes.size() > kMaxDropText)
        return {};
    const QString key = QString::fromUtf8(bytes).trimmed();
    return isLibraryKey(key) ? key : QString();
}

// Keeps the order of the drag and skips URLs that are not local files; the skipped ones do not
// count towards the cap.
QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
        if (paths.size() >= kMaxDroppedFiles)
            break;
    }
    return paths;
}

} // namespace

void TimelineWidget::clearDropHighlight()
{
    // With nothing marked there is nothing to redraw, so the frequent calls cost no repaint.
    if (m_dropClip == 0 && m_dropTrack == 0)
        return;
    m_dropClip = 0;
    m_dropTrack = 0;
    m_baseValid = false;
    update();
}

void TimelineWidget::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Qt sends no move or drop events to a widget that ignored the enter event, so the read-only
    // state is tested here and not again in dragMoveEvent or dropEvent.
    if (m_readOnly) {
        event->ignore();
        return;
    }
    // The formats alone decide here. Position and content are checked later, so an accepted enter
    // can still end in a refused move or drop.
    if (data->hasFormat(kTransitionMime) || data->hasFormat(kEffectMime)
        || data->hasFormat(QString::fromLatin1(kMediaMimeType)) || !localFiles(data).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TimelineWidget::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QPoint pos = event->position().toPoint();
    // At most one of the two is set: a clip when the drop would act on that clip, a track when it
    // would make something new on the row. Both stay 0 when the drop is refused.
    int32_t clip = 0;
    int32_t track = 0;
    bool accept = false;
    if (data->hasFormat(kTransitionMime)) {
        clip = transitionTargetAt(pos);
        accept = clip != 0;
    } else if (data->hasFormat(kEffectMime)) {
        const QString key = effectKey(data);
        const Hit hit = hitTest(*m_project, m_view, pos);
        const Track *t = m_project->track(hit.track);
        const bool picture = t && t->kind == 0 && !t->locked;
        if (!key.isEmpty() && picture) {
            // laneHit also fills in the clip, so an effect held over the open lanes below a clip
            // goes to that clip. Free space takes only keys that can stand without a clip. A row
            // edge has a track but no clip and is not Empty, so it matches neither branch.
            if (hit.clip != 0 && hit.kind != HitKind::Empty) {
                clip = hit.clip;
                accept = true;
            } else if (hit.kind == HitKind::Empty && !libraryKeyNeedsClip(key, m_myEffects.get())) {
                track = hit.track;
                accept = true;
            }
        }
    } else {
        const Hit hit = hitTest(*m_project, m_view, pos);
        accept = hit.track != 0 && pos.x() >= kHeaderWidth;
        track = accept ? hit.track : 0;
    }
    // Move events arrive for small pointer steps, so the repaint is asked for only when the marked
    // clip or track really changes.
    if (clip != m_dropClip || track != m_dropTrack) {
        m_dropClip = clip;
        m_dropTrack = track;
        m_baseValid = false;
        update();
    }
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TimelineWidget::dragLeaveEvent(QDragLeaveEvent *)
{
    clearDropHighlight();
}

void TimelineWidget::dropEvent(QDropEvent *event)
{
    // This resets m_dropClip and m_dropTrack, so the target is worked out again below from the
    // drop position and not taken from the highlight.
    clearDropHighlight();
    const QMimeData *data = event->mimeData();
    const QPoint pos = event->position().toPoint();
    const Hit hit = hitTest(*m_project, m_view, pos);
    const int64_t frame = frameAt(m_view, pos.x());
    // What a drop makes starts where a moved clip would: at a cut, marker or
    // the playhead within reach while the Magnet is on.
    const int64_t placed = snapped(frame, {});
    if (data->hasFormat(kTransitionMime)) {
        const int32_t target = transitionTargetAt(pos);
        const Clip *c = m_project->clip(target);
        QString id;
        int64_t frames = 0;
        // Moving over the timeline checked only the format and the place, so the text is parsed
        // here for the first time. The event is accepted after that, once the drop is known to be
        // usable.
        if (!c || !parseTransitionDrop(data->data(kTransitionMime), &id, &frames))
            return;
        event->acceptProposedAction();
        // The length is held between 1 and the clip's own length. On a clip of 40 frames a request
        // for 100 becomes 40, and a missing or unreadable number, parsed as 0, becomes 1. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        emit dropTransition(target, id, int(std::clamp<int64_t>(frames, 1, std::max<int64_t>(1, c->length))));
        return;
    }
    if (data->hasFormat(kEffectMime)) {
        const QString key = effectKey(data);
        const Track *t = m_project->track(hit.track);
        if (key.isEmpty() || !t || t->kind != 0 || t->locked)
            return;
        const bool onClip = hit.clip != 0 && hit.kind != HitKind::Empty;
        if (!onClip && (hit.kind != HitKind::Empty || libraryKeyNeedsClip(key, m_myEffects.get())))
            return;
        event->acceptProposedAction();
        // On a clip the exact frame under the pointer is sent. On free space the clip is 0 and the
        // snapped frame is sent, since something new starts there.
        emit dropEffect(onClip ? hit.clip : 0, key, onClip ? frame : placed, t->id);
        return;
    }
    if (hit.track == 0 || pos.x() < kHeaderWidth)
        return;
    if (data->hasFormat(QString::fromLatin1(kMediaMimeType))) {
        bool ok = false;
        // The payload is a media id as decimal text, of which at most 16 bytes are read. It must
        // parse as a whole and name media that is in this project.
        const int media = data->data(QString::fromLatin1(kMediaMimeType)).left(16).toInt(&ok);
        if (!ok || !m_project->mediaById(media))
            return;
        event->acceptProposedAction();
        emit dropMedia(media, placed, hit.track);
        return;
    }
    const QStringList paths = localFiles(data);
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit dropFiles(paths, placed, hit.track);
}

void TimelineWidget::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    const Hit hit = hitTest(*m_project, m_view, event->pos());
    // Clips, lanes, row edges and the ruler are left out; for them the event is ignored, which
    // lets Qt offer it to the parent widget.
    const bool trackPlace = hit.kind == HitKind::Header || hit.kind == HitKind::Empty || hit.kind == HitKind::KeysButton
        || hit.kind == HitKind::PatchButton || hit.kind == HitKind::Cross;
    if (hit.track == 0 || !trackPlace) {
        event->ignore();
        return;
    }
    showTrackMenu(hit.track, event->globalPos());
    event->accept();
}

// Builds the menu for one track. The actions capture the track's id and look it up again when
// triggered, so none of them holds on to the pointer used here for the labels and check marks.
void TimelineWidget::showTrackMenu(int32_t trackId, QPoint globalPos)
{
    const Track *track = m_project->track(trackId);
    if (!track)
        return;
    QMenu menu(this);
    connect(menu.addAction(tr("Add video track")), &QAction::triggered, this,
            [this] { emit command(QStringLiteral("videoTrack")); });
    connect(menu.addAction(tr("Add audio track")), &QAction::triggered, this,
            [this] { emit command(QStringLiteral("audioTrack")); });
    menu.addSeparator();
    // A change of the track's own flags, as one step.
    const auto trackEdit = [this, trackId](void (*apply)(Track &), const QString &what) {
        // The flag is flipped on a fresh copy of the project as it is when the action fires, and
        // the whole copy is sent by edited. As apply is a plain function pointer, the lambdas
        // passed in cannot capture anything.
        return [this, trackId, apply, what] {
            Project copy = *m_project;
            if (Track *t = copy.track(trackId)) {
                apply(*t);
                emit edited(copy, what);
            }
        };
    };
    QAction *lock = menu.addAction(tr("Lock track"));
    lock->setCheckable(true);
    lock->setChecked(track->locked);
    connect(lock, &QAction::triggered, this, trackEdit([](Track &t) { t.locked = !t.locked; }, lock->text()));
    QAction *mute = menu.addAction(track->kind == 0 ? tr("Hide track") : tr("Mute track"));
    mute->setCheckable(true);
    mute->setChecked(track->muted);
    connect(mute, &QAction::triggered, this, trackEdit([](Track &t) { t.muted = !t.muted; }, mute->text()));
    QAction *lanes = menu.addAction(tr("Keyframe lanes"));
    lanes->setCheckable(true);
    lanes->setChecked(lanesOpen(trackId));
    // Open lanes belong to the view, so this entry sends no edited project, unlike the lock and
    // mute entries.
    connect(lanes, &QAction::triggered, this, [this, trackId](bool on) { setLanesOpen(trackId, on); });
    menu.addSeparator();
    QAction *remove = menu.addAction(tr("Remove track"));
    remove->setObjectName(QStringLiteral("removeTrack"));
    // The removal is tried on a throwaway copy, so the entry is enabled by the same rule that
    // later decides the real removal.
    Project trial = *m_project;
    remove->setEnabled(trial.removeTrack(trackId, true));
    connect(remove, &QAction::triggered, this, [this, trackId] {
        Project copy = *m_project;
        if (copy.removeTrack(trackId, true))
            emit edited(copy, tr("Remove track"));
    });
    // The menu lives on the stack. A hook gets it in place of exec and must finish with the
    // pointer before it returns.
    if (m_menuHook)
        m_menuHook(&menu);
    else
        menu.exec(globalPos);
}

} // namespace editor
