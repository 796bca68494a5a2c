#include "studio/ui/toolwindows/builtintoolwindows.h"

#include "studio/app/effectpacks.h"
#include "studio/graphics/weatherboard.h"
#include "studio/graphics/weatherwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

namespace {

QWidget *buildWeatherWindow(ToolWindowsArea &area)
{
    auto *weather = new WeatherWindow(area.services().windowParent);
    weather->setMarketplaceStarter([&area](QString *why) { return area.host().openMarketplace(why); });
    weather->setMapsFolders(
        [&area] { return area.services().context ? editorMapsFolders(*area.services().context) : QStringList(); });
    QObject::connect(weather, &WeatherWindow::changed, &area, [&area](qint64 sourceId, const QString &path) {
        area.host().weatherSourceChanged(sourceId, path);
    });
    return weather;
}

// "weatherwin=<picture>": the selected scene's weather window.
QWidget *openSelectedWeather(ToolWindowsArea &area, const QString &)
{
    const Scene *scene = area.host().selectedScene();
    const qint64 id = scene ? ToolWindowsArea::weatherLayerOf(*scene) : 0;
    if (id <= 0)
        return nullptr;
    area.openWeatherSettings(id);
    return area.weatherWindow();
}

} // namespace

// The weather board of a layer, made on first use.
ToolWindowInfo weatherToolWindow()
{
    registerWeatherKind();
    ToolWindowInfo w;
    w.name = QStringLiteral("weather");
    w.build = buildWeatherWindow;
    w.commands = {{"weatherwin=", kToolWindowPictureMs, openSelectedWeather}};
    return w;
}
