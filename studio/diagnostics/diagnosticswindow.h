#pragma once

#include "common/lateturns.h"
#include "studio/app/eventlog.h"
#include "studio/diagnostics/alertrules.h"
#include "studio/diagnostics/systemsampler.h"
#include "studio/diagnostics/volumeinfo.h"
#include "studio/model/studioclock.h"
#include "studio/sources/capturehub.h"

#include <QDateTime>
#include <QDialog>
#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class AudioSignalsPage;
class MonitorPicture;
class PeakMeter;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class QTimer;
class StatTile;
class StatsWindow;
class VideoSignalsPage;

// A read-only table as every table of the monitoring window is made.
QTableWidget *makeReadOnlyTable(const QStringList &headers, QWidget *parent = nullptr);
// "—" below 0; whole numbers from 100 up, else one decimal.
QString mbpsText(double mbps);

// Monitoring and diagnostics: the programme and preview pictures, the sound
// peak, the computer's network, disks, heat and the encoder, the inputs'
// signals, alerts by the operator's rules, both logs and a check of the
// studio. It learns about the studio only through the providers its owner
// installs (an unset one reads as empty) and what the owner feeds it; its
// one-second cycle runs whether or not it is shown.
class DiagnosticsWindow : public QDialog
{
    Q_OBJECT
public:
    enum TabIndex { MonitoringTab, StatisticsTab, AlertsTab, LogsTab, DiagnosticsTab, SoundTab, VideoTab };
    static constexpr int kAlertsTab = AlertsTab;
    static constexpr int kMaxAlerts = 500;
    static constexpr int kMaxLogRows = 5000;
    static constexpr qint64 kQuickRepeatMs = 3000; // kinds 3 and 4
    static constexpr qint64 kRepeatMs = 60000;
    static constexpr int kFirstCheckMs = 15000;

    DiagnosticsWindow(StatsWindow *stats, const QString &dataFolder, QWidget *parent = nullptr);
    ~DiagnosticsWindow() override;

    // One input of the studio's scenes, listed once.
    struct Input
    {
        QString id; // the capture id, or its public form
        QString name;
        bool onProgram = false;
        bool onPreview = false;
    };
    // Inputs by their public ids (no key or passphrase in them).
    static QHash<QString, Input> inputsByPublicId(const QList<Input> &inputs);
    // The input of a signal's capture id; named by its layer, or else by its
    // address with the secrets masked, so no text made of it carries one.
    static Input inputOf(const QHash<QString, Input> &byPublicId, const QString &captureId);
    using InputSignal = InputStatus;
    enum CheckState { Ok, Warning, Problem, NotMeasured };
    // One line of the studio check.
    struct Check
    {
        QString name;
        int state = Ok;
        QString result;
        QString advice;
    };
    struct AlertEntry
    {
        QDateTime time;
        int kind = 0;
        QString text;
    };
    using Volume = VolumeInfo;
    // What the operating system says of the internet.
    enum class Reachability { Unknown, Online, Offline };

    std::function<QList<Input>()> inputs;
    std::function<QList<InputSignal>()> inputSignals;
    std::function<QString()> recordingFolder;
    std::function<int()> recordingKbps;
    std::function<bool()> isOnAir;
    std::function<bool()> isRecording;
    std::function<QList<Check>()> extraChecks;
    std::function<void()> openMultiview;

    // Alerts, pictures and holds are timed on this clock (the system's until set).
    void setClock(std::shared_ptr<const StudioClock> clock);
    // The clock the input watch tells a late pass by (the system's until
    // set): the time the studio did not run is no silence of its inputs.
    void setTurnClock(std::shared_ptr<const StudioClock> clock);

    // -- feeds of the main window --
    void addSoundLevel(float linearPeak);
    void setResources(double processorPercent, double graphicsPercent, qint64 memoryUsedMB, qint64 memoryTotalMB);
    void updateEncoder(bool onAir, qint64 fps, qint64 kbps, int targetKbps, qint64 droppedTotal, qint64 framesTotal,
                       const QString &encoderText);
    void setProgramPicture(const QImage &picture);
    void setPreviewPicture(const QImage &picture);
    QImage programPicture() const;
    QImage previewPicture() const;

    // -- alerts --
    // The one path of every alert: the rule switch, the repeat guard by kind
    // and key (3 s for kinds 3 and 4, else a minute), the list, the event log,
    // the unseen count and the notice to the main window. True when raised.
    bool addAlert(int kind, const QString &text, const QString &key);
    static QString alertLabel(int kind);
    void clearAlerts();
    int unseen() const { return m_unseen; }
    const QList<AlertEntry> &alerts() const { return m_alerts; }
    const AlertSettings &alertSettings() const { return m_settings; }
    void showTab(int tab);
    int currentTab() const;

    // -- the studio check and the error report --
    QList<Check> runChecks(bool automatic);
    void showChecks(const QList<Check> &checks);
    bool writeErrorReport(const QString &path);
    void saveErrorReportAs();

    // -- logs --
    void addLogRow(const EventLog::Entry &entry, bool isSystem);
    void refillLog();
    bool saveLog(const QString &path, bool isSystem) const;

