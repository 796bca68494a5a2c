#pragma once

#include "editor/effects/gradenodes.h"
#include "editor/model/project.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace editor {

class NodeGradeEditor;

// The colour-nodes panel: the node grade editor of the selected video clip,
// embedded, or a hint. It reads the project, edits through the tool edit and
// asks for the clip picture through the functions it is given.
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
    ~ColourNodesPanel() override;

    // Rebuilds the embedded editor when the clip or its chain seen from
    // outside changes (its own commits come back equal and leave it alone);
    // open editor windows take the new chain.
    void setProject(const Project &project, const QSet<int32_t> &selection);
    // Asks for the clip's picture off this thread; `done` runs here with it.
    void requestClipPicture(int clipId, std::function<void(const QImage &)> done);
    // The node grade of a clip as a window of its own, deleted when closed.
    NodeGradeEditor *openEditorWindow(int clipId, QWidget *owner);
    void rebuildEditor();
    int clipId() const { return m_clipId; }
    NodeGradeEditor *editor() const;
    NodeGradeEditor *nodeEditor() const { return editor(); }
    bool isRebuildPending() const { return m_rebuildPending; }
    const ProjectSource &projectSource() const { return m_project; }
    const ToolEdit &toolEdit() const { return m_edit; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    ProjectSource m_project;
    ToolEdit m_edit;
    ClipPicture m_picture;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_hint = nullptr;
    QPointer<NodeGradeEditor> m_editor;
    QList<QPointer<NodeGradeEditor>> m_windows;
    int m_clipId = 0;
    QList<ColorNode> m_nodes;
    bool m_rebuildPending = false;
};

} // namespace editor
