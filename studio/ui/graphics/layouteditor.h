#pragma once

#include "studio/engine/videolayout.h"

#include <QDialog>
#include <QMap>

#include <functional>

class QComboBox;
class QListWidget;
class QSpinBox;

// The picture of one layout key's shape: drag a video to move it, its corners
// to size it; Alt turns a corner in perspective, Shift stops the snapping.
class LayoutCanvas : public QWidget
{
public:
    explicit LayoutCanvas(QWidget *parent = nullptr);

    std::function<void()> changed;
    void setShape(VideoLayout::Frame *shape)
    {
        m_shape = shape;
        update();
    }
    int selectedVideo() const { return m_selected; }
    void setSelectedVideo(int video)
    {
        m_selected = video;
        update();
    }

    QRectF screenRect() const;
    QPointF toWidget(const QPointF &fraction) const;
    // A corner of a video takes the point; an upright rectangle stays one unless `free`.
    void moveCorner(int video, int corner, const QPointF &point, bool free);
    static double snapToGuides(double fraction, bool snap);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointF toFraction(const QPointF &widget) const;

    VideoLayout::Frame *m_shape = nullptr;
    int m_selected = 0;
    int m_mode = -1; // -1 none, 0..3 a corner, 4 the whole video
    double m_lastX = 0;
    double m_lastY = 0;
};

// The shape editor of the layout keys 1 to 13: how many scenes a key shows,
// where they stand, their stacking and how they come in. Edits stay in
// working copies until Save hands them to the owner.
class LayoutEditor : public QDialog
{
    Q_OBJECT
public:
    explicit LayoutEditor(QWidget *parent = nullptr);
    ~LayoutEditor() override;

    std::function<QString(int layout)> layoutName;
    // The owner stores a key's new shape, or drops its own shape for null.
    std::function<void(int layout, const VideoLayout::Frame *shape)> applyShape;
    // The shapes the engine draws now (the keys' own shapes).
    std::function<VideoLayout::EditedShapes()> currentShapes;

    void openLayout(int layout);
    void setLayout(int layout) { openLayout(layout); }
    int layout() const { return m_layout; }

    void selectLayout(int layout);
    void setCorner(int video, int corner, const QPointF &point);
    void setSceneCount(int count);
    void setEntrance(int entrance);
    void startFrom(int layout);
    void chosenOnTop();
    void originalShape();
    void save();

    VideoLayout::Frame *workingShape();
    bool hasWorkingCopy(int layout) const { return m_working.contains(layout); }
    LayoutCanvas *canvas() const { return m_canvas; }
    QStringList listTexts() const;

private:
    void syncControls();
    void markChanged();
    void refreshList();
    VideoLayout::EditedShapes shapes() const;

    QListWidget *m_list = nullptr;
    LayoutCanvas *m_canvas = nullptr;
    QSpinBox *m_count = nullptr;
    QComboBox *m_animation = nullptr;
    QComboBox *m_startFrom = nullptr;
    int m_layout = 1;
    bool m_loading = false;
    QMap<int, VideoLayout::Frame> m_working;
    QMap<int, bool> m_reset;
};
