#pragma once

#include <functional>

namespace editor {

class AssistantPanel;

// How an assistant request the self-test started ended.
struct AssistantWait
{
    bool done = false; // the panel said the request ended; false after a time-out
    bool ok = false;   // what it said
};

// Starts the work and waits in a local loop, at most timeoutMs, for the
// panel's finished(ok). Work that ends before the loop would run is not
// waited for.
AssistantWait waitForAssistant(AssistantPanel &panel, const std::function<void()> &start, int timeoutMs);

} // namespace editor
