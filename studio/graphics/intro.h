#pragma once

#include "studio/engine/enginehooks.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>

class QPainter;
class StudioContext;

// The intro renderer: one play painted at any moment, in any order, with no
// state kept between calls. The live engine calls it on its frame thread, the
// intro preview and gallery on the GUI thread.

// Reads a picture file with its orientation applied, shrunk to fit a square of
// largestSide, premultiplied. Null for an empty path or an unreadable file.
QImage loadIntroPicture(const QString &path, int largestSide);

// Paints the play into target at timeMs. video is the clip's current frame
// (may be null); placeholder asks for a message card when a video play has no
// frame. The painter's state is the same afterwards.
void paintIntro(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, const QImage &video,
                bool placeholder);

// Publishes paintIntro in the context's engine hooks, keeping the other entries.
void publishIntroHooks(StudioContext &context);

// The moment of a play that every style is painted from.
struct IntroMoment
{
    double timeMs = 0;
    double inProgress = 0;  // 0..1 over the first 900 ms
    double outProgress = 0; // 0..1 over the last 750 ms
    bool leaving = false;   // in the out phase
    double cover = 0;       // how far the card covers the picture
    double textOpacity = 1;

    static IntroMoment at(double timeMs, int length);
};

// Card painters shared by the styles.
void paintIntroBackground(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs);
// Whether paintIntroBackground only blits kept layers at whole pixels with painter, which a painter of a band of
// the picture in painter's state may then do as well.
bool introBackgroundBlits(const QPainter &painter, const QRectF &target, const IntroPlay &play);
void paintIntroText(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, double opacity);
void paintIntroCard(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, double textOpacity);
QImage renderIntroCard(const QRectF &target, const IntroPlay &play, double timeMs, double textOpacity);
// As renderIntroCard, into picture, whose pixels are reused when it has the size already: a new frame-sized
// picture costs its pages' first touch every frame.
void renderIntroCardInto(QImage &picture, const QRectF &target, const IntroPlay &play, double timeMs,
                         double textOpacity);
void paintClippedCard(QPainter &painter, const QRectF &target, const IntroPlay &play, double timeMs, double textOpacity,
                      QPainterPath path);
// size scaled to cover target keeping its aspect, times factor, centred.
QRectF coverRect(const QSizeF &size, const QRectF &target, double factor);
// A fixed random number in [0, 1) for an index and a salt; the salt counts
// modulo 2^32, so salts computed in wide arithmetic give the 32-bit result.
double introHash(std::int64_t n, std::int64_t salt);
