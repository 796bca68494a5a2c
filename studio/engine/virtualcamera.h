#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QTransform>

#include "studio/model/studioclock.h"

#include <memory>
#include <mutex>

// The virtual camera's view of a scene: a zoom and the centre of the window
// of the picture it shows, as fractions of the picture's width and height.
struct CameraView
{
    static constexpr double kMinZoom = 1; // the whole picture
    static constexpr double kMaxZoom = 4;

    double zoom = 1;
    double x = 0.5;
    double y = 0.5;

    // 1 <= zoom <= 4 and the view's window inside the picture.
    CameraView clamped() const;
    // "zoom,x,y" with 3 and 4 decimals and a point whatever the locale.
    QString toText() const;
    // Three numbers separated by commas, clamped; anything else gives the fallback as it is.
    static CameraView fromText(const QString &text, const CameraView &fallback);
    // Maps the view's window (of this view clamped) onto the whole canvas.
    QTransform transform(const QSize &canvas) const;

    bool operator==(const CameraView &) const = default;
};

// What the virtual camera keeps of one scene for saving.
struct SceneCamera
{
    CameraView view; // the target view
    bool onlySetMoves = false;
};

// The studio's one virtual camera: per scene, the move its camera makes (or
// has made) and whether only the set moves. The GUI thread writes it; the
// engine's frame thread and the compositor's workers read it. Moves are worked
// out from the clock on every read, so nothing runs while nobody looks.
class VirtualCamera
{
public:
    explicit VirtualCamera(std::shared_ptr<const StudioClock> clock = {});

    VirtualCamera(const VirtualCamera &) = delete;
    VirtualCamera &operator=(const VirtualCamera &) = delete;

    // Starts a move from where the camera is now to the view, clamped;
    // a time of 0 or less cuts.
    void moveTo(qint64 sceneId, const CameraView &view, int ms);
    CameraView currentView(qint64 sceneId) const;
    CameraView targetView(qint64 sceneId) const;
    bool onlySetMoves(qint64 sceneId) const;
    void setOnlySetMoves(qint64 sceneId, bool on);
    // Every scene with a move or a flag.
    QHash<qint64, SceneCamera> views() const;

    // The compact JSON of "vcam/scenes" and its reading (cuts to each view, then the flag).
    QString savedText() const;
    void restore(const QString &text);

private:
    struct Move
    {
        CameraView from;
        CameraView to;
        qint64 startMs = 0;
        int durationMs = 0;
    };
    static CameraView evaluate(const Move &move, qint64 now);

    std::shared_ptr<const StudioClock> m_clock;
    mutable std::mutex m_mutex;
    QHash<qint64, Move> m_moves;
    QHash<qint64, bool> m_setOnly;
};
