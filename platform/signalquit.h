#pragma once

#include <functional>

namespace platform {

// Quits the running application's event loop cleanly on SIGTERM, SIGINT or
// SIGHUP. The handler only writes a byte to a pipe; the quit happens on the
// main thread. Call once, after the application object exists.
void quitOnTerminationSignals();
// The same, but the main thread runs `handler` at each signal instead of
// quitting.
void onTerminationSignals(std::function<void()> handler);

} // namespace platform
