#pragma once

#include "studio/engine/replaybuffer.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class LiveEngine;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class Database;
class ReplayMonitor;
class ReplayTimeline;
class SettingsStore;
class StudioClock;
class TelestratorWindow;

// One kept part of a replay store. Its frames share the store's JPEG data
// until the store drops them; beyond the memory budget they go to a file.
struct ReplayHighlight
{
    QString name;
    int angle = 0;
    qint64 from = 0;
    qint64 to = 0;
    double speed = 1.0;
    QList<ReplayBuffer::Frame> frames; // empty while spilled
    QString spillFile;                 // frames written here when spilled
    qint64 bytes = 0;
};

// Instant replay with angles, highlights and telestration: looks into the
// engine's replay stores, previews and marks moments, keeps highlights and
// sends them on air.
class ReplayWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMinClipMs = 300;
    static constexpr int kRefreshMs = 200;
    static constexpr int kPreviewMs = 33;
    static constexpr qint64 kMessageMs = 4000;

    explicit ReplayWindow(Database *database, LiveEngine *engine, QWidget *parent = nullptr);
    ~ReplayWindow() override;

    // Durations run on this clock (the studio's by default).
    void setClock(std::shared_ptr<const StudioClock> clock);
    // Where highlights beyond the memory budget are written.
    void setSpillFolder(const QString &folder);

    void showAngles(const QList<QPair<QString, QString>> &choices);
    void runCommand(const QString &word);
    void playLast(int seconds, int percent);
    void backToLive();
    void stopReplay() { backToLive(); }
    // Made on first use, a sibling window of this one.
    TelestratorWindow *telestrator();
    void drawOnReplay();
    // The "ON AIR: the last n s" key, which the studio's replay command clicks.
    QPushButton *takeKey() const { return m_onAirButton; }

    void chooseAngle(int n);
    void setAngleSource(int angle, const QString &source);
    void setSpeed(int percent);
    void mark();
    void setIn();
    void setOut();
    void clearChoice();
    void followLive();
    void saveHighlight();
    void removeHighlight();
    void startPreview();
    void stopPreview();
    void togglePreview();
    void previewTick();
    void playMoment(qint64 t);
    void playChoice();
    void playHighlight();
    void playReel();
    void applyKeep();
    void applyLook();
    void refresh();
    QString angleName(int n) const;

    // State, for the main window and tests.
    int angle() const { return m_angle; }
    qint64 inTime() const { return m_inTime; }
    qint64 outTime() const { return m_outTime; }
    qint64 cueTime() const { return m_cueTime; }
    bool previewing() const { return m_previewing; }
    double previewPos() const { return m_previewPos; }
    QStringList angleSources() const { return m_angleSources; }
    const QList<ReplayHighlight> &highlights() const { return m_highlights; }
    // The frames of highlight i, read back from its file when spilled.
    QList<ReplayBuffer::Frame> highlightFrames(int i) const;
    // Bytes of highlights held in memory, counted against the stores' budget.
    qint64 highlightBytesInMemory() const;
    int lengthSeconds() const;
    ReplayMonitor *monitor() const { return m_monitor; }
    ReplayTimeline *timeline() const { return m_timeline; }

signals:
    void anglesChanged(const QStringList &sources);

protected:
    void showEvent(QShowEvent *event) override;

private:
    ReplayBuffer &store() const;
    qint64 nowMs() const;
    void showFrame(qint64 t, const QString &label);
    void showChoice();
    void showKeys(const ReplayBuffer::Range &range);
    void storeAngles();
    void saveAngles();
    void updateLastButton();
    void cueMark(QListWidgetItem *item);
    void chooseTagColour();
    void setReplayOnAir(bool playing);
    void handedOver(bool taken);
    void keepWithinBudget();
    void setKeepMessage(const QString &text);
    void showKept(const QString &text);
    QWidget *buildLookPanel();

    SettingsStore *m_settings = nullptr;
    Database *m_database = nullptr;
    LiveEngine *m_engine = nullptr;
    std::shared_ptr<ReplayBudget> m_budget; // the engine's, kept past its end
    std::shared_ptr<const StudioClock> m_clock;
    QString m_spillFolder;

    int m_angle = 0;
    qint64 m_inTime = -1;
    qint64 m_outTime = -1;
    qint64 m_cueTime = -1;
    bool m_previewing = false;
    double m_previewPos = 0;
    qint64 m_previewClock = 0;
    qint64 m_lastShownFrame = -1;
    bool m_replayOnAir = false;
    qint64 m_messageUntilMs = -1; // the keep label holds a message till then
    QStringList m_angleSources{QString(), QString(), QString(), QString()};
    QList<QPair<QString, QString>> m_angleChoices;
    QList<ReplayHighlight> m_highlights;
    QColor m_tagColour;
    QPointer<TelestratorWindow> m_telestrator; // its parent owns it; it may go first

    ReplayMonitor *m_monitor = nullptr;
    ReplayTimeline *m_timeline = nullptr;
    QButtonGroup *m_angleButtons = nullptr;
    QList<QComboBox *> m_angleLists;
    QButtonGroup *m_speedButtons = nullptr;
    QSlider *m_speedSlider = nullptr;
    QLabel *m_speedLabel = nullptr;
    QButtonGroup *m_lengthButtons = nullptr;
    QCheckBox *m_keepBox = nullptr;
    QSpinBox *m_secondsBox = nullptr;
    QCheckBox *m_smoothBox = nullptr;
    QLabel *m_keepLabel = nullptr;
    QPushButton *m_onAirButton = nullptr;
    QPushButton *m_previewButton = nullptr;
    QPushButton *m_liveButton = nullptr;
    QList<QPushButton *> m_keptKeys;      // act on what is kept: greyed while nothing is
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_reelButton = nullptr;
    QList<QPushButton *> m_highlightKeys; // act on the current highlight
    QLabel *m_choiceLabel = nullptr;
    QListWidget *m_markers = nullptr;
    QListWidget *m_highlightList = nullptr;
    QCheckBox *m_tagBox = nullptr;
    QLineEdit *m_tagText = nullptr;
    QToolButton *m_colourButton = nullptr;
    QComboBox *m_transition = nullptr;
    QComboBox *m_corner = nullptr;
    QCheckBox *m_badgeBox = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QTimer *m_previewTimer = nullptr;
};
