/*
 * Plays intros through the engine, with the film of a video intro run by the capture hub, and
 * carries out the chosen action afterwards. playIntro prepares the film, the host's state and the
 * key before it calls the engine. Stopping only asks the engine; onIntroStateChanged(false) then
 * does all the clearing and runs the after-intro action, so it must be called when an intro ends.
 * The list comes from the intro window if one is attached, else from a list held here. The playing
 * index, the pending action and the host's clip id tie the start to the end.
 */
#include "studio/ui/graphics/introsarea.h"

#include "common/logevent.h"
#include "studio/engine/enginehooks.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/introwindow.h"
#include "studio/sources/capturehub.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

constexpr int kIntroMessageMs = 8000;
// The style number by which pressBreakingNews finds its card in the list, also given to the
// built-in card.
constexpr int kBreakingNewsKind = 33;
constexpr int kAfterIntroFadeMs = 1000;
// How often a video intro's film is asked whether it still gives pictures.
constexpr int kClipWatchMs = 250;
// The hub's id of an intro's film: the stingers' kind of input.
const QLatin1String kClipPrefix("stinger:");

// What each after-intro action does, by its number (0 stays on the same scene).
const QList<std::function<bool(const IntrosArea::Host &)>> &afterIntroTakes()
{
    using Host = IntrosArea::Host;
    // The position is the action number kept in IntroItem::after, so new actions go at the end.
    // Number 2 calls takeWithTransition(0, 1000) and 5 calls playStinger(1). The null at 0 must
    // never be called.
    static const QList<std::function<bool(const Host &)>> takes = {
        nullptr,
        [](const Host &h) { return h.cutToProgram(); },
        [](const Host &h) { return h.takeWithTransition(0, kAfterIntroFadeMs); },
        [](const Host &h) { return h.takeWithTransition(1, kAfterIntroFadeMs); },
        [](const Host &h) { return h.playStinger(0); },
        [](const Host &h) { return h.playStinger(1); },
    };
    return takes;
}

} // namespace

IntrosArea::IntrosArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    m_clipWatch = new QTimer(this);
    m_clipWatch->setInterval(kClipWatchMs);
    connect(m_clipWatch, &QTimer::timeout, this, &IntrosArea::watchIntroClip);
}

// The window may be null, and the list held here is then used; the key may be null too.
void IntrosArea::attachWindow(IntroWindow *window, QPushButton *key)
{
    m_introWindow = window;
    m_introKey = key;
    if (!window)
        return;
    connect(window, &IntroWindow::playRequested, this, &IntrosArea::playIntroAt);
    connect(window, &IntroWindow::stopRequested, this, &IntrosArea::stopIntro);
    connect(window, &IntroWindow::changed, this, [this] {
        m_host.refreshInputs();
        emit introItemsChanged();
    });
}

const QList<IntroItem> &IntrosArea::introItems() const
{
    return m_introWindow ? m_introWindow->items() : m_introItems;
}

void IntrosArea::setIntroItems(const QList<IntroItem> &items)
{
    // With a window attached its list is the one in use, and m_introItems is not updated.
    if (m_introWindow) {
        m_introWindow->setItems(items); // its save tells the calendar
        return;
    }
    m_introItems = items;
    emit introItemsChanged();
}

QString IntrosArea::clipOf(const IntroItem &item)
{
    // No media gives an empty id rather than a bare "stinger:", so callers can test for a film
    // with isEmpty.
    return item.media.isEmpty() ? QString() : QString(kClipPrefix + item.media);
}

QSet<QString> IntrosArea::introClips() const
{
    // A set, so a film shared by two intros is listed once.
    QSet<QString> clips;
    for (const IntroItem &item : introItems())
        if (item.style == IntroPlay::kVideoKind && !item.media.isEmpty())
            clips.insert(clipOf(item));
    return clips;
}

IntroPlay IntrosArea::playOf(const IntroItem &item)
{
    return IntroPlay::fromItem(item);
}

