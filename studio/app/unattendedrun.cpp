/*
 * Carries out the command-line switches of a run that may have nobody watching. Commands come from
 * a table, and given() filters it by the options set; each phase, before the data, before showing,
 * after showing and at the end, then picks its own from that list. finish() runs the end steps
 * once, then settle() waits for work still under way and emits finished with the exit code. Errors
 * go to stderr instead of a dialog.
 */
#include "studio/app/unattendedrun.h"

#include "studio/model/studioclock.h"

#include <QCommandLineParser>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Empty text prints nothing, so a command that succeeds silently leaves no blank line.
void tellStderr(const QString &text)
{
    if (!text.isEmpty())
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

bool applyWindowSize(UnattendedRun &run, QString *why)
{
    // Spaces and a capital X are accepted: " 1280 X 720 " gives 1280 and 720. A number too large
    // for an int converts to 0 and is refused below together with a true zero.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\s*[xX]\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch m = form.match(run.value(QStringLiteral("window-size")));
    const int w = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int h = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (w < 1 || h < 1) {
        if (why)
            *why = QStringLiteral("The window size is written as WxH, for example 1280x720.");
        return false;
    }
    run.window()->resize(w, h);
    return true;
}

bool saveWindowPicture(UnattendedRun &run, QString *why)
{
    const QString path = run.value(QStringLiteral("screenshot"));
    // The format is named explicitly, so the file is a PNG whatever its extension.
    if (run.window()->grab().save(path, "PNG"))
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1").arg(path);
    return false;
}

} // namespace

void addStartupCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    // This entry and "report" carry no action: being in the table with endsRun makes the run
    // unattended, and their values are read in shown() and runEndSteps().
    commands.add({.option = QStringLiteral("quit-after"), .endsRun = true});
    commands.add({.option = QStringLiteral("window-size"), .when = C::When::BeforeShow, .act = applyWindowSize});
    commands.add({.option = QStringLiteral("screenshot"), .endsRun = true, .endStep = C::EndStep::Pictures,
                  .atEnd = saveWindowPicture});
    commands.add({.option = QStringLiteral("report"), .endsRun = true});
}

bool writeUnattendedText(const QString &path, const QString &text, QString *why)
{
    QFile f(path);
    // Writing only fills a buffer, so the flush is part of the test; a full disk then shows up
    // here and not unnoticed when the file closes.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0 && f.flush())
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1: %2").arg(path, f.errorString());
    return false;
}

QString unattendedReportText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

