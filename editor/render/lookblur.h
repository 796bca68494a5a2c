#pragma once

// The running-sum box blur shared by the look's blur and the soft blur of
// masks: three rounds of a horizontal then a vertical pass.

#include <QImage>

#include <functional>

namespace editor {

using LineRunner = std::function<void(int, const std::function<void(int, int)> &)>;

// A blurred copy of a 32-bit picture (RGB32 or premultiplied ARGB) in the
// same format; box is the half width of the window. With channels 3 alpha is
// written 255, with 4 it is averaged too, and 1 serves mattes whose four
// channels are equal (premultiplied white): only alpha is summed. run(lines, body) spreads the rows
// of one pass over threads. Each vertical pass hands its finished rows
// straight to the next horizontal pass, so the picture is walked four
// times instead of six; the sums, and so the result, are the same.
QImage boxBlurRounds(const QImage &picture, int box, int channels, const LineRunner &run);

} // namespace editor
