/*
 * Follows points through the frames of a clip by matching small grey patches. replayFrameImage
 * turns a JPEG into a grey image of kAnalysisWidth, and followAnchors runs trackPoint once per
 * anchor over such images. trackPoint walks from the start frame towards both ends of the clip,
 * searches around a predicted position for the best match and then smooths the path. Positions
 * enter and leave as 0..1 fractions of the picture, while the search runs in pixels. Only the
 * decoders and the search order are kept between calls.
 */
#include "studio/engine/telestrationfollow.h"

#include "common/avholders.h"

#include <QBuffer>
#include <QImageReader>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <array>
#include <limits>

namespace {

constexpr int kMinFrameSide = 40;
constexpr int kSmoothRadius = 2;

// The search offsets from the predicted centre outward, nearest first and,
// at equal distance, in scan order. Scanning this way a tie keeps the
// nearer candidate, so a flat or still area holds the point where it is.
struct SearchOrder
{
    std::array<std::pair<int, int>, kSearchSide * kSearchSide> offsets; // (dx, dy)

    SearchOrder()
    {
        int k = 0;
        for (int dy = -kSearchRadius; dy <= kSearchRadius; ++dy)
            for (int dx = -kSearchRadius; dx <= kSearchRadius; ++dx)
                offsets[size_t(k++)] = {dx, dy};
        std::stable_sort(offsets.begin(), offsets.end(), [](const auto &a, const auto &b) {
            return a.first * a.first + a.second * a.second < b.first * b.first + b.second * b.second;
        });
    }
};

const SearchOrder &searchOrder()
{
    static const SearchOrder order;
    return order;
}

int roundHalfAway(double v)
{
    return int(std::lround(v));
}

} // namespace

namespace {

constexpr int kMaxLowres = 3; // FFmpeg's MJPEG decoder scales by up to 1/8

// One MJPEG decoder per scale and thread, opened on first use.
struct LumaDecoders
{
    std::array<av::Codec, kMaxLowres + 1> contexts;
    av::Packet packet{av_packet_alloc()};
    av::Frame frame{av_frame_alloc()};

    AVCodecContext *at(int lowres)
    {
        av::Codec &c = contexts[size_t(lowres)];
        if (!c) {
            const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
            // Moved into its slot only after it opened, so a failed open is tried again on the
            // next call.
            av::Codec opened(codec ? avcodec_alloc_context3(codec) : nullptr);
            if (!opened)
                return nullptr;
            opened->lowres = lowres;
            // Frame threading would hold the picture back, while decodeLuma expects a frame right
            // after one packet.
            opened->thread_count = 1;
            if (avcodec_open2(opened.get(), codec, nullptr) < 0)
                return nullptr;
            c = std::move(opened);
        }
        return c.get();
    }
};

// The luma plane at the largest DCT scale still at least kAnalysisWidth
// wide: scaling in the decoder and taking the grey plane as it is costs
// about half of a scaled RGB decode and its grey conversion. Null when
// FFmpeg cannot give an 8-bit luma plane.
QImage decodeLuma(const QByteArray &jpeg, QSize size)
{
    int lowres = 0;
    // With a target width of 480, say, a 1920 wide picture stops at 2, since 1920 >> 2 is 480 and
    // the next step gives 240.
    while (lowres < kMaxLowres && (size.width() >> (lowres + 1)) >= kAnalysisWidth)
        ++lowres;
    // Decoders hold state between send and receive, so each thread has its own set and no lock is
    // needed.
    thread_local LumaDecoders decoders;
    AVCodecContext *context = decoders.at(lowres);
    if (!context || !decoders.packet || !decoders.frame || av_new_packet(decoders.packet.get(), int(jpeg.size())) < 0)
        return {};
    // Copied rather than wrapped, because FFmpeg decoders may read past the data into padding that
    // av_new_packet adds.
    std::memcpy(decoders.packet->data, jpeg.constData(), size_t(jpeg.size()));
    const int sent = avcodec_send_packet(context, decoders.packet.get());
    av_packet_unref(decoders.packet.get());
    QImage grey;
    if (sent >= 0 && avcodec_receive_frame(context, decoders.frame.get()) >= 0) {
        const AVFrame *f = decoders.frame.get();
        const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(f->format));
        // Accepts formats whose first component is an 8-bit plane of its own, such as planar YUV
        // or grey; anything else leaves grey null and replayFrameImage decodes through Qt instead.
        if (desc && !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) && desc->comp[0].plane == 0
            && desc->comp[0].depth == 8 && desc->comp[0].step == 1 && f->width > 0 && f->height > 0) {
            grey = QImage(f->width, f->height, QImage::Format_Grayscale8);
            for (int y = 0; y < f->height; ++y)
                std::memcpy(grey.scanLine(y), f->data[0] + ptrdiff_t(y) * f->linesize[0], size_t(f->width));
        }
        av_frame_unref(decoders.frame.get());
    }
    // A JPEG is one packet in and one frame out; nothing is left queued.
    avcodec_flush_buffers(context);
    return grey;
}

} // namespace

