/*
 * Keeps the current performance settings in memory, loads and saves them in the "performance"
 * group of editor.ini, and measures the free space of the folders in use. Loading reads the file,
 * fills gaps from the defaults and clamps the numbers before the record becomes visible. The
 * record and its data folder share one mutex, held for copying and for working out the cache
 * folder but not during file access. Decoder reports bypass that record and go to a separate
 * tally.
 */
#include "editor/app/performancesettings.h"

#include "editor/app/hardwaresurvey.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>

#include <algorithm>

namespace editor {

namespace {

constexpr qint64 kMiB = 1024 * 1024;

QString iniPath(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/editor.ini");
}

// A value that is not a number reads as 0, as the settings file promises.
int readInt(const QSettings &ini, const char *key, int fallback)
{
    const QVariant v = ini.value(QLatin1String(key));
    // An absent key takes the default, but a key with unusable text takes 0, which
    // clampedPerformanceSettings may then raise: diskCacheGb=abc reads as 0 and ends as 1.
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

bool readFlag(const QSettings &ini, const char *key, bool fallback)
{
    const QVariant v = ini.value(QLatin1String(key));
    return v.isValid() ? v.toBool() : fallback;
}

QString readText(const QSettings &ini, const char *key, const QString &fallback)
{
    const QVariant v = ini.value(QLatin1String(key));
    return v.isValid() ? v.toString() : fallback;
}

// A folder that does not exist yet is measured at its nearest existing parent: for /mnt/films/new
// with only /mnt/films present, the path becomes /mnt/films. An empty folder or an invalid volume
// adds no entry, so the list can be shorter than the number of calls.
void addSpace(QList<FolderSpace> *out, const QString &name, const QString &folder, qint64 lowMb)
{
    if (folder.isEmpty())
        return;
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).path();
        // The root is its own parent; without this test a root that does not exist would loop for
        // ever.
        if (parent == path)
            break;
        path = parent;
    }
    const QStorageInfo volume(path);
    if (!volume.isValid())
        return;
    FolderSpace s;
    s.name = name;
    s.path = path;
    s.root = volume.rootPath();
    s.freeMb = volume.bytesAvailable() / kMiB;
    s.totalMb = volume.bytesTotal() / kMiB;
    s.low = quint64(s.freeMb) < quint64(lowMb);
    out->append(s);
}

QString folderOf(const QString &filePath)
{
    // Empty stays empty, so that addSpace leaves the entry out.
    if (filePath.isEmpty())
        return QString();
    return QFileInfo(filePath).absolutePath();
}

} // namespace

// Zero stays valid for threads and ramCacheMb, and memoryCacheLimitMb takes a zero cache size as a
// request to compute one. The playback scale is a choice of 1, 2 or 4, not a range, so 3 becomes 1
// and not its nearest neighbour.
PerformanceSettings clampedPerformanceSettings(PerformanceSettings s)
{
    s.threads = std::clamp(s.threads, 0, 64);
    s.ramCacheMb = std::clamp(s.ramCacheMb, 0, 65536);
    s.diskCacheGb = std::clamp(s.diskCacheGb, 1, 2000);
    s.lowSpaceGb = std::clamp(s.lowSpaceGb, 1, 1000);
    if (s.playbackScale != 2 && s.playbackScale != 4)
        s.playbackScale = 1;
    return s;
}

void PerformanceStore::load(const QString &dataFolder)
{
    const PerformanceSettings d;
    PerformanceSettings s;
    {
        QSettings ini(iniPath(dataFolder), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("performance"));
        s.decode = readText(ini, "decode", d.decode);
        s.gpu = readInt(ini, "gpu", d.gpu);
        s.encoder = readText(ini, "encoder", d.encoder);
        s.threads = readInt(ini, "threads", d.threads);
        s.ramCacheMb = readInt(ini, "ramCacheMb", d.ramCacheMb);
        s.playbackScale = readInt(ini, "playbackScale", d.playbackScale);
        s.diskCache = readFlag(ini, "diskCache", d.diskCache);
        s.cacheDir = readText(ini, "cacheDir", d.cacheDir);
        s.diskCacheGb = readInt(ini, "diskCacheGb", d.diskCacheGb);
        s.backgroundRender = readFlag(ini, "backgroundRender", d.backgroundRender);
        s.smartRender = readFlag(ini, "smartRender", d.smartRender);
        s.lowSpaceGb = readInt(ini, "lowSpaceGb", d.lowSpaceGb);
    }
    s = clampedPerformanceSettings(s);
    // Folder and record change together under the lock, after the file has been read, so a reader
    // sees either the old pair or the new one.
    QMutexLocker lock(&m_mutex);
    m_dataFolder = dataFolder;
    m_current = s;
}

