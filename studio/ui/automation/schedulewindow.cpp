/*
 * Plans events by date and time, shows them in a calendar with a day list, and announces them when
 * they fall due. The events live in m_events; a change to them is saved as JSON and then shown
 * again through markDays(), showDay() and updateNext(). occursOn() decides which days an event
 * falls on and occurrenceOn() turns such a day into a moment, and both the display and the timer
 * build on these two. Once a second watchTick() compares today's occurrences with the clock and
 * emits soon() and due(); carrying out the action is left to the receiver. An event's last date
 * marks the day it last ran and keeps it from running twice that day.
 */
#include "studio/ui/automation/schedulewindow.h"

#include "common/headertitles.h"
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/model/studioclock.h"

#include <QActionGroup>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kEventsKey = QStringLiteral("schedule/events");
constexpr int kActions = 9;
// Positions in kActionLabels. Events are stored with these numbers, so reordering the labels would
// change what saved events do.
constexpr int kPutScene = 2;
constexpr int kPlayIntro = 3;
// The stored repeat numbers.
enum class Repeat { Once = 0, EveryDay = 1, Weekdays = 2, EveryWeek = 3 };
constexpr int kRepeats = 4;
constexpr qint64 kWarnMs = 60000;
constexpr qint64 kLateMs = 120000;  // how late an occurrence still runs; later, it is missed
constexpr qint64 kLateLogMs = 2000; // a run this late is logged
// Eight days, today included, reach the same weekday next week: a weekly event that has already
// run today is found at the eighth step, seven days on.
constexpr int kLookAheadDays = 8;
const QColor kDoneColor(120, 124, 130);
const QColor kEmptyColor(140, 145, 150);

// The macro only marks the texts for translation; tr() looks them up when a label is needed.
const char *const kActionLabels[kActions] = {
    QT_TRANSLATE_NOOP("ScheduleWindow", "Go live"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "End the live broadcast"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Put a scene on air"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Play an intro / outro"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Start recording"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Stop recording"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Start the playlist"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Stop the playlist"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Reminder only"),
};
const char *const kRepeatLabels[kRepeats] = {
    QT_TRANSLATE_NOOP("ScheduleWindow", "Once"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Every day"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Monday to Friday"),
    QT_TRANSLATE_NOOP("ScheduleWindow", "Every week"),
};

QString repeatLabel(int repeat)
{
    return repeat >= 0 && repeat < kRepeats ? ScheduleWindow::tr(kRepeatLabels[repeat]) : QString();
}

} // namespace

