#pragma once

#include "studio/model/scene.h"
#include "studio/engine/videolayout.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class CaptureHub;
class Compositor;
struct CompositorTables;

// What is drawn behind the lanes of a video layout.
struct LayoutBackground
{
    QColor color = Qt::black;
    QImage picture;
    QHash<quint64, QImage> scaledPictures; // filled to each size, added by the engine thread
    QString video;
    std::array<QRgb, 256> palette{};
};

// The video layout stage: the layout, places and background the GUI thread
// asks for, the lanes' own compositors, and the engine thread's animation
// between shapes and perspective drawing of the lanes. Requests are under
// its own lock.
class LayoutStage
{
public:
    static constexpr int kLanes = 3; // besides Program

    explicit LayoutStage(CaptureHub *hub);
    ~LayoutStage();
    LayoutStage(const LayoutStage &) = delete;
    LayoutStage &operator=(const LayoutStage &) = delete;

    void setLayout(int layout, int animationMs, const VideoLayout::Places &places);
    // lane 1..3; lane 0 is Program.
    void setLaneScene(int lane, const Scene &scene);
    Compositor &laneCompositor(int lane) { return *m_lanes[size_t(lane - 1)]; }
    void setCompositorTables(const std::shared_ptr<const CompositorTables> &tables);
    // The picture is filled ahead to canvas and to monitorSize.
    void setBackground(const QColor &color, const QImage &picture, const QString &video, const QColor &videoColor,
                       const QSize &canvas, const QSize &monitorSize);
    // Takes the shapes again (an edited shape changed).
    void refresh();
    // The keys' own shapes; a layout on air moves to its new shape on the next step.
    void setShapes(const VideoLayout::EditedShapes &shapes);

    // Engine thread.
    void step(qint64 nowMs);
    bool active() const { return m_activeLayout != 0 || m_animating; }
    bool laneIsWhole() const { return m_currentShape.videos[0].isWholeCanvas(); }
    const VideoLayout::Frame &currentShape() const { return m_currentShape; }
    int visibleLanes() const { return m_visibleLanes; }
    // The layout of size with the programme as lane 0 and the lanes drawn at
    // sceneSize, on a canvas of canvases.
    QImage compose(const QSize &size, const QSize &sceneSize, qint64 nowMs, const QImage &program,
                   Compositor &canvases);

private:
    CaptureHub *m_hub = nullptr;
    std::array<std::unique_ptr<Compositor>, kLanes> m_lanes;

    std::mutex m_mutex;
    int m_layout = 0;
    int m_animationMs = 0;
    VideoLayout::Places m_places = VideoLayout::kIdentityPlaces;
    std::shared_ptr<LayoutBackground> m_background;
    VideoLayout::EditedShapes m_shapes;
    std::atomic<bool> m_dirty{false};

    int m_activeLayout = 0;
    VideoLayout::Places m_activePlaces = VideoLayout::kIdentityPlaces;
    int m_visibleLanes = 1;
    bool m_animating = false;
    qint64 m_animationStart = 0;
    int m_activeAnimationMs = 0;
    VideoLayout::Frame m_fromShape;
    VideoLayout::Frame m_toShape;
    VideoLayout::Frame m_currentShape;
    std::shared_ptr<LayoutBackground> m_backgroundInUse;
    QImage m_tintedVideo;
};
