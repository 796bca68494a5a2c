#pragma once

// Painting one picture on several threads at once, each thread keeping to its
// own band of pixel columns. Every thread paints on the very pixels
// of the picture through a painter of its own clipped to its band, with the
// same device coordinates, so the rasterizer meets the same edges and each
// pixel gets the same operations in the same order as from one painter: the
// bytes are those of one painter. The path drawing functions of pathparts.h
// skip the groups of contours that cannot reach the thread's band.
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

namespace editor {

// The device pixels [left, right) x [top, bottom) the drawing on this thread needs.
struct NeededArea
{
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// Sets the area this thread needs on `device` while alive; scopes stack.
class AreaScope
{
public:
    AreaScope(const QPaintDevice *device, NeededArea area);
    ~AreaScope();
    AreaScope(const AreaScope &) = delete;
    AreaScope &operator=(const AreaScope &) = delete;
};

// The area needed of the painter's device on this thread; none: all of it.
std::optional<NeededArea> neededArea(const QPainter &painter);

// While alive, paintInColumns on every thread paints with the
// given painter alone: the drawing to compare the split one with.
class OnePainterScope
{
public:
    OnePainterScope();
    ~OnePainterScope();
    OnePainterScope(const OnePainterScope &) = delete;
    OnePainterScope &operator=(const OnePainterScope &) = delete;

    // Whether one is alive: drawings split their work in other ways too, which then keep to the plain drawing.
    static bool active();
};

// Runs `draw` with a painter on the painter's picture, once per band of
// columns on threads of Qt's pool (this thread takes part), bands split
// evenly over [inkLeft, inkRight) and the outer ones reaching the picture's
// edges; with `cuts` (device columns) bands meet only there, and none there
// means one band. `draw` must paint the same thing every time, may not keep
// anything it shares with another run unless it only reads it (paths cache
// their bounds: give each run its own copy), and must not read the picture's
// pixels but by painting on them. Runs `draw(painter)` once when the painter
// is no plain raster painter on an ARGB picture (clipped, translucent, other
// composition, more than moved) or the ink is too narrow to be worth
// splitting. Two things the raster engine does depend on where a clip
// rectangle cuts, so a drawing with them must not be split there: thin pens
// (a device pixel or less) are stepped from where a line enters the clip, and
// a gradient that changes across is stepped along a span from where it starts.
// With `helped`, threads waiting in helpPainting may paint bands too.
void paintInColumns(QPainter &painter, double inkLeft, double inkRight, const std::function<void(QPainter &)> &draw,
                    const std::vector<int> *cuts = nullptr, bool helped = false);

// As paintInColumns, over bands of whole rows split evenly over
// [inkTop, inkBottom): the spans of a row are those of one painter, so a
// gradient changing across is stepped from the same starts and may be split.
void paintInRows(QPainter &painter, double inkTop, double inkBottom, const std::function<void(QPainter &)> &draw);

// Runs draw(painter, k) for k in [0, count) with painters of their own on the
// very pixels of the painter's picture, unclipped, on threads of Qt's pool that
// wait for it (helpPainting) and this one; in order on the painter when it is
// no plain raster painter (as for paintInColumns). The drawings must touch
// disjoint pixels.
void paintApart(QPainter &painter, int count, const std::function<void(QPainter &, int)> &draw);

// On a thread of Qt's pool, runs drawings of a paintApart (or a helped
// paintInColumns) in progress, if there are any; false when there were none. From a pool thread the raster engine
// never waits for the pool, so a helper never stalls it. With a tag, only
// drawings of runs that carry it.
bool helpPainting(const void *tag = nullptr);

// While it lives, the runs of paintApart (and helped paintInColumns) this
// thread starts carry `tag`, as do the runs their drawings start.
class HelpTag
{
public:
    explicit HelpTag(const void *tag);
    ~HelpTag();
    HelpTag(const HelpTag &) = delete;
    HelpTag &operator=(const HelpTag &) = delete;

private:
    const void *m_before;
};

} // namespace editor
