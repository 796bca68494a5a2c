#pragma once

#include <QImage>

namespace editor {

// The same pixels as blurTransparent(picture, radius), with the running sums
// walked only where they can be other than zero: effect pictures of titles are
// mostly empty margins around the letters. Each pass still averages over the
// window clipped to the whole picture, so the counts, and the result, match.
QImage softBlurred(const QImage &picture, int radius);

} // namespace editor
