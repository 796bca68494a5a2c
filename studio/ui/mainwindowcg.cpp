// The character generator, the titles and the ticker over Program: their
// windows' sources in the programme overlay, the "cg." actions, the titles
// document and the unattended run's graphics switches.
#include "studio/ui/mainwindow.h"
#include "studio/ui/overlaysarea.h"

#include "studio/app/database.h"
#include "studio/app/unattendedrun.h"
#include "studio/engine/liveengine.h"
#include "studio/graphics/cgwindow.h"
#include "studio/graphics/gfx/gfxpicture.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/overlaybuilder.h"
#include "studio/ui/unattendedswitches.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QTimer>

namespace {

// The running plan is handed the elapsed time at this interval, so its steps can come about 20 ms
// late.
constexpr int kCgPlanPollMs = 20;
// Stands in for the engine's canvas when there is no window or engine, or when the canvas is
// empty.
const QSize kFallbackCanvas(1920, 1080);

QString compactJson(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Gives null when the run has no window or its window is of another class, so callers have to test
// the result.
MainWindow *mainWindow(UnattendedRun &run)
{
    return qobject_cast<MainWindow *>(run.window());
}

// Both switches are parsed into one plan before anything starts, so a bad value returns false and
// no take begins.
bool startCgTake(UnattendedRun &run, QString *why)
{
    CgTakePlan plan;
    if (!parseCgTake(run.value(QStringLiteral("cg-take")), &plan, why))
        return false;
    // The off time is optional; without this switch the plan keeps the value it has after the take
    // was parsed.
    if (run.isSet(QStringLiteral("cg-off-after"))
        && !parseCgOffAfter(run.value(QStringLiteral("cg-off-after")), &plan, why))
        return false;
    if (MainWindow *w = mainWindow(run))
        w->followCgPlan(plan);
    return true;
}

bool saveGfxPicture(UnattendedRun &run, QString *why)
{
    GfxPicRequest request;
    if (!GfxPicRequest::parse(run.value(QStringLiteral("gfx-pic")), &request, why))
        return false;
    MainWindow *w = mainWindow(run);
    QSize size = w && w->engine() ? w->engine()->canvas() : QSize();
    if (size.isEmpty())
        size = kFallbackCanvas;
    // The format is fixed, so the file is a PNG whatever suffix the path carries.
    if (renderGfxPicture(request, size).save(request.path, "PNG"))
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1").arg(request.path);
    return false;
}

} // namespace

// The take acts during the run, while the picture has no action of its own and is rendered at the
// Pictures step of the end. The cg-off-after switch has no entry here because startCgTake reads it
// along with cg-take.
void addGraphicsCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add({.option = QStringLiteral("cg-take"), .endsRun = true, .act = startCgTake});
    commands.add({.option = QStringLiteral("gfx-pic"),
                  .endsRun = true,
                  .endStep = C::EndStep::Pictures,
                  .atEnd = saveGfxPicture});
}

// The pointers are stored before any signal is connected, because the handlers connected below
// reach the windows through these members.
void MainWindow::wireGraphicsWindows(CgWindow *cg, TitlesWindow *titles, QPushButton *titlesKey, TickerWindow *ticker)
{
    m_cgWindow = cg;
    m_titlesWindow = titles;
    m_titlesKey = titlesKey;
    m_tickerWindow = ticker;
    connect(&cg->desk(), &CgDesk::changed, m_overlays, &OverlaysArea::rebuildOverlay);

    // Loaded before titleChanged is connected, so restoring the stored titles does not mark them
    // unsaved or ask for a save. A missing or unreadable setting reaches load as an empty object.
    titles->load(
        QJsonDocument::fromJson(m_database->setting(QStringLiteral("titles/main"), QString()).toString().toUtf8())
            .object());
    connect(titles, &TitlesWindow::titleChanged, this, &MainWindow::onTitleChanged);
    // A quit by the window's close never waits for the save timer.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::saveTitles);

    connect(ticker, &TickerWindow::tickerChanged, this, [this] { m_overlays->setTicker(m_tickerWindow->source()); });
}

