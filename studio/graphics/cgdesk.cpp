/*
 * Edits a list of CG pages and keeps a separate copy of one page for air. Editing methods work on
 * m_pages through m_current and m_selected, where -1 means none, and report through signals.
 * take() copies the current page with the field values filled in, so later edits reach the air
 * only when refreshOnAir() rebuilds that copy. Leaving takes two steps: offAt marks its start, and
 * tick() clears m_onAir once the exit time is over, so tick() has to be called regularly. The rest
 * parses and runs timed plans and registers the drawing of page layers.
 */
#include "studio/graphics/cgdesk.h"

#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/graphics/cgcharts.h"
#include "studio/model/settingsstore.h"
#include "studio/model/sourcekind.h"
#include "studio/model/studioclock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPainter>

#include <cmath>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("CgWindow", text); }

QString capped(const QString &text) { return text.left(kCgMaxText); }

// The keys stay untranslated because cgFieldLabel() looks fields up by these same words; only the
// sample values follow the language.
CgFields defaultFields()
{
    return {{QStringLiteral("Headline"), tr("Main news of the day")},
        {QStringLiteral("Subheadline"), tr("The details, in one line")}, {QStringLiteral("Name"), tr("Name Surname")},
        {QStringLiteral("Role"), tr("Correspondent")}, {QStringLiteral("Category"), tr("News")},
        {QStringLiteral("Info1"), tr("First line of the crawl")}, {QStringLiteral("Info2"), tr("Second line")},
        {QStringLiteral("Info3"), tr("Third line")}};
}

} // namespace

QString cgFieldLabel(const QString &name)
{
    // The table is built once and holds source texts marked for translation; the translation
    // itself happens at each call, so a language change shows without rebuilding it. A name
    // outside the table, such as one made by newField(), is returned as it is.
    static const QHash<QString, const char *> labels{{QStringLiteral("Headline"), QT_TRANSLATE_NOOP("CgWindow", "Headline")},
        {QStringLiteral("Subheadline"), QT_TRANSLATE_NOOP("CgWindow", "Sub headline")},
        {QStringLiteral("Name"), QT_TRANSLATE_NOOP("CgWindow", "Name")},
        {QStringLiteral("Role"), QT_TRANSLATE_NOOP("CgWindow", "Role or title")},
        {QStringLiteral("Category"), QT_TRANSLATE_NOOP("CgWindow", "Category")},
        {QStringLiteral("Info1"), QT_TRANSLATE_NOOP("CgWindow", "Information 1")},
        {QStringLiteral("Info2"), QT_TRANSLATE_NOOP("CgWindow", "Information 2")},
        {QStringLiteral("Info3"), QT_TRANSLATE_NOOP("CgWindow", "Information 3")}};
    const auto it = labels.constFind(name);
    return it == labels.constEnd() ? name : tr(it.value());
}

QString cgLayerText(const CgObject &o)
{
    QString name = o.name.isEmpty() ? cgKindName(o.type) : o.name;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (o.locked)
        name += tr("  (locked)");
    // Both texts go in with one arg() call, so a name that itself contains "%2" is not filled in a
    // second time.
    return QStringLiteral("%1 · %2").arg(name.left(40), cgKindName(o.type));
}

CgDesk::CgDesk(std::shared_ptr<const StudioClock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : StudioClock::system())
{
}

qint64 CgDesk::now() const { return m_clock->localNow().toMSecsSinceEpoch(); }

// An index out of range means no page. The selection is dropped even when the index stays the
// same, because it counts objects within one page. No signal is sent here; that is left to the
// callers.
void CgDesk::setCurrent(int index)
{
    m_current = index >= 0 && index < m_pages.size() ? index : -1;
    m_selected = -1;
}

const CgPage *CgDesk::shownPage() const { return m_current >= 0 ? &m_pages.at(m_current) : nullptr; }

void CgDesk::setSelected(int index)
{
    const CgPage *p = shownPage();
    m_selected = p && index >= 0 && index < p->objects.size() ? index : -1;
}

