#pragma once

#include <QImage>

struct AVFrame;

namespace editor {

// Writes an opaque picture (RGB32, or premultiplied ARGB32 taken over black)
// into a studio-range BT.709 YUV 4:2:0 frame of the same even size: each
// chroma sample from its 2 × 2 block. False, writing nothing, for any other
// picture or frame, which then go through swscale. A quarter of swscale's
// time on the export's most common path.
bool bgraToYuv420(const QImage &picture, AVFrame *frame);

} // namespace editor
