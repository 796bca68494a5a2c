#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"

#include <QWidget>

#include <array>
#include <memory>

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace editor {

class DrawingEditor;
class FlexEditor;
class FrameStrip;
class MaskEditor;
class Player;
class ScrubBar;
class TransformHandles;
class VideoView;

// A monitor: the source monitor (kind 0) plays one media entry to mark a
// part of it; the program monitor (kind 1) plays the open sequence and hosts
// the picture tools. It edits nothing: requests leave as signals.
class MonitorPanel : public QWidget
{
    Q_OBJECT
    // The narrowest the monitor shows its keys and its time whole in: the
    // time and the total on one row, the transport and the keys' icons each
    // on one below. Narrower (in a small window) the picture still fits and
    // the keys are cut.
    Q_PROPERTY(int keysWidth READ keysWidth)
public:
    enum Kind { Source = 0, Program = 1 };

    MonitorPanel(int kind, std::shared_ptr<const EditorContext> context = {}, QWidget *parent = nullptr);

    int kind() const { return m_kind; }
    Player *player() const { return m_player; }
    VideoView *view() const { return m_view; }
    ScrubBar *scrubBar() const { return m_scrubBar; }
    MaskEditor *maskEditor() const { return m_maskEditor; }
    FlexEditor *flexEditor() const { return m_flexEditor; }
    DrawingEditor *drawingEditor() const { return m_drawingEditor; }
    TransformHandles *transformHandles() const { return m_transformHandles; }
    FrameStrip *frameStrip() const { return m_frameStrip; }
    QLabel *timecodeLabel() const { return m_timecodeLabel; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QMenu *guidesMenu() const { return m_guidesMenu; }

    void setProject(const Project &project);
    // Source monitor: loads one media entry (or none) of the edited project.
    void showMedia(const Media *media, const Project &edited, qint64 startFrame);
    void showPosition(qint64 frame);
    void markIn();
    void markOut();
    qint64 markInOrStart() const;
    qint64 markOutOrEnd() const;
    qint64 markInFrame() const { return m_markIn; }
    qint64 markOutFrame() const { return m_markOut; }
    int mediaId() const { return m_mediaId; }
    bool isEmpty() const { return m_empty; }
    void step(int frames);
    void goToStart();
    void goToEnd();
    int guides() const;
    void setGuides(int guides);
    void setFramesChecked(bool on);
    bool framesChecked() const;
    int keysWidth() const;
    QSize sizeHint() const override;

signals:
    void timecodeRequested();
    void guidesChanged(int guides);
    void insertRequested();
    void overwriteRequested();
    void splitRequested();
    void markerRequested();
    void activated();
    void framesToggled(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // How the transport, the time and the tool keys share the rows.
    enum class Rows { One, KeysBelow, TimeAbove, Three };

    // The keys in one row or two, with words or icons alone, by the width;
    // the time and the total always together on one line.
    void arrangeKeys();
    Rows rowsFor(int room, Qt::ToolButtonStyle style) const;
    int transportWidth() const;
    int timeWidth() const;
    int toolsWidth(Qt::ToolButtonStyle style) const;

    QToolButton *labelledButton(const QString &icon, const QString &text, const QString &tip);
    void buildGuidesMenu(QToolButton *button);
    void syncGuidesMenu();
    void changeGuides(int guides);
    void syncMediaKeys();

    int m_kind;
    Player *m_player = nullptr;
    VideoView *m_view = nullptr;
    ScrubBar *m_scrubBar = nullptr;
    QLabel *m_timecodeLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_unusable = nullptr;
    QToolButton *m_playButton = nullptr;
    QList<QToolButton *> m_labelledButtons;
    QList<QToolButton *> m_mediaKeys;
    std::array<QHBoxLayout *, 3> m_rows{};
    QWidget *m_transport = nullptr;
    QWidget *m_time = nullptr; // the timecode and the status (the total or the marked length)
    QWidget *m_tools = nullptr;
    Rows m_arrangement = Rows::One;
    bool m_arranged = false;
    int m_wordsWidth = 0;
    MaskEditor *m_maskEditor = nullptr;
    FlexEditor *m_flexEditor = nullptr;
    DrawingEditor *m_drawingEditor = nullptr;
    TransformHandles *m_transformHandles = nullptr;
    FrameStrip *m_frameStrip = nullptr;
    QToolButton *m_framesButton = nullptr;
    QMenu *m_guidesMenu = nullptr;
    int m_mediaId = 0;
    bool m_empty = true;
    qint64 m_markIn = -1;
    qint64 m_markOut = -1;
    int m_fps = 25;
};

} // namespace editor
