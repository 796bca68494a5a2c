#pragma once

#include <QImage>
#include <QString>

class QIODevice;
struct AVCodecContext;

namespace editor {

// The quality of a JPEG that nothing else sets one for: the JPEG sequences'.
constexpr int kJpegQuality = 90;

// How every JPEG the editor writes is coded, a still or a sequence's frame:
// FFmpeg's JPEG encoder at a fixed quantiser from quality (0-100), full range.
void setJpegCoding(AVCodecContext *c, int quality);

// Writes the picture (opaque) as one JPEG coded as above, its colour at full
// resolution (4:4:4) in BT.601 at full range as JFIF reads it, as the JPEG
// sequences' frames; false with why.
bool writeJpeg(const QImage &picture, int quality, QIODevice *out, QString *why);

} // namespace editor
