#include "studio/newsroom/newsroom.h"

#include "studio/app/database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUuid>

#include <functional>

Newsroom::Newsroom(Database *database, QObject *parent)
    : QObject(parent),
      m_database(database)
{
    if (m_database)
        m_data =
            QJsonDocument::fromJson(m_database->setting(QStringLiteral("news/data"), QString()).toByteArray()).object();
    m_mosOn = m_data.value(QStringLiteral("mosOn")).toBool(false);
    m_mosId = m_data.value(QStringLiteral("mosId")).toString();
    m_mosPort = m_data.value(QStringLiteral("mosPort")).toInt(kDefaultMosPort);
}

namespace {

// The first staff member of that name, trimmed and without regard to case; empty when none.
QJsonObject personByName(const QJsonObject &data, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const QJsonValue &v : data.value(QStringLiteral("staff")).toArray()) {
        const QJsonObject person = v.toObject();
        const QString own = person.value(QStringLiteral("name")).toString();
        if (!own.isEmpty() && !wanted.isEmpty() && own.compare(wanted, Qt::CaseInsensitive) == 0)
            return person;
    }
    return {};
}

} // namespace

QString Newsroom::handleAction(const QString &by, const QString &, const QJsonObject &) const
{
    if (personByName(m_data, by).isEmpty())
        return QStringLiteral("not-on-staff");
    return QStringLiteral("unavailable");
}

QJsonObject Newsroom::remoteState(const QString &name) const
{
    const QJsonObject person = personByName(m_data, name);
    const bool known = !person.isEmpty();
    QJsonArray staff;
    for (const QJsonValue &v : m_data.value(QStringLiteral("staff")).toArray())
        staff.append(QJsonObject{{QStringLiteral("name"), v.toObject().value(QStringLiteral("name"))},
                                 {QStringLiteral("role"), v.toObject().value(QStringLiteral("role"))}});
    return {{QStringLiteral("me"),
             QJsonObject{{QStringLiteral("name"), known ? person.value(QStringLiteral("name")).toString() : name},
                         {QStringLiteral("known"), known},
                         {QStringLiteral("role"), person.value(QStringLiteral("role")).toString()}}},
            {QStringLiteral("staff"), staff}};
}

namespace {

constexpr int kSaveDelayMs = 800;

// Calls edit on the story of that id inside the rundowns; false when there is none.
bool editStory(QJsonObject &data, const QString &storyId,
               const std::function<void(QJsonObject &rundown, QJsonObject &story)> &edit)
{
    QJsonArray rundowns = data.value(QStringLiteral("rundowns")).toArray();
    for (qsizetype r = 0; r < rundowns.size(); ++r) {
        QJsonObject rundown = rundowns[r].toObject();
        QJsonArray stories = rundown.value(QStringLiteral("stories")).toArray();
        for (qsizetype i = 0; i < stories.size(); ++i) {
            QJsonObject story = stories[i].toObject();
            if (story.value(QStringLiteral("id")).toString() != storyId)
                continue;
            edit(rundown, story);
            stories[i] = story;
            rundown.insert(QStringLiteral("stories"), stories);
            rundowns[r] = rundown;
            data.insert(QStringLiteral("rundowns"), rundowns);
            return true;
        }
    }
    return false;
}

} // namespace

QString Newsroom::newId() const
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString Newsroom::userName() const
{
    const QString name = m_data.value(QStringLiteral("user")).toString().trimmed();
    return name.isEmpty() ? tr("Studio") : name;
}

QString Newsroom::addRundown(const QString &name, const QDate &day, const QTime &start, int lengthSeconds)
{
    const QString id = newId();
    QJsonArray all = rundowns();
    all.append(QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("date"), day.toString(Qt::ISODate)},
                           {QStringLiteral("start"), start.toString(QStringLiteral("HH:mm:ss"))},
                           {QStringLiteral("length"), lengthSeconds},
                           {QStringLiteral("stories"), QJsonArray()}});
    m_data.insert(QStringLiteral("rundowns"), all);
    touch();
    return id;
}

