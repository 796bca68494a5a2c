#pragma once

#include "editor/model/performance.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

struct MemoryStatus
{
    qint64 totalMb = 0;     // 8192 when the system does not say
    qint64 availableMb = 0;
    qint64 processMb = 0;   // private (anonymous) memory of this process
};

// Vendor name of a PCI vendor identifier.
QString vendorName(unsigned vendorId);

// Adapters of /sys/class/drm (or another folder laid out like it), in
// card number order. Connector entries ("card0-HDMI-A-1") are not cards.
QList<GraphicsAdapter> graphicsAdapters();
QList<GraphicsAdapter> graphicsAdaptersIn(const QString &drmFolder);

MemoryStatus memoryStatus();
// The same from the texts of /proc/meminfo and /proc/self/status.
MemoryStatus memoryStatusFrom(const QByteArray &meminfo, const QByteArray &processStatus);

// The FFmpeg device types this machine opens, tried in the order
// "vaapi", "cuda", "vdpau".
QStringList hardwareDecoderType();
QStringList hardwareDecoderCandidates();

// The hardware H.264/HEVC/AV1 encoders that open at 640x360, in the order
// nvenc, vaapi, qsv. Slow: run it off the GUI thread.
QStringList hardwareEncoders();
QStringList hardwareEncoderCandidates();


} // namespace editor