IntroItem IntrosArea::defaultIntroItem()
{
    IntroItem item;
    item.name = IntroWindow::animationName(kBreakingNewsKind);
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

void IntrosArea::playIntroAt(int index)
{
    const QList<IntroItem> &items = introItems();
    // Menu entries keep an index, and the list may have become shorter since; such an index is
    // ignored.
    if (index >= 0 && index < items.size())
        playIntro(items[index], index);
}

void IntrosArea::playIntro(const IntroItem &item, int index)
{
    // Cleared for every intro; pressBreakingNews sets it again after this call.
    m_breakingNews = false;
    auto play = std::make_shared<IntroPlay>(playOf(item));
    const QString clip = clipOf(item);
    if (item.style == IntroPlay::kVideoKind) {
        // Both refusals return before the host, the hub or the engine is told anything, so an
        // intro already playing goes on.
        if (clip.isEmpty()) {
            m_host.showStatus(tr("Choose a video file for this intro first."), kIntroMessageMs);
            emit introWindowRequested(); // where the file is chosen
            return;
        }
        const qint64 duration = m_services.hub->videoDuration(clip);
        if (duration <= 0) {
            m_host.showStatus(tr("The video of this intro is not ready yet."), kIntroMessageMs);
            return;
        }
        // A video intro lasts as long as its clip.
        play->length = int(std::min<qint64>(duration, std::numeric_limits<int>::max()));
    }
    // Must come before setIntroState, which hands the host the new clip; after that the id of the
    // old film would be lost and it could not be stopped.
    if (const QString playing = m_host.introClipId(); !playing.isEmpty() && playing != clip)
        m_services.hub->stopVideo(playing);
    play->clipId = clip;
    m_afterIntroAction = item.after;
    m_host.setIntroState(true, item.quiet, clip);
    // Lit from the press, as the playing flag is: the engine's word comes a tick later.
    lightIntroKey(true);
    if (!clip.isEmpty()) {
        // The check above leaves this same clip alone, so a replay stops it here before playing it
        // again.
        m_services.hub->stopVideo(clip);
        m_services.hub->playVideo(clip);
    }
    m_playingIntro = index;
    m_host.refreshInputs();
    m_services.engine->playIntro(play);
    // The else matters when a video intro is replaced by a drawn one, as the watch would still be
    // running.
    if (item.style == IntroPlay::kVideoKind)
        m_clipWatch->start();
    else
        m_clipWatch->stop();
    if (m_introWindow)
        m_introWindow->setPlayingIndex(index);
}

void IntrosArea::watchIntroClip()
{
    const QString clip = m_host.introClipId();
    const VideoPlayState state = clip.isEmpty() || !m_services.hub ? VideoPlayState() : m_services.hub->videoState(clip);
    // Whole means the film reached its end, which is no failure. Any other end means it broke off,
    // and the intro is stopped rather than left without pictures.
    if (state.end == VideoEnd::None || state.end == VideoEnd::Whole)
        return;
    // Stopped first, so the next tick cannot log the same failure again.
    m_clipWatch->stop();
    logEvent(LogLevel::Warning, QStringLiteral("studio"),
             tr("The film of the intro, %1, gave out before its end; the intro ended there.")
                 .arg(clip.mid(kClipPrefix.size())));
    stopIntro();
}

void IntrosArea::pressBreakingNews()
{
    // The flag alone is not enough, as it stays set after the card ends. While another intro
    // plays, a press replaces it with the card instead of stopping it.
    if (introPlaying() && m_breakingNews) {
        m_services.engine->stopIntro();
        return;
    }
    const QList<IntroItem> &items = introItems();
    const auto card =
        std::find_if(items.cbegin(), items.cend(), [](const IntroItem &i) { return i.style == kBreakingNewsKind; });
    // The first card of this kind wins. Its index lets the window mark it; the built-in card below
    // has no row, hence -1.
    if (card != items.cend())
        playIntro(*card, int(card - items.cbegin()));
    else
        playIntro(defaultIntroItem(), -1);
    // Must follow playIntro, which clears it; otherwise a second press would start the card again
    // instead of stopping it.
    m_breakingNews = true;
}

void IntrosArea::stopIntro()
{
    // Flags, film and key are left as they are here; onIntroStateChanged(false) resets them.
    m_services.engine->stopIntro();
}

QMenu *IntrosArea::introMenu()
{
    auto *menu = new QMenu(m_services.window);
    // Each call builds a new menu that deletes itself on closing, so callers must not keep the
    // pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<IntroItem> &items = introItems();
    for (int i = 0; i < items.size(); ++i) {
        QAction *play = menu->addAction(tr("Play: %1").arg(items[i].name));
        // The built-in card plays with index -1 and so ticks no entry.
        if (introPlaying() && i == m_playingIntro) {
            play->setCheckable(true);
            play->setChecked(true);
        }
        connect(play, &QAction::triggered, this, [this, i] { playIntroAt(i); });
    }
    if (items.isEmpty())
        menu->addAction(tr("No intros yet"))->setEnabled(false);
    QAction *stop = menu->addAction(tr("Stop"));
    stop->setEnabled(introPlaying());
    connect(stop, &QAction::triggered, this, &IntrosArea::stopIntro);
    menu->addSeparator();
    connect(menu->addAction(tr("Make and change...")), &QAction::triggered, this, &IntrosArea::introWindowRequested);
    m_host.addPlacementMenu(menu->addMenu(tr("Where the window lives")));
    return menu;
}

void IntrosArea::fillIntroSubmenu(QMenu *menu)
{
    // The same menu can be filled again; without this its entries would pile up.
    menu->clear();
    const QList<IntroItem> &items = introItems();
    for (int i = 0; i < items.size(); ++i)
        connect(menu->addAction(tr("Play: %1").arg(items[i].name)), &QAction::triggered, this,
                [this, i] { playIntroAt(i); });
    if (introPlaying())
        connect(menu->addAction(tr("Stop")), &QAction::triggered, this, &IntrosArea::stopIntro);
    menu->addSeparator();
    connect(menu->addAction(tr("Make and change...")), &QAction::triggered, this, &IntrosArea::introWindowRequested);
}

void IntrosArea::showIntroMenu(const QPoint &at)
{
    introMenu()->popup(at);
}

bool IntrosArea::introPlaying() const
{
    return m_host.introPlaying();
}

void IntrosArea::lightIntroKey(bool playing)
{
    if (m_introKey)
        m_introKey->setStyleSheet(
            playing ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;") : QString());
}

void IntrosArea::onIntroStateChanged(bool playing)
{
    lightIntroKey(playing);
    if (playing)
        return;
    m_clipWatch->stop();
    // Read before setIntroState below empties the host's clip id.
    if (const QString clip = m_host.introClipId(); !clip.isEmpty())
        m_services.hub->stopVideo(clip);
    m_playingIntro = -1;
    if (m_introWindow)
        m_introWindow->setPlayingIndex(-1);
    m_host.setIntroState(false, false, QString());
    m_host.refreshInputs();
    // Runs last, when the intro's state is already cleared. The exchange sets the action to 0
    // first, so a second end report does not repeat it. A stopped intro and a finished one are
    // treated alike.
    runAfterIntro(std::exchange(m_afterIntroAction, 0));
}

QString IntrosArea::afterIntroText(int action)
{
    return IntroWindow::afterText(action);
}

void IntrosArea::runAfterIntro(int action)
{
    const Scene *preview = m_host.selectedScene();
    const Scene *program = m_host.programScene();
    // Nothing is taken if no scene is selected, if it is already on program, or if a take is
    // running. Having no program scene does not prevent the take.
    if (action == 0 || !preview || (program && program->id == preview->id) || m_host.takeRunning())
        return;
    const auto &takes = afterIntroTakes();
    // Numbers 1 to 5 have a function; the check keeps a stored number outside that range from
    // reading past the list.
    if (action > 0 && action < takes.size())
        takes[action](m_host);
    logEvent(LogLevel::Info, QStringLiteral("studio"), tr("After the intro: %1").arg(afterIntroText(action)));
}
