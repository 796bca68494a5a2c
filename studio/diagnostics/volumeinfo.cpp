#include "studio/diagnostics/volumeinfo.h"

#include <QStorageInfo>

VolumeInfo systemVolumeOf(const QString &folder)
{
    const QStorageInfo info(folder);
    if (folder.isEmpty() || !info.isValid() || !info.isReady())
        return {};
    return {true, info.rootPath(), info.bytesAvailable(), info.bytesTotal()};
}
