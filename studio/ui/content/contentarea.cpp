/*
 * Adds outside content to the scene selected in Preview: effect packs, presentations, web widgets
 * and dropped files. The paths take the selected scene from the host, keep its id, write sources
 * to the database and then have the host read its scenes again, since the database and the scene
 * list in memory are separate. The grade of an effect pack is the exception: it is changed in the
 * list itself and stored beside it. A presentation finishes later, on its converter's signal.
 * Refusals go to the status bar, a message box or the caller's why text.
 */
#include "studio/ui/content/contentarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/app/marketplacestart.h"
#include "studio/app/presentations.h"
#include "studio/engine/colorkey.h"
#include "studio/model/studiocontext.h"
#include "studio/playout/mediafilecheck.h"
#include "studio/ui/content/effectpackswindow.h"
#include "studio/ui/widgets/sourcelooks.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QProgressDialog>
#include <QUrl>

namespace {

constexpr int kWidgetAddedMs = 8000;
constexpr int kRefusedFileMs = 10000;

struct DroppedKind
{
    MediaFileKind file;
    SourceKind kind;
    bool imported; // copied into the studio's media folder first
};

const DroppedKind kDroppedKinds[] = {
    {MediaFileKind::Picture, SourceKind::Image, true},
    {MediaFileKind::Video, SourceKind::VideoFile, false},
    {MediaFileKind::Sound, SourceKind::SoundFile, false},
};

// The answer points into the constant table above, so it stays valid for the whole run; nullptr
// means that a dropped file of this kind makes no source.
const DroppedKind *droppedKind(MediaFileKind file)
{
    for (const DroppedKind &k : kDroppedKinds)
        if (k.file == file)
            return &k;
    return nullptr;
}

} // namespace

ContentArea::ContentArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// Puts the pack's key on the sources through the database and its grade on the scene through the
// host's list. On a refusal nothing has been changed yet, and why, which may be null, gets the
// reason.
bool ContentArea::applyEffectPack(const EffectPacks::Pack &pack, QString *why)
{
    const Scene *scene = m_host.selectedScene();
    if (!scene) {
        if (why)
            *why = tr("There is no scene in Preview.");
        return false;
    }
    if (!m_host.canChangeStudio()) {
        if (why)
            *why = tr("The scene cannot be changed now.");
        return false;
    }
    const qint64 sceneId = scene->id;
    int keyed = 0;
    if (effectPackHasKey(pack))
        for (Source s : scene->sources) {
            // Only these kinds keep a colour key in their text. Other kinds use the field for
            // their own content, such as a clock's "HH:mm", which a key would overwrite.
            if (s.kind != int(SourceKind::Camera) && s.kind != int(SourceKind::VideoFile)
                && s.kind != int(SourceKind::Network))
                continue;
            // The source's present key is read back first and handed to the pack, so the new key
            // is made from both.
            s.text = ColorKey::toString(effectPackKey(pack, ColorKey::fromString(s.text)));
            m_services.database->updateSource(s);
            ++keyed;
        }
    const bool grade = effectPackHasGrade(pack);
    if (grade) {
        for (Scene &s : m_host.scenes())
            if (s.id == sceneId) {
                s.effects = effectPackGrade(pack, s.effects);
                // Stored now: the scene list read again below takes its effects from the setting.
                m_services.database->setSetting(QStringLiteral("effects/%1").arg(sceneId),
                                                QString::fromUtf8(
                                                    QJsonDocument(s.effects.toJson()).toJson(QJsonDocument::Compact)));
            }
        // The grade was written straight into the host's list, so the engine and the save have to
        // be told of it here.
        m_host.syncEngineScenes();
        m_host.requestSave();
    }
    // Changed keys are so far only in the database, as the loop worked on copies of the sources. A
    // pack with a grade alone needs no reload, because the list already holds it.
    if (keyed > 0)
        m_host.reloadScenes(sceneId);
    m_host.refreshScenePanels(-1);
    logEvent(LogLevel::Info, QStringLiteral("effectpack"),
             QStringLiteral("%1 on the scene %2 (colour %3, keyed sources %4)")
                 .arg(pack.name)
                 .arg(sceneId)
                 .arg(grade ? QStringLiteral("yes") : QStringLiteral("no"))
                 .arg(keyed));
    // True means that the checks passed, not that a source changed: a scene without cameras,
    // videos or streams ends here with 0 keyed sources in the log.
    return true;
}

