#pragma once

// The animation curves of the on-air graphics (titles, straps, GFX, intros).
// Each clamps its argument to 0..1 first.
double easeOutCubic(double t);
double easeInOutCubic(double t);
// Overshoots to about 1.1 before settling at 1.
double easeOutBack(double t);
double easeOutBounce(double t);
// t limited to 0..1.
double clamp01(double t);
