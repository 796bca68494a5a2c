#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace editor {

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

struct MemoryStatus
{
    qint64 totalMb = 0;     // 8192 when the system does not say
    qint64 availableMb = 0;
    qint64 processMb = 0;   // private (anonymous) memory of this process
};

struct DecoderStatistics
{
    int hardwareFiles = 0;
    int processorFiles = 0;
    int fallbacks = 0;
    QString lastDecoder;    // FFmpeg device type or "cpu"
    QString lastFallback;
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

void noteDecoderUse(bool hardware, const QString &name);
void noteHardwareFallback(const QString &message);
DecoderStatistics decoderStatistics();

} // namespace editor
