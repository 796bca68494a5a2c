#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>

class AirInfoWidget;
class Database;
class LiveEngine;
class QBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QWidget;
class StudioContext;
class TransitionPicker;
struct Scene;

// The transitions panel between the monitors: the clocks, the take keys with
// their lengths, the library slots' styles and lengths, the stingers, Fade to
// Black and the T-bar, and the transition picker that answers a slot's arrow.
// The takes themselves are the scene state's; the panel asks for them.
class TransitionsArea : public QObject
{
    Q_OBJECT
public:
    // What the panel uses and does not own; the window parents the picker.
    struct Services
    {
        const StudioContext *context = nullptr;
        Database *database = nullptr;
        LiveEngine *engine = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        std::function<const Scene *()> selectedScene;
        std::function<qint64()> programSceneId;
        std::function<bool()> takeRunning;
        std::function<bool(const QString &transition)> canTake;
        // Preview to Program with the engine's kind of transition, or at once.
        std::function<bool(int kind, int durationMs, int stingerSlot)> takeWithTransition;
        std::function<bool()> cutToProgram;
        // Each step of a running take, for the sound of the sources entering or leaving with it.
        std::function<void(double audioMix)> followTakeSound;
        std::function<void()> saveSettings;
        std::function<void()> refreshInputs;
        // The air clock the live timer shows.
        std::function<bool()> airClockRunning;
        std::function<QString()> liveTimerText;
        std::function<AirInfoWidget *()> airInfo; // may give null
    };

    TransitionsArea(Services services, Host host, QObject *parent = nullptr);

    // The panel; the window lays it out between the monitors.
    QWidget *build();
    // The stored lengths, library slots and stingers ("transition/...").
    void load(Database &db);
    void appendSettingsValues(QList<QPair<QString, QVariant>> *values) const;

    int fadeMs() const { return m_fadeMs; }
    int moveMs() const { return m_moveMs; }
    int libraryStyle(int slot) const { return m_libraryStyle[size_t(slot)]; }
    int libraryMs(int slot) const { return m_libraryMs[size_t(slot)]; }
    QString stinger(int slot) const { return m_stingers[size_t(slot)]; }
    const std::array<QString, 2> &stingers() const { return m_stingers; }
    // Stores a stinger slot's value as given ("builtin:<n>").
    void setStinger(int slot, const QString &value);
    // A library slot's new style and length (the transition picker's answer).
    void setLibrarySlot(int slot, int style, int durationMs);
    // The transition picker, made on first use; its answer goes to the
    // library slot whose arrow was used last.
    TransitionPicker *transitionPicker();
    // The picker takes the style and the length and its choose key is clicked.
    void pickTransition(int style, int durationMs);
    bool takeLibrary(int slot);
    bool playStinger(int stinger);
    // "cut", "fade", "move", "stinger1", "stinger2" with the fade length;
    // "style:<n>", "stinger", "ftb" and "tbar" through the panel's own keys.
    bool takeByWord(const QString &word, int durationMs);
    void moveTbar(int value);
    // The T-bar runs a transition by hand.
    bool manualTake() const { return m_manualTake; }
    void setFadeToBlack(bool on);
    bool fadeToBlack() const { return m_fadeToBlack; }
    // The Fade to Black key pressed or released, as by a click.
    void setFadeToBlackKey(bool on);
    // The take keys are enabled while Preview holds a scene not on air and no take runs; the T-bar also while in hand.
    void refreshTakeKeys();
    // The time of day and the time on air, on the panel and the air strip.
    void showPanelClocks();

    // The keys, for the command table: Cut, Fade, Move, Stinger 1, 2, library 1, 2, 3.
    const QList<QWidget *> &takeKeys() const { return m_panel.takeKeys; }
    QToolButton *libraryKey(int slot) const { return m_panel.libraryKeys[size_t(slot)]; }
    QPushButton *fadeBlackKey() const { return m_panel.fadeBlack; }
    QSlider *tbar() const { return m_panel.tbar; }

signals:
    // A library slot's arrow: the transition picker opens on its style and length.
    void transitionPickRequested(int slot, int style, int durationMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTransitionSlot(int slot);
    void fitColumnHeight();
    QToolButton *lengthKey(const QString &text, int kind, int *lengthMs);
    QToolButton *makeStingerKey(int slot);
    void refreshLibrarySlotButton(int slot);
    void fitSlotKeyHeight(int slot);

    Services m_services;
    Host m_host;
    int m_fadeMs = 1000;
    int m_moveMs = 1000;
    std::array<int, 3> m_libraryMs{1000, 1000, 1000};
    std::array<int, 3> m_libraryStyle{0, 0, 0};
    std::array<QString, 2> m_stingers;
    bool m_fadeToBlack = false;
    struct TransitionsPanel
    {
        QLabel *liveTimer = nullptr;
        QLabel *clock = nullptr;
        QList<QWidget *> takeKeys; // Cut, Fade, Move, Stinger 1, 2, library 1, 2, 3
        std::array<QToolButton *, 3> libraryKeys{};
        QPushButton *fadeBlack = nullptr;
        QSlider *tbar = nullptr;
        QWidget *frame = nullptr;
        QBoxLayout *column = nullptr;
        int fullHeight = 0; // the column's least height with its keys at their usual height, last measured
        bool low = false;   // the keys lower and closer together
    } m_panel;
    bool m_manualTake = false; // the T-bar runs a transition by hand
    int m_pickerSlot = 0;
    TransitionPicker *m_transitionPicker = nullptr;
};

// The style a library slot starts with: the first registry entry whose
// family none of the earlier slots holds (never beyond the second last).
int defaultLibraryStyle(const QList<int> &earlierStyles);
// A stored style clamped into the registry; no stored value gives the default.
int storedLibraryStyle(const QVariant &stored, const QList<int> &earlierStyles);
