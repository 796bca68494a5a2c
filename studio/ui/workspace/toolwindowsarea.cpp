/*
 * Makes the tool windows from their registered descriptions and connects them to the panel keys,
 * sections, commands, shortcuts, lamps and the web remote. Nearly everything goes through
 * window(), which builds a missing window, or madeWindow(), which only looks one up; polling,
 * saving and remote calls use the second so that they never create a window. Each pass walks the
 * registry in registration order, so where several entries match, the first one wins.
 */
#include "studio/ui/workspace/toolwindowsarea.h"

#include "studio/app/effectpacks.h"
#include "studio/graphics/weathermap.h"
#include "studio/graphics/weatherwindow.h"
#include "studio/ui/cameras/meetingstreamwindow.h"
#include "studio/ui/toolwindows/builtintoolwindows.h"
#include "studio/ui/workspace/toolwindowregistry.h"

#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

const QString kWeather = QStringLiteral("weather");
const QString kMeeting = QStringLiteral("zoom");
const QString kOnAirKey = QStringLiteral("background-color: #c62828; color: white; font-weight: bold;");
const QString kRunningKey = QStringLiteral("background-color: #2e7d32; color: white; font-weight: bold;");
constexpr int kLampTickMs = 300;

// An empty style sheet takes the colour off again and gives the key back its inherited look. A
// null key is allowed, as the lookups for it can fail.
void showLamp(QWidget *key, bool on, const QString &look)
{
    if (key)
        key->setStyleSheet(on ? look : QString());
}

// Compares the text as shown, so the caller must pass the translated text. Of several keys with
// the same text, the first one found is returned.
QPushButton *keyWithText(const QWidget *panel, const QString &text)
{
    if (panel)
        for (QPushButton *b : panel->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
    return nullptr;
}

} // namespace

ToolWindowsArea::ToolWindowsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    registerBuiltinToolWindows();
    // Weather layers on air find their pack maps before the weather window is first opened.
    if (m_services.context)
        WeatherMap::available(editorMapsFolders(*m_services.context));
}

// Deletes just the windows built here; adopted ones are left to their owner.
ToolWindowsArea::~ToolWindowsArea()
{
    // They are children of the main window, which goes on deleting its
    // children after this area: a sound output closed among them runs
    // events, and a window's timer would then reach this area and its host.
    for (const QString &name : std::as_const(m_built))
        delete m_windows.value(name).data();
}

// Returns null for an unknown name, or for a description without a build function whose window has
// not been adopted yet. The window is recorded only after build() returns, so a build function
// must not ask for its own window, or it would be built again without end.
QWidget *ToolWindowsArea::window(const QString &name)
{
    if (QWidget *made = madeWindow(name))
        return made;
    const ToolWindowInfo *info = ToolWindows::byName(name);
    if (!info || !info->build)
        return nullptr;
    QWidget *made = info->build(*this);
    m_windows.insert(name, made);
    m_built.insert(name);
    return made;
}

QWidget *ToolWindowsArea::madeWindow(const QString &name) const
{
    return m_windows.value(name);
}

void ToolWindowsArea::adopt(const QString &name, QWidget *window)
{
    m_windows.insert(name, window);
    // Taken out of the built set so that the destructor does not delete a window that was handed
    // over.
    m_built.remove(name);
}

// Can be called several times with a growing row limit, so that the panel can put other things in
// between: a limit of 3 places rows 0 to 2, and a later limit of 5 adds rows 3 and 4. Names
// already placed are skipped.
void ToolWindowsArea::placeKeys(int beforeRow, const PlaceKey &place)
{
    QList<const ToolWindowInfo *> due;
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (info->key.text && info->key.row < beforeRow && !m_placedKeys.contains(info->name))
            due.append(info);
    // Orders by row, then column, whatever the order of registration; keys that share a cell keep
    // their registration order.
    std::stable_sort(due.begin(), due.end(), [](const ToolWindowInfo *a, const ToolWindowInfo *b) {
        return std::pair(a->key.row, a->key.column) < std::pair(b->key.row, b->key.column);
    });
    for (const ToolWindowInfo *info : std::as_const(due)) {
        m_placedKeys.insert(info->name);
        const ToolWindowKey::Press &press = info->key.press;
        // The window is fixed here, when the key is placed, and not when it is pressed. A window
        // the shell makes itself must therefore be adopted before this call.
        QWidget *made = !press || info->atStart ? window(info->name) : nullptr;
        if (press)
            place(info->key, [this, press] { press(*this); });
        else
            place(info->key, [this, made] { m_host.openToolWindow(made); });
    }
}

// A window that placeKeys() has already made is just looked up again, so nothing is built twice.
void ToolWindowsArea::makeStartWindows()
{
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (info->atStart)
            window(info->name);
}

QSet<QString> ToolWindowsArea::wantedInputs()
{
    QSet<QString> wanted;
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (QWidget *made = info->inputs ? madeWindow(info->name) : nullptr)
            wanted += info->inputs(*this, made);
    return wanted;
}

void ToolWindowsArea::saveAtStop()
{
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (QWidget *made = info->saveAtStop ? madeWindow(info->name) : nullptr)
            info->saveAtStop(made);
}

// Gives the window itself when its description names no page, and null when the window is not
// made.
QWidget *ToolWindowsArea::sectionPage(const QString &name) const
{
    QWidget *made = madeWindow(name);
    const ToolWindowInfo *info = ToolWindows::byName(name);
    return made && info && info->page ? info->page(made) : made;
}

