#pragma once

#include "editor/model/project.h"
#include "editor/ui/timeline/timelinegeometry.h"

#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace editor {

class MediaCache;
class MyEffects;
class MyTransitionsStore;
class TransitionDialog;

// The timeline. It shows the project it is given, keeps the playhead and the
// selection, and edits by mouse on a copy of the project: each finished drag
// or click is sent whole by `edited`, and the window makes it one undo step.
class TimelineWidget : public QWidget
{
    Q_OBJECT
public:
    // A team comment pinned to a frame of the shown sequence.
    struct CommentMark
    {
        QString id;
        qint64 frame = 0;
        bool resolved = false;
    };
    TimelineWidget(const Project *project, QWidget *parent = nullptr);

    void setProject(const Project *project);
    const Project *project() const { return m_project; }
    void setPlayhead(qint64 frame, bool keepVisible);
    qint64 playhead() const { return m_playhead; }
    const QSet<int32_t> &selection() const { return m_selection; }
    // Emits selectionChanged().
    void setSelection(const QSet<int32_t> &ids);
    static constexpr double kMinScale = timeline::kMinScale;
    static constexpr double kMaxScale = timeline::kMaxScale;
    // Mode 0 select, 1 blade, 2 roll, 3 slip, 4 ripple trim, 5 slide, 6 rate stretch, 7 track select.
    void setTool(int mode);
    int tool() const { return m_tool; }
    // The target video track when it is still one, else the first; 0 for none.
    int targetVideoTrack() const;
    void setMediaCache(MediaCache *cache) { m_cache = cache; }
    // The user's packs, for whether a dropped pack needs a clip.
    void setMyEffects(std::shared_ptr<MyEffects> mine) { m_myEffects = std::move(mine); }
    // Pixels per frame, kept within kMinScale..kMaxScale.
    double scale() const { return m_view.scale; }
    int scrollX() const { return m_view.scrollX; }
    int scrollY() const { return m_view.scrollY; }
    void zoomBy(double factor);
    void zoomToFit();
    void setLanesOpen(int trackId, bool open = true);
    bool lanesOpen(int trackId) const { return m_view.lanesOpen.contains(trackId); }
    // True while a chosen keyframe still exists.
    bool hasChosenKey() const;
    // Points of the geometry in widget coordinates (see timelinegeometry.h).
    QPoint clipPoint(int clipId, qint64 frame) const;
    int rowBottom(int trackId) const;
    QPoint trackCrossPoint(int trackId) const;
    QPoint keysButtonPoint(int trackId) const;
    QPoint patchButtonPoint(int trackId) const;
    QPoint lanePoint(int trackId, int lane, qint64 frame, int part) const;
    int transitionTargetAt(const QPoint &point) const;
    // Where the transition dialog saves to My transitions; unset, it saves nowhere.
    void setMyTransitions(std::shared_ptr<MyTransitionsStore> mine) { m_myTransitions = std::move(mine); }
    // The clip whose transition a double click at the point edits: one with a
    // transition, over its shaded start, on an unlocked video track; else 0.
    int transitionAt(const QPoint &point) const;
    // Runs the transition dialog on the clip's transition (a dissolve of up to a
    // second when it has none); accepted, the result is one edit "Transition".
    // False for a clip that cannot carry one, a cancel or no change.
    bool editTransition(int clipId);
    // How the transition dialog runs: modally unless a test hands its own runner.
    using TransitionDialogRunner = std::function<bool(TransitionDialog &)>;
    void setTransitionDialogRunner(TransitionDialogRunner runner) { m_transitionRunner = std::move(runner); }
    // Test hand-over: a set hook takes the filled track menu instead of it being shown.
    void setMenuHook(std::function<void(QMenu *)> hook) { m_menuHook = std::move(hook); }
    // Read by the mouse editing; the Magnet key sets it.
    bool snapping = true;
    // Read-only, the timeline moves the playhead and selects but starts no
    // edit: no drags, drops, key removals, track menu or transition dialog.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    // Marks on the ruler; a click on one sends commentClicked.
    void setCommentMarks(const QList<CommentMark> &marks);
    const QList<CommentMark> &commentMarks() const { return m_comments; }
    // The mark under a point of the widget; empty for none.
    QString commentAt(QPoint point) const;
    QPoint commentPoint(qint64 frame) const;
    static constexpr int kCommentMarkY = 6;
    static constexpr int kCommentMarkRadius = 4;

signals:
    void edited(const editor::Project &project, const QString &what);
    void seekRequested(qint64 frame);
    void selectionChanged();
    void openClip(int clipId);
    void dropMedia(int mediaId, qint64 frame, int trackId);
    void dropFiles(const QStringList &paths, qint64 frame, int trackId);
    void dropTransition(int clipId, const QString &id, int frames);
    void dropEffect(int clipId, const QString &key, qint64 frame, int trackId);
    void commentClicked(const QString &id);
    void command(const QString &id);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // A mouse edit under way: the project as it was at the press and the
    // edited copy shown while the button is held.
    struct Drag
    {
        timeline::Hit hit;
        QPoint press;
        Qt::KeyboardModifiers modifiers;
        Project base;
        std::optional<Project> preview;
        QString what;
        bool moved = false;
        // A band drawn from an empty place selects the clips it touches.
        QRect band;
        QSet<int32_t> selectionBefore;
        double startValue = 0;
    };
    struct ChosenKey
    {
        int32_t clip = 0;
        int param = -1;
        int64_t frame = 0;
    };