bool ContentArea::openMarketplace(QString *why)
{
    return openStudioMarketplace(why);
}

EffectPacksWindow *ContentArea::effectPacksWindow()
{
    if (!m_effectPacksWindow) {
        // Without the start-up's folder (a window made on its own) the packs live beside the database.
        StudioContext *context = m_services.context;
        if (context->effectPacksFolder().isEmpty())
            context->setEffectPacksFolder(QDir(m_services.database->folder()).filePath(QStringLiteral("effects")));
        m_effectPacksWindow = new EffectPacksWindow(*context, m_services.windowParent);
        // Both hooks hold this area, so the window may call them only while the area exists.
        m_effectPacksWindow->applyPack = [this](const EffectPacks::Pack &pack, QString *why) {
            return applyEffectPack(pack, why);
        };
        m_effectPacksWindow->openMarketplace = [this](QString *why) { return openMarketplace(why); };
    }
    return m_effectPacksWindow;
}

// Starts the conversion and returns at once; the slideshow is added, or the failure told, when the
// converter reports that it has finished.
void ContentArea::addPresentation()
{
    const Scene *scene = m_host.selectedScene();
    if (!scene)
        return;
    // The id is carried through the file dialog and the conversion, so the slideshow joins the
    // scene selected at the start even when another is selected by then.
    const qint64 sceneId = scene->id;
    const QString file =
        askOpenFile(tr("Choose a presentation"), tr("Presentations (*.pptx *.ppt *.ppsx *.pps)"));
    if (file.isEmpty())
        return;
    const QString base = QFileInfo(file).completeBaseName();
    // The milliseconds in the name give each conversion a folder of its own, so the same
    // presentation can be added twice and a failed attempt can delete its whole folder.
    const QString folder = QDir(m_services.database->folder())
                               .filePath(QStringLiteral("slides/%1-%2")
                                             .arg(base)
                                             .arg(m_services.context->clock().localNow().toMSecsSinceEpoch()));
    if (!QDir().mkpath(folder))
        return;

    auto *converter = new PresentationConverter(file, folder, this);
    // A range of 0 to 0 makes the bar show activity without a percentage, as no progress is
    // reported here.
    auto *busy = new QProgressDialog(tr("The office suite is turning the slides into pictures..."), QString(), 0, 0,
                                     m_host.sourcesWindow());
    busy->setObjectName(QStringLiteral("presentationBusy"));
    busy->setCancelButton(nullptr);
    busy->setWindowModality(Qt::WindowModal);
    busy->setMinimumDuration(0);
    busy->show();
    // The sources window owns the notice and may delete it before the conversion ends; the guarded
    // pointer is then null.
    const QPointer<QProgressDialog> dialog(busy);
    // Connected before start(), so that even a finish reported from within start() is not lost.
    connect(converter, &PresentationConverter::finished, this, [this, converter, dialog, folder, sceneId, base] {
        // Deletion waits for the event loop, so the converter can still be asked for its failure
        // text further down.
        converter->deleteLater();
        if (dialog)
            dialog->deleteLater();
        // The pictures found in the folder decide the outcome; the converter's failure text serves
        // only the message.
        if (!Slides::list(folder).isEmpty()) {
            Source slides;
            slides.kind = int(SourceKind::Slideshow);
            slides.name = base;
            slides.path = folder;
            slides.text = QStringLiteral("0"); // slides change only by hand
            m_services.database->addSource(sceneId, slides);
            endAdding(0);
            return;
        }
        QDir(folder).removeRecursively();
        const QString failure = converter->failure();
        tellContent(true, tr("Presentation"),
                           tr("The slides could not be turned into pictures.%1\n\nWithout it: in your presentation "
                              "program, save the slides as pictures (PNG) into a folder, then add a Slideshow from "
                              "that folder and set Each picture to By hand.")
                               .arg(failure.isEmpty() ? QString() : QLatin1Char(' ') + failure));
    });
    converter->start();
}

