// The master control view's providers, the overlay sources and the
// programme overlay.
#include "studio/ui/mainwindow.h"
#include "studio/ui/onairarea.h"
#include "studio/ui/playoutwindow.h"

#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/captions/captionhub.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/mastercontrolwindow.h"
#include "studio/ui/overlaybuilder.h"
#include "studio/ui/schedulewindow.h"
#include "studio/ui/sourcedialog.h"
#include "studio/ui/sourcejson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QHBoxLayout>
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
    p.isLive = [this] { return m_onAir->airState() == StreamEncoder::Live; };
    p.isRecording = [this] { return m_recordings->recording(); };
    p.airTime = [this] { return m_onAir->airState() == StreamEncoder::Live ? m_onAir->liveTimerText() : QString(); };
    // The calendar is wired after master control is made: looked up on each refresh.
    p.nextEvent = [this](QDateTime *when, QString *text) {
        const ScheduleWindow *calendar = m_schedule ? m_schedule : findChild<ScheduleWindow *>();
        return calendar && calendar->nextEvent(when, text);
    };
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
    connectOverlayContributors();

    m_overlaysDialog = new QWidget(this, Qt::Window);
    m_overlaysDialog->setObjectName(QStringLiteral("overlaysDialog"));
    m_overlaysDialog->setWindowTitle(tr("Logo / Overlays"));
    m_overlaysDialog->resize(440, 340);
    auto *layout = new QVBoxLayout(m_overlaysDialog);
    auto *hint = new QLabel(tr("These stay on top of Program in every scene and through every transition. Untick one "
                               "to take it off air."),
                            m_overlaysDialog);
    hint->setWordWrap(true);
    layout->addWidget(hint);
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
    auto *row = new QHBoxLayout;
    auto *addLogoKey = new QPushButton(tr("Add logo..."), m_overlaysDialog);
    addLogoKey->setObjectName(QStringLiteral("overlayAddLogo"));
    connect(addLogoKey, &QPushButton::clicked, this, [this] {
        const QString file =
            askOpenFile(tr("Choose logo"),
                        tr("Images and animations (*.png *.jpg *.jpeg *.bmp *.gif *.apng *.mov *.webm)"));
        if (!file.isEmpty())
            addLogo(file);
    });
    row->addWidget(addLogoKey);
    auto *addOtherKey = new QPushButton(tr("Add other..."), m_overlaysDialog);
    addOtherKey->setObjectName(QStringLiteral("overlayAddOther"));
    connect(addOtherKey, &QPushButton::clicked, this, [this] {
        Source fresh;
        fresh.kind = int(SourceKind::Text);
        fresh.name = tr("New source");
        fresh.rect = QRectF(0.1, 0.8, 0.8, 0.12);
        fresh.visible = true;
        fresh.color = Qt::white;
        fresh.fontPct = 8;
        if (!editOverlaySource(&fresh))
            return;
        m_overlays.append(fresh);
        showOverlayList(0);
        applyOverlaySources();
    });
    row->addWidget(addOtherKey);
    row->addStretch(1);
    // The overlay of the current row, or -1.
    auto current = [this] {
        const int r = m_overlayList->currentRow();
        return r < 0 ? -1 : int(m_overlays.size()) - 1 - r;
    };
    auto symbolKey = [&](const QString &symbol, const char *name, const QString &tip, std::function<void()> click) {
        auto *b = new QPushButton(symbol, m_overlaysDialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(34);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, std::move(click));
        row->addWidget(b);
    };
    symbolKey(QString(QChar(0x270E)), "overlayEdit", tr("Edit"), [this, current] {
        const int i = current();
        if (i < 0 || i >= m_overlays.size())
            return;
        Source copy = m_overlays[i];
        if (!editOverlaySource(&copy))
            return;
        m_overlays[i] = copy;
        showOverlayList(int(m_overlays.size()) - 1 - i);
        applyOverlaySources();
    });
    symbolKey(QString(QChar(0x2212)), "overlayDelete", tr("Delete"), [this, current] {
        const int i = current();
        if (i < 0 || i >= m_overlays.size())
            return;
        m_overlays.removeAt(i);
        showOverlayList(-1);
        applyOverlaySources();
    });
    auto move = [this, current](int step) {
        const int i = current();
        const int j = i + step;
        if (i < 0 || j < 0 || j >= m_overlays.size())
            return;
        m_overlays.swapItemsAt(i, j);
        showOverlayList(int(m_overlays.size()) - 1 - j);
        applyOverlaySources();
    };
    symbolKey(QString(QChar(0x2191)), "overlayUp", tr("Move up"), [move] { move(1); });
    symbolKey(QString(QChar(0x2193)), "overlayDown", tr("Move down"), [move] { move(-1); });
    layout->addLayout(row);
}

