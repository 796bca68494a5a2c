// The newsroom, its MOS link and prompter, and what the newsroom window asks
// of the studio: a story on air, its media held or stopped, breaking headlines,
// and texts, names and videos chosen for the strap, the ticker, the titles and
// the playout.
#include "studio/ui/links/newsroomlinkarea.h"

#include "common/logevent.h"
#include "studio/control/remoteserver.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/scene.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/newsroom/prompter.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/playoutwindow.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

// Counts the new headline as well, so at most seven earlier ones stay behind it.
constexpr int kStrapHeadlines = 8;
constexpr int kShortMessageMs = 5000;
constexpr int kVideosMessageMs = 6000;
constexpr int kNoticeMs = 15000;
constexpr int kKeyHeight = 34;
constexpr int kBreakingKeyHeight = 40;

// The headline first, without its other copies, at most eight.
QStringList headlineFirst(QStringList headlines, const QString &headline)
{
    // Removing before prepending moves a known headline up instead of doubling it: A, B, C with B
    // gives B, A, C. With eight others already there, the new one goes first and the last drops
    // out. Only exact matches count as copies.
    headlines.removeAll(headline);
    headlines.prepend(headline);
    return headlines.mid(0, kStrapHeadlines);
}

} // namespace

NewsroomLinkArea::NewsroomLinkArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// The newsroom comes first because the MOS server, the prompter and the window are all built on
// it. The window's callbacks are wired before the MOS link starts.
void NewsroomLinkArea::buildNewsroom()
{
    m_newsroom = new Newsroom(m_services.database, m_services.window);
    m_mosServer = new MosServer(m_newsroom, m_services.window);
    // A top-level window of its own, gone soon after the studio.
    auto *prompter = new Prompter(m_newsroom);
    // Ties the prompter's life to the studio window; deleteLater leaves the actual deletion to the
    // event loop.
    connect(m_services.window, &QObject::destroyed, prompter, &QObject::deleteLater);
    m_newsroomWindow = new NewsroomWindow(m_newsroom, m_mosServer, prompter, m_services.window);
    wireNewsroomWindow();
    connect(m_newsroom, &Newsroom::notice, this, [this](const QString &text) {
        m_host.showStatus(text, kNoticeMs);
        logEvent(LogLevel::Info, QStringLiteral("newsroom"), text);
    });
    // A failed start is only logged with its reason, and the newsroom goes on without the MOS
    // link.
    if (m_newsroom->mosOn()) {
        QString why;
        if (!m_mosServer->start(m_newsroom->mosId(), m_newsroom->mosPort(), &why))
            logEvent(LogLevel::Error, QStringLiteral("newsroom"),
                     QStringLiteral("The MOS ports could not be opened: %1").arg(why));
    }
}

void NewsroomLinkArea::saveNewsroom()
{
    // Does nothing when called before buildNewsroom.
    if (m_newsroom)
        m_newsroom->save();
}

