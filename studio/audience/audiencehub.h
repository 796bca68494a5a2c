#pragma once

#include "studio/graphics/cgpage.h"
#include "studio/model/scene.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class SettingsStore;
class QNetworkAccessManager;
class QNetworkReply;
class QSslSocket;
class GuardedTcpServer;
class QTcpSocket;
class QTimer;
class WsClient;

// One stored viewer comment.
struct AudienceComment
{
    int platform = 0;
    QString author;
    QString text;
    QDateTime time;
    bool shown = false;
    quint64 id = 0;
    bool hidden = false;
    bool question = false;
};

// What the hub has on air.
enum class AirMode : int { Off, Comment, Poll, Join, Chat };

// Chat, comments, polls and the audience page. Every chat message of every
// platform enters through addComment; one item at a time goes on air as a
// character-generator page over the programme.
class AudienceHub : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxComments = 300;
    static constexpr int kMaxText = 300;
    static constexpr int kMaxAuthor = 40;
    static constexpr int kPlatforms = 9;
    static constexpr qint64 kOverlayId = -60;

    // The settings store may be null: then nothing is read or stored.
    explicit AudienceHub(SettingsStore *settings, QObject *parent = nullptr);
    ~AudienceHub() override;

    void setWidgetsFolder(const QString &folder) { m_widgetsFolder = folder; }
    QString widgetsFolder() const { return m_widgetsFolder; }
    // The live values served to the audience page's widgets.
    void setDataProvider(std::function<QJsonObject()> provider) { m_dataProvider = std::move(provider); }
    QJsonObject liveData() const { return m_dataProvider ? m_dataProvider() : QJsonObject(); }
    QNetworkAccessManager *network() const { return m_network; }
    // The answer of the page's "/data.json": the live values by source and
    // as "Source.Field", the recent comments, the captions and the time.
    QJsonObject liveDataJson(const QMap<QString, QString> &values, const QJsonObject &captions) const;

    // Comments.
    void addComment(int platform, const QString &author, const QString &text);
    void clearComments();
    void setCommentHidden(quint64 id, bool hidden);
    int indexOfComment(quint64 id) const;
    void setBlockedWords(const QStringList &words);
    QByteArray chatJson() const;
    const QList<AudienceComment> &comments() const { return m_comments; }
    QStringList blockedWords() const { return m_blockedWords; }
    int blockedCount() const { return m_blockedCount; }

    // Platforms: codes 1 to 9, 0 the audience page.
    static QString platformName(int platform);
    static QColor platformColour(int platform);
    static QColor accentColour() { return QColor(245, 166, 35); }
    bool isConnected(int platform) const;
    QString statusText(int platform) const;
    // What a platform was last linked with ("kick", "vk", "vkvideo", "telegram",
    // "discord", "rumble"; "page" reads "on" while the page server runs).
    QString link(const QString &platform) const;
    void disconnectYouTube();
    void disconnectTwitch();
    void disconnectKick();
    void disconnectFacebook();
    void disconnectVkVideo();
    void disconnectRumble();
    void disconnectTelegram();
    void disconnectVk();
    void disconnectDiscord();
    void disconnectAll();
    // The reply's error text with its request address replaced by the host.
    static QString networkErrorText(QNetworkReply *reply);

    // Twitch chat, read anonymously over IRC on TLS.
    void connectTwitch(const QString &channel);
    QString twitchChannel() const { return m_twitchChannel; }
    // YouTube: a live video's chat, or a channel's current broadcast.
    void connectYouTube(const QString &key, const QString &link);
    void connectYouTubeVideo(const QString &key, const QString &link);
    QString youTubeVideoId(const QString &text) const;
    void findYouTubeLive();
    void pollYouTubeChat();
    // The wait before the next page of messages, from the service's hint.
    static int youTubeInterval(const QJsonValue &pollingIntervalMillis);
    // Facebook: the page's live video and its comment stream.
    void connectFacebook(const QString &token, const QString &page);
    void findFacebookLive();
    void openFacebookComments(const QString &videoId);
    void readFacebookStream();
    // Kick: the channel's chat room on the Pusher-protocol push service.
    void connectKick(const QString &channel);
    void openKickChat(const QString &room);
    QStringList kickKeys() const;
    bool isKickOpen() const;
    QString kickChannel() const { return m_kickChannel; }
    // Discord: the messages a bot reads, through the gateway.
    void setDiscordBot(const QString &token);
    void connectDiscord();
    void sendDiscordHeartbeat();
    // The heartbeat's interval while it runs, else 0.
    int discordHeartbeatMs() const;
    // VK Video Live: the channel's public chat, polled.
    void connectVkVideo(const QString &channelOrLink);
    void pollVkVideo();
    // Rumble: the operator's Live Stream API address, polled for chat and rants.
    void connectRumble(const QString &address);
    void pollRumble();
    // VK: a community's private messages over its long-poll server.
    void connectVk(const QString &token);
    void requestVkLongPollServer();
    void pollVk();
    QUrl vkMethodUrl(const QString &method, const QString &token, const QList<std::pair<QString, QString>> &items) const;
    // Telegram: the operator's bot, read with long polls.
    void connectTelegram(const QString &token);
    void pollTelegram();

    // Poll.
    void openPoll(const QString &question, const QStringList &options);
    void vote(int option, const QString &voterKey);
    // One vote under every key at once: none of them may have voted.
    void vote(int option, const QStringList &voterKeys);
    void closePoll();
    void resetVotes();
    int totalVotes() const;
    void setCommentsOpen(bool open);
    void savePoll();
    QString question() const { return m_question; }
    QStringList options() const { return m_options; }
    QList<int> votes() const { return m_votes; }
    bool pollOpen() const { return m_pollOpen; }
    int pollRound() const { return m_pollRound; }
    bool commentsOpen() const { return m_commentsOpen; }
    // Older names of the poll: the options, the votes in option order, and a
    // new poll of these options (the counts given are its starting votes).
    QStringList pollOptions() const { return options(); }
    QList<int> pollVotes() const { return votes(); }
    void setPoll(const QStringList &options, const QList<int> &votes);

    // On air.
    void setAir(int mode, int index = -1);
    void takeOffAir();
    void refreshAir();
    void setLook(int look, int place, int entrance);
    static QStringList lookNames();
    static QStringList placeNames();
    CgPage buildAirPage() const;
    Source overlaySource() const;
    static QStringList builtInWidgets();
    // A widget page with the built-in widgets' shared head put in at "<!--widget-head-->".
    static QByteArray withWidgetHead(QByteArray page);
    int airMode() const { return m_airMode; }
    int onAirMode() const { return airMode(); }
    // Older name of setAir: the source is built from the hub's state, the
    // mode's item goes on air (the newest comment for a comment).
    void setOverlaySource(const Source &, int mode);
    int onAirIndex() const { return m_onAirIndex; }
    int look() const { return m_look; }
    int place() const { return m_place; }
    int entrance() const { return m_entrance; }
    bool showing() const { return m_showing; }
    const CgPage &airPage() const { return m_airPage; }

    // The page of one comment or of a stack of comments.
    static CgPage chatPage(const QList<AudienceComment> &comments, int look, int place, int entrance);
    // Measuring in the family the renderer draws with.
    static double textWidth(const QString &text, double size, bool bold);
    static QString wrapText(const QString &text, double size, double width, int lines);

    // Audience page: plain HTTP on every IPv4 address while started, on the
    // port of the "audience/pagePort" setting (kPagePort when unset), read at
    // every start.
    static constexpr quint16 kPagePort = 8792;
    // The port the page listens on while it runs, else the one it will ask for.
    quint16 pagePort() const;
    bool isPageRunning() const;
    void stopAudiencePage();
    bool startAudiencePage();
    // Why the last start of the page failed; empty while it listens or after a stop.
    QString pageStatus() const { return m_pageStatus; }
    QString pageAddress() const;
    QString widgetUrl(const QString &name) const;
    // A layer that loads a widget of this page is a demand for it: the page
    // starts when the address is such a widget. Empty when it runs or the
    // address is none; else why the widget has nothing to read, given once
    // until the page has run again.
    QString startForWidget(const QString &address);
    QByteArray pollStateJson() const;
    QJsonObject recentCommentsJson() const;
    // The page's text; as a browser gets it, it carries a voting token the studio gave it.
    QByteArray pageHtml() const;
    QByteArray chatPageHtml() const;
    // A fresh token for one page served; its vote counts once a round.
    QByteArray issueVoteToken();
    // Test seam: the network interfaces the page address is chosen from.
    void setInterfaces(std::function<QList<QNetworkInterface>()> interfaces) { m_interfaces = std::move(interfaces); }

    // Test seam: the clock of stamps and delays (ms since the epoch).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    // Test seam: how long every failed connection or poll waits before it tries again.
    void setRetryDelay(int ms) { m_retryMs = ms; }

