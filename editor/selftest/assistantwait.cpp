/*
 * Turns the panel's finished signal into a return value by running a local event loop, which a
 * timer ends if the signal does not come.
 */
#include "editor/selftest/assistantwait.h"

#include "editor/ui/panels/assistantpanel.h"

#include <QEventLoop>
#include <QTimer>

namespace editor {

AssistantWait waitForAssistant(AssistantPanel &panel, const std::function<void()> &start, int timeoutMs)
{
    AssistantWait wait;
    QEventLoop loop;
    const QMetaObject::Connection finished =
        QObject::connect(&panel, &AssistantPanel::finished, &loop, [&wait, &loop](bool ok) {
            wait.ok = ok;
            wait.done = true;
            loop.quit();
        });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (start)
        start();
    // quit() has no effect on a loop that is not running yet, so a request that finished inside
    // start() must skip exec() or it would sit there until the time-out.
    if (!wait.done)
        loop.exec();
    QObject::disconnect(finished);
    return wait;
}

} // namespace editor
