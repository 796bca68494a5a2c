/*
 * Reads a key from its text form and writes it back, and makes the pixels near the key colour
 * transparent. ColorKeyRows works out in its constructor whatever depends only on the key and the
 * picture size; key() only reads those results, so rows can be keyed in any order and by several
 * threads at once, as applyColorKey does. The input's alpha plays no part in keying, and the
 * output is premultiplied. cutOutUnkeyed is a separate step that looks at the alpha of a finished
 * picture and acts only when little of it is see-through.
 */
#include "studio/engine/colorkey.h"

#include "common/bands.h"

#include <QColorSpace>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int kBandRows = 64;
constexpr int kMaxCrop = 45;
constexpr double kOpaqueShare = 0.15; // at most this share see-through: the key removed nothing
constexpr int kSampleStep = 12;

// Chroma of a colour in the key's integer arithmetic (arithmetic shifts).
inline int chromaCb(int r, int g, int b) { return (128 * b - 85 * g - 43 * r) >> 8; }
// The weights of each formula add up to zero, so greys of any brightness give 0 and lighting
// hardly matters to the match. The shift rounds towards minus infinity: the default key 0, 177, 64
// gives Cb -27 and Cr -80.
inline int chromaCr(int r, int g, int b) { return (128 * r - 107 * g - 21 * b) >> 8; }

// Empty text and text with stray characters give no value, which lets fromString keep that field's
// default.
std::optional<int> number(const QString &field)
{
    bool ok = false;
    const int v = field.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

ColorKey ColorKey::fromString(const QString &text)
{
    ColorKey key;
    if (!text.startsWith(QLatin1String("key:")))
        return key;
    key.enabled = true;
    const QStringList f = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    // Fields past the end of a short text read as empty, so they fall back just as damaged ones
    // do.
    const auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };

    if (QColor::isValidColorName(field(1))) {
        key.color = QColor::fromString(field(1));
        // A colour name may carry alpha, but toString writes none; dropping it here keeps a key
        // equal to itself after being written and read again.
        key.color.setAlpha(255);
    }
    // The lowest tolerance is 1: fields of 1, 0 and -5 all give 1, and 250 gives 100.
    if (const auto v = number(field(2)))
        key.tolerance = *v < 2 ? 1 : std::min(*v, 100);
    if (const auto v = number(field(3)))
        key.softness = std::clamp(*v, 0, 100);
    if (const auto v = number(field(4)))
        key.spill = std::clamp(*v, 0, 100);
    // Crops must stay in the order of fields 5 to 8. With at most 45 per cent off each side, two
    // opposite crops leave at least a tenth of the picture.
    int *crops[] = {&key.cropLeft, &key.cropTop, &key.cropRight, &key.cropBottom};
    for (int i = 0; i < 4; ++i) {
        const auto v = number(field(5 + i));
        *crops[i] = (v && *v > 0) ? std::min(*v, kMaxCrop) : 0;
    }
    if (const auto v = number(field(9)))
        key.brightness = std::clamp(*v, -50, 50);
    if (const auto v = number(field(10)))
        key.contrast = std::clamp(*v, -50, 50);
    return key;
}

QString ColorKey::toString(const ColorKey &key)
{
    if (!key.enabled)
        return QString();
    // Each arg() fills the lowest numbered marker still left, so the calls must keep the order of
    // the fields.
    return QStringLiteral("key:%1:%2:%3:%4:%5:%6:%7:%8:%9:%10")
        .arg(key.color.name())
        .arg(key.tolerance)
        .arg(key.softness)
        .arg(key.spill)
        .arg(key.cropLeft)
        .arg(key.cropTop)
        .arg(key.cropRight)
        .arg(key.cropBottom)
        .arg(key.brightness)
        .arg(key.contrast);
}

