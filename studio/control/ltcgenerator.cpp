#include "studio/control/ltcgenerator.h"

#include "common/sounddevice.h"
#include "studio/model/studioclock.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>

#include <cmath>

namespace {
constexpr int kSampleRate = 48000;
constexpr int kFillMs = 10;
constexpr int kQueuedBytesPerChannel = 19200; // 200 ms of 16-bit sound
constexpr float kAmplitude = 0.5f;

QString tr(const char *text)
{
    return QCoreApplication::translate("LtcGenerator", text);
}
} // namespace

LtcGenerator::LtcGenerator(std::shared_ptr<const StudioClock> clock, QObject *parent)
    : QObject(parent),
      m_clock(clock ? std::move(clock) : StudioClock::system())
{
    m_fillTimer.setInterval(kFillMs);
    connect(&m_fillTimer, &QTimer::timeout, this, &LtcGenerator::fill);
}

LtcGenerator::~LtcGenerator()
{
    stop();
}

bool LtcGenerator::start(const QByteArray &deviceId, double fps, QString *error)
{
    stop();
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        if (d.id() == deviceId)
            device = d;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(1);
    if (!device.isNull() && !device.isFormatSupported(format))
        format.setChannelCount(2);
    if (device.isNull() || !device.isFormatSupported(format)) {
        if (error)
            *error = tr("This sound output cannot play the timecode.");
        return false;
    }
    m_fps = fps;
    m_encoder = LtcEncoder(kSampleRate, fps);
    m_nextFrame = qint64(double(m_clock->localNow().time().msecsSinceStartOfDay()) * fps / 1000.0);
    m_channels = format.channelCount();
    auto *sink = new QAudioSink(device, format);
    sink->setBufferSize(kQueuedBytesPerChannel * m_channels);
    m_sinkDevice = sink->start();
    if (!m_sinkDevice) {
        releaseSoundDevice(sink);
        if (error)
            *error = tr("%1 could not be opened.").arg(device.description());
        stop();
        return false;
    }
    m_sink = sink;
    m_pending.clear();
    m_fillTimer.start();
    fill();
    return true;
}

void LtcGenerator::stop()
{
    m_fillTimer.stop();
    releaseSoundDevice(m_sink);
    m_sinkDevice = nullptr;
    m_pending.clear();
    m_current = Timecode();
}

void LtcGenerator::makeFrame()
{
    const bool drop = std::abs(m_fps - 29.97) < 0.01;
    const int nominal = drop ? 30 : int(std::lround(m_fps));
    m_current = Timecode::fromFrameCount(m_nextFrame++, nominal, drop);
    m_samples.clear();
    m_encoder.encodeFrame(m_current, m_samples, kAmplitude);
    m_pending.resize(qsizetype(m_samples.size()) * 2 * m_channels);
    auto *out = reinterpret_cast<uchar *>(m_pending.data());
    for (float s : m_samples) {
        const auto v = quint16(qint16(s * 32767.0f));
        for (int c = 0; c < m_channels; ++c) {
            *out++ = uchar(v & 0xff);
            *out++ = uchar(v >> 8);
        }
    }
}

void LtcGenerator::fill()
{
    if (!m_sink || !m_sinkDevice)
        return;
    for (;;) {
        if (m_pending.isEmpty())
            makeFrame();
        // A frame is never split: it waits whole for room.
        if (m_sink->bytesFree() < m_pending.size())
            return;
        m_sinkDevice->write(m_pending);
        m_pending.clear();
    }
}
