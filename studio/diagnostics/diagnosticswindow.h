#pragma once

#include "studio/model/studioclock.h"
#include "studio/sources/capturehub.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AudioSignalsPage;
class StatsWindow;

// Monitoring and diagnostics: load, inputs, alerts and the event log. It
// learns about the studio only through the providers its owner installs;
// an unset provider reads as empty.
class DiagnosticsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DiagnosticsWindow(StatsWindow *stats, const QString &dataFolder, QWidget *parent = nullptr);

    // One input of the studio's scenes, listed once.
    struct Input
    {
        QString id; // the capture id
        QString name;
        bool onProgram = false;
        bool onPreview = false;
    };
    using InputSignal = InputStatus;
    // One line of the studio check; level 0 good, 1 warning, 2 problem.
    struct Check
    {
        QString name;
        int level = 0;
        QString text;
        QString advice;
    };

    std::function<QList<Input>()> inputList;
    std::function<QList<InputSignal>()> inputSignals;
    std::function<QString()> recordFolder;
    std::function<int()> recordKbps;
    std::function<bool()> isOnAir;
    std::function<bool()> isRecording;
    std::function<QList<Check>()> studioChecks;
    std::function<void()> openScreen2;
    // What the video-signal page's lip-sync check asks.
    std::function<QImage(const QString &id)> sourcePicture;
    std::function<float(const QString &key)> channelLevel;
    std::function<void(const QString &key, int deltaMs)> nudgeSyncDelay;

    static constexpr int kAlertsTab = 2;
    static constexpr qint64 kQuickRepeatMs = 3000; // kinds 3 and 4
    static constexpr qint64 kRepeatMs = 60000;
    // Alerts are timed on this clock (the system's until set).
    void setClock(std::shared_ptr<const StudioClock> clock);
    // An alert for the operator (a failed broadcast or recording, kind 4):
    // counted unseen until the alerts tab is shown. The same kind and key
    // again within 3 s (kinds 3 and 4) or 60 s (others) is dropped.
    void addAlert(int kind, const QString &text, const QString &key);
    int unseen() const { return m_unseen; }
    void showTab(int tab);
    int currentTab() const { return m_tab; }
    // The latest pictures, kept only while the window is shown.
    void setProgramPicture(const QImage &picture);
    void setPreviewPicture(const QImage &picture);
    QImage programPicture() const { return m_programPicture; }
    QImage previewPicture() const { return m_previewPicture; }

    // The sound measurement page.
    AudioSignalsPage *audioSignalsPage() const { return m_audioSignals; }
    // Runs the studio check and shows its lines.
    QList<Check> runChecks();
    // The check run now, written to path; false when the file cannot be written.
    bool writeErrorReport(const QString &path);

signals:
    void alerted(const QString &text);
    void unseenChanged(int count);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    std::shared_ptr<const StudioClock> m_clock = StudioClock::system();
    QHash<QPair<int, QString>, qint64> m_lastAlertMs;
    int m_unseen = 0;
    int m_tab = 0;
    QImage m_programPicture;
    QImage m_previewPicture;
    AudioSignalsPage *m_audioSignals = nullptr;
};
