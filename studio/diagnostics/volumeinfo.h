#pragma once

#include <QString>

#include <functional>

// The volume a folder lies on, as the disk figures and checks read it.
struct VolumeInfo
{
    bool valid = false;
    QString rootPath;
    qint64 available = -1; // bytes the user may still write
    qint64 total = -1;
};
using VolumeLookup = std::function<VolumeInfo(const QString &folder)>;

// The operating system's answer; invalid for a folder on no ready volume.
VolumeInfo systemVolumeOf(const QString &folder);
