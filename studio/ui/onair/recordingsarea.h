#pragma once

#include "studio/engine/isorecording.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/outputconfig.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/scene.h"
#include "studio/ui/onair/isowindow.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class AudioCapture;
class LiveEngine;
class QPushButton;
class QTimer;
class StudioContext;

// The recordings of the studio and the one owner of the engine outputs of
// every job: the programme recording, the recordings of single scenes, the
// ISO recording and the recording for montage, and the busy state they and
// the broadcast make. The jobs' outputs go to the engine as one list.
class RecordingsArea : public QObject
{
    Q_OBJECT
public:
    // The jobs whose engine outputs the area keeps, in the order their
    // outputs are handed to the engine.
    enum class OutputJob { Recording, Destinations, OutputWindow, Montage, SceneRecording, Iso };
    static constexpr int kOutputJobs = 6;
    static constexpr int kSceneRecordingTickMs = 500;

    // What the area uses and does not own.
    struct Services
    {
        std::shared_ptr<const StudioContext> context;
        AudioCapture *audio = nullptr;
        LiveEngine *engine = nullptr;
        StreamEncoder *mainEncoder = nullptr; // the broadcast's, for the busy state
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        // The record going live and recording read, and the test set-up that overrides it.
        std::function<const BroadcastSettings &()> settings;
        std::function<void(const BroadcastSettings &)> setTestSettings;
        std::function<const QList<Scene> &()> scenes;
        std::function<const Scene *()> selectedScene;
        std::function<qint64()> programSceneId;
        std::function<void(const QString &text, int ms)> showStatus;
        // A step of the shutdown or an engine output list, for the observer.
        std::function<void(const QString &step)> note;
        std::function<void()> refreshInputs;
        std::function<int()> recordingSoundChannels;
        // The sound desk shows whether the channel files record.
        std::function<void(bool on)> showMultitrack;
        // The header's Record key and lamp follow the programme recording.
        std::function<void()> showRecordingState;
        // The busy state was worked out again (the updater, the update banner, the sound outputs follow).
        std::function<void(bool busy)> busyUpdated;
        std::function<QString(int fps)> timecode;
        std::function<QPushButton *()> montageKey;
        // Starts the editor program on a project; false after its notice.
        std::function<bool(const QString &project)> openEditor;
    };

    RecordingsArea(Services services, Host host, QObject *parent = nullptr);

    // -- outputs and jobs --
    // Adopts a running job's engine outputs (their encoders already run);
    // a scene recording names its scene.
    void adoptJob(OutputJob job, const QList<OutputConfig> &outputs, qint64 sceneId = 0);
    // Takes a job's outputs out of the engine, then stops their encoders;
    // false when the job was not running.
    bool stopJobOutputs(OutputJob job);
    // A job's outputs replaced as they are and handed to the engine; their encoders stay as they are.
    void setJobOutputs(OutputJob job, const QList<OutputConfig> &outputs);
    const QList<OutputConfig> &jobOutputs(OutputJob job) const { return m_jobOutputs[size_t(job)]; }
    bool jobRunning(OutputJob job) const { return !m_jobOutputs[size_t(job)].isEmpty(); }
    bool anyJobRunning() const;
    // Rebuilds the scene-recording outputs from the scenes and hands every job's to the engine.
    void updateEngineOutputs();
    void setEngineOutputs(const QList<OutputConfig> &outputs);
    // The window closes: the engine keeps no outputs and every recording stops.
    void shutdown();
    bool closing() const { return m_closing; }

    // Busy: a recording, ISO or programme outputs run, or the broadcast is
    // connecting, live or stopping. The updater waits while it is.
    void updateBusyState();
    bool busy() const { return m_busy; }
    qint64 lastBusyMs() const { return m_lastBusyMs; }

    // -- the programme recording --
    // Starts the programme recording of the ticked items; false when
    // nothing started (the reason in why).
    bool startRecording(QString *why = nullptr);
    void stopRecording();
    // A running recording of Preview takes the sound of the scene now selected,
    // unless it records the on-air sound; its picture follows Preview by itself.
    void followPreviewInRecording();
    bool recording() const { return jobRunning(OutputJob::Recording); }
    // Running and writing: a recording whose every file failed at once never was.
    bool recordingWritten() const;
    qint64 recordingElapsedMs() const { return m_recordingClock.elapsed(); }
    // The files of the running or the last recording.
    QStringList recordingFiles() const { return m_recordingFiles; }
    // A test set-up of a recording; it overrides the record for this run only and is never saved.
    void configureTestRecording(const QString &folder, const QString &format, int height, int kbps);
    // Records "program", "preview" and "scene:<row>" of the targets; other words are ignored.
    void configureTestRecording(const QStringList &targets, const QString &folder, const QString &format, int height,
                                int kbps);

    // -- recordings of single scenes --
    // Starts the recording of the rundown row's scene alone, or stops and
    // saves it when it runs.
    void startSceneRecording(int row);
    void stopSceneRecording(qint64 sceneId);
    bool sceneRecording(qint64 sceneId) const { return m_sceneRecordings.contains(sceneId); }
    bool anySceneRecording() const { return !m_sceneRecordings.isEmpty(); }
    // The scenes recording now, in the table's own order.
    QList<qint64> sceneRecordingIds() const { return m_sceneRecordings.keys(); }
    // "hh:mm:ss" of a scene's running recording, empty when it does not
    // record; the path its file was given.
    QString sceneRecordingTime(qint64 sceneId) const;
    QString sceneRecordingPath(qint64 sceneId) const;

