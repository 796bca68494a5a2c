#pragma once

struct CompositorHooks;

// Fills the compositor's entries for name titles, news straps and GFX
// templates with their painters.
void installGraphicsHooks(CompositorHooks &hooks);
