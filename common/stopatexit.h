#pragma once

#include <functional>

// A thread's owner stops and waits it at process exit too, when the process
// ends through exit() while the owner still stands: Qt's X11 platform does so
// when the display goes away. The globals such a thread paints and plays with
// go during exit, and a thread still running then crashes the program. The
// owner's destructor stops the thread as usual; the hold ends with the owner.
class StopAtExit
{
public:
    explicit StopAtExit(std::function<void()> stop);
    ~StopAtExit();
    StopAtExit(const StopAtExit &) = delete;
    StopAtExit &operator=(const StopAtExit &) = delete;
};
