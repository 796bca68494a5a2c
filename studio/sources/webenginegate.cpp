/*
 * Decides once for all pages whether the web engine may start, and tells everyone who asked. The
 * first ask runs the check program, whose output, end or timeout leads through finishCheck to
 * decide, which stores the state and emits the signal that the askers are connected to. hold and
 * release override that decision and bring it up again. m_check names the one process whose result
 * still counts; the handlers of an abandoned process compare themselves with it and decide
 * nothing.
 */
#include "studio/sources/webenginegate.h"

#include "common/boundedread.h"
#include "common/logevent.h"
#include "platform/superuser.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace {

constexpr int kMaxReasonChars = 300;
// The engine's ready line comes early; only the end of its output is kept for the reason.
constexpr qint64 kMaxCheckOutputBytes = 64 * 1024;

// Kept outside the gate because the static prepareSwitches sets it without an instance; check()
// reads it later to log the note.
bool g_sandboxTurnedOff = false;

// The last line the engine wrote about why it stopped, without Chromium's
// "[pid:tid:time:LEVEL:file(line)] " prefix.
QString lastReason(const QByteArray &output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Only ERROR and FATAL prefixes match, so "[1:2:3:FATAL:a.cc(5)] No display" yields "No
    // display" and a WARNING line is passed over. Each match replaces the one before.
    static const QRegularExpression prefix(QStringLiteral("^\\[[^\\]]*:(ERROR|FATAL)[^\\]]*\\]\\s*"));
    QString found;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = prefix.match(line);
        if (m.hasMatch())
            found = line.mid(m.capturedLength()).trimmed();
        else if (line.startsWith(QLatin1String("Could not find")) || line.contains(QLatin1String("qFatal")))
            found = line.trimmed();
    }
    return found.left(kMaxReasonChars);
}

} // namespace

WebEngineGate &WebEngineGate::instance()
{
    static WebEngineGate *gate = new WebEngineGate; // lives for the whole process, as the engine does
    return *gate;
}

bool WebEngineGate::sandboxSwitchedOff(const QByteArray &disableSandbox, const QByteArray &chromiumFlags)
{
    if (!disableSandbox.isEmpty() && disableSandbox != "0")
        return true;
    // Compared as a whole word between spaces, so a longer switch that merely begins the same way
    // does not count.
    return chromiumFlags.split(' ').contains("--no-sandbox");
}

