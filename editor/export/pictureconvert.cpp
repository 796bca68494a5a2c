#include "editor/export/pictureconvert.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstddef>
#include <cstdint>

namespace editor {

namespace {

// BT.709 in 16-bit fixed point, scaled to 219 and 224 levels (studio range):
// luma per pixel, chroma from the sum of four pixels (hence 18 bits).
constexpr int kYr = 11966, kYg = 40254, kYb = 4064;
constexpr int kUr = -6596, kUg = -22189, kUb = 28785;
constexpr int kVr = 28785, kVg = -26145, kVb = -2640;

// Plain loops the compiler vectorises; an AVX2 copy is chosen where the
// processor has it.
__attribute__((target_clones("avx2", "default"))) void convertRows(const uint8_t *src, ptrdiff_t srcStride, int w,
                                                                   int h, uint8_t *const dst[3], const int dstStride[3])
{
    for (int y = 0; y < h; y += 2) {
        const uint8_t *a = src + ptrdiff_t(y) * srcStride;
        const uint8_t *b = a + srcStride;
        uint8_t *ya = dst[0] + ptrdiff_t(y) * dstStride[0];
        uint8_t *yb = ya + dstStride[0];
        uint8_t *u = dst[1] + ptrdiff_t(y / 2) * dstStride[1];
        uint8_t *v = dst[2] + ptrdiff_t(y / 2) * dstStride[2];
        for (int x = 0; x < w; ++x) {
            ya[x] = uint8_t((kYr * a[4 * x + 2] + kYg * a[4 * x + 1] + kYb * a[4 * x] + (16 << 16) + 32768) >> 16);
            yb[x] = uint8_t((kYr * b[4 * x + 2] + kYg * b[4 * x + 1] + kYb * b[4 * x] + (16 << 16) + 32768) >> 16);
        }
        for (int x = 0; x < w / 2; ++x) {
            const int bs = a[8 * x] + a[8 * x + 4] + b[8 * x] + b[8 * x + 4];
            const int gs = a[8 * x + 1] + a[8 * x + 5] + b[8 * x + 1] + b[8 * x + 5];
            const int rs = a[8 * x + 2] + a[8 * x + 6] + b[8 * x + 2] + b[8 * x + 6];
            u[x] = uint8_t((kUr * rs + kUg * gs + kUb * bs + (128 << 18) + (1 << 17)) >> 18);
            v[x] = uint8_t((kVr * rs + kVg * gs + kVb * bs + (128 << 18) + (1 << 17)) >> 18);
        }
    }
}

} // namespace

bool bgraToYuv420(const QImage &picture, AVFrame *frame)
{
    const QImage::Format f = picture.format();
    if (!frame || frame->format != AV_PIX_FMT_YUV420P
        || (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied))
        return false;
    const int w = picture.width();
    const int h = picture.height();
    if (w < 2 || h < 2 || w % 2 || h % 2 || frame->width != w || frame->height != h)
        return false;
    // QImage keeps 32-bit pixels as B, G, R, A bytes on this little-endian system.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    convertRows(picture.constBits(), picture.bytesPerLine(), w, h, frame->data, frame->linesize);
    return true;
}

} // namespace editor