    // The "Sound signal" page; the owner hands it the audio engine.
    AudioSignalsPage *soundPage() const { return m_soundPage; }
    // The "Video signals" page; the owner sets its picture and lip-sync providers.
    VideoSignalsPage *videoPage() const { return m_videoPage; }

    // -- the one-second cycle --
    void second();
    void updateSystemTiles(const SystemSample &sample);
    void updateInputSignals();
    const SystemSample &lastSample() const { return m_lastSample; }
    int loudSeconds() const { return m_loudSeconds; }
    int silentSeconds() const { return m_silentSeconds; }
    // Waits for a sample still being taken; true when there was one.
    bool waitForSample();

    // Test seams: the sampler the cycle runs, how a folder's volume and the
    // internet are looked up.
    void setSampler(std::unique_ptr<SystemSampler> sampler);
    void setVolumeLookup(VolumeLookup lookup) { m_volumeOf = std::move(lookup); }
    void setReachability(std::function<Reachability()> reach) { m_reachability = std::move(reach); }

signals:
    void alerted(const QString &text);
    void unseenChanged(int count);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *buildMonitoringTab();
    QWidget *buildAlertsTab();
    QWidget *buildLogsTab();
    QWidget *buildDiagnosticsTab();
    void saveRules();
    void saveLogAs();
    void showPicture(MonitorPicture *monitor, qint64 *shownMs, const QImage &picture);
    void showTemperature(StatTile *tile, double celsius);
    void markSeen();
    Volume volumeOf(const QString &folder) const;
    bool ruleOn(AlertKind kind) const { return m_settings.rules[int(kind)].on; }
    double ruleLimit(AlertKind kind) const { return m_settings.rules[int(kind)].limit; }
    qint64 steadyNow() const { return m_clock->steadyMillis(); }

    std::shared_ptr<const StudioClock> m_clock = StudioClock::system();
    StatsWindow *m_stats = nullptr;
    QString m_dataFolder;
    QTabWidget *m_tabs = nullptr;
    AudioSignalsPage *m_soundPage = nullptr;
    VideoSignalsPage *m_videoPage = nullptr;

    MonitorPicture *m_programMonitor = nullptr;
    MonitorPicture *m_previewMonitor = nullptr;
    PeakMeter *m_peakMeter = nullptr;
    StatTile *m_uploadTile = nullptr;
    StatTile *m_diskTile = nullptr;
    StatTile *m_computerHeatTile = nullptr;
    StatTile *m_graphicsHeatTile = nullptr;
    StatTile *m_encoderTile = nullptr;
    QTableWidget *m_inputTable = nullptr;
    QLabel *m_networkLabel = nullptr;

    std::unique_ptr<SystemSampler> m_sampler;
    QFutureWatcher<SystemSample> m_sampleJob;
    SystemSample m_lastSample;
    qint64 m_programShownMs = -1;
    qint64 m_previewShownMs = -1;

    AlertSettings m_settings;
    std::array<QCheckBox *, kAlertKinds> m_ruleBoxes{};
    std::array<QDoubleSpinBox *, kAlertKinds> m_limitBoxes{};
    QCheckBox *m_beepBox = nullptr;
    QCheckBox *m_showBox = nullptr;
    QTableWidget *m_alertTable = nullptr;
    QList<AlertEntry> m_alerts;
    QHash<QString, qint64> m_lastRaised; // steady ms by "kind|key"
    int m_unseen = 0;

    QComboBox *m_logChoice = nullptr;
    QComboBox *m_logLevel = nullptr;
    QLineEdit *m_logFind = nullptr;
    QTableWidget *m_logTable = nullptr;

    QTableWidget *m_checkTable = nullptr;
    QLabel *m_checkNote = nullptr;
    QList<Check> m_checks;
    QDateTime m_lastCheck;

    QTimer *m_secondTimer = nullptr;
    float m_soundMaxLinear = 0;
    int m_loudSeconds = 0;
    int m_silentSeconds = 0;
    double m_processorPercent = -1;
    double m_graphicsPercent = -1;
    qint64 m_memoryUsedMB = -1;
    qint64 m_memoryTotalMB = -1;
    QList<double> m_processorHistory;

    bool m_encoderOnAir = false;
    qint64 m_encoderFps = 0;
    qint64 m_encoderKbps = 0;
    qint64 m_droppedTotal = 0;
    qint64 m_framesTotal = 0;
    int m_targetKbps = 0;
    QString m_encoderText;
    QList<DropPair> m_dropHistory;

    QHash<QString, qint64> m_signalState; // steady ms: -t waiting since t, +t lost since t
    QSet<QString> m_lossLogged;           // lost inputs whose loss the log tells of
    // Stretches the watch did not run, on the turn clock, while they can
    // still change a verdict.
    struct Away
    {
        qint64 endMs = 0;
        qint64 lengthMs = 0;
    };
    QList<Away> m_away;
    std::shared_ptr<const StudioClock> m_turnClock = StudioClock::system();
    LateTurns m_turns{std::chrono::seconds(1)};

    VolumeLookup m_volumeOf;
    std::function<Reachability()> m_reachability;
};
