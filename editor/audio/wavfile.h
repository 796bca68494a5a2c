#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

namespace editor {

// Captured bytes of the given sample format as 16-bit signed PCM; empty for
// a format it does not know.
QByteArray toPcm16(const QByteArray &bytes, QAudioFormat::SampleFormat sampleFormat);

// A 16-bit PCM WAV file: the 44-byte header and the interleaved samples. True
// when the file opened and every byte was written.
bool writeWavFile(const QString &path, const QByteArray &samples, int sampleRate, int channels);

// The input level bar of a block of 16-bit samples, 0..100 over -60..0 dBFS.
int pcm16LevelPercent(const QByteArray &samples);

// `base` + ".wav" inside the folder, or with " (2)", " (3)"… before the
// extension when that name (or its unfinished ".part") is taken.
QString freeWavPath(const QString &folder, const QString &base);

} // namespace editor
