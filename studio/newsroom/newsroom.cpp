#include "studio/newsroom/newsroom.h"

#include "studio/app/database.h"

#include <QJsonArray>
#include <QJsonDocument>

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
