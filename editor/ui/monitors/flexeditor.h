#pragma once

#include "editor/model/project.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSet>

class QPainter;

namespace editor {

// Bends the edited clip's flex warp on the program monitor: picks lattice
// points (one, several with Shift, or a box), drags them with their
// neighbours inside the soft radius, and puts a point back with a double click.
class FlexEditor : public QObject
{
    Q_OBJECT
public:
    explicit FlexEditor(QObject *parent = nullptr);

    void setEditing(bool on);
    bool isEditing() const { return m_editing; }
    void setClip(const Project &project, int clipId, int64_t playhead);
    bool isActive() const;

    static double softFalloff(double distance, double radius);
    QPolygonF currentPoints() const;
    int pointAt(QPointF pos, const QRectF &r) const;
    QList<int> selectedPoints() const;
    QPointF pointOnView(int index, const QRectF &r) const;
    // The older name of pointOnView.
    QPointF pointOnScreen(int index, const QRectF &r) const { return pointOnView(index, r); }

    void paintOver(QPainter &p, const QRectF &r);
    bool mousePress(QPointF pos, const QRectF &r, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    // The mouse-move hook.
    bool applyDrag(QPointF pos, const QRectF &r);
    bool mouseRelease(QPointF pos, const QRectF &r);
    bool mouseDoubleClick(QPointF pos, const QRectF &r);
    bool keyPress();

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void editingChanged(bool on);
    // A drag holds its merge key from press to release (empty: released).
    void dragHeld(const QString &mergeKey);
    // Esc during a drag: the step the drag made is to be taken back.
    void dragDropped(const QString &mergeKey);
    void repaint();

private:
    const Clip *clip() const;
    bool isShown(int index) const;
    int64_t keyFrame() const;
    QString mergeKey() const;
    void endDrag();

    Project m_project;
    int m_clip = 0;
    int64_t m_playhead = 0;
    bool m_editing = false;
    QSet<int> m_selection;
    bool m_dragging = false;
    bool m_emitted = false;
    int m_dragged = -1;
    QPolygonF m_pressPoints;
    QPolygonF m_working;
    QPointF m_pressPicture;
    bool m_boxing = false;
    bool m_boxAdds = false;
    QPointF m_boxStart;
    QPointF m_last;
    int m_drags = 0;
};

} // namespace editor
