#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

// The header of a 16-bit PCM WAV file holding `frames` frames: the
// extensible form for more than two channels.
QByteArray wavHeader(int channels, int rate, qint64 frames);

// A 16-bit PCM WAV file written in pieces. The header is written at open with
// zero sizes and patched on close, so a stopped recording reads correctly.
class WavWriter
{
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter &) = delete;
    WavWriter &operator=(const WavWriter &) = delete;

    bool open(const QString &path, int channels, int rate);
    // Interleaved float samples, clamped to -1..1.
    bool write(const float *interleaved, int frames);
    bool close();

    bool isOpen() const { return m_file.isOpen(); }
    qint64 framesWritten() const { return m_frames; }
    QString path() const { return m_file.fileName(); }

private:
    QFile m_file;
    int m_channels = 0;
    int m_rate = 0;
    qint64 m_frames = 0;
};
