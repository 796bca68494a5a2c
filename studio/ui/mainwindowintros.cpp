// Intros over Program: playing one from the list, the Breaking news card,
// the intros menu of the intro key and the on-air command menu.
#include "studio/ui/mainwindow.h"
#include "studio/ui/overlaysarea.h"

#include "studio/audience/donationswindow.h"
#include "studio/engine/enginehooks.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/introwindow.h"
#include "studio/graphics/studio3d/slides.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/directorwindow.h"
#include "studio/ui/effectpackswindow.h"
#include "studio/ui/gfxwindow.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/playlistwindow.h"
#include "studio/ui/replaywindow.h"
#include "studio/ui/workspacearea.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int kIntroMessageMs = 8000;
constexpr int kBreakingNewsKind = 33;
const QColor kDirectorPreview(0xf5, 0xa6, 0x23);
const QColor kDirectorOnAir(0xe8, 0x20, 0x2e);

// A slideshow that only moves when told: its seconds per slide are 0 or less, or no number.
bool steppedByHand(const Source &s)
{
    bool number = false;
    const double seconds = s.text.toDouble(&number);
    return s.visible && s.kind == int(SourceKind::Slideshow) && (!number || seconds <= 0);
}

} // namespace

IntroItem MainWindow::defaultIntroItem()
{
    IntroItem item;
    item.name = QCoreApplication::translate("Intro", "Breaking news");
    item.style = kBreakingNewsKind;
    item.title = tr("BREAKING NEWS");
    item.bg = QColor(0x0B, 0x17, 0x2E);
    item.bg2 = QColor(0x1C, 0x2C, 0x52);
    item.accent = QColor(0xD4, 0x1C, 0x28);
    item.text = Qt::white;
    item.ms = 6000;
    item.quiet = false;
    return item;
}

void MainWindow::setIntroItems(const QList<IntroItem> &items)
{
    m_introItems = items;
    showCalendarIntros();
}

void MainWindow::playIntroAt(int index)
{
    if (index >= 0 && index < m_introItems.size())
        playIntro(m_introItems[index], index);
}

void MainWindow::playIntro(const IntroItem &item, int index)
{
    m_breakingNews = false;
    auto play = std::make_shared<IntroPlay>();
    play->kind = item.style;
    play->lengthMs = item.ms;
    play->holds = item.hold;
    const QString clip = item.media.isEmpty() ? QString() : QStringLiteral("stinger:") + item.media;
    if (item.style == IntroPlay::kVideoKind) {
        if (clip.isEmpty()) {
            showStatus(tr("Choose a video file for this intro first."), kIntroMessageMs);
            return;
        }
        if (m_hub->videoDuration(clip) <= 0) {
            showStatus(tr("The video of this intro is not ready yet."), kIntroMessageMs);
            return;
        }
    }
    if (const QString playing = m_soundDesk->introClipId(); !playing.isEmpty() && playing != clip)
        m_hub->stopVideo(playing);
    play->captureId = clip;
    m_afterIntroAction = item.after;
    m_soundDesk->setIntroState(true, item.quiet, clip);
    if (!clip.isEmpty()) {
        m_hub->stopVideo(clip);
        m_hub->playVideo(clip);
    }
    m_playingIntro = index;
    m_sceneState->refreshInputs();
    m_engine->playIntro(play);
    if (m_introWindow)
        m_introWindow->setPlayingIndex(index);
}

void MainWindow::pressBreakingNews()
{
    if (introPlaying() && m_breakingNews) {
        m_engine->stopIntro();
        return;
    }
    const auto card = std::find_if(m_introItems.cbegin(), m_introItems.cend(),
                                   [](const IntroItem &i) { return i.style == kBreakingNewsKind; });
    if (card != m_introItems.cend())
        playIntro(*card, int(card - m_introItems.cbegin()));
    else
        playIntro(defaultIntroItem(), -1);
    m_breakingNews = true;
}

void MainWindow::stopIntro()
{
    m_engine->stopIntro();
}

