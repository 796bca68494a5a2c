#pragma once

#include <QJsonObject>
#include <QStringList>

// One channel's place in the surround field.
struct SurroundPan
{
    double x = 0;   // -1 left .. 1 right
    double y = 1;   // -1 back .. 1 front
    double w = 30;  // half-width of the channel's two sides, degrees (0..180)
    double l = 0;   // share sent to the low-frequency speaker (0..1)
    int s = -1;     // speaker the channel is pinned to, -1 placed freely

    static SurroundPan fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const SurroundPan &) const = default;
};

// A source's own surround channels travel as this many lanes a frame, in
// the 7.1 speaker order L, R, C, LFE, Lb, Rb, Ls, Rs; a 5.1 source's
// surrounds take Ls and Rs.
constexpr int kSurroundLanes = 8;

bool isSurroundChannelCount(int channels);
QStringList surroundChannelNames(int channels);
// Degrees clockwise from the front; NaN for the LFE and outside the layout.
double surroundSpeakerAngle(int channels, int index);

// Speaker gains of one pan: [side][speaker], side 0 the channel's left,
// 1 its right; speakers past the layout are 0.
struct SurroundGains
{
    float g[2][8] = {};
};
SurroundGains surroundGains(const SurroundPan &pan, int channels);
// Gains of a channel without a stored pan: left to L, right to R.
SurroundGains surroundDefaultGains();
