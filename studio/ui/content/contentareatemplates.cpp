// Whole scenes added at once: the built-in scene templates and the weather scene.
#include "studio/ui/content/contentarea.h"

#include "studio/app/database.h"
#include "studio/app/templates.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/widgets/sourcelooks.h"

#include <QGuiApplication>
#include <QScreen>

// Fills the template with the first listed camera and the primary screen; either id stays empty if
// there is no such device. Unlike the virtual set, it does not look for the default camera.
qint64 ContentArea::addSceneTemplate(int number)
{
    scenetemplates::Devices devices;
    const QList<VideoInputEntry> inputs = videoInputs();
    if (!inputs.isEmpty())
        devices.cameraId = inputs.first().id;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        devices.screenId = screenId(screen);
    QString why;
    const qint64 first = scenetemplates::add(*m_services.database, number, devices, &why);
    // The message depends on the reason alone, and the id is returned either way.
    if (!why.isEmpty())
        tellContent(true, tr("Scene templates"), why);
    return first;
}

// A given name makes the scene without any question. A blank one asks for it, and cancelling or
// leaving it blank again makes nothing.
void ContentArea::addWeatherScene(const QString &name)
{
    QString sceneName = name.trimmed();
    const bool asked = sceneName.isEmpty();
    if (asked) {
        QString answer;
        if (!askText(tr("Weather scene"), tr("Name"), tr("Weather"), &answer))
            return;
        sceneName = answer.trimmed();
        if (sceneName.isEmpty())
            return;
    }
    const qint64 sceneId = m_services.database->addScene(sceneName);
    if (sceneId <= 0) {
        tellContent(true, tr("Weather scene"), tr("The scene \"%1\" could not be made.").arg(sceneName));
        return;
    }
    Source weather;
    weather.kind = int(SourceKind::Weather);
    weather.name = tr("Weather");
    weather.path = WeatherBoard::makeDefault().toJson();
    const qint64 sourceId = m_services.database->addSource(sceneId, weather);
    // The scenes are reloaded before the settings open, so that the host knows the new layer by
    // then.
    m_host.reloadScenes(sceneId);
    // Asked for: the operator sets the cities at once, in the new layer's weather settings.
    if (asked)
        m_host.openWeatherSettings(sourceId);
}
