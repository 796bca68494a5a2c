#pragma once

#include "editor/model/project.h"
#include "editor/ui/colour/nodecanvas.h"

#include <QDialog>
#include <QHash>
#include <QImage>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace editor {

// One slider row of the node controls.
struct NodeControl
{
    const char *key;
    const char *label;
    double minimum;
    double maximum;
    double scale;
    bool qualifier;
};

const QList<NodeControl> &nodeControls();
// The node's number named by a control key, or null for another key.
double *nodeField(ColourNode &node, const QString &key);
std::optional<double> nodeField(const ColourNode &node, const QString &key);
// Name, flags and every number compared exactly, in order.
bool sameChain(const QList<ColourNode> &a, const QList<ColourNode> &b);

// The node grade of one clip: the canvas, the buttons that add, remove and
// reset nodes and the chosen node's controls. It keeps no project: each edit
// reads the clip's chain from the project getter first, so edits made
// meanwhile elsewhere (the embedded panel, an undo) are kept, and commits a
// changed copy.
class NodeGradeEditor : public QDialog
{
    Q_OBJECT
public:
    using ProjectGetter = std::function<Project()>;
    using CommitEdit = std::function<void(const Project &, const QString &)>;

    NodeGradeEditor(ProjectGetter getProject, CommitEdit commitEdit, int clipId, const QImage &picture,
                    QWidget *parent = nullptr);
    ~NodeGradeEditor() override;

    int clipId() const { return m_clipId; }
    QList<ColourNode> nodes() const { return m_nodes; }
    int selected() const { return m_selected; }
    NodeCanvas *canvas() const { return m_canvas; }

    // The clip picture (before its node grade) the thumbnails are made from.
    void setPicture(const QImage &picture);
    // Takes the clip's chain from the project getter when it differs from the one shown.
    void reload();

    void addNode(bool parallel);
    void removeNode();
    void resetNode();
    void moveNode(int from, int to);
    void selectNode(int index);
    void toggleNode(int index);
    void setNodeValue(const QString &key, double value);
    // The older name of setNodeValue.
    void setValue(const QString &key, double value) { setNodeValue(key, value); }
    void commitChain(const QString &what);
    void refreshControls();

private:
    void build();
    // The clip's chain as the project holds it now; false when the clip is gone.
    bool syncChain();
    bool hasSelection() const { return m_selected >= 0 && m_selected < m_nodes.size(); }

    ProjectGetter m_getProject;
    CommitEdit m_commitEdit;
    int m_clipId = 0;
    QImage m_picture;
    QList<ColourNode> m_nodes;
    int m_selected = -1;
    bool m_refreshing = false;
    NodeCanvas *m_canvas = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_key = nullptr;
    QHash<QString, QSlider *> m_sliders;
    QHash<QString, QLabel *> m_values;
    QWidget *m_controls = nullptr;
};

} // namespace editor
