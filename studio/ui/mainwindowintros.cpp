// Intros over Program: playing one from the list, the Breaking news card,
// the intros menu of the intro key and the on-air command menu.
#include "studio/ui/mainwindow.h"

#include "studio/audience/donationswindow.h"
#include "studio/engine/enginehooks.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/introitem.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/effectpackswindow.h"
#include "studio/ui/gfxwindow.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr int kIntroMessageMs = 8000;
constexpr int kBreakingNewsKind = 33;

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

void MainWindow::buildContentKeys(QGridLayout *grid)
{
    auto key = [this, grid](const QString &text, const char *name, const QString &tip, int row, int column, int span,
                            int height) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(height);
        grid->addWidget(b, row, column, 1, span);
        return b;
    };
    connect(key(tr("Effect packs"), "effectPacksKey",
                tr("JORV effect packs (.jvpxf) and JORV Marketplace: put a ready colour and green screen on the scene "
                   "in Preview"),
                15, 0, 1, 34),
            &QPushButton::clicked, this, [this] { openToolWindow(effectPacksWindow()); });
    connect(key(tr("JORV Marketplace"), "marketplaceKey",
                tr("The shop of effect packs, the same as in JORV Editor; what you get there is in Effect packs"), 15,
                1, 1, 34),
            &QPushButton::clicked, this, [this] {
                QString why;
                if (!openMarketplace(&why))
                    tellContent(false, tr("JORV Marketplace"), why);
            });
    QPushButton *breaking =
        key(tr("BREAKING"), "breakingKey",
            tr("Puts the Breaking news card on air at once; press again to open onto the live picture. To change its "
               "words, colours, logo or music, make a Breaking news intro in Intro / Outro."),
            18, 0, 2, 40);
    breaking->setStyleSheet(QStringLiteral(
        "QPushButton#breakingKey{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #e0323c,stop:1 "
        "#a8121c);color:white;font-weight:800;letter-spacing:2px;border:1px solid "
        "#ff6a70;border-radius:3px;}QPushButton#breakingKey:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:"
        "0 #f04650,stop:1 #b81822);}QPushButton#breakingKey:pressed{background:#8e0f18;}"));
    connect(breaking, &QPushButton::clicked, this, &MainWindow::pressBreakingNews);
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

void MainWindow::fillIntroSubmenu(QMenu *menu)
{
    menu->clear();
    for (int i = 0; i < m_introItems.size(); ++i)
        connect(menu->addAction(tr("Play: %1").arg(m_introItems[i].name)), &QAction::triggered, this,
                [this, i] { playIntroAt(i); });
    if (m_introPlaying)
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
    if (m_tickerWindow) {
        check(tr("Ticker on air"), m_ticker.visible, [this](bool on) { m_tickerWindow->setOnAir(on); });
        plain(tr("Ticker settings..."), [this] { openToolWindow(m_tickerWindow); });
    }
    if (m_titlesWindow) {
        TitlesWindow *t = m_titlesWindow;
        check(tr("Title on air"), t->titleSource().visible, [t](bool on) { t->setTitleOnAir(on); });
        check(tr("News strap on air"), t->strapSource().visible, [t](bool on) { t->setStrapOnAir(on); });
        check(tr("QR code on air"), t->qrSource().visible, [t](bool on) { t->setQrOnAir(on); });
        check(tr("Clock in the news strap"), t->strapClock(), [t](bool on) { t->setStrapClock(on); });
        check(tr("Date in the news strap"), t->strapDate(), [t](bool on) { t->setStrapDate(on); });
        plain(tr("Titles..."), [this] { openToolWindow(m_titlesWindow); });
    }
    menu->addSeparator();
    auto clockChanged = [this] {
        saveSettings();
        rebuildOverlay();
        if (m_liveWindow)
            m_liveWindow->setSettings(m_settings);
    };
    check(tr("Clock on air"), m_settings.clockOnAir, [this, clockChanged](bool on) {
        m_settings.clockOnAir = on;
        clockChanged();
    });
    check(tr("Date on the clock"), m_settings.clockDate, [this, clockChanged](bool on) {
        m_settings.clockDate = on;
        clockChanged();
    })->setEnabled(m_settings.clockOnAir);
    menu->addSeparator();
    QMenu *intros = menu->addMenu(tr("Intro / Outro"));
    connect(intros, &QMenu::aboutToShow, this, [this, intros] { fillIntroSubmenu(intros); });
    menu->addSeparator();
    if (m_gfxWindow)
        plain(tr("GFX..."), [this] { openToolWindow(m_gfxWindow); });
    if (m_donations)
        plain(tr("Donations..."), [this] { openToolWindow(m_donations); });
    if (m_gfxWindow)
        plain(tr("All GFX off"), [this] { m_gfxWindow->allOff(); })->setEnabled(m_gfxWindow->anyOnAir());
    plain(tr("Logo / Overlays"), [this] { openToolWindow(m_overlaysDialog); });
    return menu;
}
