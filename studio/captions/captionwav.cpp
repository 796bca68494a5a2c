/*
 * Prepares float audio for upload as 16-bit sound, with helpers for the mono mix, the sample
 * bytes, the WAV header and form fields; no state is kept between calls.
 */
#include "studio/captions/captionwav.h"

#include "studio/audio/wavwriter.h"

#include <QHttpMultiPart>
#include <QNetworkRequest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

void writeWavHeader(QByteArray &out, unsigned sampleRate, unsigned channels, unsigned dataBytes)
{
    // wavHeader is given frames, not bytes: 6400 bytes of mono are 3200. The max keeps zero
    // channels from dividing by zero.
    out = wavHeader(int(channels), int(sampleRate), qint64(dataBytes) / std::max(1u, channels * 2));
}

void floatToPcm16(const float *samples, qsizetype count, QByteArray &out)
{
    out.resize(count * 2);
    auto *dst = reinterpret_cast<uchar *>(out.data());
    for (qsizetype i = 0; i < count; ++i) {
        // Unclamped, 1.5 would become 49151, beyond what qint16 holds.
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        qToLittleEndian(qint16(std::lround(double(v) * 32767.0)), dst + 2 * i);
    }
}

QByteArray floatToPcm16(const float *samples, qsizetype count)
{
    QByteArray out;
    floatToPcm16(samples, count, out);
    return out;
}

void addFormField(QHttpMultiPart *multipart, const QByteArray &name, const QByteArray &value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + '"'));
    part.setBody(value);
    multipart->append(part);
}

float downmixForRecognition(const float *stereo, qint64 frames, std::vector<float> &mono)
{
    constexpr int kDecimation = 3;
    const qint64 n = frames / kDecimation;
    mono.resize(size_t(n));
    float peak = 0;
    for (qint64 k = 0; k < n; ++k) {
        const float *f = stereo + k * kDecimation * 2;
        // Opposite channels cancel here, so the peak is that of the mix, not of the louder side.
        const float v = (f[0] + f[1] + f[2] + f[3] + f[4] + f[5]) / 6.0f;
        mono[size_t(k)] = v;
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}
