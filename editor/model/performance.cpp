/*
 * Resolves the performance settings into a cache limit and a cache folder, and keeps counts of the
 * decoders reported. The two free functions hold the rules, and the in-memory record applies them
 * to a copy of its settings. Settings and decoder counts have separate mutexes, so reporting a
 * decoder does not wait for a settings change.
 */
#include "editor/model/performance.h"

#include <QDir>

#include <algorithm>

namespace editor {

namespace {

constexpr qint64 kFallbackMemoryMb = 8192;

} // namespace

int memoryCacheLimitFor(int ramCacheMb, qint64 totalMb)
{
    // A set limit is taken as it is; the clamp below applies to the automatic value.
    if (ramCacheMb > 0)
        return ramCacheMb;
    if (totalMb <= 0)
        totalMb = kFallbackMemoryMb;
    // 16384 MiB gives 2048, 2048 MiB is raised from 256 to 512, and 65536 MiB is lowered from 8192
    // to 4096.
    return int(std::clamp<qint64>(totalMb / 8, 512, 4096));
}

QString cacheFolderFor(const PerformanceSettings &settings, const QString &dataFolder)
{
    if (!settings.cacheDir.isEmpty())
        return settings.cacheDir;
    if (!dataFolder.isEmpty())
        return dataFolder + QStringLiteral("/cache");
    return QDir::tempPath() + QStringLiteral("/JORV Editor/cache");
}

FixedPerformance::FixedPerformance(const PerformanceSettings &settings, qint64 totalMemoryMb)
    : m_settings(settings)
    , m_totalMemoryMb(totalMemoryMb)
{
}

void FixedPerformance::setSettings(const PerformanceSettings &settings)
{
    QMutexLocker lock(&m_mutex);
    m_settings = settings;
}

PerformanceSettings FixedPerformance::settings() const
{
    QMutexLocker lock(&m_mutex);
    // The copy is made while the lock is held, so a caller cannot see half of a change.
    return m_settings;
}

int FixedPerformance::memoryCacheLimitMb() const
{
    // The memory total is read without the lock because it is set in the constructor and not
    // changed afterwards.
    return memoryCacheLimitFor(settings().ramCacheMb, m_totalMemoryMb);
}

QString FixedPerformance::cacheFolder() const
{
    return cacheFolderFor(settings(), QString());
}

void FixedPerformance::noteDecoderUse(bool hardware, const QString &name) const
{
    m_decoders.noteUse(hardware, name);
}

void FixedPerformance::noteHardwareFallback(const QString &message) const
{
    m_decoders.noteFallback(message);
}

DecoderStatistics FixedPerformance::decoderStatistics() const
{
    return m_decoders.statistics();
}

void DecoderTally::noteUse(bool hardware, const QString &name)
{
    QMutexLocker lock(&m_mutex);
    if (hardware)
        ++m_statistics.hardwareFiles;
    else
        ++m_statistics.processorFiles;
    m_statistics.lastDecoder = name;
}

void DecoderTally::noteFallback(const QString &message)
{
    QMutexLocker lock(&m_mutex);
    ++m_statistics.fallbacks;
    m_statistics.lastFallback = message;
}

DecoderStatistics DecoderTally::statistics() const
{
    QMutexLocker lock(&m_mutex);
    return m_statistics;
}

} // namespace editor
