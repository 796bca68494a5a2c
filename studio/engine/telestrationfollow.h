#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>

#include <array>
#include <cstdint>
#include <optional>

// Motion following of telestration anchors by block matching on small grey
// analysis frames. Everything here is pure and runs on pool threads.

constexpr int kAnalysisWidth = 480;
constexpr int kPatchRadius = 10;
constexpr int kPatchSide = 2 * kPatchRadius + 1;
constexpr int kSearchRadius = 14;
constexpr int kSearchSide = 2 * kSearchRadius + 1;

using GrayPatch = std::array<std::uint8_t, kPatchSide * kPatchSide>;

// One kept JPEG frame as an 8-bit grey picture 480 pixels wide; null when
// the bytes do not decode.
QImage replayFrameImage(const QByteArray &jpeg);

GrayPatch grayPatch(const QImage &frame, int x, int y);
// The sum of absolute differences, or none once it passes the limit.
std::optional<int> patchDifference(const QImage &frame, int x, int y, const GrayPatch &patch, std::optional<int> limit);
double parabolaOffset(int left, int centre, int right);

// The anchor's normalised position on every frame, passing exactly through
// the anchor on frame a.
QList<QPointF> trackPoint(const QList<QImage> &frames, int a, QPointF anchor);
// One path per anchor, in anchor order.
QList<QList<QPointF>> followAnchors(const QList<QImage> &frames, int start, const QList<QPointF> &anchors);
