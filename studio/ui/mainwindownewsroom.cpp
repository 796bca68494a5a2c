// The newsroom section of the control panel (its keys, the newsroom, the MOS
// link and the prompter) and what the newsroom window asks of the studio: a
// story on air, its media held or stopped, breaking headlines, and texts,
// names and videos chosen for the strap, the ticker, the titles and the playout.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/newsroom/prompter.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/contentarea.h"
#include "studio/ui/camerasarea.h"
#include "studio/ui/effectpackswindow.h"
#include "studio/ui/graphicsarea.h"
#include "studio/ui/introsarea.h"
#include "studio/ui/playoutwindow.h"
#include "studio/ui/studio3darea.h"
#include "studio/ui/remotearea.h"
#include "studio/ui/virtualcamerawindow.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

constexpr int kStrapHeadlines = 8;
constexpr int kShortMessageMs = 5000;
constexpr int kVideosMessageMs = 6000;
constexpr int kNoticeMs = 15000;
constexpr int kKeyHeight = 34;
constexpr int kBreakingKeyHeight = 40;

// The headline first, without its other copies, at most eight.
QStringList headlineFirst(QStringList headlines, const QString &headline)
{
    headlines.removeAll(headline);
    headlines.prepend(headline);
    return headlines.mid(0, kStrapHeadlines);
}

} // namespace

void MainWindow::buildNewsroom(QGridLayout *grid)
{
    m_newsroom = new Newsroom(m_database, this);
    m_mosServer = new MosServer(m_newsroom, this);
    // A top-level window of its own, gone soon after the studio.
    auto *prompter = new Prompter(m_newsroom);
    connect(this, &QObject::destroyed, prompter, &QObject::deleteLater);
    m_newsroomWindow = new NewsroomWindow(m_newsroom, m_mosServer, prompter, this);
    wireNewsroomWindow();
    m_remote->setNewsroomRemote({[this](const QString &by, const QString &action, const QJsonObject &request) {
                                     return m_newsroom->handleAction(by, action, request);
                                 },
                                 [this](const QString &station) { return m_newsroom->remoteState(station); }});
    connect(m_newsroom, &Newsroom::notice, this, [this](const QString &text) {
        showStatus(text, kNoticeMs);
        logEvent(LogLevel::Info, QStringLiteral("newsroom"), text);
    });
    if (m_newsroom->mosOn()) {
        QString why;
        if (!m_mosServer->start(m_newsroom->mosId(), m_newsroom->mosPort(), &why))
            logEvent(LogLevel::Error, QStringLiteral("newsroom"),
                     QStringLiteral("The MOS ports could not be opened: %1").arg(why));
    }

    auto key = [this, grid](const QString &text, const char *name, const QString &tip, int row, int column, int span,
                            int height, std::function<void()> click) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(height);
        grid->addWidget(b, row, column, 1, span);
        connect(b, &QPushButton::clicked, this, std::move(click));
        return b;
    };
    key(tr("Newsroom"), "newsroomKey",
        tr("Rundowns of stories, scripts and their approval, journalists, headlines, the video archive, the prompter "
           "and MOS"),
        13, 1, 1, kKeyHeight, [this] { openToolWindow(m_newsroomWindow); });
    // The camera window is made after the control panel: looked up at the click.
    key(tr("Virtual camera"), "vcamKey",
        tr("Zoom in and out, aim and move smoothly between shots of a virtual set or green screen scene"), 14, 0, 1,
        kKeyHeight, [this] { openToolWindow(m_cameras->virtualCameraWindow()); });
    key(tr("3D studio"), "studio3DKey",
        tr("A real 3D studio: its cameras, screens that show a scene, and the people from green screen standing in it"),
        14, 1, 1, kKeyHeight, [this] { m_studio3DArea->openStudio3DWindow(); });
    key(tr("Effect packs"), "effectPacksKey",
        tr("JORV effect packs (.jvpxf) and JORV Marketplace: put a ready colour and green screen on the scene in "
           "Preview"),
        15, 0, 1, kKeyHeight, [this] { openToolWindow(m_content->effectPacksWindow()); });
    key(tr("JORV Marketplace"), "marketplaceKey",
        tr("The shop of effect packs, the same as in JORV Editor; what you get there is in Effect packs"), 15, 1, 1,
        kKeyHeight, [this] {
            EffectPacksWindow *packs = m_content->effectPacksWindow();
            QString why;
            if (packs->openMarketplace && !packs->openMarketplace(&why))
                m_content->tellContent(false, tr("JORV Marketplace"), why);
        });
    QPushButton *breaking =
        key(tr("BREAKING"), "breakingKey",
            tr("Puts the Breaking news card on air at once; press again to open onto the live picture. To change its "
               "words, colours, logo or music, make a Breaking news intro in Intro / Outro."),
            18, 0, 2, kBreakingKeyHeight, [this] { m_intros->pressBreakingNews(); });
    breaking->setStyleSheet(QStringLiteral(
        "QPushButton#breakingKey{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #e0323c,stop:1 "
        "#a8121c);color:white;font-weight:800;letter-spacing:2px;border:1px solid "
        "#ff6a70;border-radius:3px;}QPushButton#breakingKey:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:"
        "0 #f04650,stop:1 #b81822);}QPushButton#breakingKey:pressed{background:#8e0f18;}"));
}