ScheduleWindow::ScheduleWindow(Database *database, QWidget *parent)
    : QDialog(parent),
      m_database(database),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("schedulewindow"));
    setWindowTitle(tr("Broadcast calendar"));
    resize(980, 560);

    auto *left = new QVBoxLayout;
    m_clockLabel = new QLabel;
    m_clockLabel->setObjectName(QStringLiteral("scheduleClock"));
    m_clockLabel->setAlignment(Qt::AlignCenter);
    m_clockLabel->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    left->addWidget(m_clockLabel);
    m_calendar = new QCalendarWidget;
    m_calendar->setObjectName(QStringLiteral("scheduleCalendar"));
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setLocale(uiLocale());
    m_calendar->setMinimumWidth(330);
    left->addWidget(m_calendar, 1);
    auto *today = new QPushButton(tr("Today"));
    today->setAutoDefault(false);
    left->addWidget(today);
    m_next = new QLabel;
    m_next->setWordWrap(true);
    m_next->setStyleSheet(QStringLiteral("color: #9aa0a6;"));
    left->addWidget(m_next);

    auto *right = new QVBoxLayout;
    m_dayTitle = new QLabel;
    m_dayTitle->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    right->addWidget(m_dayTitle);
    m_day = new QTableWidget(0, 4);
    m_day->setHorizontalHeaderLabels({tr("Time"), tr("What happens"), tr("Repeats"), tr("Note")});
    m_day->verticalHeader()->hide();
    m_day->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_day->setSelectionMode(QAbstractItemView::SingleSelection);
    m_day->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_day->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_day->setColumnWidth(0, 70);
    m_day->setColumnWidth(2, 140);
    m_day->setColumnWidth(3, 160);
    keepHeaderTitlesWhole(m_day->horizontalHeader());
    m_day->verticalHeader()->setDefaultSectionSize(32);
    right->addWidget(m_day, 1);
    auto *form = new QFormLayout;
    auto *atRow = new QHBoxLayout;
    m_time = new QTimeEdit;
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setMinimumWidth(90);
    atRow->addWidget(m_time);
    m_repeat = new QComboBox;
    // The stored number goes along as item data, and the form is read through currentData().
    for (int i = 0; i < kRepeats; ++i)
        m_repeat->addItem(repeatLabel(i), i);
    atRow->addWidget(m_repeat, 1);
    form->addRow(tr("At"), atRow);
    auto *doRow = new QHBoxLayout;
    m_action = new QComboBox;
    for (int i = 0; i < kActions; ++i)
        m_action->addItem(actionLabel(i), i);
    doRow->addWidget(m_action, 1);
    m_target = new QComboBox;
    m_target->setMinimumWidth(180);
    doRow->addWidget(m_target, 1);
    form->addRow(tr("Do"), doRow);
    m_note = new QLineEdit;
    m_note->setPlaceholderText(tr("For example: the evening news"));
    form->addRow(tr("Note"), m_note);
    right->addLayout(form);
    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(tr("Add to the day"));
    m_add->setStyleSheet(QStringLiteral("background-color: #1f8a4c; color: white; font-weight: bold;"));
    m_remove = new QPushButton(tr("Remove"));
    m_remove->setEnabled(false);
    for (QPushButton *b : {m_add, m_remove}) {
        b->setFixedHeight(34);
        b->setAutoDefault(false);
    }
    buttons->addWidget(m_add, 2);
    buttons->addWidget(m_remove, 1);
    right->addLayout(buttons);
    auto *hint = new QLabel(
        tr("The program must be open at that time. An event missed by more than two minutes does not run late."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #9aa0a6;"));
    right->addWidget(hint);

    auto *row = new QHBoxLayout(this);
    row->addLayout(left);
    row->addSpacing(8);
    row->addLayout(right, 1);

    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &ScheduleWindow::showDay);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &ScheduleWindow::markDays);
    // The month list ticks the month shown: choosing it again is seen to be the month already shown.
    if (auto *monthKey = m_calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        monthKey && monthKey->menu()) {
        QMenu *months = monthKey->menu();
        auto *one = new QActionGroup(months);
        for (QAction *month : months->actions()) {
            month->setCheckable(true);
            one->addAction(month);
        }
        const auto tick = [this, months] {
            const QList<QAction *> all = months->actions();
            // Relies on the menu listing the months in order, so action 0 is month 1.
            for (int i = 0; i < all.size(); ++i)
                all.at(i)->setChecked(i + 1 == m_calendar->monthShown());
        };
        connect(m_calendar, &QCalendarWidget::currentPageChanged, months, tick);
        connect(months, &QMenu::aboutToShow, months, tick);
        tick();
    }
    connect(m_action, &QComboBox::currentIndexChanged, this, &ScheduleWindow::fillTargets);
    connect(m_day, &QTableWidget::itemSelectionChanged, this, [this] {
        // The "Nothing on this day" row has a first cell without an id, so it never enables the
        // button.
        m_remove->setEnabled(m_day->currentRow() >= 0 && !m_day->selectedItems().isEmpty()
                             && m_day->item(m_day->currentRow(), 0)
                             && m_day->item(m_day->currentRow(), 0)->data(Qt::UserRole).isValid());
    });
    connect(m_add, &QPushButton::clicked, this, &ScheduleWindow::addFromForm);
    connect(m_remove, &QPushButton::clicked, this, &ScheduleWindow::removeSelected);
    connect(today, &QPushButton::clicked, this, [this] { selectDate(m_clock->localNow().date()); });

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &ScheduleWindow::watchTick);

    // Must follow the building of the widgets, because it sets the date and time fields and
    // refreshes the views. The events are not loaded yet, hence the same refreshes again after
    // readEvents().
    setClock(StudioClock::system());
    readEvents();
    fillTargets();
    markDays();
    showDay();
    updateNext();
    // Started last, so that no tick meets a half-built window or an unread list.
    m_timer->start();
}

