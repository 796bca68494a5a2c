#pragma once

#include "editor/model/animation.h"

#include <QColor>
#include <QElapsedTimer>
#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

class QAbstractButton;
class QPainter;
class QSlider;
class QToolButton;
class QWidget;

namespace editor {

// The paint-over tool of the program monitor: eight drawing tools and an
// eraser chosen from a strip at the top of the picture. It never changes the
// project: it reports finished strokes and erase gestures to its owner.
class DrawingEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int kEraser = 8;

    // view: the picture view the tool draws on and its strip lives in.
    explicit DrawingEditor(QWidget *view);

    static const QList<QColor> &palette();
    static QIcon swatchIcon(const QColor &colour, int size);

    void setActive(bool on);
    bool isActive() const { return m_active; }
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }
    void setTool(int tool);
    int tool() const { return m_tool; }
    void setSize(double size);
    double size() const { return m_size; }
    bool isDrawing() const { return m_drawing; }
    QWidget *strip() const { return m_strip; }

    void paintOver(QPainter &p, const QRectF &r);
    bool mousePress(QPointF pos, const QRectF &r, Qt::MouseButton button);
    bool mouseMove(QPointF pos, const QRectF &r);
    bool mouseRelease(QPointF pos, const QRectF &r);
    bool keyPress();

signals:
    void strokeDrawn(const editor::DrawStroke &stroke);
    // at in picture fractions, radius in picture widths.
    void eraseRequested(QPointF at, double radius, bool first);
    void activeChanged(bool on);
    void repaint();

private:
    class Follow;
    void buildStrip();
    void syncStrip();
    void placeStrip();
    void turnOff();
    double eraserRadius(const QRectF &r) const;
    DrawStroke storedStroke() const;

    QWidget *m_view = nullptr;
    QWidget *m_strip = nullptr;
    QList<QToolButton *> m_toolButtons;
    QToolButton *m_colourButton = nullptr;
    QSlider *m_sizeSlider = nullptr;
    bool m_active = false;
    int m_tool = 0;
    QColor m_colour{255, 70, 70, 255};
    double m_size = 8;
    bool m_drawing = false;
    QPolygonF m_points;
    QList<double> m_times;
    QElapsedTimer m_clock;
    QPointF m_hover{-1, -1};
};

} // namespace editor
