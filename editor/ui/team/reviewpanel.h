#pragma once

#include "editor/model/project.h"
#include <QImage>
#include <functional>

#include <QSet>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class TypingTable;
class WrapButton;

namespace editor {

class Team;

// Review: comments, versions, the history, the team with its permissions and
// who holds the edit. What is stored it asks of the team; what changes the
// edit or the lock it asks of the window through its signals.
class ReviewPanel : public QWidget
{
    Q_OBJECT
    // The least width its dock gives it: its tabs stand whole, so a narrower
    // dock would scroll the keys at its right edge out of sight.
    Q_PROPERTY(int leastWidth READ leastWidth)
public:
    // The permission grid's columns: titles and their bits, Export before Team.
    struct PermissionColumn
    {
        const char *title;
        int bit;
    };
    static const PermissionColumn kPermissionColumns[6];

    explicit ReviewPanel(Team *team, QWidget *parent = nullptr);
    // Called on the panel's thread; gives the job that draws the frame for
    // the comment pictures, which runs on a worker.
    using FrameFunction = std::function<std::function<QImage()>(qint64 frame)>;
    void setFrameFunction(FrameFunction f) { m_frame = std::move(f); }
    const FrameFunction &frameFunction() const { return m_frame; }
    // Asks for a frame off this thread; `done` runs here with it.
    void requestFrame(qint64 frame, std::function<void(const QImage &)> done);
    // The playhead, for new comments and the "At" line.
    void setFrame(qint64 frame);
    void setPosition(qint64 frame) { setFrame(frame); }
    qint64 position() const { return m_position; }
    void setProject(const Project &project, const QString &path);
    void showComment(const QString &id);
    const QString &comment() const { return m_comment; }
    // The tab shown: 0 comments, 1 versions, 2 history, 3 team. Without a
    // team folder the panel has no tabs and stays as it is.
    void showPage(int tab);
    int page() const { return m_page; }
    // The Comments tab with the typing field focused, for a comment on the
    // frame at the playhead; without a team folder, nothing.
    void focusComment();
    Team *team() const { return m_team; }
    // Yes/no questions (the take-over); a message box unless a test answers.
    void setQuestion(std::function<bool(const QString &title, const QString &text)> ask) { m_ask = std::move(ask); }

    void refresh();
    void toggleEditing();
    void decideVersion(const QString &status);
    void compareVersions();
    void restoreVersion();
    void saveTeamTable();
    void addPerson();
    QString reviewCopyLabel() const;
    // The older and newer side a comparison of the selected rows takes, by id;
    // an empty older id compares with the edit as it is now.
    QPair<QString, QString> compareSides() const;
    QString editingLine() const;
    int leastWidth() const { return minimumSizeHint().width(); }

signals:
    void seekRequested(int sequenceId, qint64 frame);
    void shareRequested();
    void restoreRequested(const editor::Project &project, const QString &what);
    void reviewCopyRequested(const QString &versionLabel);
    void handOverRequested();
    void editRequested(bool force);
    void stopEditingRequested();
    // The page shown changed (team work started or ended): its least width with it.
    void pageShown();

private:
    // The line of who edits, with how long a silent holder has not been heard from.
    void updateStateLine();
    void refreshComments();
    void updateCommentButtons();
    void updateVersionButtons();
    void refreshVersions();
    void refreshHistory();
    void refreshTeam();
    // The Team tab as the user sees it: each row's name and role number (-1
    // without a role box), each role's checked bits.
    QList<QPair<QString, int>> memberRows() const;
    QList<int> gridBits() const;
    void post(const QString &parent);
    void showStackPage(int index);
    bool ask(const QString &title, const QString &text);
    void tell(const QString &title, const QString &text);

    Team *m_team;
    FrameFunction m_frame;
    qint64 m_position = 0;
    QString m_comment;
    int m_page = 0;
    Project m_project;
    QString m_projectPath;
    std::function<bool(const QString &, const QString &)> m_ask;
    // The Team tab as refreshTeam last filled it, for the folder it was filled
    // from: whatever differs is the user's own, and a refresh leaves it until
    // it is saved or taken back.
    QString m_shownFolder;
    QList<QPair<QString, int>> m_shownMembers;
    QList<int> m_shownGrid;
    QString m_shownMedia;
    bool m_savingTeam = false;
    // team.json as the Team tab last showed it whole, without edits of the user's.
    QByteArray m_shownTeam;

    QStackedWidget *m_stack = nullptr;
    WrapButton *m_startButton = nullptr;
    QLabel *m_stateLine = nullptr;
    QPushButton *m_editButton = nullptr;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_atLabel = nullptr;
    QLineEdit *m_commentField = nullptr;
    QComboBox *m_filter = nullptr;
    QTreeWidget *m_comments = nullptr;
    QPushButton *m_replyButton = nullptr;
    QPushButton *m_resolveButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QLabel *m_approval = nullptr;
    QTreeWidget *m_versions = nullptr;
    QPushButton *m_saveVersionButton = nullptr;
    QPushButton *m_compareButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
    QPushButton *m_approveButton = nullptr;
    QPushButton *m_changesButton = nullptr;
    QPushButton *m_copyButton = nullptr;
    QTreeWidget *m_history = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLabel *m_sharedLine = nullptr;
    TypingTable *m_members = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_mediaField = nullptr;
    QPushButton *m_saveTeamButton = nullptr;
    QPushButton *m_handOverButton = nullptr;
};

} // namespace editor
