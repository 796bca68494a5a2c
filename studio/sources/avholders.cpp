/*
 * Shares FFmpeg frames by reference and turns FFmpeg error codes into text.
 */
#include "studio/sources/avholders.h"

namespace avh {

SharedFrame shareFrame(const AVFrame *frame)
{
    AVFrame *copy = av_frame_clone(frame);
    if (!copy)
        return {};
    // The deleter drops this reference only; other holders keep the buffers alive.
    return SharedFrame(copy, [](const AVFrame *f) {
        AVFrame *p = const_cast<AVFrame *>(f);
        av_frame_free(&p);
    });
}

QString errorText(int err)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

} // namespace avh
