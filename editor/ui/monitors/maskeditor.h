#pragma once

#include "editor/model/project.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

class QPainter;

namespace editor {

class PictureMapping;

// The mask tool of the program monitor: draws the edited clip's masks and its
// motion path over the picture and turns pointer input into mask edits, each
// reported as a whole new project with its own undo step.
class MaskEditor : public QObject
{
    Q_OBJECT
public:
    enum class Tool : int { NoTool = 0, Pen, Rectangle, Ellipse, Shapes, Brush, FadeLinear, FadeRadial, Picker };
    enum class Preset : int { RoundedRectangle = 0, Triangle, Star, Hexagon, Heart, Cross };

    explicit MaskEditor(QObject *parent = nullptr);

    // The ready shape the Shapes tool draws and the brush width in picture pixels.
    Preset preset = Preset::RoundedRectangle;
    double brushSize = 40;

    void setClip(const Project &project, int clipId, int maskIndex, int64_t playhead);
    void setTool(Tool tool);
    Tool tool() const { return m_tool; }
    void setShowMotionPath(bool on);
    bool showMotionPath() const { return m_motionPath; }
    // Folder that relative media paths are read against, as the renderer does.
    void setMediaFolder(const QString &folder) { m_mediaFolder = folder; }
    int maskIndex() const { return m_mask; }

    static QPolygonF presetPoints(Preset preset, const QRectF &rect, bool *curved);
    static QPolygonF ellipsePoints(const QRectF &rect);
    static QString hint(Tool tool);
    bool isActive() const;
    bool motionPathShown() const;
    // The colour around a picture point of the clip's file; invalid when none.
    QColor pickColour(QPointF picture) const;
    QPolygonF currentPoints() const;
    QList<QPointF> currentHandles() const;

    void paintOver(QPainter &p, const QRectF &r);
    bool mousePress(QPointF pos, const QRectF &r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    bool mouseMove(QPointF pos, const QRectF &r);
    bool mouseRelease(QPointF pos, const QRectF &r);
    bool mouseDoubleClick(QPointF pos, const QRectF &r);
    bool keyPress();

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void maskCreated(int index);
    void toolChanged(editor::MaskEditor::Tool tool);
    void message(const QString &text);
    void repaint();

private:
    const Clip *clip() const;
    bool playheadInClip() const;
    const Mask *currentMask() const;
    int64_t keyFrame() const;
    void dropDrawn();
    void endTool();
    void commitShape(const QPolygonF &points, const QList<QPointF> &handles, const QString &what);
    void addMask(const Mask &mask, const QString &what);
    void newMask(const QPolygonF &points, bool curved, const QList<QPointF> &handles);
    QList<int64_t> motionKeyFrames() const;
    QPointF anchorOnView(int64_t frame, const QRectF &r) const;
    QPainterPath maskPathOnView(const Mask &mask, const QPolygonF &points, const QList<QPointF> &handles,
                                const PictureMapping &map) const;
    bool pressNoTool(QPointF pos, const QRectF &r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                     const PictureMapping &map);
    bool releaseNoTool(QPointF pos, const QRectF &r);
    void paintMasks(QPainter &p, const PictureMapping &map);
    void paintMotionPath(QPainter &p, const QRectF &r);
    void paintTool(QPainter &p, const QRectF &r, const PictureMapping &map);

    Project m_project;
    int m_clip = 0;
    int m_mask = -1;
    int64_t m_playhead = 0;
    Tool m_tool = Tool::NoTool;
    bool m_motionPath = true;
    QString m_mediaFolder;
    QPolygonF m_drawn;
    QList<QPointF> m_drawnHandles;
    bool m_pulling = false;
    bool m_takeAway = false;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_altHandle = false;
    QPointF m_pressPos;
    QPointF m_dragEnd;
    QPointF m_mouse;
    QPointF m_previousPicture;
    int m_dragged = -1;
    QPolygonF m_working;
    QList<QPointF> m_workingHandles;
    int64_t m_motionKey = -1;
    QPointF m_motionPress;
    QPointF m_motionNow;
};

} // namespace editor