bool WebEngineGate::prepareSwitches()
{
    // Tests make the engine refuse as it does for a superuser left sandboxed.
    if (!platform::runsAsSuperuser() || qgetenv("JORV_WEB_SANDBOX") == "keep")
        return false;
    if (sandboxSwitchedOff(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")))
        return false;
    // The check process inherits this environment, so it tries the engine with the same switch as
    // the studio.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    g_sandboxTurnedOff = true;
    return true;
}

void WebEngineGate::setCheckProgram(const QString &program, const QStringList &arguments)
{
    m_program = program;
    m_arguments = arguments;
}

void WebEngineGate::setBeforeFirstStart(std::function<void()> hook)
{
    // A hook set after the first usable answer is not called, as m_started stays true until
    // reset().
    m_beforeFirstStart = std::move(hook);
}

void WebEngineGate::ask(QObject *context, const std::function<void(bool, const QString &)> &decided)
{
    QPointer<QObject> guard(context);
    auto call = [this, guard, decided](bool usable, const QString &why) {
        if (!guard)
            return;
        if (usable && !m_started) {
            // Set before the hook runs, so an ask made from inside the hook cannot run it a second
            // time.
            m_started = true;
            if (m_beforeFirstStart)
                m_beforeFirstStart();
        }
        decided(usable, why);
    };
    // Connected before the switch, because check() decides at once when there is no check program,
    // and that answer arrives only through the signal. The states already decided call back
    // directly, since their signal has gone out.
    connect(this, &WebEngineGate::decided, context, call);
    switch (m_state) {
    case State::Unchecked:
        check();
        break;
    case State::Checking:
        break;
    case State::Ready:
        call(true, QString());
        break;
    case State::Failed:
    case State::HeldBack:
        call(false, m_error);
        break;
    }
}

void WebEngineGate::check()
{
    if (g_sandboxTurnedOff && !m_sandboxNoted) {
        m_sandboxNoted = true;
        logEvent(LogLevel::Info, QStringLiteral("web"),
                 QStringLiteral("The studio runs as the superuser: web pages start without the browser sandbox."));
    }
    if (m_program.isEmpty()) {
        decide(State::Ready, QString());
        return;
    }
    m_state = State::Checking;
    m_checkOutput.clear();
    auto *process = new QProcess(this);
    m_check = process;
    // The engine's error lines and the ready line end up in one buffer, which failureText()
    // searches for the reason.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // A page loaded is what counts: the engine has started, however its check ends.
    connect(process, &QProcess::readyRead, this, [this, process] {
        readTail(process, &m_checkOutput, kMaxCheckOutputBytes);
        if (m_check == process && m_checkOutput.contains(kReadyLine))
            finishCheck(true, QString());
    });
    // The exit code is not looked at; the ready line alone decides. If readyRead has already
    // settled the check, only the deletion is left to do.
    connect(process, &QProcess::finished, this, [this, process] {
        readTail(process, &m_checkOutput, kMaxCheckOutputBytes);
        process->deleteLater();
        if (m_check != process)
            return;
        const bool usable = m_checkOutput.contains(kReadyLine);
        finishCheck(usable, usable ? QString() : failureText());
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // A process that failed to start emits no finished signal, so it is cleaned up and decided
        // here. Other errors, a crash among them, are left to the finished handler.
        if (error != QProcess::FailedToStart || m_check != process)
            return;
        process->deleteLater();
        finishCheck(false, tr("the check could not run (%1)").arg(process->errorString()));
    });
    // The process is the timer's context, so deleting it cancels the timeout. A process that wrote
    // its ready line but never exits is still killed here, without changing the decision.
    QTimer::singleShot(kCheckMs, process, [this, process] {
        const bool waiting = m_check == process;
        if (process->state() != QProcess::NotRunning)
            process->kill(); // a check that hangs on its way out goes too
        if (waiting)
            finishCheck(false, tr("the engine did not load a page within %1 s").arg(kCheckMs / 1000));
    });
    process->start(m_program, m_arguments);
}

QString WebEngineGate::failureText() const
{
    const QString reason = lastReason(m_checkOutput);
    return reason.isEmpty() ? tr("the engine stopped before it loaded a page") : reason;
}

void WebEngineGate::finishCheck(bool usable, const QString &why)
{
    // Cleared before the decision goes out, so later signals of this process are ignored and a
    // callback that calls hold() finds no check to kill.
    m_check = nullptr;
    if (!usable)
        logEvent(LogLevel::Error, QStringLiteral("web"),
                 QStringLiteral("The web engine cannot start; web pages, web panels and widgets stay empty: %1")
                     .arg(why));
    decide(usable ? State::Ready : State::Failed, why);
}

void WebEngineGate::decide(State state, const QString &why)
{
    // State and reason are stored before the signal, because callbacks run inside the emit and may
    // ask again or read them.
    m_state = state;
    m_error = why;
    emit decided(state == State::Ready, why);
}

void WebEngineGate::hold(const QString &why)
{
    if (m_check) {
        QProcess *running = m_check;
        // Cleared before the kill, so the finished handler only deletes the process and cannot
        // replace HeldBack with Failed.
        m_check = nullptr;
        running->kill();
    }
    decide(State::HeldBack, why);
}

void WebEngineGate::release()
{
    if (m_state != State::HeldBack)
        return;
    m_state = State::Unchecked;
    m_error.clear();
    // Without a check program the decision goes out before released(); with one, released() is
    // emitted while the check is still running.
    check();
    emit released();
}

void WebEngineGate::reset()
{
    if (m_check) {
        QProcess *running = m_check;
        m_check = nullptr;
        running->kill();
    }
    // Drops every earlier asker, so a page has to ask again to hear of later decisions. The
    // sandbox note stays marked as logged.
    disconnect(this, &WebEngineGate::decided, nullptr, nullptr);
    disconnect(this, &WebEngineGate::released, nullptr, nullptr);
    m_state = State::Unchecked;
    m_error.clear();
    m_program.clear();
    m_arguments.clear();
    m_beforeFirstStart = {};
    m_started = false;
}