ColorKeyRows::ColorKeyRows(const ColorKey &key, QSize size)
    : m_width(size.width())
{
    const int W = size.width();
    const int H = size.height();
    const int kr = key.color.red(), kg = key.color.green(), kb = key.color.blue();
    m_keyCb = chromaCb(kr, kg, kb);
    m_keyCr = chromaCr(kr, kg, kb);
    m_inner = 0.8 * key.tolerance;
    // Distances in chroma up to m_inner are removed, those from outer on are kept whole. The
    // default tolerance 40 and softness 40 give 32 and 40 * (16 + 8) / 40 + 32 = 56. The edge is
    // at least 1 wide even at softness 0, so keyRow can divide by it.
    const double outer = std::max(key.softness * (0.5 * m_inner + 8) / 40, 1.0) + m_inner;
    m_inner2 = qRound(m_inner * m_inner);
    m_outer2 = qRound(outer * outer);
    m_edgeWidth = outer - m_inner;
    // 0 red, 1 green, 2 blue
    m_dominant = (kg >= kr && kg >= kb) ? 1 : (kb < kr ? 0 : 2);
    // 100 per cent becomes 256, which the shift by 8 in keyRow turns into the full correction.
    m_spill = (key.spill * 256) / 100;

    m_top = (H * key.cropTop) / 100;
    m_bottom = H - (H * key.cropBottom) / 100;
    m_left = (W * key.cropLeft) / 100;
    m_right = W - (W * key.cropRight) / 100;

    m_toned = key.brightness != 0 || key.contrast != 0;
    if (m_toned) {
        // Contrast turns about mid grey 128: -50 gives a slope of 1/6, 0 gives 1 and 50 gives 3.
        const double k = key.contrast < 0 ? key.contrast / 60.0 + 1 : key.contrast / 25.0 + 1;
        for (int v = 0; v < 256; ++v)
            m_tone[v] = uchar(std::clamp(qRound((v - 128) * k + 128 + 2.55 * key.brightness), 0, 255));
    }
}

// The dominant channel and toning are fixed per key, so each of their six
// combinations gets a loop of its own with the channels in registers.
template <int D, bool Toned>
void ColorKeyRows::keyRow(const QRgb *in, QRgb *row, int y) const
{
    const int W = m_width;
    const int left = m_left;
    const int right = m_right;
    // Rows cut off by the crop are still written, as the output may hold old pixels.
    if (y < m_top || y >= m_bottom || left >= right) {
        std::fill(row, row + W, 0u);
        return;
    }
    std::fill(row, row + left, 0u);
    std::fill(row + right, row + W, 0u);
    const int s = m_spill;
    for (int x = left; x < right; ++x) {
        // The pixel is read before its place is written, which is what allows in and row to be the
        // same memory.
        const QRgb px = in[x];
        int r = qRed(px), g = qGreen(px), b = qBlue(px);
        const int cr = chromaCr(r, g, b) - m_keyCr;
        const int cb = chromaCb(r, g, b) - m_keyCb;
        const int d2 = cr * cr + cb * cb;
        // Squared distances settle most cases without a root; only the soft edge needs one.
        if (d2 <= m_inner2) {
            row[x] = 0;
            continue;
        }
        const bool solid = d2 >= m_outer2;
        const int a = solid ? 255
                            // Multiplied before divided: a precomputed 255 / width
                            // rounds a few edge pixels to the neighbouring level.
                            : std::clamp(qRound((std::sqrt(double(d2)) - m_inner) * 255 / m_edgeWidth), 0, 255);
        // Spill only lowers the key's dominant channel, towards the mean of the other two on the
        // edge and their larger one elsewhere. With the default key, 100, 180, 60 lies at a
        // squared distance of 2801, so its alpha is 222 and its green falls from 180 to 80.
        if (s > 0) {
            int &v = D == 0 ? r : (D == 1 ? g : b);
            const int p = D == 0 ? g : (D == 1 ? b : r);
            const int q = D == 0 ? b : (D == 1 ? r : g);
            const int limit = a <= 254 ? (p + q) >> 1 : std::max(p, q);
            v = v + (((std::min(v, limit) - v) * s) >> 8);
        }
        // Toning has to come before the multiplication by alpha, since the table is made for
        // straight colours.
        if constexpr (Toned) {
            r = m_tone[r];
            g = m_tone[g];
            b = m_tone[b];
        }
        row[x] = solid ? qRgba(r, g, b, 255) : qRgba(a * r / 255, a * g / 255, a * b / 255, a);
    }
}

