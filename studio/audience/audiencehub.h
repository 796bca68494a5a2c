#pragma once

#include "studio/model/scene.h"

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

signals:
    void airChanged();

private:
    QString m_widgetsFolder;
    Source m_overlay;
    int m_onAirMode = 0;
    QStringList m_pollOptions;
    QList<int> m_pollVotes;
};
