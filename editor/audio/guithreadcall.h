#pragma once

#include <functional>

namespace editor {

// Runs the job on the application's GUI thread and waits for it at most
// timeoutMs (no event loop meanwhile); true when it ran to its end. On the
// GUI thread itself, or without an application, the job runs at once. A job
// that timed out still runs later, in the order posted; its outcome is
// dropped, so it must own (share) whatever it touches.
bool runOnGuiThread(const std::function<void()> &job, int timeoutMs);

} // namespace editor
