#pragma once

#include "studio/model/scene.h"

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
    // The audience page on air as an overlay layer, and what is on air (0: nothing).
    Source overlaySource() const { return m_overlay; }
    int onAirMode() const { return m_onAirMode; }
    // Where the audience module puts its page on air or takes it off; announces the change.
    void setOverlaySource(const Source &source, int mode);

signals:
    void airChanged();

private:
    QString m_widgetsFolder;
    Source m_overlay;
    int m_onAirMode = 0;
};
