#include "tests/support/soundcheck.h"

#include "tests/support/childdies.h"
#include "tests/support/loadbound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace testsupport {

namespace {

// ffmpeg's log of the file's sound through filter.
QString ffmpegLog(const QString &file, const QString &filter)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), file,
             QStringLiteral("-vn"), QStringLiteral("-af"), filter, QStringLiteral("-f"), QStringLiteral("null"),
             QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardError());
}

// The last number after label (astats ends with the overall figures); -inf
// as ffmpeg writes it, NaN when missing.
double lastValue(const QString &text, const QString &label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?inf|-?[0-9.]+)"));
    double value = std::nan("");
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString v = it.next().captured(1);
        value = v.endsWith(QLatin1String("inf")) ? -std::numeric_limits<double>::infinity() : v.toDouble();
    }
    return value;
}

// pactl answers seconds late on a busy machine.
QString pactl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

SoundLevels measureSound(const QString &file, double fromS, double toS, int channel)
{
    QString trim = QStringLiteral("atrim=%1:%2,").arg(fromS).arg(toS);
    if (channel >= 0)
        trim += QStringLiteral("pan=mono|c0=c%1,").arg(channel);
    const QString stats = ffmpegLog(file, trim + QStringLiteral("astats"));
    SoundLevels out{lastValue(stats, QStringLiteral("Peak level dB:")),
                    lastValue(stats, QStringLiteral("RMS level dB:")), std::nan(""), std::nan("")};
    if (channel < 0) {
        const QString loudness = ffmpegLog(file, trim + QStringLiteral("ebur128=peak=true"));
        out.loudness = lastValue(loudness, QStringLiteral("I:"));
        out.truePeak = lastValue(loudness, QStringLiteral("Peak:"));
    }
    return out;
}

namespace {

constexpr int kReadRate = 48000;

// One channel from fromS to toS seconds at kReadRate; empty when unread.
std::vector<float> oneChannel(const QString &file, double fromS, double toS, int channel = 0)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-vn"),
             QStringLiteral("-af"), QStringLiteral("atrim=%1:%2,pan=mono|c0=c%3").arg(fromS).arg(toS).arg(channel),
             QStringLiteral("-ar"), QString::number(kReadRate), QStringLiteral("-f"), QStringLiteral("f32le"),
             QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QByteArray raw = p.readAllStandardOutput();
    std::vector<float> samples(size_t(raw.size()) / sizeof(float));
    std::memcpy(samples.data(), raw.constData(), samples.size() * sizeof(float));
    return samples;
}

} // namespace

QList<double> toneLevels(const QString &file, double fromS, double toS, const QList<double> &hz, int channel)
{
    const std::vector<float> samples = oneChannel(file, fromS, toS, channel);
    QList<double> levels;
    const size_t n = samples.size();
    for (const double f : hz) {
        if (n < 2) {
            levels.append(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        const double coefficient = 2.0 * std::cos(2.0 * M_PI * f / kReadRate);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n - 1));
            const double s0 = double(samples[i]) * hann + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        // A sine of peak a gives a magnitude of a * n / 4 under the Hann window.
        levels.append(20.0 * std::log10(4.0 * std::sqrt(std::max(power, 0.0)) / double(n)));
    }
    return levels;
}

double toneFrequency(const QString &file, double fromS, double toS)
{
    constexpr int kRate = kReadRate;
    const std::vector<float> read = oneChannel(file, fromS, toS);
    if (read.empty())
        return 0;
    const float *samples = read.data();
    const qsizetype n = qsizetype(read.size());
    // Crossings counted between the first and the last, so the ends of the window do not count.
    qsizetype first = -1, last = -1, crossings = 0;
    for (qsizetype i = 1; i < n; ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = i;
            else
                ++crossings;
            last = i;
        }
    return crossings > 0 ? double(crossings) * kRate / double(last - first) : 0.0;
}

bool testSoundServer()
{
    return qgetenv("JORV_TEST_PULSE") == "1" && !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
}

