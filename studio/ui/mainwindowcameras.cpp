// The main window's side of the virtual camera and the camera windows.
#include "studio/ui/mainwindow.h"

#include "studio/app/database.h"
#include "studio/engine/compositorhooks.h"
#include "studio/engine/receiver.h"
#include "studio/engine/virtualcamera.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/receiverform.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/virtualcamerawindow.h"

#include <QListWidget>
#include <QShortcut>

namespace {

constexpr QSize kPadPicture{640, 360};

// The studio commands of the virtual camera and the control actions they run.
const QList<QPair<const char *, const char *>> kCameraCommands{
    {"vcamZoomIn", "vcam.zoomin"}, {"vcamZoomOut", "vcam.zoomout"}, {"vcamLeft", "vcam.left"},
    {"vcamRight", "vcam.right"},   {"vcamUp", "vcam.up"},           {"vcamDown", "vcam.down"},
    {"vcamWide", "vcam.wide"}};

} // namespace

void MainWindow::buildCameraWindows()
{
    if (!m_services->virtualCamera)
        m_services->virtualCamera = std::make_shared<VirtualCamera>(m_services->sharedClock());
    // Built at start-up whether shown or not: it restores every scene's view.
    m_virtualCameraWindow =
        new VirtualCameraWindow(m_database, m_services->virtualCamera, m_services->sharedClock(), this);
    // A new receiver's port is probed against the receivers of every scene.
    m_sourcesWindow->setReceiverPorts([this](qint64 except) { return receiver::listenerPorts(m_scenes, except); });
    m_sourcesWindow->receiverForm()->setClock(m_context->sharedClock());
    for (const auto &[command, action] : kCameraCommands)
        if (QShortcut *shortcut = m_commandShortcuts.value(QLatin1String(command)))
            connect(shortcut, &QShortcut::activated, this,
                    [this, action] { m_virtualCameraWindow->runAction(QLatin1String(action), 1); });
    for (int shot = 1; shot <= VirtualCameraWindow::kShots; ++shot)
        if (QShortcut *shortcut = m_commandShortcuts.value(QStringLiteral("vcamShot%1").arg(shot)))
            connect(shortcut, &QShortcut::activated, this, [this, shot] {
                m_virtualCameraWindow->runAction(QStringLiteral("vcam.preset.%1").arg(shot), 1);
            });
}

void MainWindow::installCameraHooks(CompositorHooks &hooks) const
{
    const std::shared_ptr<VirtualCamera> camera = m_context->virtualCamera;
    if (!camera)
        return;
    hooks.currentView = [camera](qint64 sceneId) { return camera->currentView(sceneId); };
    hooks.onlySetMoves = [camera](qint64 sceneId) { return camera->onlySetMoves(sceneId); };
}

void MainWindow::updateCameraScenes()
{
    if (!m_virtualCameraWindow)
        return;
    const Scene *program = nullptr;
    for (const Scene &s : std::as_const(m_scenes))
        if (s.id == m_programSceneId)
            program = &s;
    const int row = m_rundown->currentRow();
    const Scene *preview = row >= 0 && row < m_scenes.size() ? &m_scenes[row] : nullptr;
    m_virtualCameraWindow->setScenes(program ? program->id : 0, program ? program->name : QString(),
                                     preview ? preview->id : 0, preview ? preview->name : QString());
}

void MainWindow::showCameraPicture(qint64 sceneId, const QImage &picture)
{
    if (m_virtualCameraWindow && m_virtualCameraWindow->isVisible())
        m_virtualCameraWindow->setPicture(sceneId, picture.scaled(kPadPicture, Qt::KeepAspectRatio));
}
