// What the newsroom window asks of the studio: a story on air, its media
// held or stopped, breaking headlines, and texts, names and videos chosen
// for the strap, the ticker, the titles and the playout.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/playoutwindow.h"

namespace {

constexpr int kStrapHeadlines = 8;
constexpr int kShortMessageMs = 5000;
constexpr int kVideosMessageMs = 6000;

// The headline first, without its other copies, at most eight.
QStringList headlineFirst(QStringList headlines, const QString &headline)
{
    headlines.removeAll(headline);
    headlines.prepend(headline);
    return headlines.mid(0, kStrapHeadlines);
}

} // namespace

void MainWindow::onStoryOnAir(const NewsStory &story)
{
    if (m_titlesWindow) {
        if (!story.lowerName.trimmed().isEmpty())
            m_titlesWindow->setPerson(story.lowerName, story.lowerTitle);
        if (const QString headline = story.headline.trimmed(); !headline.isEmpty())
            m_titlesWindow->setStrapText(QString(), headlineFirst(m_titlesWindow->headlines(), headline));
    }
    if (!story.scene.isEmpty())
        for (int row = 0; row < m_scenes.size(); ++row)
            if (m_scenes[row].name == story.scene) {
                selectRow(row);
                break;
            }
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QStringLiteral("Story on air: %1").arg(story.slug));
}

void MainWindow::onStoryTransport(StoryTransport transport)
{
    const Scene *program = programScene();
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
    if (m_titlesWindow) {
        m_titlesWindow->setStrapText(tr("BREAKING NEWS"), headlineFirst(m_titlesWindow->headlines(), headline));
        if (strapOnAir && !m_titlesWindow->strapSource().visible)
            m_titlesWindow->setStrapOnAir(true);
    }
    if (toTicker && m_tickerWindow)
        m_tickerWindow->setText(headline);
    logEvent(LogLevel::Info, QStringLiteral("newsroom"), QStringLiteral("Breaking news: %1").arg(headline));
}

void MainWindow::onHeadlinesChosen(const QStringList &headlines)
{
    if (m_titlesWindow)
        m_titlesWindow->setStrapText(QString(), headlines);
    showStatus(tr("The news strap has new headlines."), kShortMessageMs);
}

void MainWindow::onTickerTextChosen(const QString &text)
{
    if (m_tickerWindow)
        m_tickerWindow->setText(text);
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
    if (m_titlesWindow)
        m_titlesWindow->setPerson(name, title);
    showStatus(tr("Name title ready in Titles: %1").arg(name), kShortMessageMs);
}