PerformanceSettings PerformanceStore::settings() const
{
    QMutexLocker lock(&m_mutex);
    return m_current;
}

void PerformanceStore::store(const PerformanceSettings &s)
{
    QString folder;
    {
        // Copies only; the file is written after the lock is released, so readers do not wait for
        // the disk. The record is taken as given, since clamping belongs to load.
        QMutexLocker lock(&m_mutex);
        m_current = s;
        folder = m_dataFolder;
    }
    // Without a data folder the settings last only as long as this object.
    if (folder.isEmpty())
        return;
    QSettings ini(iniPath(folder), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("performance"));
    ini.setValue(QStringLiteral("decode"), s.decode);
    ini.setValue(QStringLiteral("gpu"), s.gpu);
    ini.setValue(QStringLiteral("encoder"), s.encoder);
    ini.setValue(QStringLiteral("threads"), s.threads);
    ini.setValue(QStringLiteral("ramCacheMb"), s.ramCacheMb);
    ini.setValue(QStringLiteral("playbackScale"), s.playbackScale);
    ini.setValue(QStringLiteral("diskCache"), s.diskCache);
    ini.setValue(QStringLiteral("cacheDir"), s.cacheDir);
    ini.setValue(QStringLiteral("diskCacheGb"), s.diskCacheGb);
    ini.setValue(QStringLiteral("backgroundRender"), s.backgroundRender);
    ini.setValue(QStringLiteral("smartRender"), s.smartRender);
    ini.setValue(QStringLiteral("lowSpaceGb"), s.lowSpaceGb);
    ini.endGroup();
    // Writes the file now instead of leaving it to a later moment.
    ini.sync();
}

int PerformanceStore::memoryCacheLimitMb() const
{
    const int ram = settings().ramCacheMb;
    // A size set by the user wins. Otherwise the total memory is read afresh at each call, outside
    // the lock, because settings() has already released it.
    if (ram > 0)
        return ram;
    return memoryCacheLimitFor(0, memoryStatus().totalMb);
}

QString PerformanceStore::cacheFolder() const
{
    // The mutex is not recursive, so the fields are used directly; calling settings() under this
    // lock would deadlock.
    QMutexLocker lock(&m_mutex);
    return cacheFolderFor(m_current, m_dataFolder);
}

QList<GraphicsAdapter> PerformanceStore::graphicsAdapters() const
{
    // The qualifier is needed: the member hides the free function, and the bare name would call
    // itself.
    return editor::graphicsAdapters();
}

void PerformanceStore::noteDecoderUse(bool hardware, const QString &name) const
{
    m_decoders.noteUse(hardware, name);
}

void PerformanceStore::noteHardwareFallback(const QString &message) const
{
    m_decoders.noteFallback(message);
}

DecoderStatistics PerformanceStore::decoderStatistics() const
{
    return m_decoders.statistics();
}

QList<FolderSpace> folderSizes(const PerformanceAccess &performance, const QString &projectPath,
                               const QString &exportPath)
{
    const QString cache = performance.cacheFolder();
    // The setting is in GB and the free space in MB: 5 becomes 5120.
    const qint64 lowMb = qint64(performance.settings().lowSpaceGb) * 1024;
    QList<FolderSpace> out;
    addSpace(&out, QStringLiteral("cache"), cache, lowMb);
    addSpace(&out, QStringLiteral("project"), folderOf(projectPath), lowMb);
    addSpace(&out, QStringLiteral("export"), folderOf(exportPath), lowMb);
    return out;
}

} // namespace editor
