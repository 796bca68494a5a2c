#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <vector>

// Seeks a demuxed file so that decoding forward from there gives whole
// pictures at once. A demuxer without an index (transport streams) lands at
// any packet near the time, often past the key frame the pictures there
// need: the stream's packets are skipped up to its next key frame, and when
// that one lies after the time, or none comes soon after it, the seek steps
// back, at the latest to the file's start. Other streams' packets near the
// time are handed out meanwhile, each once across the step backs, for the
// caller to cut what comes before the time. Both the packets of a seek and
// those of its step backs go through admit(), so the caller's reading loop
// stays as it is.
class KeyFrameSeek
{
public:
    enum class Packet {
        Decode, // hand it to its decoder
        Skip,   // drop it: the stream still waits for its key frame
        Moved,  // drop it: the file was sought again, the picture's decoder is to be flushed
                // (other streams go on where they were: what they had is not handed out again)
    };

    // The stream whose pictures are to come out whole; times are in
    // microseconds from its start. Without one (-1), from the file's start,
    // and no packet waits.
    void attach(AVFormatContext *format, int streamIndex);
    void detach() { attach(nullptr, -1); }

    // Seeks so that the packets read next lead to the picture shown at
    // timeUs (a key frame up to toleranceUs after it will do). At or before
    // the start, to the file's first packet, where decoding begins whatever
    // its flags say: a loop's restart. False when the demuxer cannot seek.
    bool seek(int64_t timeUs, int64_t toleranceUs = 0);
    // What to do with a packet read since the last seek.
    Packet admit(const AVPacket &packet);
    // The file ended: Moved when that was before the key frame came (the
    // seek stepped back), Decode when it is the end to drain the decoders at.
    Packet atEnd();
    bool waiting() const { return m_waiting; }
    // Called with each video packet admitted for decoding, just before it
    // goes to its decoder: lets the decoder skip the picture when nobody is
    // shown it, one before the time when a picture after it, but not after
    // the time, was already handed out (decoding order runs ahead of showing
    // order), and when no other picture is made from it. Only for decoders
    // that know which pictures others are made from, and progressive
    // pictures (interlaced ones are deinterlaced with their neighbours).
    void prepareDecoder(AVCodecContext *decoder, const AVPacket &packet);

private:
    bool seekFrom(int64_t timeUs);
    bool rewind();
    void stepBack();
    Packet admitOther(const AVPacket &packet, int64_t at);
    int64_t unitsOf(int64_t timeUs) const;

    AVFormatContext *m_format = nullptr;
    int m_stream = -1;
    AVRational m_timeBase{1, AV_TIME_BASE};
    int64_t m_start = 0; // in stream units
    int64_t m_targetUs = 0;
    int64_t m_toleranceUs = 0;
    int64_t m_backUs = 0;
    int m_stepsBack = 0;
    bool m_waiting = false;
    bool m_moved = false; // stepped back since the seek
    int64_t m_deadline = 0; // in stream units: past it the wait steps back
    int64_t m_othersUntil = 0; // in stream units: other streams wait past it
    int64_t m_shownUntil = 0;  // in stream units: the latest picture the time shows
    int64_t m_shownFrom = AV_NOPTS_VALUE; // in stream units: the latest handed out up to m_shownUntil
    std::vector<int64_t> m_handed; // by stream: the latest time handed out since the seek
};
