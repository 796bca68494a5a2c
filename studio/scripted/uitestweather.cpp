// The scripted commands of the weather board, the drawn virtual studio sets
// and the meeting stream.
#include "studio/scripted/uitestcommands.h"

#include "studio/graphics/weatherwindow.h"
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/cameras/virtualstudiowindow.h"
#include "studio/ui/content/chromakeywindow.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/widgets/sourcelooks.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using Group = UiTestCommands::Group;

// Time given to the key settings window to appear between the click in studioKey and the grab.
constexpr int kStudioKeyPictureMs = 900;
constexpr int kStudioPictureMs = 700;

// The first weather layer of the selected scene, null when there is none.
const Source *selectedWeather(MainWindow &w)
{
    // The result points into the scene's own source list, so it holds only until that list
    // changes. With two weather layers the commands reach the first one alone.
    const Scene *scene = w.sceneState()->selectedScene();
    if (!scene)
        return nullptr;
    for (const Source &s : scene->sources)
        if (s.kind == int(SourceKind::Weather))
            return &s;
    return nullptr;
}

// A whole decimal number is stored as a number, anything else as the text.
QJsonValue boardValue(const QString &text)
{
    bool ok = false;
    // A number too large for an int fails here as well and stays text. "12" becomes 12 and "007"
    // becomes 7, while "12.5" and an empty text are stored as strings.
    const int n = text.toInt(&ok, 10);
    return ok ? QJsonValue(n) : QJsonValue(text);
}

// The board edited and normalised through its own read and write, then stored.
void editBoard(MainWindow &w, const std::function<bool(QJsonObject &board)> &edit)
{
    // With no weather layer selected the command ends here without an effect, and the edit is not
    // called.
    const Source *weather = selectedWeather(w);
    if (!weather)
        return;
    // A weather source keeps its board as JSON in the path field. Text that does not parse gives
    // an empty object, so the edit then starts from an empty board.
    QJsonObject board = QJsonDocument::fromJson(weather->path.toUtf8()).object();
    // An edit that returns false leaves the stored board as it was.
    if (!edit(board))
        return;
    const QString written = QString::fromUtf8(QJsonDocument(board).toJson(QJsonDocument::Compact));
    // The edited JSON passes through WeatherBoard before it is stored, so what ends up in the
    // source is what the board itself writes, not the raw keys of the command.
    w.sceneEdits()->onWeatherSourceChanged(weather->id, WeatherBoard::fromJson(written).toJson());
}

void weatherScene(MainWindow &w, const QString &value)
{
    w.content()->addWeatherScene(value.isEmpty() ? QCoreApplication::translate("UiTest", "Weather") : value);
}

void weatherSet(MainWindow &w, const QString &value)
{
    // Only the first colon separates key and text, so "time:18:30" gives the key "time" and the
    // text "18:30". Without a colon, left(-1) returns the whole value as the key and the text is
    // empty.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    const QString key = value.left(colon);
    const QString text = colon < 0 ? QString() : value.mid(colon + 1);
    editBoard(w, [&](QJsonObject &board) {
        board.insert(key, boardValue(text));
        return true;
    });
}

void weatherCity(MainWindow &w, const QString &value)
{
    // The form is index,key:text. "2,temp:5" sets "temp" to the number 5 in the third city, as the
    // index counts from zero. The comma is split off first, so later commas stay in the text.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const int index = uiNumber(value.left(comma));
    const QString pair = comma < 0 ? QString() : value.mid(comma + 1);
    const qsizetype colon = pair.indexOf(QLatin1Char(':'));
    const QString key = pair.left(colon);
    const QString text = colon < 0 ? QString() : pair.mid(colon + 1);
    editBoard(w, [&](QJsonObject &board) {
        // Checked inside the edit so that a negative index leaves the board unstored; the array
        // calls below need a valid position.
        if (index < 0)
            return false;
        QJsonArray cities = board.value(QLatin1String("cities")).toArray();
        // Fills the list up until the index exists, since at() and replace() may not go past the
        // end. With one city and index 2, two rows are appended.
        while (cities.size() <= index)
            cities.append(QJsonObject{{QStringLiteral("name"), text}});
        // JSON values are copies: the city has to be put back into the array, and the array back
        // into the board, or the change is lost.
        QJsonObject city = cities.at(index).toObject();
        city.insert(key, boardValue(text));
        cities.replace(index, city);
        board.insert(QStringLiteral("cities"), cities);
        return true;
    });
}