// Tries the decoder's luma plane first and falls back to Qt for narrower pictures or when that
// fails. A non-null result is kAnalysisWidth wide; a null one means that neither way could decode
// the data.
QImage replayFrameImage(const QByteArray &jpeg)
{
    {
        QBuffer header;
        header.setData(jpeg);
        header.open(QIODevice::ReadOnly);
        const QSize size = QImageReader(&header, "JPG").size();
        if (size.isValid() && size.width() >= kAnalysisWidth) {
            QImage grey = decodeLuma(jpeg, size);
            if (!grey.isNull())
                return grey.width() == kAnalysisWidth ? grey
                                                      : grey.scaledToWidth(kAnalysisWidth, Qt::SmoothTransformation);
        }
    }
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPG");
    const QSize size = reader.size();
    if (size.isValid() && size.width() > kAnalysisWidth)
        reader.setScaledSize(QSize(kAnalysisWidth, std::max(2, size.height() * kAnalysisWidth / size.width())));
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    if (picture.width() != kAnalysisWidth)
        picture = picture.scaledToWidth(kAnalysisWidth, Qt::SmoothTransformation);
    return picture.convertToFormat(QImage::Format_Grayscale8);
}

// x and y must lie at least kPatchRadius from every border, as the rows are copied without a range
// check; trackPoint clamps or tests for this.
GrayPatch grayPatch(const QImage &frame, int x, int y)
{
    GrayPatch patch{};
    for (int r = 0; r < kPatchSide; ++r) {
        const uchar *row = frame.constScanLine(y - kPatchRadius + r) + (x - kPatchRadius);
        std::copy(row, row + kPatchSide, patch.begin() + r * kPatchSide);
    }
    return patch;
}

// Sums absolute grey differences, with the same border rule as grayPatch. A sum above limit ends
// early without a value, while one equal to it is still returned.
std::optional<int> patchDifference(const QImage &frame, int x, int y, const GrayPatch &patch, std::optional<int> limit)
{
    int sum = 0;
    for (int r = 0; r < kPatchSide; ++r) {
        const uchar *row = frame.constScanLine(y - kPatchRadius + r) + (x - kPatchRadius);
        const std::uint8_t *t = patch.data() + r * kPatchSide;
        for (int c = 0; c < kPatchSide; ++c)
            sum += std::abs(int(row[c]) - int(t[c]));
        if (limit && sum > *limit)
            return std::nullopt;
    }
    return sum;
}

// Finds the lowest point of a parabola through three neighbouring scores, in pixels from the
// centre one: 10, 4 and 6 give (10 - 6) / 16 = 0.25, towards the lower side.
double parabolaOffset(int left, int centre, int right)
{
    const double den = double(left) - 2.0 * centre + right;
    if (den <= 0)
        return 0;
    return std::clamp((left - right) / (2 * den), -0.5, 0.5);
}

