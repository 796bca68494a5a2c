#pragma once

#include <QString>

#include <memory>

struct AVFrame;
struct AVPacket;

namespace editor {

// What a picture file of a sequence says of its colours, as other programs
// read it: an OpenEXR picture holds linear light (the display's curve
// undone) with its BT.709 chromaticities, since readers take EXR values as
// linear; a DPX picture names the BT.709 codes it holds, where libavcodec's
// writers call every picture linear. Picture sequences are never HDR.
class PictureFileLabel
{
public:
    // The codec key of the sequence ("exr", "dpx", ...).
    explicit PictureFileLabel(const QString &codecKey);
    ~PictureFileLabel();
    PictureFileLabel(const PictureFileLabel &) = delete;
    PictureFileLabel &operator=(const PictureFileLabel &) = delete;

    // Before encoding: an EXR frame (planar float RGB) turned to linear light.
    bool prepare(AVFrame *frame);
    // After encoding: the picture's header labelled; false when it is not
    // the file this codec writes.
    bool label(AVPacket *packet);

private:
    enum class Kind { None, Exr, Dpx };
    Kind m_kind = Kind::None;
    std::unique_ptr<float[]> m_linear; // the display's curve undone, on a fine grid of 0..1
};

} // namespace editor
