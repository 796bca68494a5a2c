#pragma once

#include <memory>

struct CompositorHooks;
class StudioClock;

// Fills the compositor's entries for name titles, news straps and GFX
// templates with their painters. Clocks and dates in them show the clock's
// local time, read once per layer drawn.
void installGraphicsHooks(CompositorHooks &hooks, std::shared_ptr<const StudioClock> clock = {});