QMenu *MainWindow::introMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < m_introItems.size(); ++i) {
        QAction *play = menu->addAction(tr("Play: %1").arg(m_introItems[i].name));
        if (introPlaying() && i == m_playingIntro) {
            play->setCheckable(true);
            play->setChecked(true);
        }
        connect(play, &QAction::triggered, this, [this, i] { playIntroAt(i); });
    }
    if (m_introItems.isEmpty())
        menu->addAction(tr("No intros yet"))->setEnabled(false);
    QAction *stop = menu->addAction(tr("Stop"));
    stop->setEnabled(introPlaying());
    connect(stop, &QAction::triggered, this, &MainWindow::stopIntro);
    menu->addSeparator();
    connect(menu->addAction(tr("Make and change...")), &QAction::triggered, this, &MainWindow::introWindowRequested);
    m_workspace->addSectionPlacementMenu(menu->addMenu(tr("Where the window lives")), QStringLiteral("intro"));
    return menu;
}

void MainWindow::fillIntroSubmenu(QMenu *menu)
{
    menu->clear();
    for (int i = 0; i < m_introItems.size(); ++i)
        connect(menu->addAction(tr("Play: %1").arg(m_introItems[i].name)), &QAction::triggered, this,
                [this, i] { playIntroAt(i); });
    if (introPlaying())
        connect(menu->addAction(tr("Stop")), &QAction::triggered, this, &MainWindow::stopIntro);
    menu->addSeparator();
    connect(menu->addAction(tr("Make and change...")), &QAction::triggered, this, &MainWindow::introWindowRequested);
}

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
        check(tr("Ticker on air"), m_overlays->ticker().visible, [this](bool on) { m_graphics->tickerWindow()->setOnAir(on); });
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
    if (m_replayWindow) {
        plain(tr("Replay..."), [this] { openToolWindow(m_replayWindow); });
        plain(tr("Draw on the replay..."), [this] { m_replayWindow->drawOnReplay(); });
    }
    if (m_playlist)
        plain(tr("Playlist..."), [this] { openToolWindow(m_playlist); });
    QMenu *intros = menu->addMenu(tr("Intro / Outro"));
    connect(intros, &QMenu::aboutToShow, this, [this, intros] { fillIntroSubmenu(intros); });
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
    plain(tr("Macros..."), [this] { runCommand(QStringLiteral("macrosWindow")); });
    if (m_donations)
        plain(tr("Donations..."), [this] { openToolWindow(m_donations); });
    if (m_graphics->gfxWindow())
        plain(tr("All GFX off"), [this] { m_graphics->gfxWindow()->allOff(); })->setEnabled(m_graphics->gfxWindow()->anyOnAir());
    plain(tr("Logo / Overlays"), [this] { openToolWindow(m_overlays->dialog()); });
    return menu;
}

void MainWindow::buildCommandMenu(const QPoint &at)
{
    commandMenu()->popup(at);
}

void MainWindow::showIntroMenu(const QPoint &at)
{
    introMenu()->popup(at);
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

void MainWindow::showDirectorMode(int mode)
{
    auto *onOff = findChild<QPushButton *>(QStringLiteral("directorOnOff"));
    if (!onOff)
        return;
    const QSignalBlocker block(onOff);
    onOff->setChecked(mode != DirectorWindow::Off);
    onOff->setText(mode == DirectorWindow::Off           ? tr("AI Director: off")
                       : mode == DirectorWindow::Suggest ? tr("AI Director: Preview")
                                                         : tr("AI Director: on air"));
    onOff->setStyleSheet(mode == DirectorWindow::Off
                             ? QString()
                             : QStringLiteral("QPushButton { background: %1; color: black; font-weight: 600; }")
                                   .arg((mode == DirectorWindow::Suggest ? kDirectorPreview : kDirectorOnAir).name()));
}

bool MainWindow::introPlaying() const
{
    return m_soundDesk->introPlaying();
}

void MainWindow::onIntroStateChanged(bool playing)
{
    if (m_introKey)
        m_introKey->setStyleSheet(
            playing ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;") : QString());
    if (playing)
        return;
    if (const QString clip = m_soundDesk->introClipId(); !clip.isEmpty())
        m_hub->stopVideo(clip);
    m_playingIntro = -1;
    if (m_introWindow)
        m_introWindow->setPlayingIndex(-1);
    m_soundDesk->setIntroState(false, false, QString());
    m_sceneState->refreshInputs();
    const int action = std::exchange(m_afterIntroAction, 0);
    runAfterIntro(action);
}
