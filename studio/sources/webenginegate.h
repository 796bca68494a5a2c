#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

// Whether this process may start Qt WebEngine. Chromium refuses some
// settings (the superuser without its sandbox switch among them) by ending
// the whole process, so before the first page of this process the engine is
// started once in a child process, the check program; only when that page
// loads do pages start it here. Without a check program the engine is taken
// as able to start. GUI thread only.
class WebEngineGate : public QObject
{
    Q_OBJECT
public:
    enum class State { Unchecked, Checking, Ready, Failed, HeldBack };

    static constexpr int kCheckMs = 30000;
    // The argument that makes the studio program the check program.
    static constexpr char kCheckArgument[] = "--web-engine-check";
    // What the check program writes to its output once its page has loaded.
    static constexpr char kReadyLine[] = "web engine ready";

    // The process's one gate.
    static WebEngineGate &instance();

    // Before the application object: the switches the engine starts with.
    // The superuser gets the engine's own no-sandbox switch (Chromium's
    // sandbox needs an ordinary user); nobody else does. True when it was
    // turned on here.
    static bool prepareSwitches();
    // The environment of a process tells the engine not to sandbox.
    static bool sandboxSwitchedOff(const QByteArray &disableSandbox, const QByteArray &chromiumFlags);

    void setCheckProgram(const QString &program, const QStringList &arguments);
    // Called once, right before the first page of this process starts the engine.
    void setBeforeFirstStart(std::function<void()> hook);

    // Calls back with the decision, at once when there is one and again at
    // every later one (a held engine brought back), for as long as the
    // context lives. The first ask starts the check.
    void ask(QObject *context, const std::function<void(bool usable, const QString &why)> &decided);
    // While held no page starts the engine; pages asking are told why.
    void hold(const QString &why);
    // A held engine is checked (or trusted) again.
    void release();

    State state() const { return m_state; }
    QString error() const { return m_error; }
    // Tests: forget every decision, hook and program.
    void reset();

signals:
    void decided(bool usable, const QString &why);
    // A held engine was brought back (by any of its pages or by the start-up).
    void released();

private:
    WebEngineGate() = default;
    void check();
    void finishCheck(bool usable, const QString &why);
    void decide(State state, const QString &why);
    QString failureText() const;

    State m_state = State::Unchecked;
    QString m_error;
    QString m_program;
    QStringList m_arguments;
    std::function<void()> m_beforeFirstStart;
    bool m_started = false;
    bool m_sandboxNoted = false;
    QPointer<QProcess> m_check;
    QByteArray m_checkOutput;
};