ScheduleWindow::~ScheduleWindow() = default;

void ScheduleWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
    const QDateTime now = m_clock->localNow();
    // Forgets the previous tick, so the step from one clock to another is not taken for watched
    // time in which events were missed.
    m_lastTickLocal = QDateTime();
    m_lastTickDay = now.date();
    m_calendar->setSelectedDate(now.date());
    // Offers the next full hour: 14:25 gives 15:00.
    const QTime nextHour(now.time().hour(), 0);
    m_time->setTime(nextHour.addSecs(3600));
    markDays();
    showDay();
    updateNext();
}

QString ScheduleWindow::actionLabel(int action)
{
    return action >= 0 && action < kActions ? tr(kActionLabels[action]) : QString();
}

// An event whose scene or intro is gone stays in the calendar and says so here. Actions without a
// target give an empty string, which eventText() takes as a sign to show the action alone.
QString ScheduleWindow::targetLabel(const Event &event) const
{
    if (event.action == kPutScene) {
        for (const auto &s : m_scenes)
            if (s.first == event.target)
                return s.second;
        return tr("(deleted scene)");
    }
    if (event.action == kPlayIntro)
        return m_intros.contains(event.target) ? event.target : tr("(deleted intro)");
    return QString();
}

QString ScheduleWindow::eventText(const Event &event) const
{
    const QString target = targetLabel(event);
    return target.isEmpty() ? actionLabel(event.action)
                            : QStringLiteral("%1: %2").arg(actionLabel(event.action), target);
}

// Looks at dates only; the time of day is up to the callers. No event falls before its own first
// date, and an unknown repeat number falls on no day.
bool ScheduleWindow::occursOn(const Event &event, const QDate &day)
{
    const QDate first = event.when.date();
    if (!day.isValid() || day < first || event.repeat < 0 || event.repeat >= kRepeats)
        return false;
    switch (Repeat(event.repeat)) {
    case Repeat::Once:
        return day == first;
    case Repeat::EveryDay:
        return true;
    case Repeat::Weekdays:
        // Qt counts Monday as 1 and Sunday as 7. An event first set for a Saturday therefore
        // starts on the Monday after it.
        return day.dayOfWeek() <= 5;
    case Repeat::EveryWeek:
        return day.dayOfWeek() == first.dayOfWeek();
    }
    return false;
}

// Takes just the wall time from the event and the zone from ref, so a 20:00 event stays at 20:00
// on either side of a clock change.
QDateTime ScheduleWindow::occurrenceOn(const Event &event, const QDate &day, const QDateTime &ref)
{
    const QTimeZone zone = ref.timeZone();
    const QTime time = event.when.time();
    QDateTime at(day, time, zone);
    if (!at.isValid()) {
        // In a DST gap: the wall time before the gap, carried forward by it.
        const int before = zone.offsetFromUtc(QDateTime(day, QTime(0, 0), zone));
        // With clocks going from 02:00 (+1) to 03:00 (+2), 02:30 is read at midnight's offset of
        // +1, which is 01:30 UTC and comes out as 03:30.
        at = QDateTime(day, time, Qt::OffsetFromUTC, before).toTimeZone(zone);
    }
    return at;
}

// The first occurrence at or after reference, skipping the day the event last ran; an invalid date
// when the look-ahead holds none. The search starts at the event's own date if that is later, so a
// single event months away is still found at the first step.
QDateTime ScheduleWindow::nextOccurrence(const Event &event, const QDateTime &reference)
{
    QDate day = std::max(event.when.date(), reference.date());
    for (int i = 0; i < kLookAheadDays; ++i, day = day.addDays(1)) {
        if (!occursOn(event, day))
            continue;
        const QDateTime at = occurrenceOn(event, day, reference);
        if (at >= reference && day != event.last)
            return at;
    }
    return {};
}

