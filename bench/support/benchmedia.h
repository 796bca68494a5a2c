#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The media the benchmarks work on, made in code. Each maker writes one file
// and says whether it could; the pictures have real detail so that encoders
// and decoders do the work real footage asks of them.
namespace benchsupport {

// A video of the moving noisy texture (testsupport::movingTexturePicture).
bool makeTextureVideo(const QString &path, QSize size, int frames, int bitRate);

// A video of numbered frames (testsupport::frameNumberPicture), with a
// 1 kHz tone when asked.
bool makeNumberedVideo(const QString &path, QSize size, int frames, int bitRate, bool withTone);

// A 1080p30 H.264 clip of 5 s with busy moving content (a sliding gradient,
// 400 random rectangles and the frame number), made once in the folder;
// empty when it could not be made.
QString makeBusyClip(const QString &folder);

// Frame n of a 1920x1080 pattern of gradient bars moving 16 pixels a frame.
QImage movingBars(int n);

// 1920x1080 still pictures, each with detail in every channel:
// red from x, green from y, blue from x xor y (premultiplied ARGB);
QImage channelPatternPicture();
// red from 7x, green from 3y, blue from x + y, each wrapping (RGB32);
QImage stripePatternPicture();
// a diagonal gradient from one colour to another (premultiplied ARGB);
QImage gradientPicture(const QColor &from, const QColor &to);
// red rising left to right, blue top to bottom, green noise (the same every run).
const QImage &rampWithNoisePicture();

// A full-frame picture, transparent but for a translucent band with a name in
// the lower third (premultiplied ARGB); lowerThirdBand: the band's place.
QImage lowerThirdPicture();
constexpr QRect lowerThirdBand()
{
    return QRect(120, 800, 1100, 150);
}

// The text of a warm, slightly crushed .cube look of n points per axis, as a
// grading tool writes it.
QByteArray warmLookText(int n);
// The text of a .cube look of n points per axis taking each channel to a power.
QByteArray powerLookText(int n, double red, double green, double blue);

// A full-frame picture, transparent but for band in colour (ARGB, not premultiplied).
QImage bandPicture(const QRect &band, const QColor &colour);

} // namespace benchsupport
