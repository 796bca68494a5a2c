// The master control view's providers, the overlay sources and the
// programme overlay.
#include "studio/ui/mainwindow.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/mastercontrolwindow.h"
#include "studio/ui/overlaybuilder.h"
#include "studio/ui/sourcejson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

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

void MainWindow::buildOverlays()
{
    m_overlayRebuild = new QTimer(this);
    m_overlayRebuild->setSingleShot(true);
    m_overlayRebuild->setInterval(int(OverlayBuilder::kRebuildMs));
    connect(m_overlayRebuild, &QTimer::timeout, this, &MainWindow::rebuildOverlay);

    m_overlaysDialog = new QWidget(this, Qt::Window);
    m_overlaysDialog->setObjectName(QStringLiteral("overlaysDialog"));
    m_overlaysDialog->setWindowTitle(tr("Logo and overlays"));
    auto *layout = new QVBoxLayout(m_overlaysDialog);
    layout->addWidget(new QLabel(tr("What stays on top of the broadcast, topmost first"), m_overlaysDialog));
    m_overlayList = new QListWidget(m_overlaysDialog);
    m_overlayList->setObjectName(QStringLiteral("overlayList"));
    layout->addWidget(m_overlayList, 1);
    connect(m_overlayList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = int(m_overlays.size()) - 1 - m_overlayList->row(item);
        if (index < 0 || index >= m_overlays.size())
            return;
        m_overlays[index].visible = item->checkState() == Qt::Checked;
        applyOverlaySources();
    });
}

void MainWindow::showOverlayList(int row)
{
    const QSignalBlocker block(m_overlayList);
    m_overlayList->clear();
    for (qsizetype i = m_overlays.size() - 1; i >= 0; --i) {
        auto *item = new QListWidgetItem(m_overlays[i].name, m_overlayList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_overlays[i].visible ? Qt::Checked : Qt::Unchecked);
    }
    if (row >= 0)
        m_overlayList->setCurrentRow(row);
}

void MainWindow::setOverlaySources(const QList<Source> &sources)
{
    m_overlays = sources;
    showOverlayList(-1);
    applyOverlaySources();
}

void MainWindow::applyOverlaySources()
{
    rebuildOverlay();
    refreshMonitorItems();
    QJsonArray stored;
    for (const Source &s : std::as_const(m_overlays))
        stored.append(sourceToJson(s));
    m_database->setSetting(QStringLiteral("overlay/sources"),
                           QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    refreshInputs();
}

void MainWindow::moveOverlaySource(int index, const QRectF &rect, bool finished)
{
    if (index < 0 || index >= m_overlays.size())
        return;
    m_overlays[index].rect = rect;
    rebuildOverlay();
    if (finished)
        applyOverlaySources();
}

void MainWindow::rebuildOverlay()
{
    if (!m_overlayRebuild)
        return;
    OverlayInputs in;
    in.base.id = -1;
    in.base.name = QStringLiteral("overlay");
    in.base.sources = m_overlays;
    const Database &db = *m_database;
    in.clock.onAir = db.setting(QStringLiteral("clock/onAir"), false).toBool();
    in.clock.corner = db.setting(QStringLiteral("clock/corner"), 1).toInt();
    in.clock.seconds = db.setting(QStringLiteral("clock/seconds"), false).toBool();
    in.clock.date = db.setting(QStringLiteral("clock/date"), false).toBool();
    in.clock.size = db.setting(QStringLiteral("clock/size"), 6).toInt();
    in.now = m_context->clock().localNow();
    const OverlayBuilder::Result result = m_overlayBuilder.build(in, m_context->clock().steadyMillis());
    m_lastOverlay = result.scene;
    m_overlayLowerLine = result.lowerLine;
    m_engine->overlayCompositor.setScene(result.scene);
    if (result.rebuildLater)
        m_overlayRebuild->start();
}
