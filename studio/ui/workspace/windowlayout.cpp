/*
 * Computes divider sizes in integers, one pane of each divider taking the remainder so that
 * rounding loses no pixel.
 */
#include "studio/ui/workspace/windowlayout.h"

#include <algorithm>

namespace windowlayout {

namespace {

constexpr int kKeysRowHeight = 76;
constexpr int kSmallestBank = 100;
constexpr int kSmallInner = 300;
constexpr int kSmallInnerHeight = 224;
constexpr int kSmallestMonitors = 300;
constexpr int kFocusKeysHeight = 84;
constexpr int kFocusRundownWidth = 220;

} // namespace

BuiltinSizes builtinStandard(int H, int W, int V, int B, int K)
{
    BuiltinSizes s;
    int a = H * 127 / 938;
    if (a <= kSmallestBank)
        a = kSmallestBank;
    s.sections = {a, H - a};
    int h = H - a;
    // A height up to 300 is treated as 300: the panes share 224 beside the 76 of the keys row. H =
    // 400 gives a = 100, h = 300 and inner {102, 76, 122}.
    h = h <= kSmallInner ? kSmallInnerHeight : h - kKeysRowHeight;
    const int b = h * 389 / 848;
    s.inner = {b, kKeysRowHeight, h - b};
    const int c = W * 240 / 1901;
    s.work = {W - c, c};
    V = std::max(V, kSmallestMonitors);
    const int left = V * 717 / 1651;
    const int middle = V * 189 / 1651;
    s.monitors = {left, middle, V - left - middle};
    const int m = B * 716 / 1654;
    s.bottom = {m, B - m};
    const int k = K * 374 / 1628;
    s.keysRow = {K - k, k};
    return s;
}

QList<int> redividedInner(const QList<int> &sizes, bool rowsOff)
{
    if (sizes.size() != 3)
        return sizes;
    // With the rows off their height also leaves the total: {337, 76, 398} becomes {337, 0, 398}.
    const int m = rowsOff ? 0 : sizes[1];
    const int t = sizes[0] + sizes[2] + m;
    const int top = t * 389 / 848;
    return {top, m, t - top - m};
}

AudioFocusSizes audioFocus(int H, int B)
{
    AudioFocusSizes s;
    s.sections = {0, H};
    // The last pane takes what is left: H = 900 gives {360, 84, 456}.
    s.inner = {2 * H / 5, kFocusKeysHeight, H - 2 * H / 5 - kFocusKeysHeight};
    s.bottom = {kFocusRundownWidth, B - kFocusRundownWidth};
    return s;
}

} // namespace windowlayout
