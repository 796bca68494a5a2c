#pragma once

#include "common/picturemark.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <atomic>

// The studio's monitor: a picture scaled to fit, a caption strip and the
// item rectangles (a scene's layers) of which one can be selected, moved
// and resized. It only reports edits; its owner changes the scene.
class PreviewWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCaptionHeight = 24;
    static constexpr int kDragThreshold = 4; // pixels, horizontal plus vertical
    static constexpr int kHandleReach = 8;   // pixels on both axes
    static constexpr double kSnap = 0.008;   // fraction of the picture
    static constexpr double kMinimumSide = 0.02;
    static constexpr double kKeyStep = 0.002;
    static constexpr double kShiftKeyStep = 0.02;

    explicit PreviewWidget(QWidget *parent = nullptr);

    void setImage(const QImage &picture);
    // Pictures that come from the engine: the flag is the engine's busy flag
    // for this monitor, cleared once the picture is painted (at once while
    // the monitor is hidden), so the engine never waits for the window.
    void setBusyFlag(std::atomic<bool> *busy);
    void takeFrame(const QImage &picture);

    void setItems(const QList<QRectF> &items, int firstSubItem);
    void setSelected(int index);
    void setCaption(const QString &text, const QColor &color);
    void setLabel(const QString &text, const QColor &color) { setCaption(text, color); }
    void setSubCaption(const QString &text);
    // One meter tick's linear peaks of the sound of what the monitor shows:
    // the side meter's bars and their falling peak marks.
    void setLevels(float left, float right);
    QString subCaption() const { return m_subCaption; }

    QRectF pictureRect() const;
    QList<QRectF> items() const { return m_items; }
    int selected() const { return m_selected; }
    int firstSubItem() const { return m_firstSubItem; }
    QImage image() const { return m_image; }

signals:
    void painted();
    void itemSelected(int index);
    void itemMoved(int index, const QRectF &rect, bool finished);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect itemPixels(const QRectF &item) const;
    QPointF toFraction(const QPointF &pixels) const;
    int handleAt(const QPointF &pos) const;
    int hitTest(const QPointF &pos, bool leaveOutSubItems) const;
    QRectF movedRect(const QPointF &pos) const;
    QRectF resizedRect(const QPointF &pos, Qt::KeyboardModifiers modifiers) const;
    void updateCursor(const QPointF &pos);
    void releaseBusy();
    void paintSideAreas(QPainter &p, const QRectF &available, const QRectF &picture);
    void paintNames(QPainter &p, const QRect &r);
    void paintMeter(QPainter &p, const QRect &r);

    QString m_sideCaptions[2];
    QString m_sideNames[2];
    float m_levels[2] = {0, 0};
    float m_peaks[2] = {0, 0};
    QImage m_image;
    QString m_caption;
    QString m_subCaption;
    QColor m_captionColor;
    QList<QRectF> m_items;
    int m_selected = -1;
    int m_firstSubItem = -1;
    int m_handle = 0;
    bool m_dragging = false;
    bool m_moved = false;
    QPointF m_pressPos;
    QRectF m_pressRect;
    std::atomic<bool> *m_busy = nullptr;
    PictureMark m_takenShown; // the picture last taken while shown
};
