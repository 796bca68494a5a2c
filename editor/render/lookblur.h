#pragma once

// The running-sum box blur shared by the look's blur and the soft blur of
// masks: three rounds of a horizontal then a vertical pass.

#include <QImage>

#include <functional>

namespace editor {

using LineRunner = std::function<void(int, const std::function<void(int, int)> &)>;

// picture is 32-bit (RGB32 or premultiplied ARGB); box is the half width of
// the window. With channels 3 alpha is written 255, with 4 it is averaged too.
// run(lines, body) spreads the lines of one pass over threads.
void boxBlurRounds(QImage &picture, int box, int channels, const LineRunner &run);

} // namespace editor