// Leaves when and text untouched if nothing is coming. Of two events at the same moment the one
// earlier in m_events wins, since only a strictly earlier time replaces the best so far.
bool ScheduleWindow::nextEvent(QDateTime &when, QString &text) const
{
    const QDateTime now = m_clock->localNow();
    QDateTime best;
    const Event *found = nullptr;
    for (const Event &e : m_events) {
        const QDateTime at = nextOccurrence(e, now);
        if (at.isValid() && (!best.isValid() || at < best)) {
            best = at;
            found = &e;
        }
    }
    if (!found)
        return false;
    when = best;
    text = eventText(*found);
    return true;
}

// Either pointer may be null when the caller wants just the other value or only the answer.
bool ScheduleWindow::nextEvent(QDateTime *when, QString *text) const
{
    QDateTime w;
    QString t;
    if (!nextEvent(w, t))
        return false;
    if (when)
        *when = w;
    if (text)
        *text = t;
    return true;
}

QString ScheduleWindow::nextText() const
{
    return m_next->text();
}

void ScheduleWindow::readEvents()
{
    m_events.clear();
    // Starts over and is raised above each id read below: ids 3 and 7 make the next one 8, so a
    // new event cannot share an id with a loaded one.
    m_nextId = 1;
    if (!m_database)
        return;
    const QJsonArray array = QJsonDocument::fromJson(m_database->setting(kEventsKey).toByteArray()).array();
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        Event e;
        const QJsonValue id = o.value(QLatin1String("id"));
        // Written as a number; a string from earlier files is read too.
        e.id = id.isString() ? id.toString().toLongLong() : qint64(id.toDouble(0));
        e.when = QDateTime::fromString(o.value(QLatin1String("when")).toString(), Qt::ISODate);
        // An event without a readable time is skipped, so the next save writes the list without
        // it.
        if (!e.when.isValid())
            continue;
        // Numbers outside the known range are pulled to the nearest valid one, which keeps later
        // label lookups within their tables.
        e.action = std::clamp(o.value(QLatin1String("action")).toInt(0), 0, kActions - 1);
        e.target = o.value(QLatin1String("target")).toString();
        e.repeat = std::clamp(o.value(QLatin1String("repeat")).toInt(0), 0, kRepeats - 1);
        e.note = o.value(QLatin1String("note")).toString();
        // An empty or missing date stays invalid, meaning the event has not run yet.
        e.last = QDate::fromString(o.value(QLatin1String("last")).toString(), Qt::ISODate);
        m_events.append(e);
        m_nextId = std::max(m_nextId, e.id + 1);
    }
}

