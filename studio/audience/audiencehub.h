#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Database;

// Chat, comments, polls and the audience page.
class AudienceHub : public QObject
{
    Q_OBJECT
public:
    explicit AudienceHub(Database *database, QObject *parent = nullptr);
    void setWidgetsFolder(const QString &folder) { m_widgetsFolder = folder; }
    QString widgetsFolder() const { return m_widgetsFolder; }
    // The current poll: its options in order and the votes per option (a
    // list that may be shorter than the options).
    QStringList pollOptions() const { return m_pollOptions; }
    QList<int> pollVotes() const { return m_pollVotes; }
    void setPoll(const QStringList &options, const QList<int> &votes)
    {
        m_pollOptions = options;
        m_pollVotes = votes;
    }

private:
    QString m_widgetsFolder;
    QStringList m_pollOptions;
    QList<int> m_pollVotes;
};
