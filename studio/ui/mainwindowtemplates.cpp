// Whole scenes added at once: the scene templates, the weather scene and
// the virtual-set shots; the 3D studio's scene links and the after-intro take.
#include "studio/ui/mainwindow.h"
#include "studio/ui/sceneeditsarea.h"
#include "studio/ui/contentarea.h"
#include "studio/ui/transitionsarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/app/templates.h"
#include "studio/engine/virtualset.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/studiolibrary.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/sourcelooks.h"
#include "studio/ui/sourceswindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int kAfterIntroFadeMs = 1000;

QString childrenKey(qint64 id)
{
    return QStringLiteral("studio3d/children/%1").arg(id);
}

struct AfterIntro
{
    const char *text;
    std::function<bool(MainWindow &)> take;
};

// By action number; 0 and numbers beyond the table stay on the same scene.
const QList<AfterIntro> &afterIntroActions()
{
    static const QList<AfterIntro> actions = {
        {QT_TRANSLATE_NOOP("MainWindow", "Stay on the same scene"), nullptr},
        {QT_TRANSLATE_NOOP("MainWindow", "Cut to Preview"),
         [](MainWindow &w) { return w.sceneState()->cutToProgram(); }},
        {QT_TRANSLATE_NOOP("MainWindow", "Fade to Preview"),
         [](MainWindow &w) { return w.sceneState()->takeWithTransition(0, kAfterIntroFadeMs); }},
        {QT_TRANSLATE_NOOP("MainWindow", "Move to Preview"),
         [](MainWindow &w) { return w.sceneState()->takeWithTransition(1, kAfterIntroFadeMs); }},
        {QT_TRANSLATE_NOOP("MainWindow", "Stinger 1 to Preview"), [](MainWindow &w) { return w.transitions()->playStinger(0); }},
        {QT_TRANSLATE_NOOP("MainWindow", "Stinger 2 to Preview"), [](MainWindow &w) { return w.transitions()->playStinger(1); }},
    };
    return actions;
}

} // namespace

qint64 MainWindow::addSceneTemplate(int number)
{
    scenetemplates::Devices devices;
    const QList<ContentArea::VideoInputEntry> inputs = m_content->videoInputs();
    if (!inputs.isEmpty())
        devices.cameraId = inputs.first().id;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        devices.screenId = screenId(screen);
    QString why;
    const qint64 first = scenetemplates::add(*m_database, number, devices, &why);
    if (!why.isEmpty())
        m_content->tellContent(true, tr("Scene templates"), why);
    return first;
}

void MainWindow::addWeatherScene(const QString &name)
{
    QString sceneName = name.trimmed();
    const bool asked = sceneName.isEmpty();
    if (asked) {
        QString answer;
        if (!m_content->askText(tr("Weather scene"), tr("Name"), tr("Weather"), &answer))
            return;
        sceneName = answer.trimmed();
        if (sceneName.isEmpty())
            return;
    }
    const qint64 sceneId = m_database->addScene(sceneName);
    if (sceneId <= 0) {
        m_content->tellContent(true, tr("Weather scene"), tr("The scene \"%1\" could not be made.").arg(sceneName));
        return;
    }
    Source weather;
    weather.kind = int(SourceKind::Weather);
    weather.name = tr("Weather");
    weather.path = WeatherBoard::makeDefault().toJson();
    m_database->addSource(sceneId, weather);
    m_sceneState->reloadScenes(sceneId);
    // Asked for: the operator sets the cities at once, on the new layer's form.
    if (asked) {
        m_sceneEdits->refreshScenePanels(0);
        m_sourcesWindow->showPage(0);
    }
}

qint64 MainWindow::addVirtualStudioShot(const QString &setName, const VirtualSet &set, const QString &cameraPath,
                                        const QString &keyText, int shot)
{
    const qint64 sceneId = m_database->addScene(QStringLiteral("%1 - %2").arg(setName, VirtualSet::shotName(shot)));
    if (sceneId <= 0) {
        m_content->tellContent(true, tr("Virtual studio"), tr("The scene for %1 could not be made.").arg(setName));
        return 0;
    }
    Source studio;
    studio.kind = int(SourceKind::VirtualStudio);
    studio.name = tr("Studio");
    studio.path = set.forLayer(0, shot).toJson();
    m_database->addSource(sceneId, studio);
    Source presenter;
    presenter.kind = int(SourceKind::Camera);
    presenter.name = tr("Presenter");
    presenter.path = cameraPath;
    presenter.text = keyText;
    presenter.rect = set.presenterRect(shot);
    m_database->addSource(sceneId, presenter);
    if (set.hasDesk()) {
        Source front = studio;
        front.name = tr("Studio, in front");
        front.path = set.forLayer(1, shot).toJson();
        m_database->addSource(sceneId, front);
    }
    return sceneId;
}

QList<qint64> MainWindow::studio3DChildren(qint64 parentId) const
{
    QList<qint64> ids;
    const QString text = m_database->setting(childrenKey(parentId), QString()).toString();
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const qint64 id = part.trimmed().toLongLong(); id > 0)
            ids.append(id);
    return ids;
}

void MainWindow::addStudio3DChild(qint64 parentId, qint64 childId)
{
    if (parentId <= 0 || childId <= 0 || parentId == childId)
        return;
    QList<qint64> children = studio3DChildren(parentId);
    if (children.contains(childId))
        return;
    children.append(childId);
    QStringList texts;
    for (qint64 id : std::as_const(children))
        texts.append(QString::number(id));
    m_database->setSetting(childrenKey(parentId), texts.join(QLatin1Char(',')));
}

qint64 MainWindow::studio3DParent(qint64 sceneId) const
{
    for (const Scene &scene : m_sceneState->scenes())
        if (scene.id != sceneId && studio3DChildren(scene.id).contains(sceneId))
            return scene.id;
    return sceneId;
}

bool MainWindow::isStudio3DScene(const Scene &scene) const
{
    const auto studio = std::find_if(scene.sources.begin(), scene.sources.end(),
                                     [](const Source &s) { return s.kind == int(SourceKind::Studio3D); });
    if (studio == scene.sources.end())
        return false;
    const QString made = QStringLiteral("studio3d/made/%1").arg(scene.id);
    if (m_database->setting(made, false).toBool())
        return true;
    // A view scene is "<studio> - <camera>"; found once, it is remembered.
    if (const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(studio->path, nullptr))
        for (const Studio3D::Camera &camera : model->cameras)
            if (scene.name.endsWith(QStringLiteral(" - ") + camera.name)) {
                m_database->setSetting(made, true);
                return true;
            }
    if (scene.name.startsWith(studioDisplayName(studio->path) + QStringLiteral(" - ")))
        return true;
    return studio3DParent(scene.id) != scene.id;
}

QString MainWindow::afterIntroText(int action)
{
    const QList<AfterIntro> &actions = afterIntroActions();
    return tr(actions.value(action >= 0 && action < actions.size() ? action : 0).text);
}

void MainWindow::runAfterIntro(int action)
{
    const Scene *preview = m_sceneState->selectedScene();
    const Scene *program = m_sceneState->programScene();
    if (action == 0 || !preview || (program && program->id == preview->id) || m_sceneState->takeRunning())
        return;
    const QList<AfterIntro> &actions = afterIntroActions();
    if (action > 0 && action < actions.size())
        actions[action].take(*this);
    logEvent(LogLevel::Info, QStringLiteral("studio"), tr("After the intro: %1").arg(afterIntroText(action)));
}