// Hands the window its callbacks, so that it reaches the studio only through this object. They
// capture this and ask the host at the moment of the call, so scene names and the page address are
// current each time.
void NewsroomLinkArea::wireNewsroomWindow()
{
    NewsroomWindow *w = m_newsroomWindow;
    w->sceneNames = [this] {
        QStringList names;
        names.reserve(m_host.scenes().size());
        for (const Scene &scene : m_host.scenes())
            names.append(scene.name);
        return names;
    };
    // Copies just the fields onStoryOnAir needs, which keeps that method free of the newsroom's
    // own story type.
    w->storyToAir = [this](const News::Story &story) {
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
    w->strapHeadlines = [this](const QStringList &headlines) { onHeadlinesChosen(headlines); };
    w->tickerText = [this](const QString &text) { onTickerTextChosen(text); };
    w->videosToPlayout = [this](const QStringList &files) { onVideosChosen(files); };
    w->nameTitle = [this](const QString &name, const QString &title) { onLowerThirdChosen(name, title); };
    w->journalistsAddress = [this] { return newsroomPageAddress(); };
    // Whatever is neither Hold nor Go becomes Stop, so a value added to the window's enum would
    // stop the media until it is mapped here.
    w->transport = [this](NewsroomWindow::Transport t) {
        onStoryTransport(t == NewsroomWindow::Transport::Hold       ? StoryTransport::Hold
                             : t == NewsroomWindow::Transport::Go   ? StoryTransport::GoOn
                                                                    : StoryTransport::Stop);
    };
}

// Works on plain values, so it can be tried without a running server. The first address wins; the
// result is empty when nothing listens or no address is known.
QString NewsroomLinkArea::newsroomPageOf(bool listening, const QStringList &addresses)
{
    return listening && !addresses.isEmpty() ? addresses.first() + QStringLiteral("/newsroom") : QString();
}

QString NewsroomLinkArea::newsroomPageAddress() const
{
    // Both the host's callback and the server it returns may be absent; either case counts as not
    // listening, and the addresses are then not asked for.
    const RemoteServer *remote = m_host.webRemote ? m_host.webRemote() : nullptr;
    const bool listening = remote && remote->isListening();
    return newsroomPageOf(listening, listening ? remote->addresses() : QStringList());
}

// Fills the titles, selects the story's scene and logs the slug. Each part is skipped on its own
// when the story leaves it blank, so a story without a name keeps the person already in the
// titles.
void NewsroomLinkArea::onStoryOnAir(const NewsStory &story)
{
    if (m_host.titlesWindow()) {
        if (!story.lowerName.trimmed().isEmpty())
            m_host.titlesWindow()->setPerson(story.lowerName, story.lowerTitle);
        // Trimmed first, so that stray spaces do not make a second copy of a headline the strap
        // already has.
        if (const QString headline = story.headline.trimmed(); !headline.isEmpty())
            m_host.titlesWindow()->setStrapText(QString(),
                                                     headlineFirst(m_host.titlesWindow()->headlines(), headline));
    }
    // Scenes are matched by exact name and the first match wins: of two scenes with one name, the
    // upper row is selected. An unknown name leaves the selection alone.
    if (!story.scene.isEmpty())
        for (int row = 0; row < m_host.scenes().size(); ++row)
            if (m_host.scenes()[row].name == story.scene) {
                m_host.selectRow(row);
                break;
            }
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QStringLiteral("Story on air: %1").arg(story.slug));
}

// Acts on the visible video and sound files of the scene on Program. With a visible film, a hidden
// sound and a camera there, only the film is held. Without a program scene nothing happens and
// nothing is logged.
void NewsroomLinkArea::onStoryTransport(StoryTransport transport)
{
    const Scene *program = m_host.programScene();
    if (!program)
        return;
    for (const Source &s : program->sources) {
        if (!s.visible || (s.kind != int(SourceKind::VideoFile) && s.kind != int(SourceKind::SoundFile)))
            continue;
        // The hub knows a running file by this id, not by the source's database id.
        const QString id = sourceCaptureId(s);
        if (transport == StoryTransport::Hold)
            m_services.hub->pauseVideo(id);
        else if (transport == StoryTransport::GoOn)
            m_services.hub->playVideo(id);
        else
            m_services.hub->stopVideo(id);
    }
    const char *text = transport == StoryTransport::Hold ? "Story held"
        : transport == StoryTransport::GoOn              ? "Story goes on"
                                                         : "Story stopped";
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QLatin1String(text));
}

void NewsroomLinkArea::onBreakingNews(const QString &headline, bool strapOnAir, bool toTicker)
{
    if (m_host.titlesWindow()) {
        // The words are set before the strap goes on air, so it does not appear with its former
        // text.
        m_host.titlesWindow()->setStrapText(tr("BREAKING NEWS"),
                                                 headlineFirst(m_host.titlesWindow()->headlines(), headline));
        // A strap already visible is left as it is and just takes the new words.
        if (strapOnAir && !m_host.titlesWindow()->strapSource().visible)
            m_host.titlesWindow()->setStrapOnAir(true);
    }
    // The headline replaces the whole ticker text; it is not added to it.
    if (toTicker && m_host.tickerWindow())
        m_host.tickerWindow()->setText(headline);
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QStringLiteral("Breaking news: %1").arg(headline));
}

void NewsroomLinkArea::onHeadlinesChosen(const QStringList &headlines)
{
    // Takes the chosen list as a whole, in its order, without the merging and the limit of eight
    // that headlineFirst applies.
    if (m_host.titlesWindow())
        m_host.titlesWindow()->setStrapText(QString(), headlines);
    m_host.showStatus(tr("The news strap has new headlines."), kShortMessageMs);
}

