#pragma once

#include "editor/model/performance.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

namespace editor {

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

// Limit of the memory frame cache in MiB (memoryCacheLimitFor with this
// machine's memory).
int memoryCacheLimitMb();

// The cache folder; the disk frame cache works in its subfolder "frames".
QString cacheFolder();

// Free space of the drives holding the cache folder, the project's folder
// and the export's folder, in that order; empty paths are left out.
QList<FolderSpace> folderSizes(const QString &projectPath, const QString &exportPath);

// The loaded record as the renderers read it, with the decoder statistics
// they report into; handed to them through the program's context.
std::shared_ptr<const PerformanceAccess> storedPerformance();

// Guards the performance record, its data folder and the decoder
// statistics. Held only to copy fields in or out.
QMutex &performanceMutex();

} // namespace editor
