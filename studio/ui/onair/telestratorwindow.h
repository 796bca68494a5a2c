/*
 * Declares a dialog that holds one clip at a time: its replay frames, a list of images for
 * analysis, and the marks drawn on it. Decoding and following report back through QFutureWatcher
 * objects, so their results arrive on later turns of the event loop. A following result comes with
 * a mark id and a generation number, which tie it to the mark and the clip it was started for.
 */
#pragma once

#include "studio/engine/replaybuffer.h"
#include "studio/engine/telestration.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QList>

#include <memory>

class Database;
class LiveEngine;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class SettingsStore;
class StudioClock;
class TeleCanvas;

// "Draw on the replay": takes the last seconds of Program, finds a moment,
// draws on it with drawings that follow the movement, and sends the clip
// with its drawings to air.
class TelestratorWindow : public QDialog
{
    Q_OBJECT
public:
    // In milliseconds: a 15 ms tick comes to about 66 ticks a second.
    static constexpr int kPlayTickMs = 15;

    TelestratorWindow(Database *database, LiveEngine *engine, QWidget *parent = nullptr);
    ~TelestratorWindow() override;

    void setClock(std::shared_ptr<const StudioClock> clock);

    // A new clip ending at end (ms; -1 the newest kept frame).
    void take(qint64 end);
    void takeSeconds(int seconds);
    void takeLast(int seconds) { takeSeconds(seconds); }
    void addMarkFromText(const QString &text);
    void showOnAirWith(int speed, int hold);
    void showOnAir();
    void addMark(TeleMark mark);
    void undo();
    void clearAll();
    void togglePlay();
    void playTick();
    void showFrame(int i);

    // These three return references to the window's own lists, so what a caller sees changes with
    // them; copy the list to keep a fixed state.
    const QList<ReplayBuffer::Frame> &frames() const { return m_frames; }
    const QList<QImage> &analysisFrames() const { return m_analysisFrames; }
    const QList<TeleMark> &marks() const { return m_marks; }
    int followingRunning() const { return m_followingRunning; }
    int generation() const { return m_generation; }
    QString status() const;
    QString timeText() const;
    bool playing() const;
    TeleCanvas *canvas() const { return m_canvas; }
    QSlider *slider() const { return m_slider; }

private:
    void clipDecoded();
    void startFollowing(int id);
    void followingFinished(QFutureWatcher<QList<QList<QPointF>>> *watcher, int id, int generation);
    void updateTimeLabel();
    void setStatus(const QString &text);
    void showKeys();
    void stopPlay();
    int checkedId(QButtonGroup *group, int fallback) const;

    SettingsStore *m_settings = nullptr;
    LiveEngine *m_engine = nullptr;
    // Shared ownership keeps the clock alive while this window holds it, and the const type allows
    // reading only.
    std::shared_ptr<const StudioClock> m_clock;
    QList<ReplayBuffer::Frame> m_frames;
    QList<QImage> m_analysisFrames;
    QFutureWatcher<QImage> m_decodeWatcher;
    int m_generation = 0;
    int m_nextMarkId = 1;
    int m_followingRunning = 0;
    QList<TeleMark> m_marks;
    // -1 is no valid list index, so "nothing shown" stays distinct from frame 0.
    int m_shownFrame = -1;
    qint64 m_playStartSteady = 0;
    qint64 m_playStartClip = 0;

    TeleCanvas *m_canvas = nullptr;
    QButtonGroup *m_tools = nullptr;
    QButtonGroup *m_swatches = nullptr;
    QCheckBox *m_follow = nullptr;
    QPushButton *m_playButton = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_timeLabel = nullptr;
    QButtonGroup *m_lengths = nullptr;
    QButtonGroup *m_speeds = nullptr;
    QSpinBox *m_hold = nullptr;
    QPushButton *m_liveButton = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_airButton = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_playTimer = nullptr;
};