void ColorKeyRows::key(const QRgb *in, QRgb *out, int y) const
{
    if (m_toned) {
        if (m_dominant == 0)
            keyRow<0, true>(in, out, y);
        else if (m_dominant == 1)
            keyRow<1, true>(in, out, y);
        else
            keyRow<2, true>(in, out, y);
    } else if (m_dominant == 0) {
        keyRow<0, false>(in, out, y);
    } else if (m_dominant == 1) {
        keyRow<1, false>(in, out, y);
    } else {
        keyRow<2, false>(in, out, y);
    }
}

void applyColorKey(QImage &picture, const ColorKey &key)
{
    if (picture.isNull())
        return;
    // An opaque picture is read where it is and keyed into a new one band by
    // band, instead of being converted in one pass of its own first.
    QImage opaque;
    if (picture.format() == QImage::Format_RGB32) {
        opaque = picture;
        picture = QImage(opaque.size(), QImage::Format_ARGB32_Premultiplied);
        // If no memory was to be had, the caller gets its picture back unkeyed.
        if (picture.isNull()) {
            picture = opaque;
            return;
        }
        picture.setDevicePixelRatio(opaque.devicePixelRatio());
        picture.setDotsPerMeterX(opaque.dotsPerMeterX());
        picture.setDotsPerMeterY(opaque.dotsPerMeterY());
        picture.setOffset(opaque.offset());
        picture.setColorSpace(opaque.colorSpace());
        for (const QString &k : opaque.textKeys())
            picture.setText(k, opaque.text(k));
    } else if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Taken once before the bands start, so that no worker causes a detach of its own.
    uchar *bits = picture.bits(); // detaches
    const qsizetype stride = picture.bytesPerLine();
    const uchar *sourceBits = opaque.isNull() ? bits : opaque.constBits();
    const qsizetype sourceStride = opaque.isNull() ? stride : opaque.bytesPerLine();
    const int H = picture.height();
    const ColorKeyRows rows(key, picture.size());

    // One "row" of the band helper is one band of 64 picture rows.
    const int bandCount = (H + kBandRows - 1) / kBandRows;
    // Bands share no rows, so they need no lock. 1080 rows make 17 bands, the last with 56 rows.
    bands::run(bandCount, bandCount, [&](int b0, int b1) {
        for (int y = b0 * kBandRows; y < std::min(H, b1 * kBandRows); ++y)
            rows.key(reinterpret_cast<const QRgb *>(sourceBits + y * sourceStride),
                     reinterpret_cast<QRgb *>(bits + y * stride), y);
    });
}

bool cutOutUnkeyed(QImage &picture)
{
    if (picture.isNull() || !picture.hasAlphaChannel())
        return false;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = picture.width();
    const int H = picture.height();
    if (H <= 0)
        return false;

    int samples = 0;
    int clear = 0;
    for (int y = 0; y < H; y += kSampleStep) {
        const QRgb *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < W; x += kSampleStep) {
            ++samples;
            if (qAlpha(row[x]) < 128)
                ++clear;
        }
    }
    // A 1920 by 1080 picture gives 160 * 90 = 14400 samples; more than 2160 clear ones mean that
    // the key did its work.
    if (samples == 0 || clear > kOpaqueShare * samples)
        return false;

    // At 1920 by 1080 the strip is 594 wide, starts at x 663 and fades over 99 columns on each
    // side.
    const int c = std::min(int(0.55 * H), W);
    const int n = std::max(1, c / 6);
    QImage strip = picture.copy((W - c) / 2, 0, c, H);
    for (int y = 0; y < H; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(strip.scanLine(y));
        for (int j = 0; j < n && j < c; ++j) {
            for (int x : {j, c - 1 - j}) {
                const QRgb p = row[x];
                // Colours are scaled along with alpha because the pixels are premultiplied. The
                // outermost column becomes fully clear, and column 33 of 99 keeps a third.
                row[x] = qRgba(qRed(p) * j / n, qGreen(p) * j / n, qBlue(p) * j / n, qAlpha(p) * j / n);
            }
        }
    }
    picture = strip;
    return true;
}