    const Project &shown() const { return m_drag && m_drag->preview ? *m_drag->preview : *m_project; }
    void invalidate();
    void rebuildIndex();
    void paintBase(QPainter &p, const Project &project);
    void paintRuler(QPainter &p, const Project &project);
    void paintRow(QPainter &p, const Project &project, const timeline::Row &row);
    void paintClips(QPainter &p, const Project &project, const timeline::Row &row);
    void paintLanes(QPainter &p, const Project &project, const timeline::Row &row);
    void paintPlayhead(QPainter &p);
    void dragTo(QPoint point, Qt::KeyboardModifiers modifiers);
    void finishDrag();
    void clickAt(const timeline::Hit &hit, Qt::KeyboardModifiers modifiers);
    void laneClick(const timeline::Hit &hit);
    int64_t snapped(int64_t frame, const QSet<int32_t> &moving) const;
    QSet<int32_t> dragSet(int32_t clip, Qt::KeyboardModifiers modifiers) const;
    void seekTo(qint64 frame);
    void showTrackMenu(int32_t track, QPoint globalPos);
    void clearDropHighlight();

    const Project *m_project = nullptr;
    Project m_empty;
    bool m_readOnly = false;
    QList<CommentMark> m_comments;
    qint64 m_playhead = 0;
    QSet<int32_t> m_selection;
    int m_tool = 0;
    int32_t m_targetVideo = 0;
    timeline::View m_view;
    MediaCache *m_cache = nullptr;
    std::shared_ptr<MyEffects> m_myEffects;
    std::shared_ptr<MyTransitionsStore> m_myTransitions;
    TransitionDialogRunner m_transitionRunner;
    std::optional<Drag> m_drag;
    ChosenKey m_chosen;
    std::function<void(QMenu *)> m_menuHook;
    int32_t m_dropClip = 0;
    int32_t m_dropTrack = 0;
    // What does not change between frames: everything but the playhead.
    QPixmap m_base;
    bool m_baseValid = false;
    // Where a track's clips are in the shown project's list, in start order:
    // a run of places when the list keeps them together in order (as every
    // edit leaves it), else each place.
    struct TrackPlaces
    {
        qsizetype from = 0;
        qsizetype count = 0;
        QList<qsizetype> listed;
        bool run = true;

        qsizetype size() const { return run ? count : listed.size(); }
        qsizetype at(qsizetype k) const { return run ? from + k : listed.at(k); }
    };
    QHash<int32_t, TrackPlaces> m_index;
    // Clip names cut to their room, made once for each name and width while the base is painted.
    QHash<QPair<QString, int>, QString> m_elidedNames;
    bool m_indexValid = false;
};

} // namespace editor