    // -- the ISO recording --
    // The window it starts and stops from; the area wires it.
    void setIsoWindow(IsoWindow *window);
    IsoWindow *isoWindow() const { return m_isoWindow; }
    // What the ISO window offers: Program, each clean input once, every scene, the sound.
    QList<IsoChoice> isoItems() const;
    // Starts every item's file in a new "ISO <stamp>" folder of the folder,
    // all from one instant 1500 ms ahead with one timecode; false with why
    // when nothing started.
    bool startIso(const QStringList &items, const QString &folder, QString *why);
    void stopIso();
    bool isoRunning() const { return !m_isoEncoders.isEmpty() || m_isoSound; }
    QList<IsoFile> isoFiles() const { return m_isoFiles; }
    QString isoFolder() const { return m_isoFolder; }
    QString isoTimecode() const { return m_isoTimecode; }
    // The ISO recording's cuts: (ms since its start less the lead, scene on Program).
    QList<QPair<qint64, qint64>> isoCuts() const { return m_isoCuts; }
    // The scene now on Program: a running ISO recording adds a cut when it changed.
    void noteProgramScene(qint64 sceneId);
    // The engine's first frame with that scene: the cut just noted moves to
    // the frame the recordings show it in.
    void noteProgramSceneShown(qint64 sceneId, qint64 frameMs);

    // -- the recording for montage --
    // Records the air (0) or a rundown scene into "For montage" of the record folder.
    void startMontageRecording(qint64 sceneId);
    // Ends the montage recording; its project is written unless told not to
    // (an encoder failure), the editor starts only when asked.
    void stopMontageRecording(bool openEditor, bool writeProject = true);
    bool montageRecording() const { return m_montageEncoder != nullptr; }
    QString montagePath() const { return m_montagePath; }
    QString montageTitle() const { return m_montageTitle; }
    // The project of the last stop that wrote one.
    QString montageProjectPath() const { return m_montageProject; }
    void showMontageKey();

signals:
    // Every half second while a scene records, and once when one stops:
    // the REC indicators refresh.
    void sceneRecordingsTicked();
    // A recording or an isolated recording's encoder failed; the text as the status line shows it.
    void recordingFailed(const QString &text);
    // The programme recording started, and stopped with its files closed;
    // both name its first file.
    void recordingStarted(const QString &firstFile);
    void recordingStopped(const QString &firstFile);

private:
    // Logs text once the first of encoders writes its file (at once without
    // encoders), so a run that fails at the start is logged only as failed.
    void logOnceWriting(const QList<StreamEncoder *> &encoders, const QString &text);
    void onRecordingEncoderState(StreamEncoder *sender, StreamEncoder::State state, const QString &detail);
    const BroadcastSettings &activeSettings() const { return m_host.settings(); }
    const QList<Scene> &scenes() const { return m_host.scenes(); }
    void showStatus(const QString &text, int ms) const { m_host.showStatus(text, ms); }
    void note(const QString &step) const { m_host.note(step); }
    void refreshInputs() const { m_host.refreshInputs(); }
    void showMultitrack(bool on) const;
    // Empty when the file a stopped encoder wrote plays, else why not: the
    // encoder's own word first, then what the disk holds.
    QString fileProblem(const QString &path, StreamEncoder *encoder);
    // "<file>: <why>" for each of the stopped files that does not play.
    QStringList unsavedFiles(const QStringList &paths, const QList<StreamEncoder *> &encoders);

    Services m_services;
    Host m_host;

    std::array<QList<OutputConfig>, kOutputJobs> m_jobOutputs;
    bool m_busy = false;
    qint64 m_lastBusyMs = 0;
    bool m_closing = false; // the window closes: the engine keeps no outputs

    QStringList m_recordingFiles;
    QList<StreamEncoder *> m_recordingEncoders;
    int m_failedRecordingEncoders = 0;
    // What the area's running encoders said when they failed, until their stop.
    QHash<const StreamEncoder *, QString> m_encoderProblems;
    QElapsedTimer m_recordingClock;
    bool m_recordingStartedTracks = false; // this recording started the channel WAV files

    QHash<qint64, StreamEncoder *> m_sceneRecordings;
    struct SceneRecordingRun
    {
        QString path;
        QString name;
        QElapsedTimer clock;
        bool owned = false; // made by the area, not adopted
    };
    QHash<qint64, SceneRecordingRun> m_sceneRecordingRuns;
    QTimer *m_sceneRecordingTimer = nullptr;

    IsoWindow *m_isoWindow = nullptr;
    QList<StreamEncoder *> m_isoEncoders; // made by the area, deleted at the stop
    QList<IsoFile> m_isoFiles;
    QString m_isoFolder;
    QString m_isoTimecode;
    int m_isoFps = 30;
    bool m_isoSound = false; // this ISO recording started the channel WAV files
    QList<QPair<qint64, qint64>> m_isoCuts;
    QElapsedTimer m_isoClock;
    qint64 m_isoLeadMs = 1500;
    qint64 m_isoStartMs = 0;        // the files' common start on the monotonic clock
    qsizetype m_isoUnshownCut = -1; // the cut whose first frame the engine has yet to show

    StreamEncoder *m_montageEncoder = nullptr; // made by the area
    qint64 m_montageSceneId = 0;
    QString m_montagePath;
    QString m_montageTitle;
    QString m_montageProject;
    QElapsedTimer m_montageClock;
    QTimer *m_montageTick = nullptr;
};

// Even width and height of the configured height (or the broadcast's).
QSize recordingPictureSize(int configuredHeight, int broadcastHeight);
// "<stamp> <safe label>.<format>"; a taken name or an existing file gets " (2)", " (3)" ...
QString recordingFilePath(const QString &folder, const QDateTime &start, const QString &label, const QString &format,
                          const QStringList &taken);
