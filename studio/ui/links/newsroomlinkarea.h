#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CaptureHub;
class Database;
class MosServer;
class Newsroom;
class NewsroomWindow;
class PlayoutWindow;
class QGridLayout;
class RemoteServer;
class QWidget;
class TickerWindow;
class TitlesWindow;
struct Scene;

// The newsroom, its MOS link and prompter, and what the newsroom window asks
// of the studio: a story on air, its media held or stopped, breaking
// headlines, and texts, names and videos chosen for the strap, the ticker,
// the titles and the playout.
class NewsroomLinkArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own; the window parents the newsroom window.
    struct Services
    {
        Database *database = nullptr;
        CaptureHub *hub = nullptr;
        QWidget *window = nullptr;
    };
    // What it needs of the shell: the status line, the scenes, and the CG and
    // playout windows the chosen texts and videos go to.
    struct Host
    {
        std::function<void(const QString &, int)> showStatus;
        std::function<const QList<Scene> &()> scenes;
        std::function<void(int row)> selectRow;
        std::function<const Scene *()> programScene;
        std::function<TitlesWindow *()> titlesWindow;
        std::function<TickerWindow *()> tickerWindow;
        std::function<PlayoutWindow *()> playoutWindow;
        // The keys beside the newsroom's in the control panel: the windows
        // they open (the camera window is made later, so asked at the click).
        std::function<void(QWidget *window)> openToolWindow;
        std::function<QWidget *()> virtualCameraWindow;
        std::function<void()> openStudio3D;
        std::function<QWidget *()> effectPacksWindow;
        std::function<void()> openMarketplace;
        std::function<void()> pressBreakingNews;
        // The control window's web remote, whose page journalists write on.
        std::function<const RemoteServer *()> webRemote;
    };

    NewsroomLinkArea(Services services, Host host, QObject *parent = nullptr);

    // Makes the newsroom, the MOS server, the prompter and the newsroom window,
    // and opens the MOS ports when the newsroom wants them.
    void buildNewsroom();
    void build() { buildNewsroom(); }
    // The Newsroom, Virtual camera, 3D studio, Effect packs, Marketplace and
    // BREAKING keys in their cells of the control panel's grid.
    void buildKeys(QGridLayout *grid);
    Newsroom *newsroom() const { return m_newsroom; }
    MosServer *mosServer() const { return m_mosServer; }
    NewsroomWindow *newsroomWindow() const { return m_newsroomWindow; }
    // Writes the newsroom now, so a change made just before closing is kept.
    void saveNewsroom();

    // The journalists' page: the web remote's first address with "/newsroom", empty when it does not listen.
    QString newsroomPageAddress() const;
    // That page from the remote's state: its first "http://host:port" address with "/newsroom", else empty.
    static QString newsroomPageOf(bool listening, const QStringList &addresses);

    // The newsroom window's requests.
    struct NewsStory
    {
        QString lowerName;
        QString lowerTitle;
        QString headline;
        QString scene;
        QString slug;
    };
    enum class StoryTransport { Hold, GoOn, Stop };
    void onStoryOnAir(const NewsStory &story);
    void onStoryTransport(StoryTransport transport);
    void onBreakingNews(const QString &headline, bool strapOnAir, bool toTicker);
    void onHeadlinesChosen(const QStringList &headlines);
    void onTickerTextChosen(const QString &text);
    void onVideosChosen(const QStringList &files);
    void onLowerThirdChosen(const QString &name, const QString &title);

private:
    void wireNewsroomWindow();

    Services m_services;
    Host m_host;
    Newsroom *m_newsroom = nullptr;
    MosServer *m_mosServer = nullptr;
    NewsroomWindow *m_newsroomWindow = nullptr;
};
