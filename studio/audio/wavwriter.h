#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

#include <QDateTime>

// The header of a 16-bit PCM WAV file holding `frames` frames: the
// extensible form for more than two channels. A broadcast extension chunk
// (bextChunk) goes between the format and the sound.
QByteArray wavHeader(int channels, int rate, qint64 frames, const QByteArray &bext = {});

// A broadcast wave extension chunk, version 1: the time reference counts the
// samples from midnight to the file's first; origination is when it began.
QByteArray bextChunk(qint64 timeReference, const QDateTime &origination, const QString &description);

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
    // Also stamps the file with its start: the samples from midnight to its
    // first and when it began (see bextChunk).
    bool open(const QString &path, int channels, int rate, qint64 timeReference, const QDateTime &origination);
    // Interleaved float samples, clamped to -1..1.
    bool write(const float *interleaved, int frames);
    bool close();

    bool isOpen() const { return m_file.isOpen(); }
    qint64 framesWritten() const { return m_frames; }
    QString path() const { return m_file.fileName(); }
    // Why the first write or the close failed; empty while all went well.
    QString error() const { return m_error; }

private:
    QFile m_file;
    int m_channels = 0;
    int m_rate = 0;
    qint64 m_frames = 0;
    QByteArray m_bext;
    QString m_error;
};