void CgDesk::insertPage(const CgPage &page, int at)
{
    m_pages.insert(at, page);
    // The on-air index has to keep pointing at the same page: with page 2 on air, an insert at 1
    // moves it to 3.
    if (m_onAirIndex >= at)
        ++m_onAirIndex;
    // Comes after the insert, since setCurrent() checks the index against the present list size.
    setCurrent(at);
    emit pagesChanged();
    emit edited();
}

void CgDesk::newPage(int templateNumber)
{
    CgPage page = CgPage::fromTemplate(templateNumber);
    if (page.name.isEmpty())
        page.name = tr("Page %1").arg(m_pages.size() + 1);
    insertPage(page, m_current >= 0 ? m_current + 1 : int(m_pages.size()));
}

void CgDesk::duplicatePage()
{
    if (m_current < 0)
        return;
    CgPage copy = m_pages.at(m_current);
    copy.name += tr(" (copy)");
    insertPage(copy, m_current + 1);
}

void CgDesk::renamePage(const QString &name)
{
    if (m_current < 0 || name.trimmed().isEmpty())
        return;
    m_pages[m_current].name = name.trimmed();
    emit pagesChanged();
    emit edited();
}

// Deleting the page on air does not end it: the copy stays up, but with index -1 refreshOnAir() no
// longer finds a page to rebuild it from. A page further down the list moves up by one, and so
// does its index.
void CgDesk::deletePage()
{
    if (m_current < 0)
        return;
    const int at = m_current;
    if (m_onAirIndex == at)
        m_onAirIndex = -1;
    else if (m_onAirIndex > at)
        --m_onAirIndex;
    m_pages.removeAt(at);
    // The page that moved into the gap is shown, or the new last one: deleting index 2 of three
    // pages leaves two, and min(2, 1) shows index 1.
    setCurrent(m_pages.isEmpty() ? -1 : std::min(at, int(m_pages.size()) - 1));
    emit pagesChanged();
    emit edited();
}

void CgDesk::addObject(const CgObject &object)
{
    // Without a shown page an object has nowhere to go, so a page from template 0 is made first;
    // insertPage() makes it current, which the lines below rely on.
    if (m_current < 0)
        newPage(0);
    CgObject o = object;
    o.text = capped(o.text);
    m_pages[m_current].objects.append(o);
    m_selected = int(m_pages[m_current].objects.size()) - 1;
    objectEdited();
}

void CgDesk::duplicateObject()
{
    if (m_current < 0 || m_selected < 0)
        return;
    CgObject copy = m_pages[m_current].objects.at(m_selected);
    copy.rect.translate(20, 20);
    copy.locked = false;
    m_pages[m_current].objects.insert(m_selected + 1, copy);
    ++m_selected;
    objectEdited();
}

void CgDesk::deleteObject()
{
    if (m_current < 0 || m_selected < 0)
        return;
    m_pages[m_current].objects.removeAt(m_selected);
    m_selected = -1;
    objectEdited();
}

// Swaps the selected object with the one step places away and keeps it selected. A step past
// either end does nothing; a step larger than one exchanges two objects without shifting those in
// between.
void CgDesk::moveLayer(int step)
{
    if (m_current < 0 || m_selected < 0)
        return;
    const int target = m_selected + step;
    QList<CgObject> &objects = m_pages[m_current].objects;
    if (target < 0 || target >= objects.size())
        return;
    objects.swapItemsAt(m_selected, target);
    m_selected = target;
    objectEdited();
}

void CgDesk::editObject(const CgObject &object)
{
    if (m_current < 0 || m_selected < 0)
        return;
    CgObject o = object;
    o.text = capped(o.text);
    m_pages[m_current].objects[m_selected] = o;
    objectEdited();
}

void CgDesk::setObjectVisible(int index, bool visible)
{
    if (m_current < 0 || index < 0 || index >= m_pages[m_current].objects.size())
        return;
    m_pages[m_current].objects[index].visible = visible;
    objectEdited();
}

// Common end of the object edits. The on-air copy is rebuilt only when the edited page is the one
// on air, so work on other pages leaves the output alone.
void CgDesk::objectEdited()
{
    emit edited();
    if (m_current >= 0 && m_current == m_onAirIndex)
        refreshOnAir();
}