QString Newsroom::addStory(const QString &rundownId, int position, const QString &title, const QString &author)
{
    QJsonArray all = rundowns();
    for (qsizetype r = 0; r < all.size(); ++r) {
        QJsonObject rundown = all[r].toObject();
        if (rundown.value(QStringLiteral("id")).toString() != rundownId)
            continue;
        const QString id = newId();
        QJsonArray stories = rundown.value(QStringLiteral("stories")).toArray();
        const QJsonObject story{{QStringLiteral("id"), id},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("author"), author},
                                {QStringLiteral("state"), QStringLiteral("draft")}};
        stories.insert(position < 0 || position > stories.size() ? stories.size() : position, story);
        rundown.insert(QStringLiteral("stories"), stories);
        all[r] = rundown;
        m_data.insert(QStringLiteral("rundowns"), all);
        touch();
        return id;
    }
    return {};
}

QJsonObject Newsroom::story(const QString &storyId) const
{
    QJsonObject found;
    QJsonObject data = m_data;
    editStory(data, storyId, [&found](QJsonObject &, QJsonObject &story) { found = story; });
    return found;
}

void Newsroom::updateStory(const QString &storyId, const QJsonObject &values)
{
    editStory(m_data, storyId, [&values](QJsonObject &, QJsonObject &story) {
        for (auto it = values.begin(); it != values.end(); ++it)
            story.insert(it.key(), it.value());
    });
}

void Newsroom::markStoryEdited(const QString &storyId, const QString &author, bool version)
{
    const bool found = editStory(m_data, storyId, [&](QJsonObject &, QJsonObject &story) {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        story.insert(QStringLiteral("modified"), now);
        story.insert(QStringLiteral("modifiedBy"), author);
        if (story.value(QStringLiteral("state")).toString() == QLatin1String("approved"))
            story.insert(QStringLiteral("state"), QStringLiteral("edited"));
        if (version) {
            QJsonArray versions = story.value(QStringLiteral("versions")).toArray();
            versions.append(QJsonObject{{QStringLiteral("time"), now},
                                        {QStringLiteral("author"), author},
                                        {QStringLiteral("script"), story.value(QStringLiteral("script"))}});
            story.insert(QStringLiteral("versions"), versions);
        }
    });
    if (found)
        touch();
}

void Newsroom::addStaffMember(const QString &name, const QString &role)
{
    QJsonArray staff = m_data.value(QStringLiteral("staff")).toArray();
    staff.append(QJsonObject{{QStringLiteral("id"), newId()},
                             {QStringLiteral("name"), name},
                             {QStringLiteral("role"), role},
                             {QStringLiteral("phone"), QString()},
                             {QStringLiteral("bureau"), QString()},
                             {QStringLiteral("notes"), QString()}});
    m_data.insert(QStringLiteral("staff"), staff);
}

void Newsroom::takeStory(const QString &storyId)
{
    const bool found = editStory(m_data, storyId, [&storyId](QJsonObject &rundown, QJsonObject &) {
        rundown.insert(QStringLiteral("onAir"), storyId);
        rundown.insert(QStringLiteral("onAirSince"), QDateTime::currentMSecsSinceEpoch());
    });
    if (found)
        touch();
}

void Newsroom::setMosLink(bool on, int port)
{
    m_mosOn = on;
    m_mosPort = port;
    m_data.insert(QStringLiteral("mosOn"), on);
    m_data.insert(QStringLiteral("mosPort"), port);
    touch();
}

void Newsroom::touch()
{
    if (!m_saveTimer) {
        m_saveTimer = new QTimer(this);
        m_saveTimer->setSingleShot(true);
        m_saveTimer->setInterval(kSaveDelayMs);
        connect(m_saveTimer, &QTimer::timeout, this, &Newsroom::save);
    }
    m_saveTimer->start();
}

void Newsroom::save()
{
    if (m_saveTimer)
        m_saveTimer->stop();
    if (m_database)
        m_database->setSetting(QStringLiteral("news/data"),
                               QString::fromUtf8(QJsonDocument(m_data).toJson(QJsonDocument::Compact)));
}
