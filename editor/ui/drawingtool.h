#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace editor {

// The paint-over tool of the program monitor. It never changes the project:
// it reports finished strokes and erase gestures to its owner.
class DrawingEditor : public QObject
{
    Q_OBJECT
public:
    explicit DrawingEditor(QObject *parent = nullptr);
    void paintOver(QPainter &, const QRectF &) {}
    bool mousePress(QPointF, const QRectF &, Qt::MouseButton) { return false; }
    bool mouseMove(QPointF, const QRectF &) { return false; }
    bool mouseRelease(QPointF, const QRectF &) { return false; }
    bool keyPress();
    bool isActive() const { return m_active; }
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
