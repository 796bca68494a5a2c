// The unattended run's 3D switches: the still of a whole scene at a moment
// ("scene-pic"), drawn as Preview draws it with the 3D studio and every
// graphic, and the report of a studio model ("model-report").
#include "studio/ui/shell/mainwindow.h"

#include "common/logevent.h"
#include "studio/app/unattendedrun.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/modelreport.h"
#include "studio/ui/automation/unattendedswitches.h"

#include <QElapsedTimer>
#include <QSaveFile>
#include <QRegularExpression>

namespace {

// What one scene-pic option asks for. parseScenePic fills it only when the whole text is accepted,
// so a rejected text leaves the defaults.
struct ScenePicRequest
{
    QString scene; // a scene's name, or its id
    qint64 atMs = 0;
    QSize size;
    QString path;
};

// "scene,ms,WxH=path"; the scene's name may hold commas, the path anything.
bool parseScenePic(const QString &text, ScenePicRequest *out, QString *why)
{
    // The first group is greedy, which is what lets a name hold commas: "News,
    // late,1500,1920x1080=a=b.png" gives the scene "News, late", 1500 ms, 1920x1080 and the path
    // "a=b.png".
    static const QRegularExpression form(QStringLiteral("^(.+),(\\d+),(\\d+)x(\\d+)=(.+)$"));
    const QRegularExpressionMatch m = form.match(text);
    // toInt gives 0 for a number too large for an int, so such a size fails the lower limit below
    // just as a text without a match does.
    const int w = m.hasMatch() ? m.captured(3).toInt() : 0;
    const int h = m.hasMatch() ? m.captured(4).toInt() : 0;
    if (!m.hasMatch() || w < 16 || h < 16 || w > 7680 || h > 4320) {
        if (why)
            *why = QStringLiteral("--scene-pic wants scene,ms,WxH=path with a size from 16x16 to 7680x4320, not \"%1\"")
                       .arg(text);
        return false;
    }
    out->scene = m.captured(1);
    out->atMs = m.captured(2).toLongLong();
    out->size = QSize(w, h);
    out->path = m.captured(5);
    return true;
}

// Returns true only once the PNG is written.
bool saveScenePicture(UnattendedRun &run, QString *why)
{
    ScenePicRequest request;
    if (!parseScenePic(run.value(QStringLiteral("scene-pic")), &request, why))
        return false;
    auto *w = qobject_cast<MainWindow *>(run.window());
    if (!w)
        return false;
    // This local list keeps the scenes alive for the whole function. The pointer found below
    // points into it and must not outlive it.
    const QList<Scene> scenes = w->sceneState()->scenes();
    const Scene *scene = nullptr;
    // The first hit in list order wins, by name or by id: a scene named "12" that stands before
    // the scene with id 12 is the one drawn.
    for (const Scene &s : scenes)
        if (s.name == request.scene || QString::number(s.id) == request.scene) {
            scene = &s;
            break;
        }
    if (!scene) {
        if (why)
            *why = QStringLiteral("--scene-pic: there is no scene \"%1\"").arg(request.scene);
        return false;
    }
    QElapsedTimer t;
    t.start();
    const QImage picture = w->sceneState()->sceneStill(*scene, request.size, request.atMs);
    logEvent(LogLevel::Info, QStringLiteral("3d"), QStringLiteral("3D picture drawn in %1 ms").arg(t.elapsed()));
    // The format is fixed, so the file is a PNG whatever suffix the path has.
    if (picture.save(request.path, "PNG"))
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1").arg(request.path);
    return false;
}

// "model-report MODEL FILE": two values in one option, the model first.
bool writeModelReport(UnattendedRun &run, QString *why)
{
    // The option itself carries the model; the report file is the first positional argument.
    // value(0) gives an empty text when there is none, which the next check catches.
    const QStringList values{run.value(QStringLiteral("model-report")), run.positionalArguments().value(0)};
    if (values[0].isEmpty() || values[1].isEmpty()) {
        if (why)
            *why = QStringLiteral("--model-report wants the model and the report file");
        return false;
    }
    QString failure;
    const std::shared_ptr<const Studio3D::Model> model = Studio3D::loadModel(values[0], &failure);
    if (!model) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(values[0], failure);
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an earlier report as it was.
    QSaveFile file(values[1]);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(Studio3D::modelReport(*model).join(QLatin1Char('\n')).toUtf8() + '\n');
        if (file.commit())
            return true;
    }
    if (why)
        *why = QStringLiteral("Could not write %1").arg(values[1]);
    return false;
}

} // namespace

void addStudio3DCommands(UnattendedCommands &commands)
{
    // The picture needs the main window and its scenes, so it is taken at the end of the run. The
    // report below reads just a model file and can go before the data.
    commands.add({.option = QStringLiteral("scene-pic"),
                  .endsRun = true,
                  .endStep = UnattendedCommand::EndStep::Pictures,
                  .atEnd = saveScenePicture});
    commands.add({.option = QStringLiteral("model-report"),
                  .when = UnattendedCommand::When::BeforeData,
                  .act = writeModelReport});
}
