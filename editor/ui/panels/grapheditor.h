#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace editor {

class GraphView;

// The graph editor panel: one keyed property of one clip as a value or speed
// curve, with its easing and loop controls. Every edit is a whole new project
// announced as its own undo step.
class GraphEditor : public QWidget
{
    Q_OBJECT
public:
    explicit GraphEditor(QWidget *parent = nullptr);
    ~GraphEditor() override;

    void setProject(const Project &project, const QSet<int32_t> &selection);
    void setPlayhead(qint64 frame);
    void selectParam(int id);
    void showKey(int id, int keyIndex, int graphKind);

    // Names the window's callers use.
    void selectParameter(int prop) { selectParam(prop); }
    int parameter() const { return m_param; }
    void showClip(int32_t clipId);
    void selectKeyframe(int index);
    int keyframe() const { return m_selectedKey; }
    void setView(int view);
    int view() const { return m_graphKind; }

    // What the curve view reads and changes.
    const Project &project() const { return m_project; }
    int32_t clip() const { return m_clip; }
    const Clip *shownClip() const { return m_project.clip(m_clip); }
    // The shown parameter, null without clip or parameter.
    const Param *shownParam() const;
    int selectedKey() const { return m_selectedKey; }
    void setSelectedKey(int index) { m_selectedKey = index; }
    int graphKind() const { return m_graphKind; }
    qint64 playhead() const { return m_playhead; }
    GraphView *graphView() const { return m_view; }

    void editParam(const std::function<void(Param &)> &change, const QString &what);
    void applyEase(bool toEvery);
    void addKey(int64_t frame, double value);
    void deleteKey(int index);
    void rebuildParams();
    void refreshControls();
    // A graph time (a source frame of the shown clip) to a seek of the editor.
    void seekTo(double time);

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void seekRequested(qint64 frame);

private:
    Project m_project;
    int32_t m_clip = 0;
    int m_param = -1;
    int m_selectedKey = -1;
    int m_graphKind = 0;
    qint64 m_playhead = 0;
    bool m_rebuilding = false;
    QComboBox *m_paramList = nullptr;
    QComboBox *m_kindList = nullptr;
    QComboBox *m_easeList = nullptr;
    QPushButton *m_everyKey = nullptr;
    QComboBox *m_loopList = nullptr;
    QLabel *m_hint = nullptr;
    GraphView *m_view = nullptr;
};

} // namespace editor