bool MainWindow::editOverlaySource(Source *source)
{
    if (m_overlayEditor)
        return m_overlayEditor(source);
    SourceDialog dialog(*source, m_overlaysDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *source = dialog.source();
    return true;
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
    in.ticker = m_ticker;
    fillGfxOverlays(in);
    addGraphicsOverlays(&in);
    // The pages over everything but the clock: captions, the CG page, the audience page.
    if (m_captionHub) {
        const Source captions = m_captionHub->overlaySource();
        if (captions.visible)
            in.pages.prepend(captions);
    }
    if (m_audienceHub) {
        const Source audience = m_audienceHub->overlaySource();
        if (audience.visible)
            in.pages.append(audience);
    }
    QString subtitleLine;
    if (SubtitlesPanel *subtitles = m_titlesWindow ? m_titlesWindow->subtitlesPanel() : nullptr) {
        // Off air it draws nothing, so it takes no layer.
        if (subtitles->isOnAir())
            in.subtitles = subtitles->overlaySource();
        subtitleLine = subtitles->currentText();
    }
    const Database &db = *m_database;
    in.clock.onAir = db.setting(QStringLiteral("clock/onAir"), false).toBool();
    in.clock.corner = db.setting(QStringLiteral("clock/corner"), 1).toInt();
    in.clock.seconds = db.setting(QStringLiteral("clock/seconds"), false).toBool();
    in.clock.date = db.setting(QStringLiteral("clock/date"), false).toBool();
    in.clock.size = db.setting(QStringLiteral("clock/size"), 6).toInt();
    in.now = m_context->clock().localNow();
    if (m_playoutWindow)
        in.playout = m_playoutWindow->overlaySource();
    const OverlayBuilder::Result result = m_overlayBuilder.build(in, m_context->clock().steadyMillis());
    m_lastOverlay = result.scene;
    const bool lineMoved = result.lowerLine != m_overlayLowerLine || subtitleLine != m_subtitleLine;
    m_overlayLowerLine = result.lowerLine;
    m_subtitleLine = subtitleLine;
    m_engine->overlayCompositor.setScene(result.scene);
    if (lineMoved)
        publishCompositorTables();
    if (result.rebuildLater)
        m_overlayRebuild->start();
}

void MainWindow::connectOverlayContributors()
{
    // The hubs are made with the control panel, before the overlay.
    m_captionHub = findChild<CaptionHub *>();
    if (m_captionHub)
        connect(m_captionHub, &CaptionHub::airChanged, this, &MainWindow::rebuildOverlay);
    if (m_audienceHub)
        connect(m_audienceHub, &AudienceHub::airChanged, this, &MainWindow::rebuildOverlay);
    // After the window's own handler has stored the edit: the clock's settings live there.
    if (m_liveWindow)
        connect(m_liveWindow, &LiveWindow::edited, this, &MainWindow::rebuildOverlay);
}

void MainWindow::setClockFlags(bool onAir, bool date)
{
    m_settings.clockOnAir = onAir;
    m_settings.clockDate = date;
    saveSettings();
    rebuildOverlay();
    if (m_liveWindow)
        m_liveWindow->setSettings(m_settings);
}

namespace {

Source defaultTicker()
{
    Source t;
    t.kind = int(SourceKind::Ticker);
    t.name = QCoreApplication::translate("MainWindow", "Ticker");
    t.text = QCoreApplication::translate("MainWindow", "Write the text of the ticker here");
    t.rect = QRectF(0, 0.88, 1, 0.09);
    t.fontPct = 4.5;
    t.color = Qt::white;
    t.visible = false;
    const QJsonObject look{{"label", QCoreApplication::translate("MainWindow", "NEWS")},
                           {"background", QColor(183, 28, 28).name()},
                           {"background2", QColor(110, 12, 12).name()},
                           {"labelColor", QColor(242, 183, 5).name()},
                           {"speed", 180},
                           {"entrance", 0},
                           {"entranceMs", 700},
                           {"shine", true},
                           {"design", 0}};
    t.path = QString::fromUtf8(QJsonDocument(look).toJson(QJsonDocument::Compact));
    return t;
}

} // namespace

void MainWindow::loadTicker()
{
    const QJsonObject stored =
        QJsonDocument::fromJson(m_database->setting(QStringLiteral("ticker/main"), QString()).toString().toUtf8())
            .object();
    const bool fresh = stored.isEmpty();
    m_ticker = fresh ? defaultTicker() : sourceFromJson(stored);
    // Older studios kept tickers inside scenes: the first becomes the main
    // ticker, and none stays in a scene.
    bool taken = false;
    for (const Scene &scene : m_database->loadScenes())
        for (const Source &s : scene.sources) {
            if (s.kind != int(SourceKind::Ticker))
                continue;
            if (fresh && !taken) {
                m_ticker.text = s.text;
                m_ticker.path = s.path;
                m_ticker.color = s.color;
                m_ticker.fontPct = s.fontPct;
                m_ticker.rect = s.rect;
                taken = true;
                m_database->setSetting(QStringLiteral("ticker/main"),
                                       QString::fromUtf8(QJsonDocument(sourceToJson(m_ticker)).toJson(QJsonDocument::Compact)));
            }
            m_database->deleteSource(s.id);
        }
    m_ticker.id = -1;
    if (m_tickerWindow)
        m_tickerWindow->setFromSource(m_ticker);
    showTickerKey();
}

void MainWindow::setTicker(const Source &ticker)
{
    m_ticker = ticker;
    m_ticker.id = -1;
    m_ticker.kind = int(SourceKind::Ticker);
    m_database->setSetting(QStringLiteral("ticker/main"),
                           QString::fromUtf8(QJsonDocument(sourceToJson(m_ticker)).toJson(QJsonDocument::Compact)));
    showTickerKey();
    rebuildOverlay();
}

void MainWindow::showTickerKey()
{
    // The Ticker key is red while the ticker is on air.
    if (auto *key = findChild<QPushButton *>(QStringLiteral("tickerKey")))
        key->setStyleSheet(m_ticker.visible ? QStringLiteral("background-color: #c62828; color: white;") : QString());
}
