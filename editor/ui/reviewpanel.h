#pragma once

#include "editor/model/project.h"
#include <QImage>
#include <functional>

#include <QSet>
#include <QWidget>

namespace editor {

class Team;

// Review: comments, versions and the team's edit lock.
class ReviewPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ReviewPanel(Team *team, QWidget *parent = nullptr);
    // Called on the panel's thread; gives the job that draws the frame for
    // the comment pictures, which runs on a worker.
    using FrameFunction = std::function<std::function<QImage()>(qint64 frame)>;
    void setFrameFunction(FrameFunction f) { m_frame = std::move(f); }
    const FrameFunction &frameFunction() const { return m_frame; }
    // Asks for a frame off this thread; `done` runs here with it.
    void requestFrame(qint64 frame, std::function<void(const QImage &)> done);
    void setPosition(qint64 frame) { m_position = frame; }
    qint64 position() const { return m_position; }
    void showComment(const QString &id) { m_comment = id; }
    const QString &comment() const { return m_comment; }
    // The tab shown: 0 comments, 1 versions, 2 history, 3 team. Without a
    // team folder the panel has no tabs and stays as it is.
    void showPage(int tab);
    int page() const { return m_page; }
    Team *team() const { return m_team; }

signals:
    void seekRequested(int sequenceId, qint64 frame);
    void shareRequested();
    void restoreRequested(const editor::Project &project, const QString &what);
    void reviewCopyRequested(const QString &versionLabel);
    void handOverRequested();
    void editRequested(bool force);
    void stopEditingRequested();

private:
    Team *m_team;
    FrameFunction m_frame;
    qint64 m_position = 0;
    QString m_comment;
    int m_page = 0;
};

} // namespace editor
