// The master control view's providers.
#include "studio/ui/mainwindow.h"

#include "studio/model/studiocontext.h"
#include "studio/ui/mastercontrolwindow.h"

#include <QListWidget>

void MainWindow::wireMasterControl(MasterControlWindow *window)
{
    m_masterControl = window;
    MasterControlWindow::Providers p;
    p.sceneList = [this] {
        QList<MasterControlWindow::SceneItem> items;
        for (const Scene &s : std::as_const(m_scenes))
            items.append({s.id, s.name});
        return items;
    };
    p.programSceneId = [this] {
        const Scene *s = programScene();
        return s ? s->id : qint64(0);
    };
    p.previewSceneId = [this] {
        const Scene *s = selectedScene();
        return s ? s->id : qint64(0);
    };
    p.isLive = [this] { return m_airState == StreamEncoder::Live; };
    p.isRecording = [this] { return recording(); };
    p.airTime = [this] { return m_airState == StreamEncoder::Live ? liveTimerText() : QString(); };
    p.putInPreview = [this](int row) { m_rundown->setCurrentRow(row); };
    p.putOnAir = [this](int row) { cutToRow(row); };
    window->setProviders(std::move(p));
    window->setClock(m_context->sharedClock());
    window->setStatusSink([this](const QString &text) { showStatus(text, 8000); });
}