void MainWindow::onTitleChanged()
{
    const SubtitlesPanel *subtitles = m_titlesWindow->subtitlesPanel();
    // The key turns red while at least one of the title, strap, QR code or subtitles is on, and
    // goes back to its plain style when the last one leaves.
    const bool onAir = m_titlesWindow->titleSource().visible || m_titlesWindow->strapSource().visible
        || m_titlesWindow->qrSource().visible || (subtitles && subtitles->isOnAir());
    if (m_titlesKey)
        m_titlesKey->setStyleSheet(onAir ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;")
                                         : QString());
    m_overlays->rebuildOverlay();
    // Set before the save is requested, since graphicsStateValues and saveTitles both skip the
    // titles while this is false.
    m_titlesUnsaved = true;
    m_settingsArea->requestSave();
}

void MainWindow::addGraphicsOverlays(OverlayInputs *in)
{
    // A title stays in the overlay while it plays its leave, then goes.
    const qint64 now = m_context->clock().steadyMillis();
    // m_titleLeftAt holds -1 for a source that is showing, the time its leave was first seen once
    // it is hidden, and no entry after it has gone. A leave first seen at 5000 keeps the source in
    // its slot until the clock reaches 5000 + kKeepMs.
    auto place = [&](const Source &s, std::optional<Source> *slot) {
        auto it = m_titleLeftAt.find(s.id);
        if (s.visible) {
            m_titleLeftAt.insert(s.id, -1);
            *slot = s;
            return;
        }
        // Hidden with no entry means it never showed or has finished leaving, so the slot stays
        // empty.
        if (it == m_titleLeftAt.end())
            return;
        // The leave is timed from the first pass that finds the source hidden. Later passes keep
        // that time; renewing it would keep the source up for ever.
        if (*it < 0)
            *it = now;
        if (now - *it < OverlayBuilder::kKeepMs) {
            *slot = s;
            // Nothing else reports the end of the leave, so another pass is requested until one
            // finds the time used up and drops the source.
            m_overlays->rebuildOverlayLater();
        } else {
            m_titleLeftAt.erase(it);
        }
    };
    if (m_titlesWindow) {
        place(m_titlesWindow->titleSource(), &in->nameTitle);
        place(m_titlesWindow->strapSource(), &in->strap);
        place(m_titlesWindow->qrSource(), &in->qrCode);
    }
    if (m_cgWindow) {
        // The desk's page gets no leave time here: it is in the overlay only while its source is
        // visible.
        const Source page = m_cgWindow->desk().overlaySource();
        if (page.visible)
            in->pages.append(page);
    }
}

// Returns the titles only when they have unsaved changes. Being const it leaves the flag set;
// saveTitles clears it after its own write.
QList<QPair<QString, QVariant>> MainWindow::graphicsStateValues() const
{
    if (!m_titlesWindow || !m_titlesUnsaved)
        return {};
    return {{QStringLiteral("titles/main"), compactJson(m_titlesWindow->toJson())}};
}

void MainWindow::saveTitles()
{
    if (!m_titlesWindow || !m_titlesUnsaved)
        return;
    m_database->setSetting(QStringLiteral("titles/main"), compactJson(m_titlesWindow->toJson()));
    m_titlesUnsaved = false;
}

void MainWindow::followCgPlan(const CgTakePlan &plan)
{
    // A negative template number means the plan has nothing to take.
    if (!m_cgWindow || plan.templateNumber < 0)
        return;
    // A new plan replaces a running one. Deleting the old timer also drops its captured plan, so
    // two plans never drive the desk together.
    delete m_cgPlanTimer;
    m_cgPlanTimer = new QTimer(this);
    m_cgPlanTimer->setInterval(kCgPlanPollMs);
    const qint64 start = m_context->clock().steadyMillis();
    // The plan and the start time are captured by value because they must outlive this call.
    connect(m_cgPlanTimer, &QTimer::timeout, this, [this, plan, start] {
        CgDesk &desk = m_cgWindow->desk();
        desk.follow(plan, m_context->clock().steadyMillis() - start);
        // Being off air is not enough to stop, as the desk is also off air before the take. With a
        // take at 2 s and an off after 3 s, the timer stops once more than 5000 ms have passed and
        // the desk is off. A plan without an off time is followed on.
        const bool done = plan.offAfterSeconds >= 0 && !desk.onAir()
            && m_context->clock().steadyMillis() - start > qint64((plan.takeAtSeconds + plan.offAfterSeconds) * 1000);
        if (done)
            m_cgPlanTimer->stop();
    });
    m_cgPlanTimer->start();
}
