// The newsroom, its MOS link and prompter, and what the newsroom window asks
// of the studio: a story on air, its media held or stopped, breaking headlines,
// and texts, names and videos chosen for the strap, the ticker, the titles and
// the playout.
#include "studio/ui/newsroomlinkarea.h"

#include "common/logevent.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/scene.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/newsroomwindow.h"
#include "studio/newsroom/prompter.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/playoutwindow.h"

namespace {

// The most headlines headlineFirst() keeps. The times below are in milliseconds; newsroom notices
// stay longest, 15 seconds.
constexpr int kStrapHeadlines = 8;
constexpr int kShortMessageMs = 5000;
constexpr int kVideosMessageMs = 6000;
constexpr int kNoticeMs = 15000;

// The headline first, without its other copies, at most eight.
QStringList headlineFirst(QStringList headlines, const QString &headline)
{
    // Works on its own copy of the list, so the caller's stays as it was. From A, B, C with B
    // chosen comes B, A, C. With eight other headlines the result would be nine, and the last one
    // drops off.
    headlines.removeAll(headline);
    headlines.prepend(headline);
    return headlines.mid(0, kStrapHeadlines);
}

} // namespace

// Only stores the services and callbacks; the newsroom and its windows do not exist until build()
// has run.
NewsroomLinkArea::NewsroomLinkArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// The order matters: the MOS server and the prompter are given the newsroom, and the window is
// given all three. The hooks are wired before the MOS ports open.
void NewsroomLinkArea::build()
{
    m_newsroom = new Newsroom(m_services.database, m_services.window);
    m_mosServer = new MosServer(m_newsroom, m_services.window);
    // A top-level window of its own, gone soon after the studio.
    auto *prompter = new Prompter(m_newsroom);
    // The prompter has no parent that would delete it, so its life is tied to the studio window by
    // this connection.
    connect(m_services.window, &QObject::destroyed, prompter, &QObject::deleteLater);
    m_newsroomWindow = new NewsroomWindow(m_newsroom, m_mosServer, prompter, m_services.window);
    wireNewsroomWindow();
    // Connected ahead of the MOS start below, so a notice the newsroom raises meanwhile still
    // reaches the status line and the log.
    connect(m_newsroom, &Newsroom::notice, this, [this](const QString &text) {
        m_host.showStatus(text, kNoticeMs);
        logEvent(LogLevel::Info, QStringLiteral("newsroom"), text);
    });
    if (m_newsroom->mosOn()) {
        QString why;
        // A port that cannot be opened is logged with its reason and nothing more: the newsroom
        // and its window go on without the MOS link.
        if (!m_mosServer->start(m_newsroom->mosId(), m_newsroom->mosPort(), &why))
            logEvent(LogLevel::Error, QStringLiteral("newsroom"),
                     QStringLiteral("The MOS ports could not be opened: %1").arg(why));
    }
}

// The newsroom window knows nothing of the studio; it calls these hooks, which pass the request to
// the methods below. build() must have made the window first.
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
    // Copies over just the fields onStoryOnAir() works with, so the rest of the story stays in the
    // newsroom.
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
    // Hold and GoOn are matched by name and whatever else comes in counts as Stop. A new transport
    // value would therefore stop the media until it gets a case here.
    w->transport = [this](NewsroomWindow::Transport t) {
        onStoryTransport(t == NewsroomWindow::Transport::Hold       ? StoryTransport::Hold
                             : t == NewsroomWindow::Transport::GoOn ? StoryTransport::GoOn
                                                                    : StoryTransport::Stop);
    };
}

// With addresses A and B while listening, the result is A followed by /newsroom. When not
// listening, or with an empty list, it is an empty string; the emptiness test also guards first().
QString NewsroomLinkArea::newsroomPageOf(bool listening, const QStringList &addresses)
{
    return listening && !addresses.isEmpty() ? addresses.first() + QStringLiteral("/newsroom") : QString();
}

QString NewsroomLinkArea::newsroomPageAddress() const
{
    // The control window has no web remote of its own yet: no page to offer.
    return newsroomPageOf(false, {});
}

// Prepares the titles first and then selects the story's scene. Empty parts of a story are
// skipped, so what an earlier story left there stays.
void NewsroomLinkArea::onStoryOnAir(const NewsStory &story)
{
    if (m_host.titlesWindow()) {
        if (!story.lowerName.trimmed().isEmpty())
            m_host.titlesWindow()->setPerson(story.lowerName, story.lowerTitle);
        // The trimmed headline is the one passed on, so stray spaces do not make a second copy of
        // a headline already in the strap.
        if (const QString headline = story.headline.trimmed(); !headline.isEmpty())
            m_host.titlesWindow()->setStrapText(QString(),
                                                     headlineFirst(m_host.titlesWindow()->headlines(), headline));
    }
    // Names must match exactly and the first such row wins. A name no scene has leaves the
    // selection alone, and the story is still logged.
    if (!story.scene.isEmpty())
        for (int row = 0; row < m_host.scenes().size(); ++row)
            if (m_host.scenes()[row].name == story.scene) {
                m_host.selectRow(row);
                break;
            }
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QStringLiteral("Story on air: %1").arg(story.slug));
}

// Works on the scene on Program, not on the selected one. Without a program scene nothing is done
// or logged.
void NewsroomLinkArea::onStoryTransport(StoryTransport transport)
{
    const Scene *program = m_host.programScene();
    if (!program)
        return;
    for (const Source &s : program->sources) {
        // Hidden layers and kinds other than video and sound files are passed over, so cameras and
        // graphics run on.
        if (!s.visible || (s.kind != int(SourceKind::VideoFile) && s.kind != int(SourceKind::SoundFile)))
            continue;
        // The hub is addressed by the capture id derived from the layer, not by the layer's own
        // database id.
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

// Puts the headline in front of those already in the strap, under the breaking news label, and
// keeps at most eight.
void NewsroomLinkArea::onBreakingNews(const QString &headline, bool strapOnAir, bool toTicker)
{
    if (m_host.titlesWindow()) {
        m_host.titlesWindow()->setStrapText(tr("BREAKING NEWS"),
                                                 headlineFirst(m_host.titlesWindow()->headlines(), headline));
        // Only ever switches the strap on: a false strapOnAir leaves a strap that is on air where
        // it is, and one already visible is not started again.
        if (strapOnAir && !m_host.titlesWindow()->strapSource().visible)
            m_host.titlesWindow()->setStrapOnAir(true);
    }
    if (toTicker && m_host.tickerWindow())
        m_host.tickerWindow()->setText(headline);
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QStringLiteral("Breaking news: %1").arg(headline));
}

// Hands over the list in the order given, without the merging and the limit of eight that
// headlineFirst() applies to a single headline.
void NewsroomLinkArea::onHeadlinesChosen(const QStringList &headlines)
{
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

// Fills in the title without putting it on air; that remains a step of its own in Titles.
void NewsroomLinkArea::onLowerThirdChosen(const QString &name, const QString &title)
{
    if (m_host.titlesWindow())
        m_host.titlesWindow()->setPerson(name, title);
    m_host.showStatus(tr("Name title ready in Titles: %1").arg(name), kShortMessageMs);
}
