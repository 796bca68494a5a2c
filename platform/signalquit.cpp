/*
 * Turns termination signals into a call on the application's thread: the signal handler writes to
 * a pipe, and a socket notifier on its read end runs the callback.
 */
#include "platform/signalquit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// Stays -1 until installed; a later call sees the open pipe and keeps the first handler.
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Nothing else is async-signal-safe here; a full pipe already means a quit is pending.
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
}

} // namespace

void quitOnTerminationSignals()
{
    onTerminationSignals([] { QCoreApplication::quit(); });
}

void onTerminationSignals(std::function<void()> handler)
{
    if (g_pipe[0] >= 0 || !QCoreApplication::instance())
        return;
    // Non-blocking, so a full pipe cannot stall the signal handler and the draining loop below
    // ends when empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        char buf[16];
        // Signals that arrive before this drain share one handler call.
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        handler();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace platform