void ContentArea::addWidgetToScene(const QString &title, const QString &address)
{
    const Scene *scene = m_host.selectedScene();
    if (!scene) {
        m_host.showStatus(tr("%1 was not added: there is no scene in Preview.").arg(title), kWidgetAddedMs);
        return;
    }
    const qint64 sceneId = scene->id;
    // Copied now because the reload below may replace the list that the scene pointer leads into,
    // and the notice still needs the name.
    const QString sceneName = scene->name;
    Source s;
    s.kind = int(SourceKind::WebPage);
    s.name = title;
    s.path = address;
    s.text = QStringLiteral("transparent");
    m_services.database->addSource(sceneId, s);
    m_host.reloadScenes(sceneId);
    m_host.showStatus(tr("%1 added to the scene %2.").arg(title, sceneName), kWidgetAddedMs);
}

// Shows the refusal itself, so a caller only has to leave the file out.
bool ContentArea::takesChosenFile(const QString &file, MediaFileKind wanted)
{
    QString why;
    if (MediaFiles::takes(file, wanted, &why))
        return true;
    m_host.showStatus(tr("%1 cannot be added: %2").arg(QFileInfo(file).fileName(), why), kRefusedFileMs);
    return false;
}

void ContentArea::addDroppedFiles(const QList<QUrl> &urls)
{
    const Scene *scene = m_host.selectedScene();
    qint64 sceneId = scene ? scene->id : 0;
    QString madeScene;
    QStringList refused;
    int added = 0;
    for (const QUrl &url : urls) {
        const QFileInfo file(url.toLocalFile());
        // A web link, or a folder path ending in a slash, has no file name and is not looked up on
        // disk; a refusal then names it by its whole address.
        const MediaFileCheck check = file.fileName().isEmpty() ? MediaFileCheck{} : MediaFiles::check(file.filePath());
        const DroppedKind *kind = droppedKind(check.kind);
        if (!kind) {
            const QString name = file.fileName().isEmpty() ? url.toString() : file.fileName();
            refused.append(check.why.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, check.why));
            continue;
        }
        // Reached only by a file that is accepted, so a drop of nothing but refused files makes no
        // scene. With notes.txt and clip.mp4 dropped into an empty studio, the first is refused
        // and the second makes the scene "clip"; later files find the id set and join it.
        if (sceneId == 0) {
            // A studio without a scene yet gets one, named after the first file it takes.
            madeScene = file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
            sceneId = m_services.database->addScene(madeScene);
            if (sceneId <= 0) {
                m_host.showStatus(tr("No scene could be made for %1: the studio's database refused it.")
                                      .arg(file.fileName()),
                                  kRefusedFileMs);
                return;
            }
        }
        Source s;
        s.kind = int(kind->kind);
        s.name = file.completeBaseName();
        // Pictures are played from the studio's copy. Videos and sounds stay where they lie, so
        // their sources depend on the original file remaining there.
        s.path = kind->imported ? m_services.database->importMedia(file.absoluteFilePath()) : file.absoluteFilePath();
        s.rect = QRectF(0, 0, 1, 1);
        s.visible = true;
        m_services.database->addSource(sceneId, s);
        ++added;
    }
    if (added > 0) {
        if (madeScene.isEmpty())
            m_host.reloadScenes(sceneId);
        else
            m_host.receiveScene(sceneId);
        m_host.refreshScenePanels(-1);
    }
    // One notice is shown per drop, and refused files come before the news of a made scene.
    if (!refused.isEmpty())
        m_host.showStatus(tr("Only pictures and videos can be added: %1").arg(refused.join(QStringLiteral(", "))),
                          kRefusedFileMs);
    else if (!madeScene.isEmpty())
        m_host.showStatus(tr("The studio had no scene: the scene %1 was made for what was dropped.").arg(madeScene),
                          kRefusedFileMs);
}
