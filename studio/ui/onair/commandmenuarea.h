#pragma once

#include "studio/model/scene.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class DonationsWindow;
class GfxWindow;
class PlaylistWindow;
class QMenu;
class QWidget;
class ReplayWindow;
class SettingsArea;
class TickerWindow;
class TitlesWindow;

// The on-air command menu of the Program monitor: the ticker, titles,
// subtitles, the on-air clock, replay, playlist, intros, the slideshows
// stepped by hand, GFX, macros, donations and the overlays. It shows what the
// graphics, intros and other areas hold and asks them to act.
class CommandMenuArea : public QObject
{
    Q_OBJECT
public:
    // The window parents the menu; the clock's flags live in the settings record.
    struct Services
    {
        QWidget *window = nullptr;
        SettingsArea *settingsArea = nullptr;
    };
    // The windows the menu reaches (null when not made), what the ticker
    // shows, the Program scene, the intros' submenu, running a command by
    // id, opening a tool window and what follows a change of the clock.
    struct Host
    {
        std::function<TickerWindow *()> tickerWindow;
        std::function<bool()> tickerOnAir;
        std::function<TitlesWindow *()> titlesWindow;
        std::function<GfxWindow *()> gfxWindow;
        std::function<ReplayWindow *()> replayWindow;
        std::function<PlaylistWindow *()> playlistWindow;
        std::function<DonationsWindow *()> donationsWindow;
        std::function<QWidget *()> overlaysDialog;
        std::function<const Scene *()> programScene;
        std::function<void(QMenu *menu)> fillIntroSubmenu;
        std::function<void(const QString &id)> runCommand;
        std::function<void(QWidget *window)> openToolWindow;
        std::function<void()> clockChanged; // the overlay and the live settings window follow
    };

    CommandMenuArea(Services services, Host host, QObject *parent = nullptr);

    // The menu made but not shown; it deletes itself when closed.
    QMenu *menu();
    // The menu popped up at a global position.
    void popup(const QPoint &at);
    // Every visible slideshow of Program moves by step pictures, wrapping both ways.
    void stepSlides(int step);

private:
    Services m_services;
    Host m_host;
};
