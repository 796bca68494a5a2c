#pragma once

#include <QObject>

#include <functional>

class AudioCapture;
class DiagnosticsWindow;
class HeaderArea;
class OnAirArea;
class RecordingsArea;
class SceneStateArea;
class SoundDeskArea;
class StatsWindow;

// What the statistics and diagnostics windows are fed: the master's peaks,
// the resource samples, the broadcast's figures each second, the self-check
// on going live, and the broadcast's and recordings' failures as alerts.
class MonitoringArea : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        OnAirArea *onAir = nullptr;
        RecordingsArea *recordings = nullptr;
        SoundDeskArea *soundDesk = nullptr;
        HeaderArea *header = nullptr;
        SceneStateArea *sceneState = nullptr;
        AudioCapture *audio = nullptr; // measured by the sound signal page
    };
    struct Host
    {
        std::function<QString()> recordingFolder;
    };

    MonitoringArea(Services services, Host host, QObject *parent = nullptr);

    // The statistics window's providers and both windows' feeds.
    void wire(StatsWindow *stats, DiagnosticsWindow *diagnostics);

private:
    Services m_services;
    Host m_host;
};
