#pragma once

#include "editor/ui/timeline/timelinewidget.h"

#include <QObject>
#include <QString>

#include <functional>

class QSettings;
class QWidget;

namespace editor {

class EditorContext;
class FilesArea;
class Team;
class UndoArea;

// Team work on the project: the team and its user, the edit gate every
// step passes, sharing, taking and letting go of editing, another's save
// read again, the comments on the ruler, and handing the project over.
class TeamArea : public QObject
{
    Q_OBJECT
public:
    // Not owned: the window (parent of the team and the hand-over's dialogs),
    // its context and settings, and the undo and files areas.
    struct Services
    {
        QWidget *window = nullptr;
        const EditorContext *context = nullptr;
        QSettings *settings = nullptr;
        UndoArea *undo = nullptr;
        FilesArea *files = nullptr;
    };
    // What it needs of the shell: questions, names asked for, notices, the
    // panels' refresh, the program monitor's stop and seek, and the
    // timeline's playhead, read-only switch and comment marks.
    struct Host
    {
        std::function<int(const QString &, const QString &, int, int)> ask;
        std::function<QString(const QString &, const QString &, const QString &, bool *)> askText;
        std::function<void(const QString &)> showStatus;
        std::function<void()> projectChanged;
        std::function<void()> stopPlayback;
        std::function<void(qint64)> seek;
        std::function<qint64()> playhead;
        std::function<void(qint64)> setPlayhead;
        std::function<void(bool)> setReadOnly;
        std::function<void(const QList<TimelineWidget::CommentMark> &)> setCommentMarks;
        // A refusal too long for the status line's room: its short form shown there, the whole on
        // hovering and in the panel it sends the user to.
        std::function<void(const QString &, const QString &)> showShortStatus;
    };

    // Makes the team, under the stored "team/name".
    TeamArea(Services services, Host host, QObject *parent = nullptr);

    Team *team() const { return m_team; }
    // Follows the team's changes and the saves of others.
    void connectTeam();
    // The edit gate of team work; a refusal says why and shows the project again.
    bool canEdit();
    // The gate of every write of a project file: a refusal says who holds the lock.
    bool mayWriteProject(const QString &path);
    bool hasTeam() const;
    QString teamUser() const;
    QString setTeamUser(const QString &name);
    // Team work from the review panel.
    void startTeamWork();
    void takeEditing(bool force);
    void letOthersEdit();
    // Reads the saved team project again when nothing is unsaved; the open
    // sequence stays, the playhead is kept within the new end.
    bool reloadTeamProject(const QString &notice);
    // Team work changed: the name is kept, the timeline is read-only for a
    // role that does not change the edit, and the comments are marked.
    void teamChanged();
    // After an open or a save: the team follows the project file, and a save
    // of this window's is not taken for another member's.
    void followProject();
    // The team's comments on the open sequence (answers left out) on the ruler.
    void showCommentMarks();
    void handOver();

private:
    const Project &project() const;
    // A save of another's this window has not read, loaded before editing:
    // unsaved work is kept in a file of its own first, or saved as another
    // file instead. False when nothing was loaded. kept: the file made.
    bool takeTheirVersion(QString *kept);
    // The edit as it stands in a new file beside the project; empty when none could be made.
    QString keepOwnChanges();
    // The project file read again, whatever is unsaved here.
    bool loadSavedProject(const QString &notice);

    Services m_services;
    Host m_host;
    Team *m_team = nullptr;
    // Reading another member's save again is not a save of this window's.
    bool m_reloading = false;
    // A write of the project file let through and not yet seen done.
    bool m_saving = false;
};

} // namespace editor