// The rows the tool windows' registry answers, under the same names.
void addWindowRow(UiTestCommands &table, const char *name)
{
    // The name includes its equals sign, so command and value joined give the registry the full
    // text of the command again. The lambda keeps its own copy, as it is called long after this
    // function has returned.
    const QString command = QLatin1String(name);
    table.add(Group::Second, command,
              [command](MainWindow &w, const QString &value) { w.toolWindows()->runWindowCommand(command + value); });
}

void weatherMapFill(MainWindow &w, const QString &)
{
    const Source *weather = selectedWeather(w);
    if (!weather)
        return;
    // The button belongs to the settings window, so that window has to be opened before it can be
    // searched for the button.
    w.toolWindows()->openWeatherSettings(weather->id);
    if (WeatherWindow *window = w.toolWindows()->weatherWindow())
        if (auto *fill = window->findChild<QPushButton *>(QStringLiteral("weatherMapCities")))
            fill->click();
}

void studioNew(MainWindow &w, const QString &value)
{
    // The window is asked for after the new set is made, so the name goes to the window showing
    // that set.
    w.virtualStudio()->newVirtualStudioSet();
    if (VirtualStudioWindow *window = w.virtualStudio()->virtualStudioWindow())
        window->setSetName(value);
}

void studioSet(MainWindow &w, const QString &value)
{
    // Works on the studio window that is already there and opens none itself, so studionew or
    // studiowin has to come first.
    VirtualStudioWindow *window = w.virtualStudio()->virtualStudioWindow();
    if (!window)
        return;
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    window->setSetting(value.left(colon), colon < 0 ? QString() : value.mid(colon + 1));
}

void studioKey(MainWindow &w, const QString &value)
{
    VirtualStudioWindow *window = w.virtualStudio()->virtualStudioWindow();
    if (!window)
        return;
    // A missing button does not end the command: the picture is still tried, which serves a key
    // settings window that is already open.
    if (auto *more = window->findChild<QPushButton *>(QStringLiteral("studioKeyMore")))
        more->click();
    // The key settings window is looked for when the picture is due.
    QTimer::singleShot(kStudioKeyPictureMs, &w, [main = QPointer<MainWindow>(&w), value] {
        if (main)
            saveUiWindowPicture(main->virtualStudio()->studioKeyWindow(), value);
    });
}

void studioWindow(MainWindow &w, const QString &value)
{
    const Scene *scene = w.sceneState()->selectedScene();
    const QString studio = scene ? VirtualStudioArea::setNameOf(*scene) : QString();
    // With no scene selected, or a scene without a studio set, a new set is started so that there
    // is still a window to picture.
    if (studio.isEmpty())
        w.virtualStudio()->newVirtualStudioSet();
    else
        w.virtualStudio()->openVirtualStudioSet(studio);
    saveUiWindowPictureAfter(w, w.virtualStudio()->virtualStudioWindow(), kStudioPictureMs, value);
}

} // namespace

void addUiTestWeatherCommands(UiTestCommands &table)
{
    // A name with an equals sign carries a value after it; weathermapfill has none, and its
    // handler ignores that argument.
    table.add(Group::Second, QStringLiteral("weatherscene="), weatherScene);
    table.add(Group::Second, QStringLiteral("weatherset="), weatherSet);
    table.add(Group::Second, QStringLiteral("weathercity="), weatherCity);
    addWindowRow(table, "weatherwin=");
    table.add(Group::Second, QStringLiteral("weathermapfill"), weatherMapFill);
    table.add(Group::Second, QStringLiteral("studionew="), studioNew);
    table.add(Group::Second, QStringLiteral("studioset="), studioSet);
    table.add(Group::Second, QStringLiteral("studiokey="), studioKey);
    table.add(Group::Second, QStringLiteral("studiowin="), studioWindow);
    addWindowRow(table, "zoomwin=");
    addWindowRow(table, "zoomstream=");
}