void MainWindow::wireNewsroomWindow()
{
    NewsroomWindow *w = m_newsroomWindow;
    w->sceneNames = [this] {
        QStringList names;
        names.reserve(m_sceneState->scenes().size());
        for (const Scene &scene : m_sceneState->scenes())
            names.append(scene.name);
        return names;
    };
    w->storyOnAir = [this](const News::Story &story) {
        NewsStory s;
        s.lowerName = story.lowerName;
        s.lowerTitle = story.lowerTitle;
        s.headline = story.headline;
        s.scene = story.scene;
        s.slug = story.slug;
        onStoryOnAir(s);
    };
    w->breakingNews = [this](const QString &headline, bool strapOnAir, bool toTicker) {
        onBreakingNews(headline, strapOnAir, toTicker);
    };
    w->headlinesChosen = [this](const QStringList &headlines) { onHeadlinesChosen(headlines); };
    w->tickerTextChosen = [this](const QString &text) { onTickerTextChosen(text); };
    w->videosChosen = [this](const QStringList &files) { onVideosChosen(files); };
    w->lowerThirdChosen = [this](const QString &name, const QString &title) { onLowerThirdChosen(name, title); };
    w->pageAddress = [this] { return newsroomPageAddress(); };
    w->transport = [this](NewsroomWindow::Transport t) {
        onStoryTransport(t == NewsroomWindow::Transport::Hold       ? StoryTransport::Hold
                             : t == NewsroomWindow::Transport::GoOn ? StoryTransport::GoOn
                                                                    : StoryTransport::Stop);
    };
}

QString MainWindow::newsroomPageOf(bool listening, const QStringList &addresses)
{
    return listening && !addresses.isEmpty() ? addresses.first() + QStringLiteral("/newsroom") : QString();
}

QString MainWindow::newsroomPageAddress() const
{
    // The control window has no web remote of its own yet: no page to offer.
    return newsroomPageOf(false, {});
}

void MainWindow::onStoryOnAir(const NewsStory &story)
{
    if (m_graphics->titlesWindow()) {
        if (!story.lowerName.trimmed().isEmpty())
            m_graphics->titlesWindow()->setPerson(story.lowerName, story.lowerTitle);
        if (const QString headline = story.headline.trimmed(); !headline.isEmpty())
            m_graphics->titlesWindow()->setStrapText(QString(),
                                                     headlineFirst(m_graphics->titlesWindow()->headlines(), headline));
    }
    if (!story.scene.isEmpty())
        for (int row = 0; row < m_sceneState->scenes().size(); ++row)
            if (m_sceneState->scenes()[row].name == story.scene) {
                m_sceneState->selectRow(row);
                break;
            }
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QStringLiteral("Story on air: %1").arg(story.slug));
}

void MainWindow::onStoryTransport(StoryTransport transport)
{
    const Scene *program = m_sceneState->programScene();
    if (!program)
        return;
    for (const Source &s : program->sources) {
        if (!s.visible || (s.kind != int(SourceKind::VideoFile) && s.kind != int(SourceKind::SoundFile)))
            continue;
        const QString id = sourceCaptureId(s);
        if (transport == StoryTransport::Hold)
            m_hub->pauseVideo(id);
        else if (transport == StoryTransport::GoOn)
            m_hub->playVideo(id);
        else
            m_hub->stopVideo(id);
    }
    const char *text = transport == StoryTransport::Hold ? "Story held"
        : transport == StoryTransport::GoOn              ? "Story goes on"
                                                         : "Story stopped";
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QLatin1String(text));
}

void MainWindow::onBreakingNews(const QString &headline, bool strapOnAir, bool toTicker)
{
    if (m_graphics->titlesWindow()) {
        m_graphics->titlesWindow()->setStrapText(tr("BREAKING NEWS"),
                                                 headlineFirst(m_graphics->titlesWindow()->headlines(), headline));
        if (strapOnAir && !m_graphics->titlesWindow()->strapSource().visible)
            m_graphics->titlesWindow()->setStrapOnAir(true);
    }
    if (toTicker && m_graphics->tickerWindow())
        m_graphics->tickerWindow()->setText(headline);
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QStringLiteral("Breaking news: %1").arg(headline));
}

void MainWindow::onHeadlinesChosen(const QStringList &headlines)
{
    if (m_graphics->titlesWindow())
        m_graphics->titlesWindow()->setStrapText(QString(), headlines);
    showStatus(tr("The news strap has new headlines."), kShortMessageMs);
}

void MainWindow::onTickerTextChosen(const QString &text)
{
    if (m_graphics->tickerWindow())
        m_graphics->tickerWindow()->setText(text);
    showStatus(tr("The ticker has new text."), kShortMessageMs);
}

void MainWindow::onVideosChosen(const QStringList &files)
{
    if (m_playoutWindow)
        m_playoutWindow->addClips(files, -1);
    showStatus(tr("Videos added to the Playout rundown: %1").arg(files.size()), kVideosMessageMs);
}

void MainWindow::onLowerThirdChosen(const QString &name, const QString &title)
{
    if (m_graphics->titlesWindow())
        m_graphics->titlesWindow()->setPerson(name, title);
    showStatus(tr("Name title ready in Titles: %1").arg(name), kShortMessageMs);
}
