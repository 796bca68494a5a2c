#pragma once

#include "studio/workspace/workspacestudio.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CaptureHub;
class DiagnosticsWindow;
class LiveEngine;
class OnAirArea;
class RecordingsArea;
class SceneStateArea;
class SettingsArea;
class SoundDeskArea;
class StudioContext;
class TransitionsArea;
class UnattendedCommands;
class UnattendedRun;
class WorkspaceArea;
struct BroadcastSettings;
struct Scene;

// The studio's steps of an unattended run (the test broadcast and recording
// with their reports, the setters, drops, drags and the take), the end of a
// run, and the studio check the diagnostics window shows with its providers.
class UnattendedArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window is where files drop
    // and where the statistics key is looked up.
    struct Services
    {
        std::shared_ptr<const StudioContext> context;
        LiveEngine *engine = nullptr;
        CaptureHub *hub = nullptr;
        SceneStateArea *sceneState = nullptr;
        OnAirArea *onAir = nullptr;
        RecordingsArea *recordings = nullptr;
        SoundDeskArea *soundDesk = nullptr;
        TransitionsArea *transitions = nullptr;
        WorkspaceArea *workspace = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the shell: the settings and scenes the check reads,
    // the take by word, a file dropped on the window, a drag on a monitor,
    // the inputs and the status line.
    struct Host
    {
        std::function<const BroadcastSettings &()> settings;
        std::function<const QList<Scene> &()> scenes;
        std::function<bool(const QString &word, int durationMs)> takeByWord;
        std::function<void(const QString &path)> dropFile;
        std::function<void(const QString &monitor, const QPointF &from, const QPointF &to, bool shift)> dragMonitor;
        std::function<QList<WorkspaceStudio::Input>()> workspaceInputs;
        std::function<void(const QString &, int)> showStatus;
    };

    UnattendedArea(Services services, Host host, QObject *parent = nullptr);

    // The switches of an unattended run this area serves; each finds the area
    // among the run window's children.
    static void addCommands(UnattendedCommands &commands);

    // The studio check's lines for the diagnostics window: live destinations,
    // microphone and scenes, in that order.
    struct StudioCheck
    {
        enum class Level { Good, Warning, Problem };
        QString name;
        Level level = Level::Good;
        QString text;
        QString advice;
    };
    QList<StudioCheck> studioChecks() const;
    // Installs the diagnostics window's providers: inputs, recording, air, the studio check, lip sync.
    void wireDiagnostics(DiagnosticsWindow *window);

    // The steps, one per switch.
    bool startTestStream(UnattendedRun &run, QString *why);
    QStringList streamReport(UnattendedRun &run);
    bool endTestStream(UnattendedRun &run, QString *why);
    bool airSettled(UnattendedRun &run);
    bool startTestRecording(UnattendedRun &run, QString *why);
    bool endTestRecording(UnattendedRun &run, QString *why);
    QStringList recordReport(UnattendedRun &run);
    bool selectScene(UnattendedRun &run, QString *why);
    bool takeAfter(UnattendedRun &run, QString *why);
    bool saveYoutubeKey(UnattendedRun &run, QString *why);
    bool testHeadphones(UnattendedRun &run, QString *why);
    bool setStingerSwitch(UnattendedRun &run, QString *why);
    bool dropFile(UnattendedRun &run, QString *why);
    bool monitorDrags(UnattendedRun &run, QString *why);
    bool dragDividers(UnattendedRun &run, QString *why);

private:
    Services m_services;
    Host m_host;
};
