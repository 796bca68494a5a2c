/*
 * Keeps the latest camera move of each scene and works out the view from the clock whenever it is
 * asked for, so no timer runs here. moveTo() records a start, a target and a duration, and
 * currentView() evaluates them. A separate flag per scene is stored beside the moves, and one
 * mutex guards both tables. savedText() and restore() carry targets and flags through JSON.
 */
#include "studio/engine/virtualcamera.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

CameraView CameraView::clamped() const
{
    CameraView c;
    // Zoom is limited first because the range of the centre depends on it. At zoom 2 the visible
    // half-width is 0.25, so x and y stay within 0.25 to 0.75 and the view never passes the canvas
    // edge.
    c.zoom = zoom > kMaxZoom ? kMaxZoom : (zoom < kMinZoom ? kMinZoom : zoom);
    const double lo = 0.5 / c.zoom;
    const double hi = 1 - lo;
    c.x = x > hi ? hi : (x < lo ? lo : x);
    c.y = y > hi ? hi : (y < lo ? lo : y);
    return c;
}

QString CameraView::toText() const
{
    return QStringLiteral("%1,%2,%3")
        .arg(QString::number(zoom, 'f', 3), QString::number(x, 'f', 4), QString::number(y, 'f', 4));
}

// Expects zoom, x and y in the order toText() writes them. A wrong number of parts or one bad
// number gives the fallback exactly as passed, while parsed values are clamped.
CameraView CameraView::fromText(const QString &text, const CameraView &fallback)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return fallback;
    double v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        v[i] = parts.at(i).toDouble(&ok);
        if (!ok)
            return fallback;
    }
    return CameraView{v[0], v[1], v[2]}.clamped();
}

QTransform CameraView::transform(const QSize &canvas) const
{
    const CameraView c = clamped();
    const double k = 0.5 / c.zoom;
    QTransform t;
    // QTransform applies the later call to points first, so the shift is in unscaled canvas
    // pixels. With zoom 2, x 0.75 and width 1920, k is 0.25 and the shift -960: pixel 960 lands on
    // 0 and 1920 stays at 1920.
    t.scale(c.zoom, c.zoom);
    t.translate(-canvas.width() * (c.x - k), -canvas.height() * (c.y - k));
    return t;
}

VirtualCamera::VirtualCamera(std::shared_ptr<const StudioClock> clock)
    : m_clock(clock ? std::move(clock) : StudioClock::system())
{
}

CameraView VirtualCamera::evaluate(const Move &m, qint64 now)
{
    // Also keeps a zero duration away from the division below, and ends a move on its exact
    // target.
    if (m.durationMs <= 0 || now >= m.startMs + m.durationMs)
        return m.to;
    const double t = std::clamp(double(now - m.startMs) / m.durationMs, 0.0, 1.0);
    const double s = t * t * (3 - 2 * t);
    const double lf = std::log(m.from.zoom);
    CameraView v;
    // Zoom is blended by its logarithm so that it grows by equal ratios: halfway from 1 to 4 is 2,
    // not 2.5.
    v.zoom = std::exp(lf + (std::log(m.to.zoom) - lf) * s);
    v.x = m.from.x + (m.to.x - m.from.x) * s;
    v.y = m.from.y + (m.to.y - m.from.y) * s;
    return v.clamped();
}

void VirtualCamera::moveTo(qint64 sceneId, const CameraView &view, int ms)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = m_clock->steadyMillis();
    const auto it = m_moves.constFind(sceneId);
    Move m;
    // A new move starts from where the running one is now, so interrupting it causes no jump.
    // evaluate() takes no lock and can run while the mutex is held.
    m.from = it == m_moves.cend() ? CameraView() : evaluate(*it, now);
    m.to = view.clamped();
    m.startMs = now;
    m.durationMs = ms > 0 ? ms : 0;
    m_moves.insert(sceneId, m);
}

CameraView VirtualCamera::currentView(qint64 sceneId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_moves.constFind(sceneId);
    return it == m_moves.cend() ? CameraView() : evaluate(*it, m_clock->steadyMillis());
}

CameraView VirtualCamera::targetView(qint64 sceneId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_moves.constFind(sceneId);
    return it == m_moves.cend() ? CameraView() : it->to;
}

bool VirtualCamera::onlySetMoves(qint64 sceneId) const
{
    std::lock_guard lock(m_mutex);
    return m_setOnly.value(sceneId, false);
}

// Only records the flag; moveTo() does not look at it, so callers have to ask onlySetMoves()
// themselves.
void VirtualCamera::setOnlySetMoves(qint64 sceneId, bool on)
{
    std::lock_guard lock(m_mutex);
    m_setOnly.insert(sceneId, on);
}

QHash<qint64, SceneCamera> VirtualCamera::views() const
{
    std::lock_guard lock(m_mutex);
    QHash<qint64, SceneCamera> out;
    // Reports the target, not the view on the way there. The second loop adds scenes that have a
    // flag but never had a move, with the default view.
    for (auto it = m_moves.cbegin(); it != m_moves.cend(); ++it)
        out.insert(it.key(), SceneCamera{it->to, m_setOnly.value(it.key(), false)});
    for (auto it = m_setOnly.cbegin(); it != m_setOnly.cend(); ++it)
        if (!m_moves.contains(it.key()))
            out.insert(it.key(), SceneCamera{CameraView(), it.value()});
    return out;
}

QString VirtualCamera::savedText() const
{
    // views() takes the lock itself and returns a copy, so the text is built without holding it. A
    // move still running is saved as if it had arrived.
    const QHash<qint64, SceneCamera> all = views();
    QJsonObject o;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        o.insert(QString::number(it.key()),
                 QJsonObject{{QStringLiteral("view"), it->view.toText()}, {QStringLiteral("set"), it->onlySetMoves}});
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void VirtualCamera::restore(const QString &text)
{
    // Text that does not parse gives an empty object and changes nothing. Scenes it does not name
    // keep their state, and a duration of 0 puts each restored view in place at once.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        const qint64 id = it.key().toLongLong();
        const QJsonObject entry = it.value().toObject();
        moveTo(id, CameraView::fromText(entry.value(QStringLiteral("view")).toString(), CameraView()), 0);
        setOnlySetMoves(id, entry.value(QStringLiteral("set")).toBool(false));
    }
}