UnattendedRun::UnattendedRun(const UnattendedCommands &commands, const QCommandLineParser &options,
                             const StudioClock &clock, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_options(options)
    , m_clock(clock)
{
}

bool UnattendedRun::isSet(const QString &option) const
{
    return m_options.isSet(option);
}

QString UnattendedRun::value(const QString &option) const
{
    return m_options.value(option);
}

QStringList UnattendedRun::positionalArguments() const
{
    return m_options.positionalArguments();
}

int UnattendedRun::intValue(const QString &option, int fallback) const
{
    bool ok = false;
    // " 15 " gives 15; an absent, empty or non-numeric value gives the fallback.
    const int v = m_options.value(option).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

QList<const UnattendedCommand *> UnattendedRun::given() const
{
    // The order is that of the table, not of the command line, and every phase inherits it.
    QList<const UnattendedCommand *> out;
    for (const UnattendedCommand &c : m_commands.commands())
        if (m_options.isSet(c.option))
            out.append(&c);
    return out;
}

bool UnattendedRun::unattended() const
{
    const QList<const UnattendedCommand *> list = given();
    // One option that ends the run is enough. window-size alone leaves the run attended.
    return std::any_of(list.begin(), list.end(), [](const UnattendedCommand *c) { return c->endsRun; });
}

void UnattendedRun::after(int ms, std::function<void()> fn)
{
    // Bound to the window once there is one, so the call is dropped if the window is deleted.
    // Calls that come due after finishing has begun are skipped, and a negative delay counts as 0.
    QTimer::singleShot(std::max(0, ms), m_window ? static_cast<QObject *>(m_window) : this,
                       [this, fn = std::move(fn)] {
                           if (!m_finishing)
                               fn();
                       });
}

bool UnattendedRun::runBeforeData(int *code)
{
    // Only the first matching command in table order runs, because its result ends the program.
    for (const UnattendedCommand *c : given()) {
        if (c->when != UnattendedCommand::When::BeforeData || !c->act)
            continue;
        QString why;
        const bool ok = c->act(*this, &why);
        tellStderr(why);
        *code = ok ? 0 : 1;
        return true;
    }
    return false;
}

void UnattendedRun::attach(QWidget *window)
{
    m_window = window;
}

void UnattendedRun::beforeShow()
{
    for (const UnattendedCommand *c : given()) {
        if (c->when != UnattendedCommand::When::BeforeShow || !c->act)
            continue;
        QString why;
        // A failure here is reported but leaves the exit code alone, unlike one in the end steps.
        if (!c->act(*this, &why))
            tellStderr(why);
    }
}

void UnattendedRun::shown()
{
    for (const UnattendedCommand *c : given()) {
        if (c->when != UnattendedCommand::When::Shown || !c->act)
            continue;
        after(c->atMs, [this, c] {
            QString why;
            if (!c->act(*this, &why))
                tellStderr(why); // never a dialog: nobody would answer it
        });
    }
    if (unattended())
        after(intValue(QStringLiteral("quit-after"), kDefaultQuitAfterS) * 1000, [this] { finish(); });
}

void UnattendedRun::finish()
{
    if (m_finishing)
        return;
    // A termination signal can arrive before the window exists. There is nothing to photograph or
    // stop then, so the end steps and the wait are skipped.
    if (!m_window) {
        m_finishing = true;
        emit finished(m_exitCode);
        return;
    }
    runEndSteps();
    m_finishing = true;
    m_settleStart = m_clock.steadyMillis();
    settle();
}

void UnattendedRun::runEndSteps()
{
    using Step = UnattendedCommand::EndStep;
    const QList<const UnattendedCommand *> list = given();
    // A failing step sets the exit code to 1 and the remaining ones still run, so one unwritable
    // file does not keep later jobs from being closed.
    auto runStep = [&](Step step) {
        for (const UnattendedCommand *c : list) {
            if (c->endStep != step || !c->atEnd)
                continue;
            QString why;
            if (!c->atEnd(*this, &why)) {
                tellStderr(why);
                m_exitCode = 1;
            }
        }
    };
    runStep(Step::StopJobs);
    // Written after the jobs have stopped and before the pictures, so the lines describe the
    // stopped state.
    if (m_options.isSet(QStringLiteral("report"))) {
        QStringList lines;
        for (const UnattendedCommand *c : list)
            if (c->reportLines)
                lines += c->reportLines(*this);
        QString why;
        if (!writeUnattendedText(m_options.value(QStringLiteral("report")), unattendedReportText(lines), &why)) {
            tellStderr(why);
            m_exitCode = 1;
        }
    }
    for (Step step : {Step::Pictures, Step::Reports, Step::StopAir})
        runStep(step);
}

void UnattendedRun::settle()
{
    const QList<const UnattendedCommand *> list = given();
    // A command without a settled check counts as settled. One that never settles holds the end up
    // only until kSettleMs has passed on the steady clock.
    const bool settled = std::all_of(list.begin(), list.end(), [this](const UnattendedCommand *c) {
        return !c->settled || c->settled(*this);
    });
    if (settled || m_clock.steadyMillis() - m_settleStart >= kSettleMs) {
        emit finished(m_exitCode);
        return;
    }
    // A plain timer and not after(), which would drop the call because m_finishing is already set.
    QTimer::singleShot(kSettlePollMs, this, [this] { settle(); });
}
