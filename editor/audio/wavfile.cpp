/*
 * Turns captured audio into 16-bit little-endian samples, measures their peak, and stores them as
 * WAV under a name not yet in use. The functions share no state; the level meter and the file
 * writer both expect the byte layout that toPcm16 produces.
 */
#include "editor/audio/wavfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace editor {

QByteArray toPcm16(const QByteArray &bytes, QAudioFormat::SampleFormat sampleFormat)
{
    int size = 0;
    switch (sampleFormat) {
    case QAudioFormat::UInt8:
        size = 1;
        break;
    case QAudioFormat::Int16:
        return bytes;
    case QAudioFormat::Int32:
    case QAudioFormat::Float:
        size = 4;
        break;
    default:
        return {};
    }
    // Rounds down, so bytes of an incomplete last sample are dropped.
    const qsizetype count = bytes.size() / size;
    QByteArray out(count * 2, Qt::Uninitialized);
    const uchar *in = reinterpret_cast<const uchar *>(bytes.constData());
    uchar *o = reinterpret_cast<uchar *>(out.data());
    for (qsizetype i = 0; i < count; ++i) {
        int v = 0;
        if (sampleFormat == QAudioFormat::UInt8) {
            // Unsigned 8-bit audio rests at 128: 128 becomes 0, 0 becomes -32768 and 255 becomes
            // 32512.
            v = (int(in[i]) - 128) * 256;
        } else if (sampleFormat == QAudioFormat::Int32) {
            int32_t s;
            // Copied out because the byte array need not be aligned for a 4-byte read.
            std::memcpy(&s, in + 4 * i, 4);
            v = s >> 16;
        } else {
            float f;
            std::memcpy(&f, in + 4 * i, 4);
            // A NaN sample is silence, never undefined behaviour in the cast.
            f = std::isnan(f) ? 0.0f : std::clamp(f, -1.0f, 1.0f);
            // Scaling by 32767 keeps +1.0 within 16 bits; -1.0 becomes -32767.
            v = int(std::lround(double(f) * 32767.0));
        }
        qToLittleEndian<int16_t>(int16_t(v), o + 2 * i);
    }
    return out;
}

bool writeWavFile(const QString &path, const QByteArray &samples, int sampleRate, int channels)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    uchar header[44];
    const auto put32 = [&header](int at, uint32_t v) { qToLittleEndian<uint32_t>(v, header + at); };
    const auto put16 = [&header](int at, uint16_t v) { qToLittleEndian<uint16_t>(v, header + at); };
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put32(4, uint32_t(samples.size() + 36));
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    put32(16, 16);
    put16(20, 1);
    put16(22, uint16_t(channels));
    put32(24, uint32_t(sampleRate));
    // Bytes per second; 48000 Hz stereo gives 192000.
    put32(28, uint32_t(channels * sampleRate * 2));
    put16(32, uint16_t(channels * 2));
    put16(34, 16);
    std::memcpy(header + 36, "data", 4);
    put32(40, uint32_t(samples.size()));
    return file.write(reinterpret_cast<const char *>(header), 44) == 44 && file.write(samples) == samples.size();
}

int pcm16LevelPercent(const QByteArray &samples)
{
    int peak = 0;
    const uchar *in = reinterpret_cast<const uchar *>(samples.constData());
    // Widened to int before abs, since 32768 does not fit in 16 bits. An odd last byte is skipped.
    for (qsizetype i = 0; i + 1 < samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<int16_t>(in + i))));
    // Silence is set to the bottom of the scale, as log10(0) has no finite value. A peak of 3277
    // is about -20 dB, which gives 66.
    const double db = peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -60.0;
    return int(std::clamp((db + 60.0) / 60.0 * 100.0, 0.0, 100.0));
}

QString freeWavPath(const QString &folder, const QString &base)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".wav") : QStringLiteral("%1 (%2).wav").arg(base).arg(n);
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + QStringLiteral(".part")))
            return path;
    }
}

} // namespace editor
