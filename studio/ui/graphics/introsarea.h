#pragma once

#include "studio/engine/enginehooks.h"
#include "studio/graphics/introitem.h"
#include "studio/model/scene.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class CaptureHub;
class IntroWindow;
class LiveEngine;
class QMenu;
class QPoint;
class QPushButton;
class QTimer;
class QWidget;

// Intros over Program: the list the intro window hands over, playing one
// (its video clip and its sound on the desk), the Breaking news card of the
// red key, the intro key's menu and light, and what follows an intro's end.
class IntrosArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the menus.
    struct Services
    {
        LiveEngine *engine = nullptr;
        CaptureHub *hub = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the shell: the status line, the sound desk's intro
    // state, the inputs on air, Preview and Program with the takes that
    // follow an intro, and the menu of where the intro window lives.
    struct Host
    {
        std::function<void(const QString &, int)> showStatus;
        std::function<QString()> introClipId;
        std::function<bool()> introPlaying;
        std::function<void(bool playing, bool quiet, const QString &clip)> setIntroState;
        std::function<void()> refreshInputs;
        std::function<const Scene *()> selectedScene;
        std::function<const Scene *()> programScene;
        std::function<bool()> takeRunning;
        std::function<bool()> cutToProgram;
        std::function<bool(int kind, int durationMs)> takeWithTransition;
        std::function<bool(int stinger)> playStinger;
        std::function<void(QMenu *menu)> addPlacementMenu;
    };

    IntrosArea(Services services, Host host, QObject *parent = nullptr);

    // The intro window and the intro key of the control panel.
    void attachWindow(IntroWindow *window, QPushButton *key);
    IntroWindow *introWindow() const { return m_introWindow; }
    // The intro window's list.
    const QList<IntroItem> &introItems() const;
    // A whole list at once, into the intro window (kept here without one).
    void setIntroItems(const QList<IntroItem> &items);
    // The capture ids of the video intros' clips, opened ahead of their turn.
    QSet<QString> introClips() const;
    static QString clipOf(const IntroItem &item);
    void playIntroAt(int index);
    void playIntro(const IntroItem &item, int index);
    void stopIntro();
    // The red key: the Breaking news card on air, or off again when it plays.
    void pressBreakingNews();
    bool breakingNews() const { return m_breakingNews; }
    bool introPlaying() const;
    static IntroItem defaultIntroItem();
    // The play state of an item, as the engine is handed it.
    static IntroPlay playOf(const IntroItem &item);
    // The intro key's menu, made but not shown.
    QMenu *introMenu();
    void showIntroMenu(const QPoint &at);
    void fillIntroSubmenu(QMenu *menu);
    // The engine's intro state; the end takes Preview as the intro's after-action says.
    void onIntroStateChanged(bool playing);
    void setAfterIntroAction(int action) { m_afterIntroAction = action; }
    // How an intro's end takes Preview to air: 0 stays, 1 cut, 2 fade, 3 move, 4 and 5 the stingers;
    // nothing while Preview is on air or a take runs.
    void runAfterIntro(int action);
    static QString afterIntroText(int action);

signals:
    // The intro list changed (the calendar shows its names).
    void introItemsChanged();
    // "Make and change..." of the intros menu, or a video intro played without
    // its file: the intro window opens.
    void introWindowRequested();

private:
    // The intro key is red while an intro plays.
    void lightIntroKey(bool playing);
    // A video intro lasts as long as its film says; one whose film breaks off,
    // cannot be read or stalls ends with its pictures instead of holding the last.
    void watchIntroClip();

    Services m_services;
    Host m_host;
    IntroWindow *m_introWindow = nullptr;
    QPushButton *m_introKey = nullptr;
    int m_afterIntroAction = 0;
    QList<IntroItem> m_introItems; // only without an intro window
    int m_playingIntro = -1;
    QTimer *m_clipWatch = nullptr; // runs while a video intro plays
    bool m_breakingNews = false;
};
