#pragma once

#include "editor/model/project.h"

#include <QSet>
#include <optional>
#include <QWidget>

namespace editor {

// The colour panel: wheels and curves of the selected clip.
class ColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPanel(QWidget *parent = nullptr);
    // Shows the selected clip of lowest id that the project holds.
    void setProject(const Project &project, const QSet<int32_t> &selection);
    void setPlayhead(qint64 frame) { m_playhead = frame; }
    qint64 playhead() const { return m_playhead; }
    // The clip shown, 0 for none.
    int clipId() const { return m_clip ? m_clip->id : 0; }
    // The playhead as a frame of the shown clip's own time, where its keys lie.
    qint64 clipFrame() const;
    void setFalseColourChecked(bool on) { m_falseColour = on; }
    bool isFalseColourChecked() const { return m_falseColour; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void whiteBalanceRequested();
    void matchRequested(bool toReference);
    void falseColourRequested(bool on);

private:
    QSet<int32_t> m_selection;
    std::optional<Clip> m_clip;
    qint64 m_playhead = 0;
    bool m_falseColour = false;
};

} // namespace editor
