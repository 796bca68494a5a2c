#pragma once

#include <QObject>
#include <QString>

class Database;

// Chat, comments, polls and the audience page.
class AudienceHub : public QObject
{
    Q_OBJECT
public:
    explicit AudienceHub(Database *database, QObject *parent = nullptr);
    void setWidgetsFolder(const QString &folder) { m_widgetsFolder = folder; }
    QString widgetsFolder() const { return m_widgetsFolder; }

private:
    QString m_widgetsFolder;
};