// Braces are stripped, so "{Guest}" makes the field "Guest". An empty or already present name
// returns false and changes nothing, which protects the existing value.
bool CgDesk::newField(const QString &answer)
{
    QString name = answer.trimmed();
    name.remove(QLatin1Char('{'));
    name.remove(QLatin1Char('}'));
    if (name.isEmpty() || m_fields.contains(name))
        return false;
    m_fields.insert(name, QString());
    emit fieldsChanged();
    emit edited();
    return true;
}

void CgDesk::deleteField(const QString &name)
{
    if (!m_fields.remove(name))
        return;
    emit fieldsChanged();
    // With the own field gone, live data of the same name shows through again in mergedFields().
    refreshOnAir();
    emit edited();
}

void CgDesk::editField(const QString &name, const QString &value)
{
    m_fields.insert(name, capped(value));
    refreshOnAir();
    emit fieldValuesChanged();
    emit edited();
}

void CgDesk::load(const SettingsStore &settings)
{
    m_pages = cgPagesFromDocument(settings.setting(QStringLiteral("cg/pages")).toByteArray());
    m_fields = cgFieldsFromDocument(settings.setting(QStringLiteral("cg/fields")).toByteArray());
    // An empty result, whatever the cause, is replaced by starter content, so the desk does not
    // open without fields or pages.
    if (m_fields.isEmpty())
        m_fields = defaultFields();
    if (m_pages.isEmpty())
        for (int t : {1, 2, 4})
            m_pages.append(CgPage::fromTemplate(t));
    emit fieldsChanged();
    setCurrent(0);
    emit pagesChanged();
}

void CgDesk::save(SettingsStore &settings) const
{
    settings.setSetting(QStringLiteral("cg/pages"), cgPagesDocument(m_pages));
    settings.setSetting(QStringLiteral("cg/fields"), cgFieldsDocument(m_fields));
}

// ---------------------------------------------------------------- on air

CgFields CgDesk::mergedFields() const
{
    // Own fields are inserted over the live ones and win on equal names: live Name "A" and own
    // Name "B" give "B". An own field with an empty value also hides the live one.
    CgFields merged = m_live;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        merged.insert(it.key(), it.value());
    return merged;
}

// Copies the shown page and starts its clock. A page already on air is replaced at once, without
// its exit, and taking the same page again restarts it from the beginning.
void CgDesk::take()
{
    if (m_current < 0)
        return;
    m_onAirIndex = m_current;
    m_onAirPage = m_pages.at(m_current).withFields(mergedFields());
    m_onAirPage.takenAt = now();
    m_onAirPage.offAt = 0;
    m_onAir = true;
    emit pagesChanged();
    emit changed();
}

// Only starts the leave; m_onAir stays true so the exit can still be drawn. A second call during
// the leave is ignored, otherwise it would start the exit again.
void CgDesk::takeOff()
{
    if (!m_onAir || m_onAirPage.offAt != 0)
        return;
    m_onAirPage.offAt = now();
    emit pagesChanged();
    emit changed();
}

void CgDesk::tick()
{
    const qint64 t = now();
    // The leave is dated to the moment it was due, not to this tick: taken at 10000 with autoOff
    // 5, offAt is 15000 even when the tick comes at 15180. A late tick therefore does not lengthen
    // the stay.
    if (m_onAir && m_onAirPage.offAt == 0 && m_onAirPage.autoOff > 0
        && t >= m_onAirPage.takenAt + m_onAirPage.autoOff * 1000ll)
        m_onAirPage.offAt = m_onAirPage.takenAt + m_onAirPage.autoOff * 1000ll;
    // Checked after the automatic leave above, so one very late tick can both start and finish it.
    if (m_onAir && m_onAirPage.offAt > 0 && t - m_onAirPage.offAt >= m_onAirPage.exitMs()) {
        m_onAir = false;
        emit pagesChanged();
        emit changed();
    }
}

