#pragma once

#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

class Compositor;
class StudioClock;
struct CompositorHooks;
struct Source;

// A 3D studio as a scene layer: the set from its view's camera, the scenes it
// names on its screens and panels, and the scene's keyed cameras standing in
// it as people.
namespace Studio3D {

// The picture of one kind-21 source at the size, for the scene the compositor
// is drawing at time ms; wallMs places the view's timed camera move. The
// scene's sources it shows as people, and its other keyed live sources, are
// appended to consumed so the caller does not draw them flat as well.
QImage studioLayerPicture(Compositor &compositor, const Source &source, const QSize &size, qint64 time,
                          qint64 wallMs, QList<qint64> *consumed);

// Fills the compositor's 3D studio hook; the clock gives the wall time of each frame.
void installStudioLayerHooks(CompositorHooks &hooks, std::shared_ptr<const StudioClock> clock = {});

} // namespace Studio3D
