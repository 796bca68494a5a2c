#include "studio/control/ltcreader.h"

#include "common/sounddevice.h"
#include "studio/model/studioclock.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QCoreApplication>
#include <QMediaDevices>

#include <algorithm>

namespace {
constexpr int kSampleRate = 48000;
constexpr int kBufferBytesPerChannel = 9600; // 100 ms of 16-bit sound
constexpr qint64 kValidMs = 1000;
constexpr int kUnknownRate = 25;

QString tr(const char *text)
{
    return QCoreApplication::translate("LtcReader", text);
}
} // namespace

LtcReader::LtcReader(std::shared_ptr<const StudioClock> clock, QObject *parent)
    : QObject(parent),
      m_clock(clock ? std::move(clock) : StudioClock::system()),
      m_decoder(kSampleRate)
{
}

LtcReader::~LtcReader()
{
    stop();
}

void LtcReader::setLayout(int channels, int channel)
{
    m_channels = std::clamp(channels, 1, 2);
    m_channel = std::clamp(channel, 0, m_channels - 1);
    m_carry.clear();
}

bool LtcReader::start(const QByteArray &deviceId, int channel, QString *error)
{
    stop();
    QAudioDevice device = QMediaDevices::defaultAudioInput();
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        if (d.id() == deviceId)
            device = d;
    if (device.isNull()) {
        if (error)
            *error = tr("No sound input for the timecode.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelCount(std::clamp(device.maximumChannelCount(), 1, 2));
    if (!device.isFormatSupported(format))
        format.setChannelCount(1);
    if (!device.isFormatSupported(format)) {
        if (error)
            *error = tr("%1 does not give 48 kHz sound.").arg(device.description());
        return false;
    }
    setLayout(format.channelCount(), channel);
    m_decoder.reset(kSampleRate);
    auto *source = new QAudioSource(device, format);
    source->setBufferSize(kBufferBytesPerChannel * m_channels);
    m_sourceDevice = source->start();
    if (!m_sourceDevice) {
        releaseSoundDevice(source);
        if (error)
            *error = tr("%1 could not be opened.").arg(device.description());
        stop();
        return false;
    }
    m_source = source;
    connect(m_sourceDevice, &QIODevice::readyRead, this, &LtcReader::readAudio);
    return true;
}

void LtcReader::stop()
{
    releaseSoundDevice(m_source);
    m_sourceDevice = nullptr;
    m_carry.clear();
    m_lastArrival.store(kNoArrival);
}

void LtcReader::readAudio()
{
    if (m_sourceDevice)
        takeSound(m_sourceDevice->readAll());
}

void LtcReader::takeSound(const QByteArray &bytes)
{
    const int frameBytes = 2 * m_channels;
    m_carry.append(bytes);
    const qsizetype frames = m_carry.size() / frameBytes;
    if (frames == 0)
        return;
    m_samples.resize(size_t(frames));
    const auto *in = reinterpret_cast<const uchar *>(m_carry.constData()) + 2 * m_channel;
    for (qsizetype i = 0; i < frames; ++i, in += frameBytes)
        m_samples[size_t(i)] = float(qint16(quint16(in[0] | (in[1] << 8)))) / 32768.0f;
    m_carry.remove(0, frames * frameBytes);
    decode(m_samples.data(), int(frames));
}

void LtcReader::decode(const float *samples, int count)
{
    if (!m_decoder.feed(samples, count))
        return;
    const Timecode frame = m_decoder.lastFrame();
    const int rate = m_decoder.rate();
    m_lastRate.store(rate);
    m_lastDrop.store(frame.dropFrame);
    m_lastCount.store(frame.toFrameCount(frame.dropFrame ? 30 : (rate < 1 ? kUnknownRate : rate)));
    m_lastArrival.store(m_clock->steadyMillis());
    emit timecode(frame.toString());
}

Timecode LtcReader::current() const
{
    const qint64 arrival = m_lastArrival.load();
    if (arrival == kNoArrival)
        return {};
    const qint64 elapsed = m_clock->steadyMillis() - arrival;
    if (elapsed < 0 || elapsed > kValidMs)
        return {};
    int rate = m_lastRate.load();
    if (rate <= 0)
        rate = kUnknownRate;
    return Timecode::fromFrameCount(m_lastCount.load() + rate * elapsed / 1000, rate, m_lastDrop.load());
}
