#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QCommandLineParser;
class QWidget;
class StudioClock;
class UnattendedRun;

// One switch of the command line that drives the studio without an
// operator. Each package adds the switches it serves to the table with one
// `add` each; the run calls what the switches given ask for.
struct UnattendedCommand
{
    // When `act` runs.
    enum class When {
        BeforeData, // before the data folder opens; the program then exits with `act`'s outcome
        BeforeShow, // on the built window, before its first show
        Shown,      // `atMs` after the first show
    };
    // The steps of the run's end, in the order they run.
    enum class EndStep { None, StopJobs, Report, Pictures, Reports, StopAir };
    using Act = std::function<bool(UnattendedRun &run, QString *why)>;

    QString option;
    bool endsRun = false; // given, it makes the run end by itself
    When when = When::Shown;
    int atMs = 0;
    Act act;
    EndStep endStep = EndStep::None;
    Act atEnd; // false with why: a requested file could not be written (exit 1)
    // Lines of the report file ("name=value"), asked after the StopJobs step.
    std::function<QStringList(UnattendedRun &run)> reportLines;
    // The end waits, at most kSettleMs, until every given switch's check holds.
    std::function<bool(UnattendedRun &run)> settled;
};

class UnattendedCommands
{
public:
    void add(UnattendedCommand command) { m_commands.append(std::move(command)); }
    const QList<UnattendedCommand> &commands() const { return m_commands; }

private:
    QList<UnattendedCommand> m_commands;
};

// The switches the start-up itself serves: quit-after, window-size,
// screenshot and report.
void addStartupCommands(UnattendedCommands &commands);

// A run of the studio under its command-line switches. Unattended (a test
// switch, a report, a screenshot or quit-after given) it ends by itself
// "quit-after" seconds after the first show; a termination signal ends any
// run the same way: the jobs stop, the requested files are written, the
// broadcast ends and the window closes without questions.
class UnattendedRun : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSettleMs = 5000;
    static constexpr int kSettlePollMs = 50;
    static constexpr int kDefaultQuitAfterS = 6;

    UnattendedRun(const UnattendedCommands &commands, const QCommandLineParser &options, const StudioClock &clock,
                  QObject *parent = nullptr);

    bool isSet(const QString &option) const;
    QString value(const QString &option) const;
    // The words of the command line that belong to no option.
    QStringList positionalArguments() const;
    int intValue(const QString &option, int fallback) const;
    bool unattended() const;
    QWidget *window() const { return m_window; }
    // Runs `fn` `ms` after now, while the window lives.
    void after(int ms, std::function<void()> fn);

    // The BeforeData switches given: true when one ran, the exit code in code.
    bool runBeforeData(int *code);
    void attach(QWidget *window);
    void beforeShow();
    // Starts the timed switches and, unattended, the timer of the end.
    void shown();
    // The end described above; safe to call twice. The exit code is 1 when a
    // requested file could not be written.
    void finish();
    bool finishing() const { return m_finishing; }
    int exitCode() const { return m_exitCode; }

signals:
    void finished(int code);

private:
    QList<const UnattendedCommand *> given() const;
    void runEndSteps();
    void settle();

    const UnattendedCommands &m_commands;
    const QCommandLineParser &m_options;
    const StudioClock &m_clock;
    QWidget *m_window = nullptr;
    bool m_finishing = false;
    int m_exitCode = 0;
    qint64 m_settleStart = 0;
};

// The report file's text: the lines, each ending in a line feed.
QString unattendedReportText(const QStringList &lines);
// Writes a requested file of the run; false with why when it cannot.
bool writeUnattendedText(const QString &path, const QString &text, QString *why);
