#include "studio/newsroom/newsroomwindow.h"

#include <QJsonArray>

#include <algorithm>

NewsroomWindow::NewsroomWindow(Newsroom *newsroom, MosServer *mos, QObject *prompter, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_newsroom(newsroom),
      m_mos(mos),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("newsroomwindow"));
    setWindowTitle(tr("Newsroom"));
    resize(640, 420);
}

namespace {

constexpr int kHeadlineChars = 60;

} // namespace

void NewsroomWindow::showPage(int page)
{
    m_page = std::max(0, page);
}

void NewsroomWindow::selectStory(int row)
{
    const QJsonArray all = m_newsroom ? m_newsroom->rundowns() : QJsonArray();
    const QJsonArray stories =
        all.isEmpty() ? QJsonArray() : all.last().toObject().value(QStringLiteral("stories")).toArray();
    if (row >= 0 && row < stories.size())
        m_story = row;
}

QString NewsroomWindow::currentRundownId() const
{
    const QJsonArray all = m_newsroom ? m_newsroom->rundowns() : QJsonArray();
    return all.isEmpty() ? QString() : all.last().toObject().value(QStringLiteral("id")).toString();
}

void NewsroomWindow::takeStory(const QString &storyId)
{
    if (m_newsroom)
        m_newsroom->takeStory(storyId);
}

void NewsroomWindow::addBreakingStory(const QString &headline, const QString &, bool toTicker, bool strapOnAir)
{
    if (breakingNews)
        breakingNews(headline.left(kHeadlineChars), strapOnAir, toTicker);
}
