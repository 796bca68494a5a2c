/*
 * Declares three tools with a common calling pattern: the host passes a pointer position and the
 * picture rectangle, and a true result means the event is used up and goes no further. The drawing
 * tool is the only one that can become active here, and it announces each switch by signal.
 */
#pragma once

// The picture tools the program monitor hosts. Their editing arrives with
// the monitor tools; until then each answers that it took no event, so the
// view's order of precedence is in place and the picture behaves as plain.
#include "editor/model/project.h"
#include "editor/ui/transformhandles.h"

#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QRectF>

// A forward declaration is enough, as painters are only passed by reference.
class QPainter;

namespace editor {

class MaskEditor : public QObject
{
    Q_OBJECT
public:
    // Like the other tools, it may be given a parent, which then owns and deletes it.
    explicit MaskEditor(QObject *parent = nullptr);
    void paintOver(QPainter &, const QRectF &) {}
    bool mousePress(QPointF, const QRectF &, Qt::MouseButton, Qt::KeyboardModifiers) { return false; }
    bool mouseMove(QPointF, const QRectF &) { return false; }
    bool mouseRelease(QPointF, const QRectF &) { return false; }
    bool mouseDoubleClick(QPointF, const QRectF &) { return false; }
    bool keyPress() { return false; }
    // 0: no mask tool chosen.
    int tool() const { return 0; }
    // Only stores the flag; no signal goes out.
    void setShowMotionPath(bool on) { m_motionPath = on; }
    bool showMotionPath() const { return m_motionPath; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void repaint();

private:
    bool m_motionPath = true;
};

class FlexEditor : public QObject
{
    Q_OBJECT
public:
    explicit FlexEditor(QObject *parent = nullptr);
    void paintOver(QPainter &, const QRectF &) {}
    bool mousePress(QPointF, const QRectF &, Qt::MouseButton, Qt::KeyboardModifiers) { return false; }
    // Takes the place that mouseMove() has in the other tools.
    bool applyDrag(QPointF, const QRectF &) { return false; }
    bool mouseRelease(QPointF, const QRectF &) { return false; }
    bool mouseDoubleClick(QPointF, const QRectF &) { return false; }
    bool keyPress() { return false; }
    bool isActive() const { return false; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void repaint();
};

class DrawingEditor : public QObject
{
    Q_OBJECT
public:
    explicit DrawingEditor(QObject *parent = nullptr);
    void paintOver(QPainter &, const QRectF &) {}
    bool mousePress(QPointF, const QRectF &, Qt::MouseButton) { return false; }
    bool mouseMove(QPointF, const QRectF &) { return false; }
    bool mouseRelease(QPointF, const QRectF &) { return false; }
    // True only if the tool was active and has now been switched off, so a second Escape passes on
    // to the next tool.
    bool keyPress();
    bool isActive() const { return m_active; }
    // Setting the current state again emits nothing.
    void setActive(bool on);

signals:
    void strokeDrawn(const QJsonObject &stroke);
    void eraseRequested(QPointF at, double radius, bool first);
    void activeChanged(bool on);
    void repaint();

private:
    bool m_active = false;
};

} // namespace editor
