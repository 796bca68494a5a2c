#pragma once

#include "editor/model/project.h"

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace editor {

// Frames at a rate as "m:ss" below an hour and "h:mm:ss" from an hour; a
// negative count gets "-", and forceSign puts "+" before the others.
QString formatDuration(qint64 frames, int fps, bool forceSign = false);

// The speed of a clip along its length: x 0…1 across, speed on a log axis
// from 0.1× at the bottom to 10× at the top.
class RampGraph : public QWidget
{
    Q_OBJECT
public:
    explicit RampGraph(QWidget *parent = nullptr);

    void setPoints(const QList<QPointF> &points);
    const QList<QPointF> &points() const { return m_points; }
    QRectF plotRect() const;
    QPointF toWidget(QPointF point) const;
    QPointF fromWidget(QPointF position) const;
    int pointAt(QPointF position) const;
    QPoint pointPosition(int index) const;
    int dragged() const { return m_dragged; }
    QSize sizeHint() const override;

signals:
    // false while a point is dragged, true when an edit is complete.
    void changed(bool finished);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPointF> m_points;
    int m_dragged = -1;
};

// Changes how fast one clip plays along its length and how slow motion is
// filled. It keeps no project: each action fetches the current one and hands
// the changed copy back with its undo text.
class SpeedRampDialog : public QDialog
{
    Q_OBJECT
public:
    SpeedRampDialog(std::function<Project()> getProject, std::function<void(const Project &, const QString &)> commit,
                    int clipId, QWidget *parent = nullptr);

    struct ReadyRamp
    {
        const char *key;
        const char *name;
        QList<QPointF> points; // empty: one speed
    };
    static const QList<ReadyRamp> &readyRamps();

    void applyReadyRamp(const QString &key);
    void applyRamp();
    void setFrameInterpolation(int mode);
    void refreshReport();
    RampGraph *graph() const { return m_graph; }
    QString report() const;

private:
    std::function<Project()> m_getProject;
    std::function<void(const Project &, const QString &)> m_commit;
    int m_clip = 0;
    RampGraph *m_graph = nullptr;
    QComboBox *m_between = nullptr;
    QCheckBox *m_ripple = nullptr;
    QLabel *m_report = nullptr;
};

} // namespace editor
