#pragma once

#include "studio/diagnostics/volumeinfo.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QTimer;
class StatTile;

// One second of the statistics history; a negative figure (for the sound
// peak, -99 dB or less) is "not measured".
struct StatsRow
{
    QDateTime time;
    double processorPercent = -1;
    double graphicsPercent = -1;
    double memoryMB = -1;
    double bitrateKbps = -1;
    double framesPerSecond = -1;
    double droppedFrames = -1;
    double soundPeakDb = -100;
};

// "—" below 0, else "%1 %" rounded half away from zero.
QString statsPercentText(double percent);
// "hh:mm:ss" of milliseconds; the hours may pass two digits.
QString statsDurationText(qint64 ms);

// The figures of the running studio: eight tiles with their last ten minutes,
// eight running figures, and a history of up to 24 hours of seconds that
// "Save report..." writes as a CSV table. The main window feeds it; its own
// one-second timer runs from construction.
class StatsWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 86400;
    enum Tile { Processor, Graphics, Memory, RecordingDisk, Bitrate, Fps, Dropped, Sound, TileCount };
    enum Figure { Running, OnAirFor, Recording, Takes, Health, SentInAll, Encoder, Reconnections, FigureCount };

    explicit StatsWindow(QWidget *parent = nullptr);

    // Providers; an empty one reads as its fallback.
    std::function<qint64()> programSceneId;
    std::function<bool()> isRecording;
    std::function<QString()> recordingFolder;
    std::function<int()> reconnections;
    std::function<QString()> onAirFor; // the on-air clock while it runs, else empty

    void updateResources(double processPercent, double computerPercent, double processGraphicsPercent,
                         double computerGraphicsPercent, qint64 processMemoryMB, qint64 computerMemoryUsedMB,
                         qint64 computerMemoryTotalMB);
    void updateBroadcast(bool onAir, qint64 framesPerSecond, qint64 bitrateKbps, int targetKbps, qint64 droppedTotal,
                         qint64 encodedTotal, qint64 bytesSent, const QString &encoderName);
    void addSoundPeak(float peak);
    bool writeCsv(const QString &path) const;
    void saveReport();
    // One second: the sound, the disk, the takes, the running figures and one history row.
    void tick();

    StatTile *tile(Tile which) const { return m_tiles[which]; }
    QLabel *figure(Figure which) const { return m_figures[which]; }
    const QList<StatsRow> &history() const { return m_history; }
    int takes() const { return m_takes; }
    // Test seams: the running time as a test sets it (-1 for the real timer)
    // and how a folder's volume is looked up.
    void setRunningMsForTest(qint64 ms) { m_runningMsForTest = ms; }
    void setVolumeLookup(VolumeLookup lookup) { m_volumeOf = std::move(lookup); }

private:
    void showRecordingDisk();

    QElapsedTimer m_running;
    qint64 m_runningMsForTest = -1;
    StatsRow m_current;
    QList<StatsRow> m_history;
    float m_soundPeak = 0;
    qint64 m_lastProgramScene = 0;
    int m_takes = 0;
    bool m_onAir = false;
    qint64 m_lastDroppedTotal = 0;
    std::array<StatTile *, TileCount> m_tiles{};
    std::array<QLabel *, FigureCount> m_figures{};
    QTimer *m_timer = nullptr;
    VolumeLookup m_volumeOf;
};
