#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QButtonGroup;
class QLabel;
class QTimer;
class QToolButton;
class QPushButton;

namespace editor {

class Renderer;

// Fine-tunes one cut frame by frame while showing the outgoing clip's last
// and the incoming clip's first frame: roll, or ripple either side, and a
// loop played around the cut. It keeps no project: each move fetches the
// current one and hands the edited copy back.
class TrimEditor : public QDialog
{
    Q_OBJECT
public:
    enum class Mode : int { Roll = 0, RippleOutgoing = 1, RippleIncoming = 2 };
    // Pointer pixels per frame of a drag on the pictures.
    static constexpr int kDragStep = 6;

    TrimEditor(std::function<Project()> getProject, std::function<void(const Project &, const QString &)> applyEdit,
               int outgoingId, int incomingId, QWidget *parent = nullptr,
               std::shared_ptr<const EditorContext> context = {}, const QString &mediaFolder = {});
    ~TrimEditor() override;

    bool moveCut(int frames);
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    int outgoingId() const { return m_outgoing; }
    int incomingId() const { return m_incoming; }
    int64_t cutFrame() const;
    QImage outgoingPicture() const { return m_outgoingPicture; }
    QImage incomingPicture() const { return m_incomingPicture; }
    int dragX() const { return m_dragX; }
    QString hintText() const;
    void refresh();
    void playTick();
    int64_t playFrame() const { return m_playFrame; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Space and the cut keys; false for any other key.
    bool takeKey(QKeyEvent *event);
    void setPlaying(bool on);

    std::function<Project()> m_getProject;
    std::function<void(const Project &, const QString &)> m_applyEdit;
    int m_outgoing = 0;
    int m_incoming = 0;
    Mode m_mode = Mode::Roll;
    std::unique_ptr<Renderer> m_renderer;
    int64_t m_playFrame = 0;
    int m_dragX = -1;
    QLabel *m_outgoingLabel = nullptr;
    QLabel *m_incomingLabel = nullptr;
    QLabel *m_outgoingInfo = nullptr;
    QLabel *m_incomingInfo = nullptr;
    QLabel *m_hint = nullptr;
    QButtonGroup *m_modes = nullptr;
    QPushButton *m_play = nullptr;
    QTimer *m_timer = nullptr;
    QImage m_outgoingPicture;
    QImage m_incomingPicture;
};

} // namespace editor
