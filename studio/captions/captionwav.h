#pragma once

#include <QByteArray>

#include <vector>

class QHttpMultiPart;

// The 44-byte header of a 16-bit PCM WAV file holding dataBytes of samples.
void writeWavHeader(QByteArray &out, unsigned sampleRate, unsigned channels, unsigned dataBytes);
// count samples as signed 16-bit little-endian: clamped to -1..1, times
// 32767, halves rounded away from zero.
QByteArray floatToPcm16(const float *samples, qsizetype count);
// The same into out, which is resized; the pump reuses one buffer.
void floatToPcm16(const float *samples, qsizetype count, QByteArray &out);
// A text part whose only header names it.
void addFormField(QHttpMultiPart *multipart, const QByteArray &name, const QByteArray &value);
// 48 kHz stereo to 16 kHz mono for recognition: each sample the mean of the
// six floats of three frames, the frames left over dropped. Returns the peak.
float downmixForRecognition(const float *stereo, qint64 frames, std::vector<float> &mono);
