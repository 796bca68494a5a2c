#include "common/keyframeseek.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a seek steps back first when its key frame lies after the time; doubled each time.
constexpr int64_t kStepBackUs = 1000000;
// Step backs tried before a seek settles for the file's start.
constexpr int kStepsBack = 8;
// How far past a seek's time packets may go without a key frame before the
// seek steps back (files with one key frame, or key frames the demuxer does
// not flag, would otherwise be read to their end); measured from the time,
// so that a landing stepped back reads as far as the first one did.
constexpr int64_t kKeyWaitUs = 5000000;
// How far past the time other streams' packets are handed out while the key
// frame is awaited: what a demuxer interleaves before it. Beyond, they wait,
// so a reader that paces itself on its sound is not held up by a long wait.
constexpr int64_t kOthersAheadUs = 1000000;

} // namespace

void KeyFrameSeek::attach(AVFormatContext *format, int streamIndex)
{
    m_format = format;
    m_stream = format && streamIndex >= 0 && unsigned(streamIndex) < format->nb_streams ? streamIndex : -1;
    m_timeBase = {1, AV_TIME_BASE};
    m_start = format && format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    if (m_stream >= 0) {
        const AVStream *s = format->streams[m_stream];
        if (s->time_base.num > 0 && s->time_base.den > 0)
            m_timeBase = s->time_base;
        m_start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    }
    m_waiting = false;
    m_moved = false;
    m_handed.assign(format ? format->nb_streams : 0, AV_NOPTS_VALUE);
    m_targetUs = m_toleranceUs = 0;
    m_shownUntil = m_start;
    m_shownFrom = AV_NOPTS_VALUE;
}

int64_t KeyFrameSeek::unitsOf(int64_t timeUs) const
{
    // Worked in doubles and kept inside the 64-bit range the stream counts in.
    const double units = double(timeUs) / 1000000.0 / av_q2d(m_timeBase);
    return int64_t(std::clamp(double(m_start) + std::trunc(units), -9.0e18, 9.0e18));
}

bool KeyFrameSeek::seek(int64_t timeUs, int64_t toleranceUs)
{
    m_targetUs = timeUs;
    m_toleranceUs = std::max<int64_t>(0, toleranceUs);
    m_backUs = 0;
    m_stepsBack = 0;
    m_moved = false;
    std::fill(m_handed.begin(), m_handed.end(), AV_NOPTS_VALUE);
    m_deadline = unitsOf(m_targetUs + m_toleranceUs + kKeyWaitUs);
    m_othersUntil = unitsOf(m_targetUs + m_toleranceUs + kOthersAheadUs);
    m_shownUntil = unitsOf(m_targetUs + m_toleranceUs);
    m_shownFrom = AV_NOPTS_VALUE;
    return seekFrom(timeUs);
}

bool KeyFrameSeek::seekFrom(int64_t timeUs)
{
    if (!m_format)
        return false;
    if (timeUs <= 0)
        return rewind();
    const bool ok = av_seek_frame(m_format, m_stream, unitsOf(timeUs), AVSEEK_FLAG_BACKWARD) >= 0;
    m_waiting = m_stream >= 0;
    return ok;
}

bool KeyFrameSeek::rewind()
{
    m_waiting = false;
    // Before the stream's start the demuxer goes to the file's first packet.
    // Some (a file cut short, without its index) find no place there: then
    // the start itself, and last the first byte.
    if (av_seek_frame(m_format, m_stream, unitsOf(-kStepBackUs), AVSEEK_FLAG_BACKWARD) >= 0
        || av_seek_frame(m_format, m_stream, m_start, AVSEEK_FLAG_BACKWARD) >= 0)
        return true;
    return !(m_format->iformat->flags & AVFMT_NO_BYTE_SEEK)
        && avformat_seek_file(m_format, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) >= 0;
}

void KeyFrameSeek::stepBack()
{
    m_moved = true;
    m_shownFrom = AV_NOPTS_VALUE; // the decoder is flushed of what it had
    m_backUs = m_backUs == 0 ? kStepBackUs : m_backUs * 2;
    if (++m_stepsBack > kStepsBack || m_targetUs - m_backUs <= 0)
        rewind();
    else
        seekFrom(m_targetUs - m_backUs);
}

KeyFrameSeek::Packet KeyFrameSeek::admit(const AVPacket &packet)
{
    if (!m_waiting && !m_moved)
        return Packet::Decode;
    const int64_t at = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (packet.stream_index != m_stream)
        return admitOther(packet, at);
    if (!m_waiting)
        return Packet::Decode;
    if (packet.flags & AV_PKT_FLAG_KEY) {
        if (at == AV_NOPTS_VALUE || at <= unitsOf(m_targetUs + m_toleranceUs)) {
            m_waiting = false;
            return Packet::Decode;
        }
        stepBack();
        return Packet::Moved;
    }
    if (at != AV_NOPTS_VALUE && at > m_deadline) {
        // No key frame near the time: look further back.
        stepBack();
        return Packet::Moved;
    }
    return Packet::Skip;
}

KeyFrameSeek::Packet KeyFrameSeek::admitOther(const AVPacket &packet, int64_t at)
{
    // The sound at the time often lies before the key frame in the file:
    // it is handed out, and the caller cuts what is early. A landing stepped
    // back reads again what an earlier one handed out: that is dropped.
    if (packet.stream_index < 0 || size_t(packet.stream_index) >= m_handed.size() || at == AV_NOPTS_VALUE)
        return m_waiting ? Packet::Skip : Packet::Decode;
    int64_t &handed = m_handed[size_t(packet.stream_index)];
    if (m_moved && handed != AV_NOPTS_VALUE && at <= handed)
        return Packet::Skip;
    if (m_waiting && av_compare_ts(at, m_format->streams[packet.stream_index]->time_base, m_othersUntil,
                                   m_timeBase) > 0)
        return Packet::Skip;
    if (m_waiting || handed != AV_NOPTS_VALUE)
        handed = handed == AV_NOPTS_VALUE ? at : std::max(handed, at);
    return Packet::Decode;
}

void KeyFrameSeek::prepareDecoder(AVCodecContext *decoder, const AVPacket &packet)
{
    if (!decoder || packet.stream_index != m_stream)
        return;
    const AVCodecID codec = decoder->codec_id;
    // These decoders skip only pictures no other is made from (AVDISCARD_NONREF).
    if ((codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC && codec != AV_CODEC_ID_MPEG2VIDEO
         && codec != AV_CODEC_ID_MPEG1VIDEO && codec != AV_CODEC_ID_MPEG4)
        || decoder->field_order != AV_FIELD_PROGRESSIVE)
        return;
    bool unseen = false;
    if (packet.pts != AV_NOPTS_VALUE) {
        unseen = m_shownFrom != AV_NOPTS_VALUE && packet.pts < m_shownFrom;
        if (!unseen && packet.pts <= m_shownUntil)
            m_shownFrom = m_shownFrom == AV_NOPTS_VALUE ? packet.pts : std::max(m_shownFrom, packet.pts);
    }
    // Frame threads take the setting with each packet.
    decoder->skip_frame = unseen ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
}

KeyFrameSeek::Packet KeyFrameSeek::atEnd()
{
    if (!m_waiting)
        return Packet::Decode;
    stepBack();
    return Packet::Moved;
}
