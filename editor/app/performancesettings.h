#pragma once

#include <QList>
#include <QMutex>
#include <QString>

namespace editor {

// The process-wide performance choices, read from the group "performance"
// of editor.ini. Readers always work on a copy.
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

// Free space of one drive in use.
struct FolderSpace
{
    QString name;   // "cache", "project" or "export"
    QString path;   // nearest existing folder
    QString root;   // root of its volume
    qint64 freeMb = 0;
    qint64 totalMb = 0;
    bool low = false;
};

// Brings the numbers of a record read from a file into their ranges.
PerformanceSettings clampedPerformanceSettings(PerformanceSettings s);

// Reads data folder + "/editor.ini" and remembers the folder; once, at start-up.
void loadPerformanceSettings(const QString &dataFolder);
PerformanceSettings performanceSettings();
// Makes the record current and writes it when the loader has run.
void setPerformanceSettings(const PerformanceSettings &settings);

// Limit of the memory frame cache in MiB.
int memoryCacheLimitMb();
// The rule behind it: ramCacheMb when set, else a eighth of the memory
// clamped to 512..4096 (totalMb <= 0 counts as 8192).
int memoryCacheLimitFor(int ramCacheMb, qint64 totalMb);

// The cache folder; the disk frame cache works in its subfolder "frames".
QString cacheFolder();

// Free space of the drives holding the cache folder, the project's folder
// and the export's folder, in that order; empty paths are left out.
QList<FolderSpace> folderSizes(const QString &projectPath, const QString &exportPath);

// Guards the performance record, its data folder and the decoder
// statistics. Held only to copy fields in or out.
QMutex &performanceMutex();

} // namespace editor