// Returns one position per frame; without a usable start frame each stays at the anchor.
QList<QPointF> trackPoint(const QList<QImage> &frames, int a, QPointF anchor)
{
    const int n = int(frames.size());
    QList<QPointF> out(n, anchor);
    if (n == 0 || a < 0 || a >= n)
        return out;
    const QImage &home = frames[a];
    if (home.isNull() || home.width() < kMinFrameSide || home.height() < kMinFrameSide)
        return out;
    const int W = home.width(), H = home.height();
    const auto clampX = [W](double x) { return std::clamp(x, double(kPatchRadius), double(W - kPatchRadius - 1)); };
    const auto clampY = [H](double y) { return std::clamp(y, double(kPatchRadius), double(H - kPatchRadius - 1)); };
    const QPointF p0(clampX(W * anchor.x()), clampY(H * anchor.y()));
    const GrayPatch t0 = grayPatch(home, roundHalfAway(p0.x()), roundHalfAway(p0.y()));
    QList<QPointF> raw(n, p0);
    const auto &order = searchOrder().offsets;
    constexpr int kNone = std::numeric_limits<int>::max();
    std::array<int, kSearchSide * kSearchSide> scores;
    const auto at = [&scores](int j, int i) -> int & {
        return scores[size_t((j + kSearchRadius) * kSearchSide + (i + kSearchRadius))];
    };

    // Walks forward and then backward from frame a, both times from the same patch and position,
    // so neither direction affects the other.
    for (const int d : {1, -1}) {
        GrayPatch t = t0;
        QPointF p = p0;
        QPointF v(0, 0);
        for (int c = a + d; c >= 0 && c < n; c += d) {
            const QImage &frame = frames[c];
            // A missing or odd-sized frame repeats the last position, and the search resumes from
            // the same patch afterwards.
            if (frame.size() != home.size() || frame.format() != QImage::Format_Grayscale8) {
                raw[c] = p;
                continue;
            }
            const int px = roundHalfAway(clampX(p.x() + v.x()));
            const int py = roundHalfAway(clampY(p.y() + v.y()));
            scores.fill(kNone);
            std::optional<int> best;
            int bx = px, by = py;
            for (const auto &[dx, dy] : order) {
                const int x = px + dx, y = py + dy;
                if (x < kPatchRadius || x >= W - kPatchRadius || y < kPatchRadius || y >= H - kPatchRadius)
                    continue;
                const std::optional<int> s1 = patchDifference(frame, x, y, t, best);
                if (!s1)
                    continue;
                // The most s2 may reach without the score exceeding the best: with best 100 and s1
                // 80 the limit is 41, which scores 80 + 20 = 100, a tie.
                const std::optional<int> limit2 = best ? std::optional<int>(2 * (*best - *s1) + 1) : std::nullopt;
                const std::optional<int> s2 = patchDifference(frame, x, y, t0, limit2);
                if (!s2)
                    continue;
                // The patch from the last matched frame follows gradual change; the one from the
                // start frame, at half weight, counters drift.
                const int score = *s1 + *s2 / 2;
                at(dy, dx) = score;
                if (!best || score < *best) {
                    best = score;
                    bx = x;
                    by = y;
                }
            }
            double rx = bx, ry = by;
            const int i = bx - px, j = by - py;
            if (std::abs(i) <= kSearchRadius - 1 && std::abs(j) <= kSearchRadius - 1) {
                // Neighbours that were cut short have no score; the result then stays on a whole
                // pixel along this axis.
                if (at(j, i - 1) != kNone && at(j, i + 1) != kNone)
                    rx += parabolaOffset(at(j, i - 1), at(j, i), at(j, i + 1));
                if (at(j - 1, i) != kNone && at(j + 1, i) != kNone)
                    ry += parabolaOffset(at(j - 1, i), at(j, i), at(j + 1, i));
            }
            raw[c] = QPointF(rx, ry);
            t = grayPatch(frame, bx, by);
            // Smooths the movement: a steady 10 pixel step after rest gives 4, 6.4 and 7.84.
            v = 0.4 * (QPointF(rx, ry) - p) + 0.6 * v;
            p = QPointF(rx, ry);
        }
    }

    for (int i = 0; i < n; ++i) {
        QPointF sum;
        const int lo = std::max(0, i - kSmoothRadius), hi = std::min(n - 1, i + kSmoothRadius);
        for (int k = lo; k <= hi; ++k)
            sum += raw[k];
        sum /= double(hi - lo + 1);
        out[i] = QPointF(sum.x() / W, sum.y() / H);
    }
    // Clamping and smoothing can move the start point, so the whole path shifts until frame a
    // matches the anchor again and the mark does not jump from where it was drawn.
    const QPointF shift = anchor - out[a];
    for (QPointF &q : out)
        q += shift;
    return out;
}

// Paths keep the order of the anchors, which TeleMark::pointsAt relies on.
QList<QList<QPointF>> followAnchors(const QList<QImage> &frames, int start, const QList<QPointF> &anchors)
{
    QList<QList<QPointF>> paths;
    for (const QPointF &anchor : anchors)
        paths.append(trackPoint(frames, start, anchor));
    return paths;
}
