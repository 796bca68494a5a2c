#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class Database;
class QTimer;

namespace News {

// The parts of a story that the studio puts on air.
struct Story
{
    QString slug;
    QString headline;
    QString lowerName;
    QString lowerTitle;
    QString scene;
};

} // namespace News

// The studio's newsroom, kept in the setting "news/data". Until the
// newsroom's own module fills it, it reads the MOS link's switch, id and
// lower port and keeps the rest of the stored object untouched.
class Newsroom : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultMosPort = 10540;

    explicit Newsroom(Database *database, QObject *parent = nullptr);

    bool mosOn() const { return m_mosOn; }
    QString mosId() const { return m_mosId; }
    int mosPort() const { return m_mosPort; }
    // The stored object as read at start.
    QJsonObject data() const { return m_data; }
    // A journalist's "nr." action from the web remote: "not-on-staff" for a
    // name not on the stored staff list; stories are not worked here yet, so
    // a member of the staff is answered "unavailable".
    QString handleAction(const QString &by, const QString &action, const QJsonObject &request) const;
    // What a station's phone shows: "me" (name, known, role) and "staff"
    // (name, role) from the stored staff list.
    QJsonObject remoteState(const QString &name) const;

    // Rundowns, stories and staff as the studio's commands work them, kept
    // in the stored object until the newsroom's own module holds them.
    QString newId() const;
    // The user's name trimmed, or "Studio" when it is empty.
    QString userName() const;
    // Every rundown in the order they are listed; the last is the newest.
    QJsonArray rundowns() const { return m_data.value(QStringLiteral("rundowns")).toArray(); }
    QString addRundown(const QString &name, const QDate &day, const QTime &start, int lengthSeconds);
    // A new story of the rundown at position (-1: at the end); its id, empty for an unknown rundown.
    QString addStory(const QString &rundownId, int position, const QString &title, const QString &author);
    QJsonObject story(const QString &storyId) const;
    // The story's keys take these values.
    void updateStory(const QString &storyId, const QJsonObject &values);
    // Modified now by author: an approved story goes back to edited; with version its script is kept as one.
    void markStoryEdited(const QString &storyId, const QString &author, bool version);
    void addStaffMember(const QString &name, const QString &role);
    // The story on air of its rundown, from now.
    void takeStory(const QString &storyId);
    void setMosLink(bool on, int port);
    // Saved 800 ms later, once a burst of changes has settled.
    void touch();
    void save();

signals:
    // A line for the operator: the status bar and the event log.
    void notice(const QString &text);

private:
    Database *m_database = nullptr;
    QJsonObject m_data;
    bool m_mosOn = false;
    QString m_mosId;
    int m_mosPort = kDefaultMosPort;
    QTimer *m_saveTimer = nullptr;
};