bool waitUntilListed(const QString &id, bool input, bool listed)
{
    if (!QCoreApplication::instance())
        return false;
    const QByteArray want = id.toUtf8();
    const auto shown = [&] {
        const QList<QAudioDevice> devices = input ? QMediaDevices::audioInputs() : QMediaDevices::audioOutputs();
        return std::any_of(devices.cbegin(), devices.cend(), [&](const QAudioDevice &d) { return d.id() == want; });
    };
    QElapsedTimer clock;
    clock.start();
    const int bound = boundUnderLoad(20000);
    while (shown() != listed) {
        if (clock.hasExpired(bound))
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool waitForRecorder(const QString &source, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QString index;
        for (const QString &line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")})
                                       .split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() > 1 && f[1] == source)
                index = f[0];
        }
        for (const QString &line :
             pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
                 .split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (!index.isEmpty() && f.size() > 1 && f[1] == index)
                return true;
        }
        QThread::msleep(50);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

NullSink::NullSink(const QString &name, int channels, bool listedHere)
    : m_name(name),
      m_listedHere(listedHere)
{
    m_module =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + name,
               QStringLiteral("sink_properties=device.description=") + name,
               QStringLiteral("channels=%1").arg(channels), QStringLiteral("rate=48000")})
            .trimmed();
    // Qt lists no monitors as inputs: waiting for this one would only run out its bound.
    if (loaded() && m_listedHere)
        waitUntilListed(name, false);
}

NullSink::~NullSink()
{
    if (!loaded())
        return;
    pactl({QStringLiteral("unload-module"), m_module});
    if (m_listedHere)
        waitUntilListed(m_name, false, false);
}

NullSource::NullSource(const QString &name)
    : m_name(name)
{
    // pactl ends the module's number with a line break, which unload-module refuses.
    m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                      QStringLiteral("source_name=") + name, QStringLiteral("description=") + name})
                   .trimmed();
    if (loaded())
        waitUntilListed(name, true);
}

NullSource::~NullSource()
{
    if (m_module.isEmpty())
        return;
    suspend(false);
    pactl({QStringLiteral("unload-module"), m_module});
    waitUntilListed(m_name, true, false);
}

bool NullSource::suspend(bool on) const
{
    pactl({QStringLiteral("suspend-source"), m_name, on ? QStringLiteral("1") : QStringLiteral("0")});
    // Read back: an open the test counts on pending must meet the source asleep.
    QElapsedTimer clock;
    clock.start();
    do {
        for (const QString &line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")})
                                       .split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() > 4 && f[1] == m_name && (f[4] == QLatin1String("SUSPENDED")) == on)
                return true;
        }
        QThread::msleep(50);
    } while (clock.elapsed() < 10000);
    return false;
}

bool NullSink::waitForPlayer(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    do {
        QString index;
        for (const QString &line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                                       .split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() > 1 && f[1] == m_name)
                index = f[0];
        }
        for (const QString &line :
             pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
                 .split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (!index.isEmpty() && f.size() > 1 && f[1] == index)
                return true;
        }
        QThread::msleep(100);
    } while (clock.elapsed() < timeoutMs);
    return false;
}

bool NullSink::recordMonitor(const QString &file, double seconds, int channels) const
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
             QStringLiteral("pulse"), QStringLiteral("-sample_rate"), QStringLiteral("48000"),
             QStringLiteral("-channels"), QString::number(channels), QStringLiteral("-i"),
             m_name + QStringLiteral(".monitor"), QStringLiteral("-t"), QString::number(seconds),
             QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), file});
    return p.waitForFinished(int(seconds * 1000) + 20000) && p.exitStatus() == QProcess::NormalExit
        && p.exitCode() == 0;
}

ToneInput::ToneInput(const QString &name, double amplitude, double hz)
    : m_name(name),
      m_sink(name + QStringLiteral("_play"), 2)
{
    if (!m_sink.loaded())
        return;
    m_source = pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                      QStringLiteral("master=") + m_sink.name() + QStringLiteral(".monitor"),
                      QStringLiteral("source_name=") + name,
                      QStringLiteral("source_properties=device.description=") + name})
                   .trimmed();
    if (m_source.isEmpty())
        return;
    waitUntilListed(name, true);
    const QString wave = QStringLiteral("%1*sin(2*PI*%2*t)").arg(amplitude).arg(hz);
    m_player = std::make_unique<QProcess>();
    m_player->setStandardErrorFile(QProcess::nullDevice());
    endWithTheTest(*m_player);
    m_player->start(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-re"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("aevalsrc=%1|%1:s=48000").arg(wave), QStringLiteral("-f"),
                     QStringLiteral("pulse"), QStringLiteral("-device"), m_sink.name(), QStringLiteral("tone")});
    m_player->waitForStarted();
}

ToneInput::~ToneInput()
{
    if (m_player) {
        // Asked to end, the player closes its stream as a client should.
        m_player->terminate();
        if (!m_player->waitForFinished(5000)) {
            m_player->kill();
            m_player->waitForFinished(5000);
        }
    }
    if (!m_source.isEmpty()) {
        pactl({QStringLiteral("unload-module"), m_source});
        waitUntilListed(m_name, true, false);
    }
}

bool ToneInput::running() const
{
    return m_player && m_player->state() == QProcess::Running && m_sink.waitForPlayer(5000);
}

} // namespace testsupport
