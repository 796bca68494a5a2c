#pragma once

#include "common/uilocale.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Database;
class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QTimer;
class StudioClock;

// The broadcast calendar: events by day, hour and minute that the main window
// carries out when they are due, warned one minute before.
class ScheduleWindow : public QDialog
{
    Q_OBJECT
public:
    struct Event
    {
        qint64 id = 0;
        QDateTime when;
        int action = 0;
        QString target;
        int repeat = 0;
        QString note;
        QDate last;
        bool operator==(const Event &) const = default;
    };

    explicit ScheduleWindow(Database *database, QWidget *parent = nullptr);
    ~ScheduleWindow() override;

    // Shown and scheduled times read this clock's local time, lateness its
    // steady time (the system's until set).
    void setClock(std::shared_ptr<const StudioClock> clock);

    void setScenes(const QList<QPair<QString, QString>> &scenes);
    void setIntros(const QStringList &names);
    void setIntroNames(const QStringList &names) { setIntros(names); }
    bool nextEvent(QDateTime &when, QString &text) const;
    bool nextEvent(QDateTime *when, QString *text) const;
    void addEvent(const QDateTime &when, int action, const QString &target, int repeat);
    void selectDate(const QDate &date);
    QString eventText(const Event &event) const;
    static QString actionLabel(int action);
    QString targetLabel(const Event &event) const;

    static bool occursOn(const Event &event, const QDate &day);
    // The occurrence on a day in the zone of ref; a time in a DST gap moves forward by the gap.
    static QDateTime occurrenceOn(const Event &event, const QDate &day, const QDateTime &ref);
    static QDateTime nextOccurrence(const Event &event, const QDateTime &reference);

    // One 1000 ms watch step; the timer calls it, tests call it after moving their clock.
    void watchTick();

    QList<Event> events() const { return m_events; }
    qint64 nextId() const { return m_nextId; }
    QString nextText() const;
    QTableWidget *dayTable() const { return m_day; }
    QCalendarWidget *calendar() const { return m_calendar; }
    QList<QDate> markedDates() const { return m_markedDates; }

signals:
    void due(const ScheduleWindow::Event &event);
    void soon(const QString &text);

private:
    void readEvents();
    void saveEvents();
    void fillTargets();
    void addFromForm();
    void removeSelected();
    void showDay();
    void markDays();
    void updateNext();
    void showClock();

    Database *m_database = nullptr;
    std::shared_ptr<const StudioClock> m_clock;
    QList<Event> m_events;
    QList<QPair<QString, QString>> m_scenes;
    QStringList m_intros;
    qint64 m_nextId = 1;
    QSet<QPair<qint64, QDate>> m_warned; // one warning per occurrence
    QSet<QPair<qint64, QDate>> m_missed; // one word per occurrence missed while watched
    QList<QDate> m_markedDates;
    QDateTime m_lastTickLocal;
    qint64 m_lastTickSteady = 0;
    QDate m_lastTickDay;

    QCalendarWidget *m_calendar = nullptr;
    QLabel *m_dayTitle = nullptr;
    QTableWidget *m_day = nullptr;
    QTimeEdit *m_time = nullptr;
    QComboBox *m_action = nullptr;
    QComboBox *m_target = nullptr;
    QComboBox *m_repeat = nullptr;
    QLineEdit *m_note = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QLabel *m_next = nullptr;
    QLabel *m_clockLabel = nullptr;
    QTimer *m_timer = nullptr;
};
