#pragma once

#include <QString>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <memory>

struct AVFrame;
struct AVPacket;

namespace editor {

// What a picture file of a sequence says of its colours, as other programs
// read it: an OpenEXR picture holds linear light (the picture's transfer
// undone) with the chromaticities of its primaries, since readers take EXR
// values as linear; a DPX picture names the transfer and colorimetry of the
// codes it holds, as libavcodec's writers call every picture linear.
class PictureFileLabel
{
public:
    // The codec key of the sequence ("exr", "dpx", ...) and the transfer of
    // the pictures handed over (BT.709 display pictures, or an HDR transfer).
    PictureFileLabel(const QString &codecKey, AVColorTransferCharacteristic transfer);
    ~PictureFileLabel();
    PictureFileLabel(const PictureFileLabel &) = delete;
    PictureFileLabel &operator=(const PictureFileLabel &) = delete;

    // Nothing to do for this codec.
    bool idle() const;
    // Before encoding: an EXR frame (planar float RGB) turned to linear light.
    bool prepare(AVFrame *frame);
    // After encoding: the picture's header labelled; false when it is not
    // the file this codec writes.
    bool label(AVPacket *packet);

private:
    enum class Kind { None, Exr, Dpx };
    Kind m_kind = Kind::None;
    AVColorTransferCharacteristic m_transfer = AVCOL_TRC_BT709;
    std::unique_ptr<float[]> m_linear; // the transfer undone, on a fine grid of 0..1
};

} // namespace editor
