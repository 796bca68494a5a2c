#pragma once

#include "editor/model/project.h"

#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace editor {

// The frame of a clip's animation under the playhead: the playhead clamped
// into the clip, as a rounded source frame.
int64_t clampedSourceFrame(const Clip &clip, int64_t playhead);

// The selected picture clip's outline on the program monitor with handles to
// move, scale, turn, corner-pin, crop and place a particle emitter. Every
// drag step re-applies the pointer to the press-time animation and reports
// the whole project under one merge key, so a drag is one undo step.
class TransformHandles : public QObject
{
    Q_OBJECT
public:
    enum class Drag : int {
        None = 0,
        Move = 1,
        Scale = 2,
        Turn = 3,
        CropLeft = 4,
        CropTop = 5,
        CropRight = 6,
        CropBottom = 7,
        Pin = 8,
        Emitter = 9,
    };

    explicit TransformHandles(QObject *parent = nullptr);

    // The single selected picture clip (0 for none) and the shown frame.
    void setClip(const Project &project, int clipId, int64_t playhead = 0);
    int clip() const { return m_clip; }
    void setEnabled(bool on);
    bool isActive() const { return m_enabled && target(); }
    Drag dragKind() const { return m_drag; }
    static QString undoText(Drag kind);

    // Geometry in view coordinates for the picture rectangle r.
    bool clipToView(const QRectF &r, QSizeF *source, QTransform *transform) const;
    QPolygonF corners(const QRectF &r) const;
    QPointF turnHandle(const QRectF &r) const;
    QPointF anchorPoint(const QRectF &r) const;
    // NaN when the clip is no particle generator.
    QPointF particleSource(const QRectF &r) const;
    Drag hitTest(QPointF p, const QRectF &r, Qt::KeyboardModifiers modifiers, int *corner = nullptr) const;

    void paintOver(QPainter &p, const QRectF &r);
    bool mousePress(QPointF p, const QRectF &r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    bool mouseMove(QPointF p, const QRectF &r);
    // Pointer shape over the picture; 0 = none.
    int hover(QPointF p, const QRectF &r) const;
    bool mouseRelease(QPointF p, const QRectF &r);
    bool keyPress();

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    // A drag holds its merge key from press to release (empty: released), so
    // its steps stay one undo step however long the pointer rests.
    void dragHeld(const QString &mergeKey);
    // Esc: the step the drag made is to be taken back, leaving none.
    void dragDropped(const QString &mergeKey);
    void repaint();

private:
    const Clip *target() const;
    double valueNow(const Clip &clip, int id) const;
    void applyDrag(QPointF p, const QRectF &r);
    QString mergeKey() const;

    Project m_project;
    int m_clip = 0;
    int64_t m_playhead = 0;
    bool m_enabled = true;
    Drag m_drag = Drag::None;
    int m_corner = -1;
    QPointF m_pressPoint;
    Animation m_snapshot;
    QPointF m_pivot;
};

} // namespace editor