void ToolWindowsArea::forEachSection(
    const std::function<void(const QString &name, const QString &title, QWidget *page)> &add)
{
    // Unlike the other passes over sections, window() builds what is missing here; sectionPage()
    // then finds it made. An entry that yields no window or no page is left out.
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (QWidget *page = info->section && window(info->name) ? sectionPage(info->name) : nullptr)
            add(info->name, info->displayTitle(), page);
}

bool ToolWindowsArea::runWindowCommand(const QString &command)
{
    for (const ToolWindowInfo *info : ToolWindows::all())
        for (const ToolWindowCommand &c : info->commands) {
            const QLatin1String prefix(c.prefix);
            if (!command.startsWith(prefix))
                continue;
            // For a prefix "open:" the command "open:a.png" gives the value "a.png". When a
            // picture is due, that same value is the file it is saved to.
            const QString value = command.mid(prefix.size());
            QPointer<QWidget> target = c.run(*this, value);
            if (target && c.pictureAfterMs > 0)
                QTimer::singleShot(c.pictureAfterMs, this, [target, value] {
                    if (target)
                        target->grab().save(value);
                });
            return true;
        }
    return false;
}

// True means that the prefix belongs to a window, not that the action succeeded: a window not yet
// made answers "unavailable". The action is passed on whole, prefix included, and answer must not
// be null.
bool ToolWindowsArea::runRemoteAction(const QString &action, const QJsonObject &request, QString *answer)
{
    for (const ToolWindowInfo *info : ToolWindows::all()) {
        const ToolWindowRemote &remote = info->remote;
        if (!remote.actionPrefix || !action.startsWith(QLatin1String(remote.actionPrefix)))
            continue;
        QWidget *made = madeWindow(info->name);
        *answer = made ? remote.run(made, action, request) : QStringLiteral("unavailable");
        return true;
    }
    return false;
}

void ToolWindowsArea::addRemoteState(QJsonObject &state) const
{
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (const ToolWindowRemote &remote = info->remote; remote.stateKey) {
            const QWidget *made = madeWindow(info->name);
            // The key is present even without a window, with an empty object as its value.
            state.insert(QLatin1String(remote.stateKey), made ? remote.state(made) : QJsonObject{});
        }
}

void ToolWindowsArea::forEachLamp(const std::function<void(const char *keyName, bool on)> &show) const
{
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (const ToolWindowLamp &lamp = info->lamp; lamp.keyName) {
            const QWidget *made = madeWindow(info->name);
            show(lamp.keyName, made && lamp.onAir(made));
        }
}

// Call once, after the keys are placed: told lamps look their key up by text right here, and every
// call starts another timer.
void ToolWindowsArea::wireLamps(QWidget *panel)
{
    for (const ToolWindowInfo *info : ToolWindows::all())
        if (const ToolWindowLamp &lamp = info->lamp; lamp.follow && info->key.text) {
            QPushButton *key = keyWithText(panel, toolWindowText(info->key.text));
            const QString &look = lamp.running ? kRunningKey : kOnAirKey;
            lamp.follow(*this, [key, look](bool on) { showLamp(key, on, look); });
        }
    auto *tick = new QTimer(this);
    connect(tick, &QTimer::timeout, this, [this] {
        forEachLamp([this](const char *keyName, bool on) {
            // Looked up by name on each tick, so a key that is missing is passed over and one
            // added later is still found. Polled lamps use the on-air look; the running look is
            // for told lamps.
            showLamp(m_services.windowParent->findChild<QPushButton *>(QString::fromLatin1(keyName)), on, kOnAirKey);
        });
    });
    tick->start(kLampTickMs);
}

void ToolWindowsArea::bindShortcuts(const FindShortcut &shortcut, const ListKey &listKey)
{
    for (const ToolWindowInfo *info : ToolWindows::all())
        for (const ToolWindowShortcut &command : info->shortcuts) {
            if (command.button) {
                QPushButton *key = command.button(*this);
                // Neither listed nor bound: the window says it has no such key. A command without
                // a button function is bound but not listed.
                if (!key)
                    continue;
                listKey(QLatin1String(command.command), key);
            }
            if (QShortcut *bound = shortcut(QLatin1String(command.command)))
                connect(bound, &QShortcut::activated, this, [this, run = command.run] { run(*this); });
        }
}

// Opens the editor on the board of one weather layer, found by its id across all scenes. An id
// that no weather source has leaves the window as it was and unopened.
void ToolWindowsArea::openWeatherSettings(qint64 sourceId)
{
    auto *weather = qobject_cast<WeatherWindow *>(window(kWeather));
    if (sourceId <= 0 || !weather)
        return; // a layer never stored has no board to edit
    for (const Scene &scene : m_host.scenes())
        for (const Source &s : scene.sources)
            if (s.id == sourceId && s.kind == int(SourceKind::Weather)) {
                weather->setWindowTitle(tr("Weather - %1").arg(scene.name));
                weather->setBoard(sourceId, s.path);
                m_host.openToolWindow(weather);
                return;
            }
}

// Does not build the window: null until it has been made, as the cast passes null through.
WeatherWindow *ToolWindowsArea::weatherWindow() const
{
    return qobject_cast<WeatherWindow *>(madeWindow(kWeather));
}

void ToolWindowsArea::openZoomWindow()
{
    auto *meeting = qobject_cast<ZoomWindow *>(window(kMeeting));
    if (!meeting)
        return;
    meeting->refreshWindows();
    m_host.openToolWindow(meeting);
}

ZoomWindow *ToolWindowsArea::zoomWindow() const
{
    return qobject_cast<ZoomWindow *>(madeWindow(kMeeting));
}

// Id of the scene's first weather source, or 0 when it has none, a value openWeatherSettings()
// ignores.
qint64 ToolWindowsArea::weatherLayerOf(const Scene &scene)
{
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::Weather))
            return s.id;
    return 0;
}
