// The on-air command menu of the Program monitor (ticker, titles, clock,
// replay, intros, slides, GFX, overlays), the slideshows stepped by hand and
// the playlist's entry.
#include "studio/ui/mainwindow.h"
#include "studio/ui/shortcutsarea.h"
#include "studio/ui/overlaysarea.h"
#include "studio/ui/automationarea.h"

#include "studio/audience/donationswindow.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/studio3d/slides.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/ui/gfxwindow.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/introsarea.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/replaywindow.h"
#include "studio/ui/scenestatearea.h"
#include "studio/ui/toolwindowsarea.h"

#include <QMenu>

namespace {

// A slideshow that only moves when told: its seconds per slide are 0 or less, or no number.
bool steppedByHand(const Source &s)
{
    bool number = false;
    const double seconds = s.text.toDouble(&number);
    return s.visible && s.kind == int(SourceKind::Slideshow) && (!number || seconds <= 0);
}

} // namespace

QMenu *MainWindow::commandMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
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
    if (m_graphics->tickerWindow()) {
        check(tr("Ticker on air"), m_overlays->ticker().visible,
              [this](bool on) { m_graphics->tickerWindow()->setOnAir(on); });
        plain(tr("Ticker settings..."), [this] { openToolWindow(m_graphics->tickerWindow()); });
    }
    if (m_graphics->titlesWindow()) {
        TitlesWindow *t = m_graphics->titlesWindow();
        check(tr("Title on air"), t->titleSource().visible, [t](bool on) { t->setTitleOnAir(on); });
        check(tr("News strap on air"), t->strapSource().visible, [t](bool on) { t->setStrapOnAir(on); });
        check(tr("QR code on air"), t->qrSource().visible, [t](bool on) { t->setQrOnAir(on); });
        check(tr("Clock in the news strap"), t->strapClock(), [t](bool on) { t->setStrapClock(on); });
        check(tr("Date in the news strap"), t->strapDate(), [t](bool on) { t->setStrapDate(on); });
        plain(tr("Titles..."), [this] { openToolWindow(m_graphics->titlesWindow()); });
        if (SubtitlesPanel *subtitles = t->subtitlesPanel()) {
            check(tr("Subtitles on air"), subtitles->isOnAir(), [subtitles](bool on) { subtitles->setOnAir(on); });
            plain(tr("Next subtitle"), [subtitles] { subtitles->next(); });
            plain(tr("Clear the subtitle"), [subtitles] { subtitles->clear(); });
            plain(tr("Subtitles..."), [this] {
                m_graphics->titlesWindow()->showSubtitlesPage();
                openToolWindow(m_graphics->titlesWindow());
            });
        }
    }
    menu->addSeparator();
    auto clockChanged = [this] {
        m_settingsArea->saveSettings();
        m_overlays->rebuildOverlay();
        if (m_liveWindow)
            m_liveWindow->setSettings(m_settingsArea->settings());
    };
    check(tr("Clock on air"), m_settingsArea->settings().clockOnAir, [this, clockChanged](bool on) {
        m_settingsArea->record().clockOnAir = on;
        clockChanged();
    });
    check(tr("Date on the clock"), m_settingsArea->settings().clockDate, [this, clockChanged](bool on) {
        m_settingsArea->record().clockDate = on;
        clockChanged();
    })->setEnabled(m_settingsArea->settings().clockOnAir);
    menu->addSeparator();
    if (ReplayWindow *replay = m_toolWindows->made<ReplayWindow>(QStringLiteral("replay"))) {
        plain(tr("Replay..."), [this, replay] { openToolWindow(replay); });
        plain(tr("Draw on the replay..."), [replay] { replay->drawOnReplay(); });
    }
    if (PlaylistWindow *playlist = m_automation->playlistWindow())
        plain(tr("Playlist..."), [this, playlist] { openToolWindow(playlist); });
    QMenu *intros = menu->addMenu(tr("Intro / Outro"));
    connect(intros, &QMenu::aboutToShow, this, [this, intros] { m_intros->fillIntroSubmenu(intros); });
    const Scene *program = m_sceneState->programScene();
    if (program && std::any_of(program->sources.cbegin(), program->sources.cend(), steppedByHand)) {
        menu->addSeparator();
        plain(tr("Next slide"), [this] { stepSlides(1); });
        plain(tr("Previous slide"), [this] { stepSlides(-1); });
    }
    menu->addSeparator();
    if (m_graphics->gfxWindow())
        plain(tr("GFX..."), [this] { openToolWindow(m_graphics->gfxWindow()); });
    // The macros window belongs to the studio's commands; the menu asks for it by name.
    plain(tr("Macros..."), [this] { m_shortcuts->runCommand(QStringLiteral("macrosWindow")); });
    if (m_donations)
        plain(tr("Donations..."), [this] { openToolWindow(m_donations); });
    if (m_graphics->gfxWindow())
        plain(tr("All GFX off"), [this] {
            m_graphics->gfxWindow()->allOff();
        })->setEnabled(m_graphics->gfxWindow()->anyOnAir());
    plain(tr("Logo / Overlays"), [this] { openToolWindow(m_overlays->dialog()); });
    return menu;
}

void MainWindow::buildCommandMenu(const QPoint &at)
{
    commandMenu()->popup(at);
}

void MainWindow::stepSlides(int step)
{
    const Scene *program = m_sceneState->programScene();
    if (!program)
        return;
    for (const Source &s : program->sources)
        if (s.visible && s.kind == int(SourceKind::Slideshow))
            Slides::setPosition(s.id, step, int(Slides::list(s.path).size()));
}
