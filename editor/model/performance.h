#pragma once

#include <QList>
#include <QMutex>
#include <QString>

namespace editor {

// The performance choices of the group "performance" of editor.ini.
struct PerformanceSettings
{
    QString decode = QStringLiteral("auto"); // "auto", "off" or one FFmpeg device type
    int gpu = -1;                            // GraphicsAdapter::index; -1 lets the system choose
    QString encoder = QStringLiteral("auto"); // "auto", "nvenc", "vaapi", "qsv", "software", ...
    int threads = 0;                         // software decoder threads, 0 = FFmpeg decides
    int ramCacheMb = 0;                      // memory frame cache limit, 0 = automatic
    int playbackScale = 1;                   // 1, 2 or 4
    bool diskCache = true;
    QString cacheDir;                        // empty = default folder
    int diskCacheGb = 20;
    bool backgroundRender = true;
    bool smartRender = true;
    int lowSpaceGb = 5;

    bool operator==(const PerformanceSettings &) const = default;
};

// One graphics adapter (a DRM card of /sys/class/drm).
struct GraphicsAdapter
{
    int index = 0;          // position in the list; the "gpu" setting stores it
    QString name;
    QString vendor;         // "NVIDIA", "AMD", "Intel", "Microsoft", "Apple" or "0x%04x"
    qint64 videoMemoryMb = 0;
    qint64 sharedMemoryMb = 0;
    bool software = false;  // a software or firmware frame buffer, no video engine
};

// Which decoders the renderers opened, as they report it.
struct DecoderStatistics
{
    int hardwareFiles = 0;
    int processorFiles = 0;
    int fallbacks = 0;
    QString lastDecoder;    // FFmpeg device type or "cpu"
    QString lastFallback;
};

// The limit of the memory frame cache in MiB: ramCacheMb when set, else an
// eighth of the memory clamped to 512..4096 (totalMb <= 0 counts as 8192).
int memoryCacheLimitFor(int ramCacheMb, qint64 totalMb);

// The cache folder of a record: its cacheDir, else "cache" in the data
// folder, else one below the temporary folder.
QString cacheFolderFor(const PerformanceSettings &settings, const QString &dataFolder);

// What the renderers read of the performance settings and tell back about
// the decoders they open. Called from any thread.
class PerformanceAccess
{
public:
    virtual ~PerformanceAccess() = default;

    virtual PerformanceSettings settings() const = 0;
    virtual int memoryCacheLimitMb() const = 0;
    // The disk frame cache works in its subfolder "frames".
    virtual QString cacheFolder() const = 0;
    // The adapters the "gpu" setting counts in.
    virtual QList<GraphicsAdapter> graphicsAdapters() const = 0;
    virtual void noteDecoderUse(bool hardware, const QString &name) const = 0;
    virtual void noteHardwareFallback(const QString &message) const = 0;
    virtual DecoderStatistics decoderStatistics() const = 0;
};

// Counts the decoders reported to it; safe from any thread.
class DecoderTally
{
public:
    void noteUse(bool hardware, const QString &name);
    void noteFallback(const QString &message);
    DecoderStatistics statistics() const;

private:
    mutable QMutex m_mutex;
    DecoderStatistics m_statistics;
};

// A record held in memory, for tests, tools and programs without a settings
// file; it counts the decoders reported to it.
class FixedPerformance : public PerformanceAccess
{
public:
    explicit FixedPerformance(const PerformanceSettings &settings = {}, qint64 totalMemoryMb = 0);

    void setSettings(const PerformanceSettings &settings);

    PerformanceSettings settings() const override;
    int memoryCacheLimitMb() const override;
    QString cacheFolder() const override;
    QList<GraphicsAdapter> graphicsAdapters() const override { return {}; }
    void noteDecoderUse(bool hardware, const QString &name) const override;
    void noteHardwareFallback(const QString &message) const override;
    DecoderStatistics decoderStatistics() const override;

private:
    mutable QMutex m_mutex;
    PerformanceSettings m_settings;
    qint64 m_totalMemoryMb = 0;
    mutable DecoderTally m_decoders;
};

} // namespace editor
