#pragma once

#include "studio/newsroom/newsroom.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class MosServer;

// The newsroom: staff, rundowns and stories. It changes the studio only
// through the hooks its owner installs; each is checked before use.
class NewsroomWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Transport { Hold, GoOn, Stop };

    NewsroomWindow(Newsroom *newsroom, MosServer *mos, QObject *prompter, QWidget *parent = nullptr);

    std::function<QStringList()> sceneNames;
    std::function<void(const News::Story &)> storyOnAir;
    std::function<void(const QString &headline, bool strapOnAir, bool toTicker)> breakingNews;
    std::function<void(const QStringList &headlines)> headlinesChosen;
    std::function<void(const QString &text)> tickerTextChosen;
    std::function<void(const QStringList &files)> videosChosen;
    std::function<void(const QString &name, const QString &title)> lowerThirdChosen;
    std::function<QString()> pageAddress;
    std::function<void(Transport)> transport;

    Newsroom *newsroom() const { return m_newsroom; }
    MosServer *mosServer() const { return m_mos; }
    QObject *prompter() const { return m_prompter; }

    // The story keys. Until the rundown view exists they only ask for the step.
    void takeNext() { emit storyStepRequested(1); }
    void takePrevious() { emit storyStepRequested(-1); }

    // Until the pages exist: the page asked for and the current story of the
    // current rundown (the last listed).
    void showPage(int page);
    int currentPage() const { return m_page; }
    void selectStory(int row);
    int currentStory() const { return m_story; }
    QString currentRundownId() const;
    // The story goes on air of its rundown, from now.
    void takeStory(const QString &storyId);
    // A breaking story's headline (cut to 60 characters) to the studio's breaking-news hook.
    void addBreakingStory(const QString &headline, const QString &script, bool toTicker, bool strapOnAir);

signals:
    void storyStepRequested(int step);

private:
    Newsroom *m_newsroom = nullptr;
    MosServer *m_mos = nullptr;
    QObject *m_prompter = nullptr;
    int m_page = 0;
    int m_story = -1;
};
