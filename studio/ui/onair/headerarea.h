#pragma once

#include "studio/diagnostics/resourcesampler.h"
#include "studio/engine/streamencoder.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class AirInfoWidget;
class Database;
class QAbstractButton;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class ResourceGauge;
class TallyLamp;
class WholeTextLabel;

// The header: brand, version, the air and record lamps, the status and its
// detail, the three gauges with the 1 s resource sample behind them, the
// keys of the broadcast and the recordings, and the air strip under the
// control panel. Going live and recording are
// other areas'; the keys ask for them and the lamps show what they report.
class HeaderArea : public QObject
{
    Q_OBJECT
public:
    // What the header uses and does not own. The window parents the help
    // window and the F1 key, and its width decides what the header shows.
    struct Services
    {
        Database *database = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        std::function<bool()> recording;
        std::function<qint64()> recordingElapsedMs;
        std::function<void()> startRecording;
        std::function<void()> stopRecording;
        // The Go Live key: starts when off air or failed and ends the broadcast otherwise.
        std::function<void()> goLiveButton;
        std::function<void()> showLiveWindow;
        std::function<void()> showOutputWindow;
        std::function<void(QMenu *)> fillPartsMenu;
        // Nothing is live, recording or on an output.
        std::function<bool()> studioIdle;
        // Once a second while the header runs, after the Record key's time.
        std::function<void()> refreshAirStatistics;
    };

    HeaderArea(Services services, Host host, QObject *parent = nullptr);

    // The header; the window lays it out above its sections.
    QWidget *build();
    QWidget *widget() const;
    QPushButton *goLiveKey() const { return m_header.goLive; }
    QPushButton *recordKey() const { return m_header.record; }
    // The strip at the foot of the control panel: time of day, time on air,
    // the Master's level; the window lays it out.
    AirInfoWidget *buildAirInfo();
    AirInfoWidget *airInfo() const { return m_airInfo; }

    // On a window too narrow for the whole header, its items that can be
    // spared hide in turn so that Go Live and Record stay whole; the Parts
    // menu offers what the hidden keys do.
    void fitHeader();
    void offerHiddenHeaderKeys(QMenu *menu);

    // The air state as the on-air area reports it: the text, the lamp, the
    // statistics line ("" clears it) and the Go Live key.
    void showAirText(const QString &text);
    void showAirLamp(StreamEncoder::State state);
    void showAirDetail(const QString &line);
    void enableGoLive(bool on);
    void showRecordingState();
    // The Record key: starts, or stops on the next turn.
    void onRecordButton();
    // Asks whether the operator subscribed; yes hides the Subscribe key for good.
    void confirmSubscribed();

    // -- the resource sample --
    // The function the 1 s resource sample runs on the thread pool.
    void setResourceSampler(std::function<ResourceUsage()> sampler);
    // Starts the 1 s sample.
    void startSampling();
    void sampleResources();
    // Waits for a sample still running; true when there was one.
    bool waitForSample();
    // One resource sample to the three gauges.
    void showResources(const ResourceUsage &usage);
    ResourceUsage lastResourceSample() const { return m_lastSample; }

signals:
    // Each finished resource sample, after the gauges show it.
    void resourcesSampled(const ResourceUsage &usage);

private:
    Services m_services;
    Host m_host;
    AirInfoWidget *m_airInfo = nullptr;
    struct Header
    {
        QWidget *wordmark = nullptr;
        TallyLamp *airLamp = nullptr;
        TallyLamp *recLamp = nullptr;
        WholeTextLabel *status = nullptr;
        QLabel *statusDetail = nullptr;
        ResourceGauge *cpu = nullptr;
        ResourceGauge *gpu = nullptr;
        ResourceGauge *ram = nullptr;
        QPushButton *record = nullptr;
        QPushButton *goLive = nullptr;
        QPushButton *subscribe = nullptr;
        bool subscribeWanted = true; // until the operator says they subscribed
        // The items that give way on narrow windows, the first first, each
        // with the Parts menu entry that stands in for it (none: nothing to do).
        QList<std::pair<QAbstractButton *, QString>> yielding;
    } m_header;
    std::function<ResourceUsage()> m_sampler;
    QFutureWatcher<ResourceUsage> m_resourceWatcher;
    ResourceUsage m_lastSample;
};
