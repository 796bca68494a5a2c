#pragma once

#include "editor/model/project.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace editor {

class Renderer;

// The cameras of the multi-camera clip under the playhead, each in a cell;
// a click in a cell chooses that camera.
class MulticamPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MulticamPanel(QWidget *parent = nullptr);
    ~MulticamPanel() override;

    // The clip under the playhead (0 for none) and the frame inside its
    // nested sequence; force takes the project afresh.
    void setClip(const Project &project, int clipId, qint64 frame, bool force);
    int clipId() const { return m_clipId; }
    qint64 frame() const { return m_frame; }
    void setUseProxies(bool on);
    bool useProxies() const { return m_useProxies; }

    // Renders every angle's picture now (the timer does it while visible).
    void refresh();
    QRect cellRect(int angle, int count) const;
    int currentAngle() const { return m_angle; }
    const QList<QImage> &pictures() const { return m_pictures; }
    const QStringList &names() const { return m_names; }
    bool isStale() const { return m_stale; }
    static QSize pictureSize(QSize frameSize);

signals:
    void angleChosen(int angle);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void clearRenderers();

    Project m_project;
    int m_clipId = 0;
    int m_sequence = 0;
    int m_media = 0;
    int m_angle = 0;
    qint64 m_frame = 0;
    bool m_stale = false;
    bool m_rebuild = false;
    bool m_useProxies = true;
    std::vector<std::unique_ptr<Renderer>> m_renderers;
    QList<QImage> m_pictures;
    QStringList m_names;
    QTimer m_timer;
};

} // namespace editor
