#pragma once

#include "editor/model/project.h"
#include "editor/ui/shell/undohistory.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace editor {

class EditorContext;

// The undo commit: the current project, its undo history, the merge keys
// that fold a quick run of edits into one step and the modified flag.
// Panels never change the project: they send a changed copy and it becomes
// current here as one undo step (commit, commitMerged).
class UndoArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::UndoArea)
public:
    static constexpr int kMergeMs = 1500;

    // Not owned; the window's context, for its clock.
    struct Services
    {
        const EditorContext *context = nullptr;
    };
    // What a step needs of the shell: the team's edit gate, the title, the
    // panels' refresh, the notice and the team's log.
    struct Host
    {
        std::function<bool()> canEdit;
        std::function<void(bool)> updateTitle;
        std::function<void()> projectChanged;
        std::function<void(const QString &)> showStatus;
        std::function<void(const QString &)> log;
        // The clips an edit was asked to work on; none set, no clip is.
        std::function<QSet<int32_t>()> selection;
    };

    UndoArea(Services services, Host host);

    const Project &project() const { return m_project; }
    const UndoHistory &history() const { return m_history; }
    const QString &mergeKey() const { return m_mergeKey; }
    bool isModified() const { return m_modified; }
    // Not modified: the project as it stands is the one saved (or opened), so
    // that undoing back to it is no change.
    void setModified(bool modified);
    // Whether the project differs from the one last saved or opened.
    bool differsFromSaved() const;
    // Magnetic: every step closes the gaps. Locked: no step may change the cut.
    bool isMagnetic() const { return m_magnetic; }
    void setMagnetic(bool on) { m_magnetic = on; }
    bool isTimelineLocked() const { return m_timelineLock; }
    void setTimelineLocked(bool on) { m_timelineLock = on; }

    // `asked`: clips the edit was meant for besides the selection (a cut at
    // the playhead's), so that those a lock kept are named.
    void commit(const Project &next, const QString &what, const QSet<int32_t> &asked = {});
    // What the last step left on locked tracks, until the events of that
    // step are handled: a command's own notice after its step keeps it.
    QString lockNote() const { return *m_lockNote; }
    void commitMerged(const Project &next, const QString &what, const QString &mergeKey);
    // A monitor drag holds its merge key while the button is down (empty:
    // none), so a drag that rests still stays one step.
    void holdMerge(const QString &mergeKey);
    // Takes back the step made under that key by the drag being cancelled,
    // without a redo entry; nothing when the drag made none.
    void dropMerged(const QString &mergeKey);
    // The next merged commit under that key folds into the last step.
    void setMergeKey(const QString &mergeKey) { m_mergeKey = mergeKey; }
    void undo();
    void redo();
    // The assistant's request as one undo step.
    void beginAssistantRequest();
    void endAssistantRequest(const QString &request, bool keep);
    // Runs one tool call of the request in flight; only its commits land while
    // a request runs, so a hand edit is never folded in nor lost on a rollback.
    void runAssistantTool(const std::function<void()> &call);
    // Commits during the request in flight; -1 outside a request.
    int assistantSteps() const { return m_commitCounter; }

    // A project read from a file: no history, nothing to merge with.
    void replace(const Project &project);
    // The same project seen otherwise (another open sequence): no step.
    void showInstead(const Project &project);
    // A made proxy belongs to the media in every step, not to one step.
    void setProxy(int mediaId, const QString &path);

private:
    qint64 clockMs() const;
    bool refusedByLock(const Project &next);
    bool refusedDuringRequest();
    Project withGapsClosed(const Project &next) const;
    // Puts back what the edit did on locked tracks; what it left, to say, or empty.
    QString keptLocked(Project &working, const QSet<int32_t> &asked) const;
    void noteLocked(const QString &note);
    void reopenSequence(Project &restored, int32_t sequenceId) const;

    Services m_services;
    Host m_host;
    Project m_project;
    UndoHistory m_history;
    bool m_modified = false;
    // The saved project as its file holds it: a step undone is the same film
    // even where the copy in memory keeps its parts otherwise.
    QByteArray m_saved;
    bool m_magnetic = false;
    bool m_timelineLock = false;
    QString m_mergeKey;
    QString m_heldMergeKey;
    qint64 m_mergeStart = -1;
    int32_t m_commitCounter = -1;
    Project m_assistantBaseline;
    bool m_inAssistantTool = false;
    std::shared_ptr<QString> m_lockNote = std::make_shared<QString>();
};

} // namespace editor
