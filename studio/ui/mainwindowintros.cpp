// Intros over Program: playing one from the list, the Breaking news card
// and the intros menu of the intro key.
#include "studio/ui/mainwindow.h"

#include "studio/engine/enginehooks.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/introitem.h"
#include "studio/sources/capturehub.h"

#include <QMenu>

namespace {

constexpr int kIntroMessageMs = 8000;
constexpr int kBreakingNewsKind = 33;

} // namespace

IntroItem MainWindow::defaultIntroItem()
{
    IntroItem item;
    item.name = tr("Breaking news");
    item.style = kBreakingNewsKind;
    item.title = tr("BREAKING NEWS");
    item.bg = QColor(0xB0, 0x10, 0x18);
    item.bg2 = QColor(0x30, 0x06, 0x0A);
    item.accent = Qt::white;
    return item;
}

void MainWindow::setIntroItems(const QList<IntroItem> &items)
{
    m_introItems = items;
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
    if (!m_introClipId.isEmpty() && m_introClipId != clip)
        m_hub->stopVideo(m_introClipId);
    play->captureId = clip;
    m_afterIntroAction = item.after;
    setIntroState(true, item.quiet, clip);
    if (!clip.isEmpty()) {
        m_hub->stopVideo(clip);
        m_hub->playVideo(clip);
    }
    m_playingIntro = index;
    refreshInputs();
    m_engine->playIntro(play);
}

void MainWindow::pressBreakingNews()
{
    if (m_introPlaying && m_breakingNews) {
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
        if (m_introPlaying && i == m_playingIntro) {
            play->setCheckable(true);
            play->setChecked(true);
        }
        connect(play, &QAction::triggered, this, [this, i] { playIntroAt(i); });
    }
    if (m_introItems.isEmpty())
        menu->addAction(tr("No intros yet"))->setEnabled(false);
    QAction *stop = menu->addAction(tr("Stop"));
    stop->setEnabled(m_introPlaying);
    connect(stop, &QAction::triggered, this, &MainWindow::stopIntro);
    menu->addSeparator();
    connect(menu->addAction(tr("Make and change...")), &QAction::triggered, this, &MainWindow::introWindowRequested);
    addSectionPlacementMenu(menu->addMenu(tr("Where the window lives")), QStringLiteral("intro"));
    return menu;
}
