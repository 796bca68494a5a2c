#pragma once

#include <QList>

#include <array>
#include <cstdint>
#include <type_traits>

class QJsonObject;

// The sound settings of one channel strip: a studio mixer channel or master,
// an editor clip, track, bus or master. Plain, trivially copyable, every
// member defaulted so that a default record is the neutral one.
struct ChannelStripSettings
{
    bool on = false;
    bool highPass = false;
    int32_t gate = -80;
    int32_t expander = -80;
    int32_t expanderRatio = 2;
    int32_t low = 0;
    int32_t mid = 0;
    int32_t high = 0;
    int32_t comp = 0;
    int32_t ratio = 3;
    int32_t makeup = 0;
    bool limiter = false;
    int32_t trim = 0;
    int32_t pan = 0;
    int32_t g31 = 0, g63 = 0, g125 = 0, g250 = 0, g500 = 0;
    int32_t g1k = 0, g2k = 0, g4k = 0, g8k = 0, g16k = 0;
    int32_t bandLow = 0;
    int32_t bandHigh = 0;
    int32_t drive = 0;
    int32_t bits = 0;
    int32_t hold = 1;
    int32_t mod = 0;
    int32_t modRate = 10;
    int32_t modDepth = 0;
    int32_t delay = 0;
    int32_t feedback = 0;
    int32_t delayMix = 0;
    int32_t roomSize = 0;
    int32_t roomMix = 0;
    int32_t amount = 100;
    int32_t denoise = 0;
    int32_t deEss = 0;
    int32_t syncDelay = 0;
    int32_t mono = 0;
    int32_t autoLevel = 0;
    // Kept by the studio only (the processor does not read them).
    int32_t duck = 0;
    int32_t voice = 0;

    // Nothing to apply: effects off and no input gain or pan.
    bool isNeutral() const { return !on && trim == 0 && pan == 0; }

    std::array<int32_t, 10> graphic() const
    {
        return {g31, g63, g125, g250, g500, g1k, g2k, g4k, g8k, g16k};
    }
    void setGraphic(const int32_t gains[10]);

    bool operator==(const ChannelStripSettings &) const = default;
};
// One member of the record in the field tables' int form (a switch as 0 or 1).
template <auto Member>
int channelStripGet(const ChannelStripSettings &s)
{
    return int(s.*Member);
}

template <auto Member>
void channelStripSet(ChannelStripSettings &s, int v)
{
    using T = std::remove_reference_t<decltype(s.*Member)>;
    s.*Member = std::is_same_v<T, bool> ? T(v != 0) : T(v);
}

// The stored forms of the record. Studio: the setting "audio/fx", every key
// written, switches as booleans, the graphic bands as one array "graphic",
// values read as they are. Editor: project files, "on" and each value that
// differs from its default, clamped to its range on reading; empty while
// neutral. EditorKept: as Editor, but empty only while every value is at its
// default, so settings that are switched off are kept.
enum class ChannelStripForm { Studio, Editor, EditorKept };

// One value of the record: its keys in the stored forms, its range and
// default, and how to reach it. Switches are rows with range 0..1.
struct ChannelStripField
{
    const char *key;       // the editor's key; null when only the studio keeps it
    const char *name;
    const char *group;
    int minimum;
    int maximum;
    int defaultValue;
    const char *unit;
    int (*get)(const ChannelStripSettings &);
    void (*set)(ChannelStripSettings &, int);
    const char *studioKey; // null when the studio does not keep it on its own
    bool isBool;           // a bool member (the studio stores it as a boolean)
};

// The values other than `on` that a form stores one by one, in member order;
// the same list object on every call. The editor's rows are its parameter table.
const QList<ChannelStripField> &channelStripFields(ChannelStripForm form);

// Never fails: missing or unusable values keep their defaults.
ChannelStripSettings readChannelStrip(const QJsonObject &o, ChannelStripForm form);
QJsonObject writeChannelStrip(const ChannelStripSettings &s, ChannelStripForm form);
