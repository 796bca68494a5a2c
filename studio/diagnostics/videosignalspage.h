#pragma once

#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/picturemeasures.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// The "Video signals" page: one row per open input with its link, state
// (no signal, black, frozen, damaged, still, good), format and counters, then
// the programme and the broadcast encoder. Black and frozen inputs on
// Program or Preview raise an alert through the hook.
class VideoSignalsPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kBlackMs = 2000;
    static constexpr qint64 kStillMs = 3000;
    static constexpr qint64 kSignalMs = 2000;

    explicit VideoSignalsPage(QWidget *parent = nullptr);

    std::function<QImage(const QString &captureId)> pictureSource;
    // What the lip-sync check asks of the main window.
    std::function<float(const QString &captureId)> soundLevel;
    std::function<void(const QString &captureId, int ms)> addSoundDelay;
    // kind 0 a black picture, 1 a frozen one.
    std::function<void(int kind, const QString &text, const QString &key)> alertHook;
    // Whether a scene is on Program: a studio with none has nothing to put on
    // air, and its black programme is no alarm. Unset, there is one.
    std::function<bool()> sceneOnProgram;

    // Runs and picture times are judged on this steady clock.
    void setNow(std::function<qint64()> now) { m_now = std::move(now); }

    void refresh(const QList<DiagnosticsWindow::InputSignal> &signalList,
                 const QHash<QString, DiagnosticsWindow::Input> &inputsById);
    void setProgramPicture(const QImage &picture);
    void setEncoderState(bool onAir, qint64 fps, qint64 kbps, qint64 droppedTotal, const QString &encoderText);
    void resetCounters();
    // The camera device's description as the link column names it.
    std::function<QString(const QString &deviceId)> cameraDescription;

    // -- the lip-sync clap test --
    void startLipSync();
    // One 15 ms look at the chosen input's picture and sound; the result after ten seconds.
    void lipSyncTick();
    void applyLipSyncDelay();
    int lipSyncOffsetMs() const { return m_lipSyncOffsetMs; }
    QString lipSyncMessage() const;
    QPushButton *lipSyncDelayButton() const { return m_delayButton; }
    QComboBox *lipSyncInputs() const { return m_lipSyncInputs; }

    // -- the report --
    bool writeReport(const QString &path) const;

private:
    void lipSyncResult();
    void updateLipSyncInputs(const QList<QPair<QString, QString>> &candidates);
    void saveReport();
    void setCell(int row, int column, const QString &text, const QColor &color = {});
    qint64 now() const;
    QString linkText(const QString &kind, const QString &address, const DiagnosticsWindow::InputSignal &s) const;

    QTableWidget *m_table = nullptr;
    QCheckBox *m_warnBlack = nullptr;
    QCheckBox *m_warnFrozen = nullptr;
    QHash<QString, VideoState> m_states;
    QHash<QString, qint64> m_droppedCounts;
    QHash<QString, int> m_brokenBaseline;
    VideoState m_programState;
    QImage m_programPicture;
    qint64 m_lastProgramMs = 0;
    double m_programIntervalMs = 0;
    bool m_encoderOnAir = false;
    qint64 m_encoderFps = 0;
    qint64 m_encoderKbps = 0;
    qint64 m_encoderDropped = 0;
    qint64 m_encoderDroppedBase = 0;
    QString m_encoderText;
    std::function<qint64()> m_now;

    QGroupBox *m_lipSyncGroup = nullptr;
    QComboBox *m_lipSyncInputs = nullptr;
    QPushButton *m_startButton = nullptr;
    QLabel *m_lipSyncMessage = nullptr;
    QPushButton *m_delayButton = nullptr;
    QTimer *m_lipSyncTimer = nullptr;
    qint64 m_lipSyncStartMs = 0;
    QList<QPair<qint64, double>> m_motionSamples;
    QList<QPair<qint64, double>> m_levelSamples;
    QImage m_lipSyncPicture;
    int m_lipSyncOffsetMs = 0;
};