// The time is written as plain wall time, without a zone or offset. The last run is saved too:
// otherwise a restart within two minutes of an event would run it again.
void ScheduleWindow::saveEvents()
{
    if (!m_database)
        return;
    QJsonArray array;
    for (const Event &e : std::as_const(m_events))
        array.append(
            QJsonObject{{QStringLiteral("id"), double(e.id)},
                        {QStringLiteral("when"), e.when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
                        {QStringLiteral("action"), e.action},
                        {QStringLiteral("target"), e.target},
                        {QStringLiteral("repeat"), e.repeat},
                        {QStringLiteral("note"), e.note},
                        {QStringLiteral("last"), e.last.isValid() ? e.last.toString(Qt::ISODate) : QString()}});
    m_database->setSetting(kEventsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void ScheduleWindow::setScenes(const QList<QPair<QString, QString>> &scenes)
{
    // showDay() rebuilds the table and loses the selected row, so an unchanged list is left alone.
    if (scenes == m_scenes)
        return;
    m_scenes = scenes;
    fillTargets();
    showDay();
    updateNext();
}

void ScheduleWindow::setIntros(const QStringList &names)
{
    if (names == m_intros)
        return;
    m_intros = names;
    fillTargets();
    showDay();
    updateNext();
}

// Refills the target list for the chosen action and keeps the earlier choice if it is still
// offered. Runs when the action changes and when the scenes or intros do.
void ScheduleWindow::fillTargets()
{
    const QVariant remembered = m_target->currentData();
    const int action = m_action->currentData().toInt();
    m_target->clear();
    if (action == kPutScene)
        for (const auto &s : std::as_const(m_scenes))
            m_target->addItem(s.second, s.first);
    if (action == kPlayIntro)
        for (const QString &name : std::as_const(m_intros))
            m_target->addItem(name, name);
    for (int i = 0; i < m_target->count(); ++i)
        if (m_target->itemData(i).toString() == remembered.toString() && remembered.isValid())
            m_target->setCurrentIndex(i);
    m_target->setVisible(action == kPutScene || action == kPlayIntro);
    // Decided before the placeholder below is added: a disabled box is how addFromForm() knows
    // that there is no real target, even though the box then holds one entry.
    m_target->setEnabled(m_target->count() > 0);
    if ((action == kPutScene || action == kPlayIntro) && m_target->count() == 0)
        m_target->addItem(action == kPutScene ? tr("No scenes yet") : tr("No intros yet"));
}

void ScheduleWindow::addEvent(const QDateTime &when, int action, const QString &target, int repeat)
{
    Event e;
    e.id = m_nextId++;
    // Seconds are dropped, so events fall on the full minute.
    e.when = QDateTime(when.date(), QTime(when.time().hour(), when.time().minute()));
    e.action = std::clamp(action, 0, kActions - 1);
    e.target = target;
    e.repeat = std::clamp(repeat, 0, kRepeats - 1);
    m_events.append(e);
    saveEvents();
    markDays();
    showDay();
    updateNext();
}

void ScheduleWindow::addFromForm()
{
    const int action = m_action->currentData().toInt();
    // The action needs a target and the box holds only its placeholder, so nothing is added.
    if ((action == kPutScene || action == kPlayIntro) && !m_target->isEnabled())
        return;
    Event e;
    e.id = m_nextId++;
    e.when = QDateTime(m_calendar->selectedDate(), QTime(m_time->time().hour(), m_time->time().minute()));
    e.action = action;
    // Other actions store no target, whatever the hidden box last held.
    e.target = action == kPutScene || action == kPlayIntro ? m_target->currentData().toString() : QString();
    e.repeat = m_repeat->currentData().toInt();
    e.note = m_note->text().trimmed();
    m_events.append(e);
    m_note->clear();
    saveEvents();
    markDays();
    showDay();
    updateNext();
}

void ScheduleWindow::removeSelected()
{
    const int row = m_day->currentRow();
    if (row < 0 || !m_day->item(row, 0))
        return;
    // The table is filtered by day and sorted by time, so a row number says nothing about the
    // place in m_events; the id kept in the first cell does.
    const QVariant id = m_day->item(row, 0)->data(Qt::UserRole);
    if (!id.isValid())
        return;
    m_events.removeIf([&](const Event &e) { return e.id == id.toLongLong(); });
    saveEvents();
    markDays();
    showDay();
    updateNext();
}

void ScheduleWindow::selectDate(const QDate &date)
{
    m_calendar->setSelectedDate(date);
    // The calendar signals only a real change of date, so choosing the date already selected needs
    // this call to refresh the list.
    showDay();
}

// Rebuilds the day's table from m_events for the selected date. Events cannot be added to days
// before today, while today stays open even for a time already past.
void ScheduleWindow::showDay()
{
    const QDate day = m_calendar->selectedDate();
    const QDateTime now = m_clock->localNow();
    m_dayTitle->setText(uiLocale().toString(day, QLocale::LongFormat));
    const bool past = day < now.date();
    m_add->setText(past ? tr("This day has passed") : tr("Add to the day"));
    m_add->setEnabled(!past);

    // Pointers into m_events, used only within this call; they would dangle once the list changes.
    QList<const Event *> list;
    for (const Event &e : std::as_const(m_events))
        if (occursOn(e, day))
            list.append(&e);
    // Sorted by time of day, as the dates may differ among repeating events. Equal times keep the
    // order in which they were added.
    std::stable_sort(list.begin(), list.end(),
                     [](const Event *a, const Event *b) { return a->when.time() < b->when.time(); });
    m_day->clearContents();
    if (list.isEmpty()) {
        m_day->setRowCount(1);
        auto *item = new QTableWidgetItem(tr("Nothing on this day. Choose a time and what to do below."));
        item->setForeground(kEmptyColor);
        // Enabled but not selectable, so the message cannot be picked like an event.
        item->setFlags(Qt::ItemIsEnabled);
        m_day->setItem(0, 1, item);
        auto *blank = new QTableWidgetItem;
        blank->setFlags(Qt::ItemIsEnabled);
        m_day->setItem(0, 0, blank);
    } else {
        m_day->setRowCount(int(list.size()));
        for (int row = 0; row < list.size(); ++row) {
            const Event &e = *list[row];
            auto *time = new QTableWidgetItem(e.when.time().toString(QStringLiteral("HH:mm")));
            QFont bold = time->font();
            bold.setWeight(QFont::Bold);
            time->setFont(bold);
            time->setData(Qt::UserRole, e.id);
            // Greyed if it ran on this day, or once its two minutes are over, run or not: a 20:00
            // event turns grey just after 20:02. Only the latest run is remembered, so earlier
            // days of a repeating event count as done by the second test.
            const bool done = day == e.last || occurrenceOn(e, day, now).addSecs(120) < now;
            auto *what = new QTableWidgetItem(eventText(e) + (done ? QStringLiteral("  \u2713") : QString()));
            if (done) {
                time->setForeground(kDoneColor);
                what->setForeground(kDoneColor);
            }
            m_day->setItem(row, 0, time);
            m_day->setItem(row, 1, what);
            m_day->setItem(row, 2, new QTableWidgetItem(repeatLabel(e.repeat)));
            m_day->setItem(row, 3, new QTableWidgetItem(e.note));
        }
    }
    // The rows are new, so removing waits until one of them is selected.
    m_remove->setEnabled(false);
}

void ScheduleWindow::markDays()
{
    // Resets just the dates formatted last time, which is why each date marked below is also put
    // into m_markedDates.
    for (const QDate &d : std::as_const(m_markedDates))
        m_calendar->setDateTextFormat(d, QTextCharFormat());
    m_markedDates.clear();
    QTextCharFormat eventFormat;
    eventFormat.setFontWeight(QFont::Bold);
    eventFormat.setForeground(Qt::white);
    eventFormat.setBackground(QColor(31, 138, 76));
    const QDate first(m_calendar->yearShown(), m_calendar->monthShown(), 1);
    // The grid shows six weeks, 42 days, so a 28-day February leaves 14 cells to the neighbouring
    // months. A week before and two weeks after cover them.
    const QDate end = first.addMonths(1).addDays(14);
    for (QDate d = first.addDays(-7); d < end; d = d.addDays(1)) {
        if (std::any_of(m_events.begin(), m_events.end(), [&](const Event &e) { return occursOn(e, d); })) {
            m_calendar->setDateTextFormat(d, eventFormat);
            m_markedDates.append(d);
        }
    }
    const QDate today = m_clock ? m_clock->localNow().date() : QDate::currentDate();
    // A day with events keeps its event colours even when it is today. Recording today as marked
    // lets the next call clear it after midnight.
    if (!m_markedDates.contains(today)) {
        QTextCharFormat todayFormat;
        todayFormat.setFontWeight(QFont::Bold);
        todayFormat.setForeground(QColor(242, 183, 5));
        m_calendar->setDateTextFormat(today, todayFormat);
        m_markedDates.append(today);
    }
}

void ScheduleWindow::showClock()
{
    m_clockLabel->setText(uiLocale().toString(m_clock->localNow(), QStringLiteral("dd.MM.yyyy   HH:mm:ss")));
}

void ScheduleWindow::updateNext()
{
    showClock();
    // Looking back 59 seconds keeps an event of the current minute in view until watchTick() has
    // run it: one for 20:00 added at 20:00:40 is compared with 19:59:41. Once it has run, its last
    // date hides it.
    const QDateTime reference = m_clock->localNow().addSecs(-59);
    QDateTime best;
    const Event *found = nullptr;
    for (const Event &e : std::as_const(m_events)) {
        const QDateTime at = nextOccurrence(e, reference);
        if (at.isValid() && (!best.isValid() || at < best)) {
            best = at;
            found = &e;
        }
    }
    if (!found) {
        m_next->setText(tr("Nothing planned."));
        return;
    }
    m_next->setText(tr("Next: %1 at %2 — %3")
                        .arg(uiLocale().toString(best.date(), QLocale::ShortFormat),
                             best.time().toString(QStringLiteral("HH:mm")), eventText(*found)));
}

void ScheduleWindow::watchTick()
{
    const QDateTime now = m_clock->localNow();
    const qint64 steady = m_clock->steadyMillis();
    const QDate today = now.date();
    // Ticks may come late (a busy GUI) or the clock may jump (a sleep, a clock
    // set forward): an occurrence runs only within two minutes of its time.
    // One that fell due while watched and is later than that is missed, and
    // the log says so once: going live an hour late on waking is worse.
    const bool watched = m_lastTickLocal.isValid();
    // Measured on the steady clock, which a change of the wall clock does not affect; used below
    // to tell real lateness from a clock that was moved.
    const qint64 sinceTick = watched ? steady - m_lastTickSteady : 0;
    bool ran = false;
    // soon() and due() are emitted inside this loop with e referring into m_events, so a directly
    // connected slot must not add or remove events.
    for (Event &e : m_events) {
        if (!occursOn(e, today) || e.last == today)
            continue;
        const QDateTime at = occurrenceOn(e, today, now);
        const qint64 a = now.msecsTo(at);
        const QPair<qint64, QDate> key{e.id, today};
        if (a > kWarnMs) {
            // More than a minute to go again, for instance after the clock was set back:
            // forgetting the warning lets it be given anew.
            m_warned.remove(key);
        } else if (a > 0) {
            if (!m_warned.contains(key)) {
                m_warned.insert(key);
                emit soon(tr("In one minute: %1").arg(eventText(e)));
            }
        } else {
            // True when the occurrence lies after the previous tick, so it came due between two
            // ticks. On the first tick there is nothing to compare with.
            const bool fellDueWhileWatching = watched && at > m_lastTickLocal;
            // Last tick at 13:00, the next at 15:00 after a sleep: an event for 14:00 is 60
            // minutes late and is logged, not run. Its last date is left alone, since it did not
            // run.
            if (-a > kLateMs) {
                // Missed while the program was closed or added too late goes
                // unsaid; one missed while the window watched is told.
                if (fellDueWhileWatching && !m_missed.contains(key)) {
                    m_missed.insert(key);
                    logEvent(LogLevel::Warning, QStringLiteral("calendar"),
                             QStringLiteral("%1 was missed: it was due at %2, %3 min ago")
                                 .arg(eventText(e), at.time().toString(QStringLiteral("HH:mm")))
                                 .arg(-a / 60000));
                }
                continue;
            }
            // Set before due() goes out, so a tick entered from within a slot already sees today's
            // occurrence as run.
            e.last = today;
            ran = true;
            // If the wall clock jumps ahead, an event can look 30 s late although the last tick
            // was 1 s ago; the smaller figure is the true delay, and 1 s is not logged. An event
            // added at 14:01:30 for 14:00 was not watched falling due and counts its full 90 s.
            const qint64 late = fellDueWhileWatching ? std::min(-a, sinceTick) : -a;
            if (late > kLateLogMs)
                logEvent(LogLevel::Warning, QStringLiteral("calendar"),
                         QStringLiteral("%1 ran %2 s late").arg(eventText(e)).arg(late / 1000));
            emit due(e);
        }
    }
    // Moved on only after the loop, which compares each occurrence with the tick before this one.
    m_lastTickLocal = now;
    m_lastTickSteady = steady;
    if (ran) {
        // Saved once for all events that ran in this tick; showDay() then greys their rows.
        saveEvents();
        showDay();
    }
    // The search for the next event is left to full minutes and to ticks in which something ran;
    // at other seconds only the clock text changes.
    if (now.time().second() == 0 || ran)
        updateNext();
    else
        showClock();
    if (today != m_lastTickDay) {
        // The day changed (whether or not a tick fell on midnight).
        m_lastTickDay = today;
        // Keys of past days can no longer match, since the loop asks only about today; dropping
        // them keeps the sets from growing while the program stays open.
        m_warned.removeIf([&](const QPair<qint64, QDate> &k) { return k.second < today; });
        m_missed.removeIf([&](const QPair<qint64, QDate> &k) { return k.second < today; });
        markDays();
        // Follows midnight only if the day just ended was selected; another date the user is
        // looking at stays.
        if (m_calendar->selectedDate() == today.addDays(-1))
            selectDate(today);
    }
}
