#pragma once

#include "studio/graphics/cgpage.h"
#include "studio/model/scene.h"

#include <QHash>
#include <QSet>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Database;

// One viewer's message of a platform's chat (platform 0: the studio itself).
struct AudienceComment
{
    int platform = 0;
    QString author;
    QString text;
};

// Chat, comments, polls and the audience page.
class AudienceHub : public QObject
{
    Q_OBJECT
public:
    explicit AudienceHub(Database *database, QObject *parent = nullptr);
    void setWidgetsFolder(const QString &folder) { m_widgetsFolder = folder; }
    QString widgetsFolder() const { return m_widgetsFolder; }
    // The audience page on air as an overlay layer, and what is on air (0: nothing).
    Source overlaySource() const { return m_overlay; }
    int onAirMode() const { return m_onAirMode; }
    // Where the audience module puts its page on air or takes it off; announces the change.
    void setOverlaySource(const Source &source, int mode);

    // The current poll: its options in order and the votes per option (a
    // list that may be shorter than the options).
    QStringList pollOptions() const { return m_pollOptions; }
    QList<int> pollVotes() const { return m_pollVotes; }
    void setPoll(const QStringList &options, const QList<int> &votes)
    {
        m_pollOptions = options;
        m_pollVotes = votes;
    }

    // Comments, the poll, what goes on air and the platforms' links as the
    // studio's commands drive them, until the audience module fills them.
    QList<AudienceComment> comments() const { return m_comments; }
    // An empty author shows as "Guest".
    void addComment(int platform, const QString &author, const QString &text);
    void openPoll(const QString &question, const QStringList &options);
    bool pollOpen() const { return m_pollOpen; }
    QString pollQuestion() const { return m_pollQuestion; }
    // One vote per voter and poll; nothing without an open poll or for an unknown option.
    void vote(int option, const QString &voter);
    // 1 a comment (index), 2 the poll, 3 the join card; 0 nothing.
    void setAir(int mode, int index = -1);
    void takeOffAir() { m_airMode = 0; }
    int airMode() const { return m_airMode; }
    void connectKick(const QString &channel) { m_links.insert(QStringLiteral("kick"), channel); }
    void connectVk(const QString &community) { m_links.insert(QStringLiteral("vk"), community); }
    void connectTelegram(const QString &token) { m_links.insert(QStringLiteral("telegram"), token); }
    void setDiscordBot(const QString &token) { m_links.insert(QStringLiteral("discord"), token); }
    void startAudiencePage() { m_links.insert(QStringLiteral("page"), QStringLiteral("on")); }
    void connectVkVideo(const QString &channel) { m_links.insert(QStringLiteral("vkvideo"), channel); }
    void connectRumble(const QString &address) { m_links.insert(QStringLiteral("rumble"), address); }
    // What a platform was linked with ("kick", "vk", "vkvideo"...), empty when never.
    QString link(const QString &platform) const { return m_links.value(platform); }
    void setBlockedWords(const QStringList &words) { m_blockedWords = words; }
    QStringList blockedWords() const { return m_blockedWords; }
    // The comment box page of those comments in a look at a place (0-6); entrance -1: the place's own.
    static CgPage chatPage(const QList<AudienceComment> &comments, int look, int place, int entrance);

signals:
    void airChanged();

private:
    QString m_widgetsFolder;
    Source m_overlay;
    int m_onAirMode = 0;
    QStringList m_pollOptions;
    QList<int> m_pollVotes;
    QList<AudienceComment> m_comments;
    bool m_pollOpen = false;
    QString m_pollQuestion;
    QSet<QString> m_voters;
    int m_airMode = 0;
    int m_airIndex = -1;
    QHash<QString, QString> m_links;
    QStringList m_blockedWords;
};