signals:
    void commentsChanged();
    void donationReceived(int platform, const QString &name, const QString &amount, const QString &message,
                          double value);
    void pollChanged();
    void statusChanged();
    void airChanged();

private:
    qint64 now() const;
    void loginTwitch();
    void readTwitch();
    void twitchFailed(QSslSocket *socket);
    void handleTwitchLine(const QString &line);
    // The platform's own delay, or the test's.
    int delay(int ms) const { return m_retryMs >= 0 ? m_retryMs : ms; }
    QNetworkReply *getYouTube(const QString &path, const QList<std::pair<QString, QString>> &items);
    void setYouTubeStatus(const QString &text);
    void readYouTubeItem(const QJsonObject &item, bool firstPage);
    QUrl telegramUrl(const QString &method) const;
    void readDiscordEvent(const QByteArray &text);
    // Each (sender, text) as a comment, named from the names learnt so far.
    void deliverVkMessages(const QList<std::pair<qint64, QString>> &batch);
    void readVkVideoReply(QNetworkReply *reply, const QString &channel);
    void readRumbleReply(QNetworkReply *reply, const QString &address);
    void rejoinDiscordLater(int ms);
    void readKick(const QByteArray &text);
    void acceptPageConnections();
    void handlePageRequest(QTcpSocket *socket);
    // The widget page of that name, or a null array with *code 404 (no such
    // page, or not a plain file inside the widgets folder) or 413 (too large).
    QByteArray widgetFile(const QString &name, int *code) const;
    QJsonObject pollState() const;
    CgPage pollPage() const;
    CgPage joinPage() const;

    SettingsStore *m_settings = nullptr;
    QString m_widgetsFolder;
    // User widget files as last read, by path; read again when their time or size changes.
    struct WidgetCopy
    {
        QDateTime modified;
        qint64 size = 0;
        QByteArray page;
    };
    mutable QHash<QString, WidgetCopy> m_widgetCopies;
    std::function<QJsonObject()> m_dataProvider;
    std::function<qint64()> m_clock;
    QNetworkAccessManager *m_network = nullptr;

    QStringList m_blockedWords;
    int m_blockedCount = 0;
    quint64 m_nextCommentId = 1;
    bool m_commentsOpen = true;
    QList<AudienceComment> m_comments;

    QString m_question;
    QStringList m_options;
    QList<int> m_votes;
    bool m_pollOpen = false;
    QSet<QString> m_voters;
    int m_pollRound = 0;
    // The voting tokens the page was served with, the latest kept.
    QSet<QString> m_voteTokens;
    QList<QString> m_voteTokenOrder;

    int m_airMode = 0;
    int m_onAirIndex = -1;
    int m_look = 0;
    int m_place = 0;
    int m_entrance = -1;
    CgPage m_airPage;
    bool m_showing = false;
    QTimer *m_refreshTimer = nullptr;
    QPointer<GuardedTcpServer> m_pageServer;
    QString m_pageStatus;
    bool m_widgetFailureTold = false;
    QHash<QString, qint64> m_pageCommentTimes;
    std::function<QList<QNetworkInterface>()> m_interfaces;

    QPointer<QSslSocket> m_twitchSocket;
    QString m_twitchChannel;
    QString m_twitchStatus;
    QByteArray m_twitchLineBuffer;
    bool m_twitchSkipLine = false;
    int m_retryMs = -1; // each platform's own delay

    QTimer *m_ytPollTimer = nullptr;
    QTimer *m_ytChannelTimer = nullptr;
    QString m_ytKey;
    QString m_ytVideoId;
    quint64 m_ytVideoSerial = 0; // each video connect, so a late answer is known
    QString m_ytLiveChatId;
    QString m_ytPageToken;
    QString m_ytStatus;
    bool m_ytFirstPage = false;
    QString m_ytChannel;
    QString m_ytChannelId;

    QString m_fbToken;
    QString m_fbPage;
    QString m_fbStatus;
    QPointer<QNetworkReply> m_fbStream;
    QByteArray m_fbBuffer;
    bool m_fbSkipLine = false;
    QTimer *m_fbSearchTimer = nullptr;

    QPointer<WsClient> m_kickSocket;
    // Counts the clients made and let go: a retry timer acts only for its own
    // client, never for a later one that happens to have the same address.
    quint64 m_kickGeneration = 0;
    QString m_kickChannel;
    QString m_kickStatus;
    int m_kickKeyIndex = 0;

    QString m_discordToken;
    QString m_discordStatus;
    QPointer<WsClient> m_discordSocket;
    QTimer *m_discordHeartbeat = nullptr;
    qint64 m_discordSequence = -1;

    QString m_vkVideoChannel;
    QString m_vkVideoStatus;
    QTimer *m_vkVideoTimer = nullptr;
    qint64 m_vkVideoLastId = -1;

    QString m_rumbleAddress;
    QString m_rumbleStatus;
    QTimer *m_rumbleTimer = nullptr;
    QSet<QString> m_rumbleSeen;
    bool m_rumbleFirstPoll = true;

    QString m_vkToken;
    QString m_vkStatus;
    QString m_vkServer;
    QString m_vkKey;
    QString m_vkTs;
    qint64 m_vkGroupId = 0;
    QPointer<QNetworkReply> m_vkPoll;
    QHash<qint64, QString> m_vkNames;

    QString m_telegramToken;
    QString m_telegramStatus;
    QPointer<QNetworkReply> m_telegramPoll;
    qint64 m_telegramOffset = 0;
};
