/*
 * Keeps the logo and other overlays, the ticker and the clock's flags, and merges them with
 * captions, graphics, audience page, subtitles and playout into one scene over Program. Changes
 * end in rebuildOverlay, which collects the inputs anew, lets the OverlayBuilder make the scene
 * and hands it to the engine's overlay compositor. buildOverlays must run before the list or the
 * delayed rebuild is used, since it creates both the widgets and the timer. Overlays and ticker
 * are stored as JSON settings, and the clock is read from the settings at each rebuild.
 */
#include "studio/ui/graphics/overlaysarea.h"

#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/captions/captionhub.h"
#include "studio/captions/subtitlepainter.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/ui/livewindow.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/animatedimages.h"
#include "studio/ui/content/playoutwindow.h"
#include "studio/ui/graphics/sourcedialog.h"
#include "studio/ui/graphics/sourcejson.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kLogoMessageMs = 10000;
// The logo's place on a 16:9 canvas: 0.14 wide at the top right, its height
// from the picture's aspect.
constexpr double kLogoX = 0.84;
// 0.02 of the width, written as a fraction of the height, so the gap above the logo equals the one
// at its right (1 - 0.84 - 0.14 = 0.02). At 1920 x 1080 both are 38.4 pixels.
constexpr double kLogoY = 0.02 * 16.0 / 9.0;
constexpr double kLogoWidth = 0.14;
// Times the picture's height over its width this gives the logo's height as a fraction of the
// canvas. A 400 x 200 picture gets 0.124, which at 1920 x 1080 is 268.8 x 134.4 pixels and still 2
// to 1.
constexpr double kLogoHeightPerAspect = 0.14 * 16.0 / 9.0;

} // namespace

// The Host functions are called without a test, so the ones used here must be filled; an empty
// std::function throws. The subtitles panel, playout window, ticker window and ticker key they
// return may be null.
OverlaysArea::OverlaysArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
}

// A missing or unreadable setting parses to an empty array and adds nothing. The entries are
// appended, so a second call would double the list.
void OverlaysArea::load(Database &db)
{
    const QJsonArray overlays =
        QJsonDocument::fromJson(db.setting(QStringLiteral("overlay/sources")).toByteArray()).array();
    for (const QJsonValue &v : overlays)
        m_overlays.append(sourceFromJson(v.toObject()));
}