void NewsroomLinkArea::onTickerTextChosen(const QString &text)
{
    if (m_host.tickerWindow())
        m_host.tickerWindow()->setText(text);
    m_host.showStatus(tr("The ticker has new text."), kShortMessageMs);
}

void NewsroomLinkArea::onVideosChosen(const QStringList &files)
{
    if (PlayoutWindow *playout = m_host.playoutWindow())
        playout->addClips(files, -1);
    m_host.showStatus(tr("Videos added to the Playout rundown: %1").arg(files.size()), kVideosMessageMs);
}

void NewsroomLinkArea::onLowerThirdChosen(const QString &name, const QString &title)
{
    // Prepares the name without asking for it to go on air; that stays a separate step in the
    // titles.
    if (m_host.titlesWindow())
        m_host.titlesWindow()->setPerson(name, title);
    m_host.showStatus(tr("Name title ready in Titles: %1").arg(name), kShortMessageMs);
}

// Places the keys in fixed cells of a grid the caller owns, in columns 0 and 1. A cell used here
// must stay free of the caller's other keys.
void NewsroomLinkArea::buildKeys(QGridLayout *grid)
{
    // Makes one key, stretching in width but fixed in height, and returns it for further styling.
    // The object name must stay stable, since style sheets select by it.
    auto key = [this, grid](const QString &text, const char *name, const QString &tip, int row, int column, int span,
                            int height, std::function<void()> click) {
        auto *b = new QPushButton(text, m_services.window);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setFixedHeight(height);
        grid->addWidget(b, row, column, 1, span);
        connect(b, &QPushButton::clicked, this, std::move(click));
        return b;
    };
    // The click reads the window member when pressed, not now, so the keys may be laid out before
    // buildNewsroom has run.
    key(tr("Newsroom"), "newsroomKey",
        tr("Rundowns of stories, scripts and their approval, journalists, headlines, the video archive, the prompter "
           "and MOS"),
        13, 1, 1, kKeyHeight, [this] { m_host.openToolWindow(m_newsroomWindow); });
    key(tr("Virtual camera"), "vcamKey",
        tr("Zoom in and out, aim and move smoothly between shots of a virtual set or green screen scene"), 14, 0, 1,
        kKeyHeight, [this] { m_host.openToolWindow(m_host.virtualCameraWindow()); });
    key(tr("3D studio"), "studio3DKey",
        tr("A real 3D studio: its cameras, screens that show a scene, and the people from green screen standing in it"),
        14, 1, 1, kKeyHeight, [this] { m_host.openStudio3D(); });
    key(tr("Effect packs"), "effectPacksKey",
        tr("JORV effect packs (.jvpxf) and JORV Marketplace: put a ready colour and green screen on the scene in "
           "Preview"),
        15, 0, 1, kKeyHeight, [this] { m_host.openToolWindow(m_host.effectPacksWindow()); });
    key(tr("JORV Marketplace"), "marketplaceKey",
        tr("The shop of effect packs, the same as in JORV Editor; what you get there is in Effect packs"), 15, 1, 1,
        kKeyHeight, [this] { m_host.openMarketplace(); });
    // Spans both columns. The key only passes the press on; the host decides whether it brings the
    // card on or opens onto the picture.
    QPushButton *breaking =
        key(tr("BREAKING"), "breakingKey",
            tr("Puts the Breaking news card on air at once; press again to open onto the live picture. To change its "
               "words, colours, logo or music, make a Breaking news intro in Intro / Outro."),
            18, 0, 2, kBreakingKeyHeight, [this] { m_host.pressBreakingNews(); });
    // The selectors name breakingKey, so renaming the object above would silently lose this look.
    breaking->setStyleSheet(QStringLiteral(
        "QPushButton#breakingKey{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #e0323c,stop:1 "
        "#a8121c);color:white;font-weight:800;letter-spacing:2px;border:1px solid "
        "#ff6a70;border-radius:3px;}QPushButton#breakingKey:hover{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:"
        "0 #f04650,stop:1 #b81822);}QPushButton#breakingKey:pressed{background:#8e0f18;}"));
}
