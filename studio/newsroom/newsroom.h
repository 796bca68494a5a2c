#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class Database;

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

signals:
    // A line for the operator: the status bar and the event log.
    void notice(const QString &text);

private:
    Database *m_database = nullptr;
    QJsonObject m_data;
    bool m_mosOn = false;
    QString m_mosId;
    int m_mosPort = kDefaultMosPort;
};
