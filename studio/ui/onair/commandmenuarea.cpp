/*
 * Builds the studio's command menu afresh for each opening, reading the on-air states from the
 * windows the host hands out, so check marks and greyed entries show the moment of opening. A
 * window the host does not have usually leaves its entries out. A chosen entry calls straight into
 * its window, or asks the host to open it; the clock entries change the settings record, save it
 * and then tell the host. The slide entries act on the program scene as it is when they are
 * chosen.
 */
#include "studio/ui/onair/commandmenuarea.h"

#include "studio/audience/donationswindow.h"
#include "studio/graphics/studio3d/slides.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/workspace/settingsarea.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

// A slideshow that only moves when told: its seconds per slide are 0 or less, or no number.
bool steppedByHand(const Source &s)
{
    // A text of 5 means a timed slideshow, while 0, -1 or a word such as "abc" means stepped by
    // hand. A hidden slideshow does not count, whatever its text.
    bool number = false;
    const double seconds = s.text.toDouble(&number);
    return s.visible && s.kind == int(SourceKind::Slideshow) && (!number || seconds <= 0);
}

} // namespace

CommandMenuArea::CommandMenuArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// The caller has to show the menu, since closing it is what deletes it. The windows found here are
// held as plain pointers by the entries and must outlive the open menu.
QMenu *CommandMenuArea::menu()
{
    auto *menu = new QMenu(m_services.window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The action listens to triggered, which setChecked() does not emit, so setting the mark from
    // the current state never switches anything on air.
    auto check = [this, menu](const QString &text, bool state, std::function<void(bool)> act) {
        QAction *a = menu->addAction(text);
        a->setCheckable(true);
        a->setChecked(state);
        connect(a, &QAction::triggered, this, std::move(act));
        return a;
    };
    auto plain = [this, menu](const QString &text, std::function<void()> act) {
        QAction *a = menu->addAction(text);
        connect(a, &QAction::triggered, this, std::move(act));
        return a;
    };
    if (m_host.tickerWindow()) {
        check(tr("Ticker on air"), m_host.tickerOnAir(), [this](bool on) { m_host.tickerWindow()->setOnAir(on); });
        plain(tr("Ticker settings..."), [this] { m_host.openToolWindow(m_host.tickerWindow()); });
    }
    if (TitlesWindow *t = m_host.titlesWindow()) {
        check(tr("Title on air"), t->titleSource().visible, [t](bool on) { t->setTitleOnAir(on); });
        check(tr("News strap on air"), t->strapSource().visible, [t](bool on) { t->setStrapOnAir(on); });
        check(tr("QR code on air"), t->qrSource().visible, [t](bool on) { t->setQrOnAir(on); });
        check(tr("Clock in the news strap"), t->strapClock(), [t](bool on) { t->setStrapClock(on); });
        check(tr("Date in the news strap"), t->strapDate(), [t](bool on) { t->setStrapDate(on); });
        plain(tr("Titles..."), [this] { m_host.openToolWindow(m_host.titlesWindow()); });
        if (SubtitlesPanel *subtitles = t->subtitlesPanel()) {
            check(tr("Subtitles on air"), subtitles->isOnAir(), [subtitles](bool on) { subtitles->setOnAir(on); });
            plain(tr("Next subtitle"), [subtitles] { subtitles->next(); });
            plain(tr("Clear the subtitle"), [subtitles] { subtitles->clear(); });
            plain(tr("Subtitles..."), [this] {
                // The page is chosen before the window opens, so it comes up on the subtitles.
                m_host.titlesWindow()->showSubtitlesPage();
                m_host.openToolWindow(m_host.titlesWindow());
            });
        }
    }
    menu->addSeparator();
    SettingsArea *settings = m_services.settingsArea;
    // Saved before the host is told, so the clock is refreshed only after the new setting is
    // stored. Callers change the record first.
    auto clockChanged = [this, settings] {
        settings->saveSettings();
        m_host.clockChanged();
    };
    check(tr("Clock on air"), settings->settings().clockOnAir, [settings, clockChanged](bool on) {
        settings->record().clockOnAir = on;
        clockChanged();
    });
    // The date entry is greyed while the clock is off. Choosing an entry closes the menu, so the
    // next one opened takes up the new state.
    check(tr("Date on the clock"), settings->settings().clockDate, [settings, clockChanged](bool on) {
        settings->record().clockDate = on;
        clockChanged();
    })->setEnabled(settings->settings().clockOnAir);
    menu->addSeparator();
    if (ReplayWindow *replay = m_host.replayWindow()) {
        plain(tr("Replay..."), [this, replay] { m_host.openToolWindow(replay); });
        plain(tr("Draw on the replay..."), [replay] { replay->drawOnReplay(); });
    }
    if (PlaylistWindow *playlist = m_host.playlistWindow())
        plain(tr("Playlist..."), [this, playlist] { m_host.openToolWindow(playlist); });
    // Filled by the host only when the submenu is about to open, so the main menu does not wait
    // for it.
    QMenu *intros = menu->addMenu(tr("Intro / Outro"));
    connect(intros, &QMenu::aboutToShow, this, [this, intros] { m_host.fillIntroSubmenu(intros); });
    const Scene *program = m_host.programScene();
    // The slide entries appear only if the program scene has at least one visible slideshow
    // stepped by hand.
    if (program && std::any_of(program->sources.cbegin(), program->sources.cend(), steppedByHand)) {
        menu->addSeparator();
        plain(tr("Next slide"), [this] { stepSlides(1); });
        plain(tr("Previous slide"), [this] { stepSlides(-1); });
    }
    menu->addSeparator();
    GfxWindow *gfx = m_host.gfxWindow();
    if (gfx)
        plain(tr("GFX..."), [this, gfx] { m_host.openToolWindow(gfx); });
    // The macros window belongs to the studio's commands; the menu asks for it by name.
    plain(tr("Macros..."), [this] { m_host.runCommand(QStringLiteral("macrosWindow")); });
    if (DonationsWindow *donations = m_host.donationsWindow())
        plain(tr("Donations..."), [this, donations] { m_host.openToolWindow(donations); });
    // Stays in the menu but greyed when no GFX is on air.
    if (gfx)
        plain(tr("All GFX off"), [gfx] { gfx->allOff(); })->setEnabled(gfx->anyOnAir());
    plain(tr("Logo / Overlays"), [this] { m_host.openToolWindow(m_host.overlaysDialog()); });
    return menu;
}

// Returns at once, without waiting for a choice; the menu then lives on its own until it closes.
void CommandMenuArea::popup(const QPoint &at)
{
    menu()->popup(at);
}

// The step is 1 or -1. It goes to every visible slideshow on Program, timed ones included, with
// the slide count listed anew each time. The program scene is read again because it may have
// changed since the menu was built.
void CommandMenuArea::stepSlides(int step)
{
    const Scene *program = m_host.programScene();
    if (!program)
        return;
    for (const Source &s : program->sources)
        if (s.visible && s.kind == int(SourceKind::Slideshow))
            Slides::setPosition(s.id, step, int(Slides::list(s.path).size()));
}
