#pragma once

// A wait that a click starts and the event loop ends. A handler that waits
// inside itself (handling events meanwhile) can be entered again, and can
// see its menu, box or window deleted under it; this one returns at once and
// looks from the event loop, never inside whoever asked.
#include <QObject>
#include <QTimer>

#include <functional>

// Looks whether `ready` holds every `everyMs`, at most `looks` times, then
// runs `done` with whether it came. Nothing runs once `context` is gone.
inline void waitFromEventLoop(QObject *context, int everyMs, int looks, std::function<bool()> ready,
                              std::function<void(bool came)> done)
{
    QTimer::singleShot(everyMs, context,
                       [context, everyMs, looks, ready = std::move(ready), done = std::move(done)]() mutable {
                           const bool came = ready();
                           if (!came && looks > 1) {
                               waitFromEventLoop(context, everyMs, looks - 1, std::move(ready), std::move(done));
                               return;
                           }
                           done(came);
                       });
}