// Does nothing once the leave has begun, so the page goes out with the content it had.
void CgDesk::refreshOnAir()
{
    if (!showing() || m_onAirIndex < 0 || m_onAirIndex >= m_pages.size())
        return;
    CgPage fresh = m_pages.at(m_onAirIndex).withFields(mergedFields());
    // Both times are carried over; a new takenAt would play the entrance again at every edit.
    fresh.takenAt = m_onAirPage.takenAt;
    fresh.offAt = m_onAirPage.offAt;
    const qint64 t = now();
    // Objects are paired by their place in the list. This has to run before m_onAirPage is
    // overwritten, because the glide starts from the old copy's values.
    for (qsizetype i = 0; i < fresh.objects.size() && i < m_onAirPage.objects.size(); ++i)
        cgCarryChartGlide(m_onAirPage.objects.at(i), fresh.objects[i], t, fresh.takenAt);
    m_onAirPage = fresh;
    emit changed();
}

void CgDesk::setLiveData(const CgFields &live)
{
    CgFields cut = live;
    for (auto it = cut.begin(); it != cut.end(); ++it)
        if (it.value().size() > kCgMaxText)
            it.value() = capped(it.value());
    // Compared after the cut, since m_live holds cut texts; an overlong value sent again unchanged
    // would otherwise count as new every time and refresh the air.
    if (cut == m_live)
        return;
    m_live = cut;
    refreshOnAir();
    emit fieldValuesChanged();
}

// Adds the field when the name is new, unlike the "cg.field" action, which refuses unknown keys.
// It does not emit edited(), though a later save() still writes the value.
void CgDesk::setField(const QString &name, const QString &value)
{
    m_fields.insert(name, capped(value));
    emit fieldsChanged();
    refreshOnAir();
}

// Returns an empty string on success, else a short error code.
QString CgDesk::runAction(const QString &action, const QJsonObject &arguments)
{
    if (action == QLatin1String("cg.take")) {
        const QJsonValue v = arguments.value(QLatin1String("index"));
        // A missing index, a string or a fraction such as 1.5 becomes -1 and ends as "bad-page";
        // nothing is shown or taken then.
        const int index = v.isDouble() ? v.toInt(-1) : -1;
        if (index < 0 || index >= m_pages.size())
            return QStringLiteral("bad-page");
        setCurrent(index);
        take();
        return {};
    }
    if (action == QLatin1String("cg.off")) {
        takeOff();
        return {};
    }
    if (action == QLatin1String("cg.field")) {
        const QString key = arguments.value(QLatin1String("key")).toString();
        if (!m_fields.contains(key))
            return QStringLiteral("bad-field");
        m_fields.insert(key, capped(arguments.value(QLatin1String("value")).toString()));
        emit fieldsChanged();
        refreshOnAir();
        emit edited();
        return {};
    }
    return QStringLiteral("unknown-action");
}

QJsonObject CgDesk::remoteState() const
{
    QJsonArray names;
    for (const CgPage &p : m_pages)
        names.append(p.name);
    QJsonArray fields;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        fields.append(QJsonObject{{QStringLiteral("key"), it.key()}, {QStringLiteral("label"), cgFieldLabel(it.key())},
            {QStringLiteral("value"), it.value()}});
    // "onAir" is -1 as soon as a leave begins, and also when the page on air was deleted from the
    // list.
    return {{QStringLiteral("pages"), names}, {QStringLiteral("shown"), m_current},
        {QStringLiteral("onAir"), showing() ? m_onAirIndex : -1}, {QStringLiteral("fields"), fields}};
}

Source CgDesk::overlaySource() const
{
    Source s;
    s.id = kOverlayId;
    s.kind = int(SourceKind::AudienceOverlay);
    s.name = tr("CG");
    s.rect = QRectF(0, 0, 1, 1);
    // Follows m_onAir rather than showing(), so the overlay stays visible until the exit has
    // played.
    s.visible = m_onAir;
    s.path = m_onAir ? m_onAirPage.toJsonText() : QString();
    s.color = Qt::white;
    s.fontPct = 8;
    return s;
}

