#pragma once

#include "editor/model/project.h"
#include <QImage>
#include <functional>

#include <QSet>
#include <QWidget>

namespace editor {

// The colour-nodes panel. It reads the project, edits through the tool edit
// and asks for the clip picture through the functions it is given.
class ColourNodesPanel : public QWidget
{
    Q_OBJECT
public:
    using ProjectSource = std::function<Project()>;
    using ToolEdit = std::function<void(const Project &, const QString &)>;
    // Called on the panel's thread; gives the job that draws the clip's
    // picture, which runs on a worker so that a slow clip never stalls the
    // window. An empty job gives an empty picture.
    using ClipPicture = std::function<std::function<QImage()>(int clipId)>;

    ColourNodesPanel(ProjectSource project, ToolEdit edit, ClipPicture picture, QWidget *parent = nullptr);
    void setProject(const Project &project, const QSet<int32_t> &selection);
    // Asks for the clip's picture off this thread; `done` runs here with it.
    void requestClipPicture(int clipId, std::function<void(const QImage &)> done);
    const ProjectSource &projectSource() const { return m_project; }
    const ToolEdit &toolEdit() const { return m_edit; }

private:
    ProjectSource m_project;
    ToolEdit m_edit;
    ClipPicture m_picture;
    QSet<int32_t> m_selection;
};

} // namespace editor
