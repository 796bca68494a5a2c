#pragma once

#include "studio/engine/streamencoder.h"
#include "studio/model/scene.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CaptureHub;
class DirectorWindow;
class PlaylistWindow;
class QPushButton;
class ScheduleWindow;
class StudioContext;

// A due event of the broadcast calendar.
struct CalendarEvent
{
    enum class Kind {
        GoLive,
        EndBroadcast,
        SceneOnAir,
        PlayIntro,
        StartRecording,
        StopRecording,
        StartPlaylist,
        StopPlaylist,
        Reminder
    };
    Kind kind = Kind::Reminder;
    QString value;
    QString note;
    QString text; // the calendar's words for it
};

// What runs the programme by itself: the AI director and its on/off switch,
// the playlist and the broadcast calendar, and what their events do.
class AutomationArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own: the clock of the calendar's
    // messages and the hub the playlist reads the videos' times from.
    struct Services
    {
        std::shared_ptr<const StudioContext> context;
        CaptureHub *hub = nullptr;
    };
    // What it needs of the scene state, the sound desk, the intros, going
    // live, the recordings and the shell.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<qint64()> programSceneId;
        std::function<const Scene *()> selectedScene;
        std::function<void(int row)> selectRow;
        // The window's own cut, which refuses during a transition.
        std::function<bool()> cutToProgram;
        // Winds a scene's media back and takes it to air.
        std::function<void(qint64 sceneId, bool withTransition)> restartSceneMedia;
        // The mixer's channels as key and name, and their levels now.
        std::function<QList<QPair<QString, QString>>()> mixerChannels;
        std::function<QHash<QString, float>()> currentLevels;
        std::function<QStringList()> introNames;
        std::function<void(int index)> playIntroAt;
        std::function<StreamEncoder::State()> airState;
        std::function<void()> goLive;
        std::function<void()> markStopping;
        std::function<bool()> recording;
        std::function<void()> startRecording;
        std::function<void()> stopRecording;
        // A line in the master control's log, when that window is made.
        std::function<void(const QString &text)> logEntry;
        std::function<void(const QString &text, int ms)> showStatus;
    };

    AutomationArea(Services services, Host host, QObject *parent = nullptr);

    // The tool windows made by the tool window registry (any may be null)
    // and the director's switch among the control panel's keys.
    void wire(DirectorWindow *director, PlaylistWindow *playlist, ScheduleWindow *schedule, QPushButton *directorOnOff);
    DirectorWindow *directorWindow() const { return m_director; }
    PlaylistWindow *playlistWindow() const { return m_playlist; }
    ScheduleWindow *scheduleWindow() const { return m_schedule; }

    void runCalendarEvent(const CalendarEvent &event);
    // The intro list's names for the calendar's intro events.
    void showCalendarIntros();
    // One meter tick of the tool windows (after the desk's own and the surround
    // speakers'): the director's manual-cut check and level feed.
    void meterTick();
    // The scene list to the playlist and the calendar when it changed.
    void showScenes();
    // The AI Director switch shows a mode (0 off, 1 Preview, 2 on air) without emitting its signals.
    void showDirectorMode(int mode);
    // The switch's text for a mode.
    static QString directorModeText(int mode);
    // Milliseconds the scene's visible videos still play, -1 when none plays to an end.
    qint64 sceneVideoRemaining(qint64 sceneId) const;
    // Levels set by hand (the scripted "voice="), written over the measured
    // ones in what the director hears at every tick.
    void setTestVoiceLevel(const QString &key, float level) { m_testVoiceLevels.insert(key, level); }
    QHash<QString, float> testVoiceLevels() const { return m_testVoiceLevels; }

signals:
    // A calendar event for the intro or playlist windows.
    void calendarEventForwarded(CalendarEvent::Kind kind, const QString &value);

private:
    void wireDirector(QPushButton *directorOnOff);
    void wirePlaylistAndCalendar();

    Services m_services;
    Host m_host;
    DirectorWindow *m_director = nullptr;
    PlaylistWindow *m_playlist = nullptr;
    ScheduleWindow *m_schedule = nullptr;
    QPushButton *m_directorOnOff = nullptr;
    qint64 m_directorSeenProgram = 0; // Program as the director last saw it
    QList<QPair<qint64, QString>> m_scenes;
    QHash<QString, float> m_testVoiceLevels;
};