void OverlaysArea::buildOverlays(CaptionHub *captions, AudienceHub *audience, LiveWindow *liveWindow)
{
    // Made before the contributors are connected, because rebuildOverlay does nothing until this
    // timer exists.
    m_overlayRebuild = new QTimer(this);
    m_overlayRebuild->setSingleShot(true);
    m_overlayRebuild->setInterval(int(OverlayBuilder::kRebuildMs));
    connect(m_overlayRebuild, &QTimer::timeout, this, &OverlaysArea::rebuildOverlay);
    connectOverlayContributors(captions, audience, liveWindow);

    m_overlaysDialog = new QWidget(m_services.window, Qt::Window);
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
        // The list shows the overlays in reverse, the last one in row 0. Of three overlays, row 0
        // is index 2 and row 2 is index 0; the same sum turns an index back into a row.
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
            m_host.openFile(tr("Choose logo"),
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
        // The editor works on a separate Source, so a cancelled dialog leaves the overlays
        // untouched.
        if (!editOverlaySource(&fresh))
            return;
        // Appended at the end, the new overlay comes out in row 0, which is the row selected next.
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
    // Captures by reference, as it is used only while this method runs. The click handlers given
    // to it live on with their buttons and therefore capture `this` and copies.
    auto symbolKey = [&](const QString &symbol, const char *name, const QString &tip, std::function<void()> click) {
        auto *b = new QPushButton(symbol, m_overlaysDialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(34);
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, std::move(click));
        row->addWidget(b);
        return b;
    };
    QPushButton *editKey = symbolKey(QString(QChar(0x270E)), "overlayEdit", tr("Edit"), [this, current] {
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
    QPushButton *deleteKey = symbolKey(QString(QChar(0x2212)), "overlayDelete", tr("Delete"), [this, current] {
        const int i = current();
        if (i < 0 || i >= m_overlays.size())
            return;
        m_overlays.removeAt(i);
        // No row is current afterwards, so a second click on Delete does not take the next
        // overlay.
        showOverlayList(-1);
        applyOverlaySources();
    });
    // A step of 1 moves up in the list, towards the end of m_overlays: index 1 of three goes to
    // index 2, row 0. The test of i is needed beside that of j, since with no row i is -1 and a
    // step up would give a valid j of 0.
    auto move = [this, current](int step) {
        const int i = current();
        const int j = i + step;
        if (i < 0 || j < 0 || j >= m_overlays.size())
            return;
        m_overlays.swapItemsAt(i, j);
        showOverlayList(int(m_overlays.size()) - 1 - j);
        applyOverlaySources();
    };
    QPushButton *upKey = symbolKey(QString(QChar(0x2191)), "overlayUp", tr("Move up"), [move] { move(1); });
    QPushButton *downKey = symbolKey(QString(QChar(0x2193)), "overlayDown", tr("Move down"), [move] { move(-1); });
    layout->addLayout(row);
    // The keys of the current row are greyed where they have nothing to act on.
    auto showKeys = [this, current, editKey, deleteKey, upKey, downKey] {
        const int i = current();
        const bool valid = i >= 0 && i < m_overlays.size();
        editKey->setEnabled(valid);
        deleteKey->setEnabled(valid);
        upKey->setEnabled(valid && i + 1 < m_overlays.size());
        downKey->setEnabled(valid && i > 0);
    };
    // The selection model's, which the list's refill does not silence.
    connect(m_overlayList->selectionModel(), &QItemSelectionModel::currentRowChanged, this, showKeys);
    // A refill begins with a model reset, which drops the current row without a currentRowChanged;
    // the keys would otherwise stay enabled with nothing selected. The row count also decides
    // whether Move up has room.
    connect(m_overlayList->model(), &QAbstractItemModel::rowsInserted, this, showKeys);
    connect(m_overlayList->model(), &QAbstractItemModel::rowsRemoved, this, showKeys);
    connect(m_overlayList->model(), &QAbstractItemModel::modelReset, this, showKeys);
    showKeys();
}

bool OverlaysArea::editOverlaySource(Source *source)
{
    // A set m_overlayEditor takes the place of the dialog and must answer as it does: true when
    // the source is to be used.
    if (m_overlayEditor)
        return m_overlayEditor(source);
    SourceDialog dialog(*source, m_overlaysDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *source = dialog.source();
    return true;
}

// Refills the list from m_overlays and makes `row` current; a negative row leaves none.
void OverlaysArea::showOverlayList(int row)
{
    // Without the block each check state set below would count as a user's tick, and the
    // itemChanged handler would rebuild and store while the list is half filled.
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

void OverlaysArea::setOverlaySources(const QList<Source> &sources)
{
    m_overlays = sources;
    showOverlayList(-1);
    applyOverlaySources();
}

// The common end of each change to the overlay list: on air first, then the monitor's items, the
// setting that load reads, and the inputs.
void OverlaysArea::applyOverlaySources()
{
    rebuildOverlay();
    m_host.refreshMonitorItems();
    QJsonArray stored;
    for (const Source &s : std::as_const(m_overlays))
        stored.append(sourceToJson(s));
    m_services.database->setSetting(QStringLiteral("overlay/sources"),
                                    QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    m_host.refreshInputs();
}

// Called repeatedly while an overlay is dragged. Until `finished` just the picture follows; the
// database write and the refresh of monitor and inputs wait for the end of the drag.
void OverlaysArea::moveOverlaySource(int index, const QRectF &rect, bool finished)
{
    if (index < 0 || index >= m_overlays.size())
        return;
    m_overlays[index].rect = rect;
    rebuildOverlay();
    if (finished)
        applyOverlaySources();
}

void OverlaysArea::addLogo(const QString &path)
{
    // The picture is read here for its proportions and to see that it opens at all. A file without
    // a first frame from AnimatedImages is tried as a plain image.
    QImage picture = AnimatedImages::firstFrame(path);
    if (picture.isNull())
        picture.load(path);
    // The width is the divisor in the logo's height below, so zero must not get past this point.
    if (picture.isNull() || picture.width() <= 0) {
        m_host.showStatus(tr("This picture could not be opened: %1").arg(path), kLogoMessageMs);
        return;
    }
    Source logo;
    logo.kind = int(SourceKind::Image);
    logo.name = QFileInfo(path).completeBaseName();
    // The overlay keeps the path importMedia returns, not the one the user chose.
    logo.path = m_services.database->importMedia(path);
    logo.rect = QRectF(kLogoX, kLogoY, kLogoWidth, picture.height() * kLogoHeightPerAspect / picture.width());
    m_overlays.append(logo);
    showOverlayList(0);
    applyOverlaySources();
}

void OverlaysArea::rebuildOverlay()
{
    // Before buildOverlays there is no timer to repeat with, so early calls are dropped.
    if (!m_overlayRebuild)
        return;
    OverlayInputs in;
    in.base.id = -1;
    in.base.name = QStringLiteral("overlay");
    in.base.sources = m_overlays;
    in.ticker = m_ticker;
    // Must come before the pages below: captions are put in front of whatever this added and the
    // audience page behind it. A page that is not visible is left out altogether.
    m_host.addGraphics(&in);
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
    if (SubtitlesPanel *subtitles = m_host.subtitlesPanel()) {
        // Off air it draws nothing, so it takes no layer.
        if (subtitles->isOnAir())
            in.subtitles = subtitles->overlaySource();
        // Read off air as well, because a new line is published in the tables whether or not it is
        // shown.
        subtitleLine = subtitles->currentText();
    }
    // The clock is not kept in a member. Whoever changes it stores the settings and then asks for
    // a rebuild.
    const Database &db = *m_services.database;
    in.clock.onAir = db.setting(QStringLiteral("clock/onAir"), false).toBool();
    in.clock.corner = db.setting(QStringLiteral("clock/corner"), 1).toInt();
    in.clock.seconds = db.setting(QStringLiteral("clock/seconds"), false).toBool();
    in.clock.date = db.setting(QStringLiteral("clock/date"), false).toBool();
    in.clock.size = db.setting(QStringLiteral("clock/size"), 6).toInt();
    in.now = m_services.context->clock().localNow();
    if (PlayoutWindow *playout = m_host.playoutWindow())
        in.playout = playout->overlaySource();
    const OverlayBuilder::Result result = m_overlayBuilder.build(in, m_services.context->clock().steadyMillis());
    m_lastOverlay = result.scene;
    // Compared before the members take the new values. The tables are published just when the
    // lower line or the subtitle line differs, not at each rebuild.
    const bool lineMoved = result.lowerLine != m_overlayLowerLine || subtitleLine != m_subtitleLine;
    m_overlayLowerLine = result.lowerLine;
    m_subtitleLine = subtitleLine;
    m_services.engine->overlayCompositor.setScene(result.scene);
    drawNewSubtitlesAhead(result.scene);
    if (lineMoved)
        m_host.publishTables();
    // The builder asks for another pass; the timer then calls this method again, and so on for as
    // long as it asks.
    if (result.rebuildLater)
        m_overlayRebuild->start();
}

void OverlaysArea::drawNewSubtitlesAhead(const Scene &scene)
{
    // The painter keeps the drawing of a subtitle it has drawn: the first,
    // slow drawing of a new caption or subtitle is made here, so the frame
    // thread only puts it down.
    const QSize canvas = m_services.engine->canvas();
    if (canvas.isEmpty())
        return;
    // The drawing itself is thrown away, so one pixel is enough; what counts is what the subtitle
    // painter keeps from it.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    for (const Source &s : scene.sources)
        if (s.kind == int(SourceKind::Subtitles) && s.id < 0 && s.visible)
            paintSubtitle(painter, QRectF(layerRect(s.rect, canvas)), s.text, SubtitleLook::parse(s.path));
}

// Starting a running timer restarts it, so a burst of calls ends in one rebuild after the last.
// Needs the timer from buildOverlays.
void OverlaysArea::rebuildOverlayLater()
{
    m_overlayRebuild->start();
}

// A null pointer is accepted for each of the three and simply contributes nothing.
void OverlaysArea::connectOverlayContributors(CaptionHub *captions, AudienceHub *audience, LiveWindow *liveWindow)
{
    m_captionHub = captions;
    if (m_captionHub)
        connect(m_captionHub, &CaptionHub::airChanged, this, &OverlaysArea::rebuildOverlay);
    m_audienceHub = audience;
    if (m_audienceHub)
        connect(m_audienceHub, &AudienceHub::airChanged, this, &OverlaysArea::rebuildOverlay);
    // After the window's own handler has stored the edit: the clock's settings live there.
    if (liveWindow)
        connect(liveWindow, &LiveWindow::edited, this, &OverlaysArea::rebuildOverlay);
}

void OverlaysArea::startOffAir()
{
    // A start puts nothing on air by itself, as with the CG page, the titles and
    // the GFX items: the ticker comes back with its text and look, the clock
    // with its corner, size and face, both off air.
    loadTicker();
    const Database &db = *m_services.database;
    // Writes just when the clock was left on air, and passes the stored date flag back so that it
    // survives.
    if (db.setting(QStringLiteral("clock/onAir"), false).toBool())
        m_host.storeClockFlags(false, db.setting(QStringLiteral("clock/date"), false).toBool());
}

void OverlaysArea::setClockFlags(bool onAir, bool date)
{
    // Stored before the rebuild, which reads the clock's flags from the database.
    m_host.storeClockFlags(onAir, date);
    rebuildOverlay();
    m_host.showSettings();
}

namespace {

// The ticker of a studio that has none stored: full width, from 0.88 to 0.97 of the height, off
// air. Its texts are looked up in the "MainWindow" context; under another context their
// translations would not be found.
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
    // A ticker carries its look as JSON in `path`, which names no file here. Colours go in as
    // text, such as #b71c1c for the background.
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

void OverlaysArea::loadTicker()
{
    const QJsonObject stored =
        QJsonDocument::fromJson(
            m_services.database->setting(QStringLiteral("ticker/main"), QString()).toString().toUtf8())
            .object();
    // An absent setting and one that does not parse both give an empty object and count as fresh.
    const bool fresh = stored.isEmpty();
    m_ticker = fresh ? defaultTicker() : sourceFromJson(stored);
    // Older studios kept tickers inside scenes: the first becomes the main
    // ticker, and none stays in a scene.
    bool taken = false;
    // With no main ticker stored and two in scenes, the first gives its text, look, colour, size
    // and place, and both are deleted. With one already stored, those in scenes are deleted and
    // nothing is copied.
    for (const Scene &scene : m_services.database->loadScenes())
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
                // Stored before the source is deleted, so the text is not lost if the program ends
                // in between.
                m_services.database->setSetting(QStringLiteral("ticker/main"),
                                                QString::fromUtf8(QJsonDocument(sourceToJson(m_ticker))
                                                                      .toJson(QJsonDocument::Compact)));
            }
            m_services.database->deleteSource(s.id);
        }
    m_ticker.id = -1;
    // The stored ticker may have been saved while on air; the flag is cleared after loading,
    // whatever its source.
    m_ticker.visible = false;
    if (TickerWindow *window = m_host.tickerWindow())
        window->setFromSource(m_ticker);
    showTickerKey();
}

// Takes text, look and visibility from the caller but sets id and kind itself, so a Source from
// elsewhere cannot turn the ticker into another layer. Storing comes before the rebuild that puts
// it on or off air.
void OverlaysArea::setTicker(const Source &ticker)
{
    m_ticker = ticker;
    m_ticker.id = -1;
    m_ticker.kind = int(SourceKind::Ticker);
    m_services.database->setSetting(QStringLiteral("ticker/main"),
                                    QString::fromUtf8(
                                        QJsonDocument(sourceToJson(m_ticker)).toJson(QJsonDocument::Compact)));
    showTickerKey();
    rebuildOverlay();
}

// An empty style sheet gives the key back its normal look.
void OverlaysArea::showTickerKey()
{
    // The Ticker key is red while the ticker is on air.
    if (QPushButton *key = m_host.tickerKey())
        key->setStyleSheet(m_ticker.visible ? QStringLiteral("background-color: #c62828; color: white;") : QString());
}
