#pragma once

#include "editor/model/performance.h"

#include <QList>
#include <QMutex>
#include <QString>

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

// The program's performance settings: the group "performance" of the data
// folder's editor.ini, with the decoder statistics the renderers report.
// Start-up makes one and hands it to everything through the context;
// readers always get a copy.
class PerformanceStore final : public PerformanceAccess
{
public:
    // Reads data folder + "/editor.ini" and remembers the folder; once, at start-up.
    void load(const QString &dataFolder);
    // Makes the record current and writes it when load has run.
    void store(const PerformanceSettings &settings);

    PerformanceSettings settings() const override;
    // memoryCacheLimitFor with this machine's memory.
    int memoryCacheLimitMb() const override;
    QString cacheFolder() const override;
    QList<GraphicsAdapter> graphicsAdapters() const override;
    void noteDecoderUse(bool hardware, const QString &name) const override;
    void noteHardwareFallback(const QString &message) const override;
    DecoderStatistics decoderStatistics() const override;

private:
    // Held only to copy fields in or out.
    mutable QMutex m_mutex;
    PerformanceSettings m_current;
    QString m_dataFolder;
    mutable DecoderTally m_decoders;
};

// Free space of the drives holding the cache folder, the project's folder
// and the export's folder, in that order; empty paths are left out.
QList<FolderSpace> folderSizes(const PerformanceAccess &performance, const QString &projectPath,
                               const QString &exportPath);

} // namespace editor
