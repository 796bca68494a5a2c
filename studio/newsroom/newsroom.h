#pragma once

#include "studio/newsroom/newsrecords.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class Database;
class QThreadPool;
class QTimer;
class StudioClock;

// The studio's newsroom in memory: shows, staff, headlines, kept graphics and
// the video archive, stored in the settings "news/data" and "news/old". Every
// change restarts the save timer and emits changed(); windows may edit the
// lists in place and then call touch().
class Newsroom : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultMosPort = 10540;
    static constexpr int kDefaultWpm = 150;
    static constexpr int kMinWpm = 60;
    static constexpr int kMaxWpm = 300;
    static constexpr int kSaveDelayMs = 800;
    static constexpr int kMaxUpdateLength = 400;

    explicit Newsroom(Database *database, QObject *parent = nullptr);
    // The clock gives the times stamped on records; tests hand a manual one.
    Newsroom(Database *database, std::shared_ptr<const StudioClock> clock, QObject *parent = nullptr);
    ~Newsroom() override;

    // Word sets, their translated labels and tags; a word outside its set is
    // its own label and its capitals its tag.
    static QStringList kinds();
    static QStringList statuses();
    static QStringList videoStatuses();
    static QStringList roles();
    static QString kindLabel(const QString &kind);
    static QString kindTag(const QString &kind);
    static QString statusLabel(const QString &status);
    static QString videoStatusLabel(const QString &status);
    static QString roleLabel(const QString &role);
    static bool isEditorRole(const QString &role);
    static QString newId();

    QList<News::Rundown> &rundowns() { return m_rundowns; }
    const QList<News::Rundown> &rundowns() const { return m_rundowns; }
    QList<News::Rundown> &earlierShows() { return m_earlierShows; }
    const QList<News::Rundown> &earlierShows() const { return m_earlierShows; }
    QList<News::Person> &staff() { return m_staff; }
    const QList<News::Person> &staff() const { return m_staff; }
    QList<News::Headline> &headlines() { return m_headlines; }
    const QList<News::Headline> &headlines() const { return m_headlines; }
    QList<News::Graphic> &graphics() { return m_graphics; }
    const QList<News::Graphic> &graphics() const { return m_graphics; }
    QList<News::Clip> &clips() { return m_clips; }
    const QList<News::Clip> &clips() const { return m_clips; }

    int wpm() const { return m_wpm; }
    void setWpm(int wpm) { m_wpm = wpm; }
    QString me() const { return m_me; }
    void setMe(const QString &me) { m_me = me; }
    bool mosOn() const { return m_mosOn; }
    void setMosOn(bool on) { m_mosOn = on; }
    QString mosId() const { return m_mosId; }
    void setMosId(const QString &id) { m_mosId = id; }
    int mosPort() const { return m_mosPort; }
    void setMosPort(int port) { m_mosPort = port; }
    // The newsroom systems (addresses) whose running orders are taken; none:
    // any of the private network.
    QStringList mosSystems() const { return m_mosSystems; }
    void setMosSystems(const QStringList &addresses) { m_mosSystems = addresses; }

    // Milliseconds since 1970 UTC by the newsroom's clock.
    qint64 nowMs() const;
    // Restarts the save timer and emits changed().
    void touch();
    // Writes both stored values now.
    void save();
    // True while the save timer runs or a save is being written.
    bool savePending() const;
    // The two stored texts ("news/data", "news/old") of the newsroom as it is.
    QPair<QByteArray, QByteArray> storedForm() const;

    News::Rundown *findRundown(const QString &id);
    News::Story *findStory(const QString &id, News::Rundown **rundown = nullptr);
    News::Person *personByName(const QString &name);
    const News::Person *personByName(const QString &name) const;
    QString myName() const;
    // Other names for myName and storyEdited.
    QString userName() const { return myName(); }
    void markStoryEdited(News::Story *story, const QString &author, bool version)
    {
        storyEdited(story, author, version);
    }

    static int wordCount(const QString &text);
    int readSeconds(const QString &text) const;
    int storySeconds(const News::Story &story) const;
    // Counted stories only: not floated, not dropped.
    int rundownSeconds(const News::Rundown &rundown) const;
    static qint64 mediaLengthMs(const QString &path);

    News::Rundown *addRundown(const QString &name, const QDate &day, const QTime &start, int lengthSeconds);
    void archiveRundown(const QString &id);
    void restoreRundown(const QString &id);

    // Position outside 0..size appends.
    News::Story *addStory(News::Rundown *rundown, int position, const QString &slug, const QString &author);
    void setStoryStatus(News::Story *story, const QString &status, const QString &author);
    void storyEdited(News::Story *story, const QString &author, bool wordsChanged);
    void restoreVersion(News::Story *story, int index, const QString &author);
    void addUpdate(News::Story *story, const QString &text, const QString &author);
    void addHeadline(const QString &text, const QString &category);
    void addClip(const QString &path, const QString &title, const QString &tags, const QString &storySlug);

    // A journalist's "nr." action from the web remote, by the staff member of
    // that name: empty on success, else one error word, and then nothing changed.
    QString handleAction(const QString &by, const QString &action, const QJsonObject &request);
    // Everything a staff member's page shows: who they are, the word sets, the
    // staff and the active shows with their stories.
    QJsonObject remoteState(const QString &name) const;

signals:
    void changed();
    // A line for the operator: the status bar and the event log.
    void notice(const QString &text);

private:
    struct Snapshot;
    Snapshot snapshot() const;
    static QPair<QByteArray, QByteArray> serialize(const Snapshot &snapshot);
    // The timer's save: the texts are made and written on the writer thread.
    void saveInBackground();
    void write(const QPair<QByteArray, QByteArray> &stored);
    void load();
    // Keeps a stored value that is not of the expected form in a dated file
    // beside the database before the next save writes over it.
    void keepUnreadable(const QString &key, const QByteArray &bytes);

    QList<News::Rundown> m_rundowns;
    QList<News::Rundown> m_earlierShows;
    QList<News::Person> m_staff;
    QList<News::Headline> m_headlines;
    QList<News::Graphic> m_graphics;
    QList<News::Clip> m_clips;
    int m_wpm = kDefaultWpm;
    QString m_me;
    bool m_mosOn = false;
    QString m_mosId;
    int m_mosPort = kDefaultMosPort;
    QStringList m_mosSystems;
    Database *m_database = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    QTimer *m_saveTimer = nullptr;
    // One thread, so texts come back in the order they were asked for.
    QThreadPool *m_writer = nullptr;
    // Each save's number; a text made for an older one than the last written is dropped.
    quint64 m_saves = 0;
    quint64 m_written = 0;
    // The number of the last save asked for, read by the writer thread.
    std::shared_ptr<std::atomic<quint64>> m_latestSave = std::make_shared<std::atomic<quint64>>(0);
};
