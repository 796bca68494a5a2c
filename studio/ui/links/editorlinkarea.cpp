/*
 * Starts the editor program, offers a menu of what to record for it, and puts the films it sends
 * back into a scene. A menu choice goes to the host, which does the recording; the attached link's
 * signal brings a finished film to acceptMontage. The scene and the source that take the films are
 * remembered by id in the database settings, so the next film finds them again.
 */
#include "studio/ui/links/editorlinkarea.h"

#include "common/logevent.h"
#include "common/openaddress.h"
#include "studio/app/database.h"
#include "studio/app/datafolder.h"
#include "studio/app/editorlink.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QUrl>

#include <algorithm>

EditorLinkArea::EditorLinkArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

QMenu *EditorLinkArea::montageMenu()
{
    auto *menu = new QMenu(m_services.window);
    menu->setObjectName(QStringLiteral("montageMenu"));
    menu->addAction(tr("The air (Program)"))->setData(qint64(0));
    menu->addSeparator();
    for (const Scene &scene : m_host.scenes())
        menu->addAction(tr("Scene: %1").arg(scene.name))->setData(scene.id);
    menu->addSeparator();
    // Carries no data, which is how onMontageChoice tells it from the air, whose 0 is a valid
    // value.
    menu->addAction(tr("Open JORV Editor"));
    connect(menu, &QMenu::triggered, this, &EditorLinkArea::onMontageChoice);
    return menu;
}

// The popup does not wait for an answer: the choice comes later through the menu's triggered
// signal.
void EditorLinkArea::startEditorRecording()
{
    if (m_host.montageRecording())
        m_host.stopMontageAndEdit();
    else if (QMenu *menu = montageMenu())
        menu->popup(QCursor::pos());
}

void EditorLinkArea::onMontageChoice(QAction *action)
{
    if (!action->data().isValid()) {
        openEditorProgram();
        return;
    }
    m_host.startMontageRecording(action->data().toLongLong());
}

bool EditorLinkArea::openEditorProgram(const QString &project)
{
    const QString program = m_editorProgram.isEmpty() ? editorExecutable() : m_editorProgram;
    const QStringList arguments = project.isEmpty() ? QStringList() : QStringList{project};
    // A missing program and a failed start both end in the notice below. Started detached, the
    // editor outlives the studio.
    if (QFileInfo::exists(program) && QProcess::startDetached(program, arguments, QString()))
        return true;
    m_host.inform(tr("JORV Editor"),
                  tr("JORV Editor was not found in %1. Reinstall JORV Tremola to add it.")
                      .arg(QDir::toNativeSeparators(QFileInfo(program).absolutePath())));
    return false;
}

void EditorLinkArea::acceptMontage(const QString &title, const QString &file)
{
    Database &db = *m_services.database;
    // If the stored scene has been deleted, the search below finds nothing and the film gets a new
    // scene.
    const qint64 sceneId = db.setting(QStringLiteral("editor/scene"), 0).toLongLong();
    const QList<Scene> &scenes = m_host.scenes();
    const auto scene =
        std::find_if(scenes.cbegin(), scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
    // What is on air changes only by the operator's word: a film whose scene
    // is on air waits in a scene of its own, and the one on air plays on.
    const bool onAir = scene != scenes.cend() && m_host.sceneOnAir && m_host.sceneOnAir(scene->id);
    qint64 target = sceneId;
    bool replaced = false;
    if (scene != scenes.cend() && !onAir) {
        const qint64 sourceId = db.setting(QStringLiteral("editor/source"), 0).toLongLong();
        for (auto it = scene->sources.crbegin(); it != scene->sources.crend(); ++it)
            if (it->id == sourceId) {
                // A changed copy of the stored source: only name and path differ, so the place and
                // look set by the operator stay.
                Source source = *it;
                source.name = title;
                source.path = file;
                db.updateSource(source);
                replaced = true;
                break;
            }
    } else {
        target = db.addScene(onAir ? tr("JORV Editor: %1").arg(title) : tr("JORV Editor"));
        // Later films follow the new scene: with scene 7 on air and 9 just added, the next film
        // goes into 9 unless 9 is on air by then.
        db.setSetting(QStringLiteral("editor/scene"), target);
    }
    // Also reached when the scene was kept but its film source was removed. The new source's id is
    // stored so that the next film can replace it.
    if (!replaced) {
        Source source;
        source.kind = int(SourceKind::VideoFile);
        source.name = title;
        source.rect = QRectF(0, 0, 1, 1);
        source.visible = true;
        source.color = Qt::white;
        source.path = file;
        source.fontPct = 8;
        db.setSetting(QStringLiteral("editor/source"), db.addSource(target, source));
    }
    // Comes after the database writes, because the host reloads the scenes here; the list and
    // iterator taken above must not be used past this call.
    m_host.receiveScene(target);
    m_host.refreshScenePanels();
    const QString text = onAir
        ? tr("Montage \"%1\" arrived from JORV Editor: the JORV Editor scene is on air, so it waits in Preview in "
             "a scene of its own, \"%2\".")
              .arg(title, tr("JORV Editor: %1").arg(title))
        : tr("Montage \"%1\" arrived from JORV Editor: it is in the JORV Editor scene, in Preview.").arg(title);
    m_host.showStatus(text, 15000);
    logEvent(LogLevel::Info, QStringLiteral("editor"), text);
}

void EditorLinkArea::attachEditorLink(EditorLink *link)
{
    m_link = link;
    if (link)
        connect(link, &EditorLink::montageArrived, this,
                [this](const QString &title, const QString &video, const QDateTime &) { acceptMontage(title, video); });
}

QString EditorLinkArea::montageFolder() const
{
    // The guarded pointer turns null when the link is destroyed, so a link that is gone gives an
    // empty folder too.
    return m_link ? m_link->inbox() : QString();
}

bool EditorLinkArea::openMontageFolder() const
{
    const QString folder = montageFolder();
    return !folder.isEmpty() && openAddress(QUrl::fromLocalFile(folder), nullptr);
}
