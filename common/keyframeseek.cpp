#include "common/keyframeseek.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a seek steps back first when its key frame lies after the time; doubled each time.
constexpr int64_t kStepBackUs = 1000000;
// Step backs tried before a seek settles for the file's start.
constexpr int kStepsBack = 8;
// How far past a seek's time packets may go without a key frame before
// decoding starts from the file's start instead (files with one key frame,
// or key frames the demuxer does not flag, would otherwise be read to their end).
constexpr int64_t kKeyWaitUs = 5000000;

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
    m_deadline = unitsOf(timeUs + kKeyWaitUs);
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
    m_backUs = m_backUs == 0 ? kStepBackUs : m_backUs * 2;
    if (++m_stepsBack > kStepsBack || m_targetUs - m_backUs <= 0)
        rewind();
    else
        seekFrom(m_targetUs - m_backUs);
}

KeyFrameSeek::Packet KeyFrameSeek::admit(const AVPacket &packet)
{
    if (!m_waiting)
        return Packet::Decode;
    // Other streams wait too: what they would give before the key frame is
    // dropped anyway, and a step back would give it twice.
    if (packet.stream_index != m_stream)
        return Packet::Skip;
    const int64_t at = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (packet.flags & AV_PKT_FLAG_KEY) {
        if (at == AV_NOPTS_VALUE || at <= unitsOf(m_targetUs + m_toleranceUs)) {
            m_waiting = false;
            return Packet::Decode;
        }
        stepBack();
        return Packet::Moved;
    }
    if (at != AV_NOPTS_VALUE && at > m_deadline) {
        // No key frame near the time: decode from the file's start.
        rewind();
        return Packet::Moved;
    }
    return Packet::Skip;
}

KeyFrameSeek::Packet KeyFrameSeek::atEnd()
{
    if (!m_waiting)
        return Packet::Decode;
    stepBack();
    return Packet::Moved;
}
