#pragma once

#include "studio/model/scene.h"
#include "studio/model/videoend.h"
#include "studio/playout/rundown.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class SettingsStore;
class StudioClock;

// Puts the playout's clips on air over the programme: rundown clips by the
// clock and instant clips from the keys. It never decodes video itself; it
// drives the capture hub's video-file sources through the hooks the main
// window installs, addressing a clip by its video-file layer's capture id.
// Everything runs on the GUI thread.
class PlayoutPlayer : public QObject
{
    Q_OBJECT
public:
    struct VideoState
    {
        bool present = false; // the hub has the source open
        bool playing = false;
        qint64 position = 0; // ms
        qint64 length = 0;   // ms; 0 or less while the hub has no duration yet
        VideoEnd end = VideoEnd::None; // the hub's word on how the file came to its end
    };
    // Each may stay empty; an empty hook is skipped.
    struct VideoHooks
    {
        std::function<VideoState(const QString &captureId)> videoState;
        std::function<void(const QString &captureId)> playVideo;
        std::function<void(const QString &captureId)> pauseVideo;
        std::function<void(const QString &captureId, qint64 ms)> seekVideo;
        std::function<void(const QString &captureId, bool loop)> setVideoLoop;
    };

    // What the readouts and the status line show after a tick.
    struct Readouts
    {
        QString clipLeft = QStringLiteral("--:--:--");
        bool clipLeftBlink = false; // white during the first half of each of the last ten seconds
        QString blockLeft = QStringLiteral("--:--:--");
        QString endsAt;
        QString time;
        QString status;
        bool statusOnAir = false;
        bool refreshTable = false; // a new second began
        bool ended = false;        // the clip ended this tick; the readouts follow on the next
    };

    static constexpr int kKeys = 12;
    static constexpr int kBanks = 10;
    static constexpr int kTickMs = 100;
    static constexpr qint64 kEndLeftMs = 120;
    static constexpr qint64 kEndStoppedMs = 400;
    static constexpr qint64 kFirstReportMs = 1500;
    static constexpr qint64 kDeadAirMs = kVideoDeadAirMs; // a clip not playing by then is taken off
    static constexpr qint64 kSkipNoteMs = 20000; // how long the status line tells of a skipped clip
    static constexpr qint64 kBlinkLastMs = 10000;
    static constexpr qint64 kOverlayPlateId = -51;
    static constexpr qint64 kOverlayClipId = -50;
    static const QString kAutoKey; // "playout/auto"
    static const QString kLoopKey; // "playout/loop"
    static const QString kPadsKey; // "playout/pads"

    // lengthOf: the clip library's measured length, 0 or less when unknown.
    PlayoutPlayer(const StudioClock &clock, SettingsStore &settings, Rundown::LengthOf lengthOf = {},
                  QObject *parent = nullptr);

    void setHooks(VideoHooks hooks) { m_hooks = std::move(hooks); }
    Rundown &rundown() { return m_rundown; }
    const Rundown &rundown() const { return m_rundown; }
    static QString captureId(const QString &path);

    bool automatic() const { return m_auto; }
    void setAutomatic(bool on);
    bool loopAtEnd() const { return m_loop; }
    void setLoopAtEnd(bool on);
    bool backToRundown() const { return m_backToRundown; }
    void setBackToRundown(bool on) { m_backToRundown = on; }

    // Plays the rundown from a clip row, or the first clip row after index.
    void playFrom(int index);
    // Puts one clip on air; a file that is not there is refused (false).
    bool startClip(const QString &path, bool instant);
    void next();
    void stop();
    // PLAY: resumes a paused clip, else plays from the row (0 without one).
    void play(int selectedRow);
    void togglePause();

    bool onAir() const { return !m_currentPath.isEmpty(); }
    bool instant() const { return m_instant; }
    bool paused() const { return m_paused; }
    QString currentPath() const { return m_currentPath; }
    int current() const { return m_rundown.current(); }
    // Steady time the clip on air was started at; 0 when nothing is on air.
    qint64 startedSteady() const { return m_startedSteady; }

    // The keys: 10 banks of 12 paths, stored under "playout/pads".
    const QStringList &pads() const { return m_pads; }
    int bank() const { return m_bank; }
    void setBank(int bank);
    QString padPath(int key) const;
    void playPad(int key);
    // A key of the shown bank; keys outside 0..11 change nothing.
    bool setPad(int key, const QString &path);
    void savePads();
    // Whether a key shows red: an instant clip of its path is on air.
    bool padOnAir(int key) const;

    // One tick of the 100 ms timer: follows the clip on air, ends it, and
    // works out the readouts.
    Readouts tick();

    // The web remote's "po." actions: empty when carried out, else an error word.
    QString runAction(const QString &action, const QJsonObject &params);
    QJsonObject remoteState() const;
    // A black plate and the clip over the whole frame while something is on air.
    QList<Source> overlaySource() const;
    QString currentSource() const { return captureId(m_currentPath); }
    QString nextClip() const;

signals:
    // A clip started or playback stopped (not on pause or resume).
    void changed();
    // The table and keys should be redrawn (a start, a stop, a key change).
    void refreshRequested();
    // What went on air or came off it, for the as-run log: a clip started,
    // ended, skipped (and why) or taken off.
    void asRun(const QString &what);

private:
    qint64 lengthOfRow(int row) const;
    int nextClipRow(int after) const;
    // Starts the first clip row from row on whose file is there; false when none.
    bool startFromRow(int row);
    // Goes on after the clip on air; wrap: "Start again at the end" may apply.
    void goOn(bool wrap);
    // The clip on air came to its end: a whole one goes on as the settings
    // say, a broken one is skipped (logged, told) and the next item goes on.
    void endClip(VideoEnd end, qint64 position, qint64 length);
    // Takes a clip that cannot go on off air, says why (event log, status
    // line, as-run log) and goes on with the next item.
    void skip(const QString &why);
    enum class Fate { Started, Ended, TakenOff, Skipped };
    // The as-run line of the clip on air.
    QString fateText(Fate fate, const QString &why = {}) const;
    // Tells the as-run log the clip on air started, once it gave pictures.
    void tellStarted();
    // Tells the as-run log how the clip on air left, once.
    void tellFate(Fate fate, const QString &why = {});

    const StudioClock &m_clock;
    SettingsStore &m_settings;
    Rundown::LengthOf m_lengthOf;
    VideoHooks m_hooks;
    Rundown m_rundown;
    QStringList m_pads;
    int m_bank = 0;
    QString m_currentPath;
    bool m_instant = false;
    bool m_seenPlaying = false;
    bool m_paused = false;
    qint64 m_startedSteady = 0;
    int m_lastSecond = -1;
    bool m_auto = true;
    bool m_loop = false;
    bool m_backToRundown = true;
    bool m_startTold = false; // the as-run log knows the clip on air started
    bool m_fateTold = false; // the as-run log knows how the clip on air left
    QString m_skipNote;      // the last skipped clip and why, for the status line
    qint64 m_skipNoteUntil = 0;
};
