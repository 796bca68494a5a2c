#pragma once

struct GfxPaintContext;
struct GfxTimerState;

// The full-picture countdown screens of the Timers category, one per style.
void paintStartScreen(const GfxPaintContext &c, const GfxTimerState &state);
