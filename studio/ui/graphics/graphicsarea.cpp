/*
 * Turns the state of the titles, CG and GFX windows into inputs for the programme overlay, and
 * turns key, menu, test and web-remote commands into calls on the GFX window. A change signal asks
 * the host to rebuild, and fillOverlayInputs reads the windows afresh, so no copy of their sources
 * is kept here. The ticker goes another way, straight to the host's setTicker. The titles document
 * is loaded first, marked unsaved on a change and written by saveTitles. Until the windows are
 * wired, the overlay fills add nothing and the GFX commands change nothing.
 */
#include "studio/ui/graphics/graphicsarea.h"

#include "studio/app/database.h"
#include "studio/app/effectpacks.h"
#include "studio/graphics/cgdesk.h"
#include "studio/graphics/cgwindow.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/engine/overlaybuilder.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kCgPlanPollMs = 20;
// Written by fillGfxQuickKeyMenu and read back by runGfxQuickAction and gfxActionLit; with another
// prefix, actions already assigned to keys would no longer be recognised.
const QString kGfxAction = QStringLiteral("gfx:");

QString compactJson(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A whole decimal number, or nothing: "11", never "1x" or "".
std::optional<int> wholeNumber(const QString &text)
{
    // toInt gives 0 on failure too, so only this flag tells a real "0" from bad text. A number
    // beyond the range of int also fails.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

GraphicsArea::GraphicsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// cg, titles and ticker are used at once and must not be null; titlesKey may be. Call it once,
// since a second call would connect every signal again.
void GraphicsArea::wireGraphicsWindows(CgWindow *cg, TitlesWindow *titles, QPushButton *titlesKey, TickerWindow *ticker)
{
    m_cgWindow = cg;
    m_titlesWindow = titles;
    m_titlesKey = titlesKey;
    m_tickerWindow = ticker;
    connect(&cg->desk(), &CgDesk::changed, this, [this] { m_host.rebuildOverlay(); });
    cg->setMapsFolders(
        [this] { return m_services.context ? editorMapsFolders(*m_services.context) : QStringList(); });
    if (SubtitlesPanel *subtitles = titles->subtitlesPanel(); subtitles && m_host.videoList)
        subtitles->setVideoProviders(m_host.videoList, m_host.videoPosition);

    // Loaded before titleChanged is connected, so a signal sent during the load cannot mark the
    // document unsaved. A missing or unreadable setting loads as an empty object.
    titles->load(QJsonDocument::fromJson(
                     m_services.database->setting(QStringLiteral("titles/main"), QString()).toString().toUtf8())
                     .object());
    connect(titles, &TitlesWindow::titleChanged, this, &GraphicsArea::onTitleChanged);
    // A quit by the window's close never waits for the save timer.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &GraphicsArea::saveTitles);

    connect(ticker, &TickerWindow::tickerChanged, this, [this] { m_host.setTicker(m_tickerWindow->source()); });
}

void GraphicsArea::onTitleChanged()
{
    // The key is red while any one of the title, the strap, the QR code or the subtitles is on
    // air, so taking one off leaves it lit if another remains.
    const SubtitlesPanel *subtitles = m_titlesWindow->subtitlesPanel();
    const bool onAir = m_titlesWindow->titleSource().visible || m_titlesWindow->strapSource().visible
        || m_titlesWindow->qrSource().visible || (subtitles && subtitles->isOnAir());
    if (m_titlesKey)
        m_titlesKey->setStyleSheet(onAir ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;")
                                         : QString());
    m_host.rebuildOverlay();
    // Set before the save is requested: appendStateValues and saveTitles both skip the document
    // while this is false.
    m_titlesUnsaved = true;
    m_host.requestSave();
}

void GraphicsArea::addGraphicsOverlays(OverlayInputs *in)
{
    // A title stays in the overlay while it plays its leave, then goes.
    const qint64 now = m_services.context->clock().steadyMillis();
    // m_titleLeftAt remembers each source between builds. If the first build after a title is
    // hidden runs at 5000, the title is still placed while the clock is below 5000 + kKeepMs, and
    // the first build after that drops it.
    auto place = [&](const Source &s, std::optional<Source> *slot) {
        auto it = m_titleLeftAt.find(s.id);
        if (s.visible) {
            // Also resets a title shown again in the middle of its leave, so its next leave is
            // timed from the start.
            m_titleLeftAt.insert(s.id, -1);
            *slot = s;
            return;
        }
        // Never shown, or its leave is over: the slot stays as the caller gave it.
        if (it == m_titleLeftAt.end())
            return;
        // Only the first build after hiding stamps the time; stamping on every build would keep
        // the title for good.
        if (*it < 0)
            *it = now;
        if (now - *it < OverlayBuilder::kKeepMs) {
            *slot = s;
            // Nothing else need change during a leave, so each build asks for the next one until
            // the time is up.
            m_host.rebuildOverlayLater();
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
        // Unlike the titles, the page gets no leave time here: it is left out as soon as it is not
        // visible.
        const Source page = m_cgWindow->desk().overlaySource();
        if (page.visible) {
            in->pages.append(page);
            // The page's path carries its JSON text, not a file name; the band is read from it and
            // stored under the id of the page just appended.
            in->pageBands.insert(page.id, CgPage::fromJsonText(page.path).lowerBand());
        }
    }
}

// Being const, this leaves the unsaved mark set; saveTitles is what clears it.
void GraphicsArea::appendStateValues(QList<QPair<QString, QVariant>> *values) const
{
    if (!m_titlesWindow || !m_titlesUnsaved)
        return;
    values->append({QStringLiteral("titles/main"), compactJson(m_titlesWindow->toJson())});
}

void GraphicsArea::saveTitles()
{
    if (!m_titlesWindow || !m_titlesUnsaved)
        return;
    m_services.database->setSetting(QStringLiteral("titles/main"), compactJson(m_titlesWindow->toJson()));
    m_titlesUnsaved = false;
}

void GraphicsArea::followCgPlan(const CgTakePlan &plan)
{
    if (!m_cgWindow || plan.templateNumber < 0)
        return;
    // A new plan replaces the running one. Deleting the timer also drops its connection, so two
    // plans never drive the desk together.
    delete m_cgPlanTimer;
    m_cgPlanTimer = new QTimer(this);
    m_cgPlanTimer->setInterval(kCgPlanPollMs);
    const qint64 start = m_services.context->clock().steadyMillis();
    // plan is captured by value because the caller's object may be gone when the timer fires.
    connect(m_cgPlanTimer, &QTimer::timeout, this, [this, plan, start] {
        CgDesk &desk = m_cgWindow->desk();
        desk.follow(plan, m_services.context->clock().steadyMillis() - start);
        // Being off air is not enough, as the desk is also off air before the take. With a take at
        // 2 s and off after 5 s, polling stops once more than 7000 ms have passed and the desk is
        // off. A negative offAfterSeconds keeps the timer running.
        const bool done = plan.offAfterSeconds >= 0 && !desk.onAir()
            && m_services.context->clock().steadyMillis() - start
                > qint64((plan.takeAtSeconds + plan.offAfterSeconds) * 1000);
        if (done)
            m_cgPlanTimer->stop();
    });
    m_cgPlanTimer->start();
}

void GraphicsArea::wireGfx(GfxWindow *gfx)
{
    m_gfxWindow = gfx;
    m_gfxWindow->setContext(m_services.context);
    connect(m_gfxWindow, &GfxWindow::changed, this, [this] {
        m_host.rebuildOverlay();
        m_host.refreshQuickKeyLights();
        // Asked for on each change and allowed to be null, so no pointer to a key is held here.
        if (QPushButton *key = m_host.gfxKey())
            key->setStyleSheet(m_gfxWindow->anyOnAir()
                                   ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;")
                                   : QString());
    });
}

void GraphicsArea::fillGfxQuickKeyMenu(QMenu *menu, int slot)
{
    for (int section : kGfxSectionTabOrder) {
        QMenu *sub = menu->addMenu(gfxCategoryName(section));
        for (int type : gfxTypesOfSection(section)) {
            const QString name = gfxTemplateName(type);
            // slot, type and name are captured by value, since the action fires after this loop
            // has ended. Type 11 is assigned as "gfx:11".
            sub->addAction(name, this, [this, slot, type, name] {
                m_host.assignQuickKey(slot, kGfxAction + QString::number(type), name);
            });
        }
    }
}

bool GraphicsArea::runGfxQuickAction(const QString &action)
{
    if (!action.startsWith(kGfxAction))
        return false;
    // The result says whose action it is, not whether it worked: "gfx:1x" changes nothing yet
    // still returns true, so the caller does not try it elsewhere.
    if (const std::optional<int> type = wholeNumber(action.mid(kGfxAction.size())))
        toggleGfxType(*type); // an invalid type changes nothing
    return true;
}

// No value means the action is not a GFX one; false means it is, but its light is off, which
// covers a bad number and a window not yet wired.
std::optional<bool> GraphicsArea::gfxActionLit(const QString &action) const
{
    if (!action.startsWith(kGfxAction))
        return std::nullopt;
    const std::optional<int> type = wholeNumber(action.mid(kGfxAction.size()));
    if (!m_gfxWindow || !type || !gfxIsValidType(*type))
        return false;
    const int section = gfxSectionOf(*type);
    // A section holds several types, so the key lights only if the type on air in it is its own.
    return m_gfxWindow->isOnAir(section) && m_gfxWindow->onAirItem(section).type == *type;
}

void GraphicsArea::fillOverlayInputs(OverlayInputs &inputs)
{
    fillGfxOverlays(inputs);
    addGraphicsOverlays(&inputs);
}

void GraphicsArea::fillGfxOverlays(OverlayInputs &inputs) const
{
    if (!m_gfxWindow)
        return;
    // A section never taken has nothing to show or to play out.
    for (int s = 0; s < kGfxSectionCount; ++s)
        if (m_gfxWindow->wasTaken(s))
            inputs.gfx[size_t(s)] = m_gfxWindow->overlaySource(s);
}

// Without the window even a known id returns false. The numbers given to takeOff are sections, not
// types.
bool GraphicsArea::runGfxCommand(const QString &id)
{
    if (!m_gfxWindow)
        return false;
    if (id == QLatin1String("gfxTake"))
        m_gfxWindow->toggleChosen();
    else if (id == QLatin1String("gfxEffectOff"))
        m_gfxWindow->takeOff(0);
    else if (id == QLatin1String("gfxTitleOff"))
        m_gfxWindow->takeOff(2);
    else if (id == QLatin1String("gfxAllOff"))
        m_gfxWindow->allOff();
    else
        return false;
    return true;
}

void GraphicsArea::toggleGfxType(int type)
{
    if (m_gfxWindow)
        m_gfxWindow->toggleType(type);
}

// True means the name was known, even if its value was bad and nothing changed.
bool GraphicsArea::runGfxTestCommand(const QString &command)
{
    if (!m_gfxWindow)
        return false;
    const qsizetype eq = command.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? command : command.left(eq);
    // Only the first "=" and the first comma split the command, so text may hold both:
    // "gfxtext=2,a,b=c" gives first 2 and rest "a,b=c".
    const QString value = eq < 0 ? QString() : command.mid(eq + 1);
    // "a,b": the number before the first comma and the rest.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const std::optional<int> first = wholeNumber(comma < 0 ? value : value.left(comma));
    const QString rest = comma < 0 ? QString() : value.mid(comma + 1);
    GfxWindow &gfx = *m_gfxWindow;
    if (name == QLatin1String("gfxalloff")) {
        gfx.allOff();
    } else if (name == QLatin1String("gfxtake")) {
        if (const std::optional<int> type = wholeNumber(value))
            gfx.takeItem(*type); // an invalid type changes nothing
    } else if (name == QLatin1String("gfxoff")) {
        if (const std::optional<int> section = wholeNumber(value))
            gfx.takeOff(*section); // a number outside 0-10 changes nothing
    } else if (name == QLatin1String("gfxsel")) {
        if (const std::optional<int> type = wholeNumber(value))
            gfx.selectType(*type);
    } else if (name == QLatin1String("gfxtext")) {
        // The comma is required so that "gfxtext=2," clears the text while "gfxtext=2" does
        // nothing.
        if (first && comma >= 0)
            gfx.setFieldText(*first, rest);
    } else if (name == QLatin1String("sportpoint")) {
        // The delta may be negative: "sportpoint=1,-1" passes 1 and -1. Both numbers must parse.
        const std::optional<int> delta = wholeNumber(rest);
        if (first && delta)
            gfx.addScore(*first, *delta);
    } else if (name == QLatin1String("sportclock")) {
        if (const std::optional<int> action = wholeNumber(value))
            gfx.sportClock(*action);
    } else if (name == QLatin1String("sportlogo")) {
        if (first && comma >= 0)
            gfx.setSportLogo(*first, rest);
    } else {
        return false;
    }
    return true;
}

bool GraphicsArea::runRemoteGfx(const QString &action, int type, const QString &text1, const QString &text2,
                                const QString &text3)
{
    if (!m_gfxWindow)
        return false;
    if (action == QLatin1String("take")) {
        // A type out of range is pulled to the nearest basic one rather than ignored: -3 takes
        // type 0. The clamped number is then used for the texts as well.
        const int t = std::clamp(type, 0, kGfxBasicCount - 1);
        m_gfxWindow->takeItemWithTexts(t, gfxCapText(t, 0, text1), gfxCapText(t, 1, text2), gfxCapText(t, 2, text3));
    } else if (action == QLatin1String("alloff")) {
        m_gfxWindow->allOff();
    } else if (action.startsWith(QLatin1String("off"))) {
        // "off7" takes off section 7. A bare "off" has no number, so it changes nothing but still
        // counts as handled.
        if (const std::optional<int> section = wholeNumber(action.mid(3)))
            m_gfxWindow->takeOff(*section);
    } else {
        return false;
    }
    return true;
}
