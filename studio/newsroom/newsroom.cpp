#include "studio/newsroom/newsroom.h"

#include "studio/app/database.h"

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