QString CgDesk::statusText() const
{
    if (!showing())
        return tr("Nothing on air. TAKE puts the page shown here over Program.");
    // Held at zero in case the clock was set back after the take. For example, 125 seconds read
    // 02:05, and with autoOff 130 the page leaves in 5 s.
    const qint64 secs = std::max<qint64>(0, (now() - m_onAirPage.takenAt) / 1000);
    QString text = tr("ON AIR: %1  ·  %2:%3")
                       .arg(m_onAirPage.name)
                       .arg(secs / 60, 2, 10, QLatin1Char('0'))
                       .arg(secs % 60, 2, 10, QLatin1Char('0'));
    if (m_onAirPage.autoOff > 0)
        text += tr("  ·  leaves in %1 s").arg(std::max<qint64>(0, m_onAirPage.autoOff - secs));
    return text;
}

// ---------------------------------------------------------------- unattended runs

bool parseCgTake(const QString &text, CgTakePlan *plan, QString *why)
{
    const QStringList parts = text.split(QLatin1Char('@'));
    bool okN = false, okS = true;
    const int n = parts.value(0).toInt(&okN);
    const double s = parts.size() > 1 ? parts[1].toDouble(&okS) : 0.0;
    if (parts.size() > 2 || !okN || !okS || n < 0 || n >= CgPage::templateNames().size() || s < 0 || !std::isfinite(s)) {
        if (why)
            *why = QCoreApplication::translate("CgWindow", "A CG take is a template number of 0 to 20, optionally "
                                                           "followed by @ and the seconds into the run: %1")
                       .arg(text);
        return false;
    }
    plan->templateNumber = n;
    plan->takeAtSeconds = s;
    return true;
}

// Sets only the leave time, so it can fill the same plan as parseCgTake() in either order.
bool parseCgOffAfter(const QString &text, CgTakePlan *plan, QString *why)
{
    bool ok = false;
    const double s = text.toDouble(&ok);
    if (!ok || s < 0 || !std::isfinite(s)) {
        if (why)
            *why = QCoreApplication::translate("CgWindow", "The CG page leaves after a number of seconds: %1").arg(text);
        return false;
    }
    plan->offAfterSeconds = s;
    return true;
}

// Meant to be called again and again as the run goes on; the two flags make each step happen once
// per desk and are not reset. A take at 2.5 with a leave after 4 gives 2500 and 6500 ms. If the
// first call comes later than both, the page is taken and sent off in that same call.
void CgDesk::follow(const CgTakePlan &plan, qint64 runMs)
{
    if (plan.templateNumber < 0)
        return;
    const qint64 takeAt = qint64(std::llround(plan.takeAtSeconds * 1000));
    if (!m_planTaken && runMs >= takeAt) {
        m_planTaken = true;
        // newPage() makes the new page current, and take() airs the current page, so the order
        // matters.
        newPage(plan.templateNumber);
        take();
    }
    if (m_planTaken && !m_planOff && plan.offAfterSeconds >= 0
        && runMs >= takeAt + qint64(std::llround(plan.offAfterSeconds * 1000))) {
        m_planOff = true;
        takeOff();
    }
    tick();
}

// ---------------------------------------------------------------- kind 20

void registerCgPageKind(std::shared_ptr<const StudioClock> clock)
{
    if (!clock)
        clock = StudioClock::system();
    SourceKindInfo info = cgPageKind();
    // The clock is captured by value, so the drawing function shares its ownership and keeps it
    // alive.
    info.draw = [clock](Compositor &, QPainter &painter, const Source &source, const QRect &rect, const QSize &,
                        qint64 frameTime) {
        // The layers of one frame share one reading of the clock.
        thread_local qint64 lastFrame = std::numeric_limits<qint64>::min();
        thread_local qint64 wall = 0;
        // Each thread has its own pair of values, so no lock is needed. lastFrame starts at the
        // lowest number, so a first frame at time 0 still reads the clock.
        if (frameTime != lastFrame) {
            lastFrame = frameTime;
            wall = clock->localNow().toMSecsSinceEpoch();
        }
        paintCgSource(&painter, source.path, rect, wall);
    };
    SourceKinds::add(info);
}
