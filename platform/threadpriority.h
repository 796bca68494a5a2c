#pragma once

#include <vector>

class QString;

namespace platform {

// Linux's normal scheduler ignores thread priorities (QThread's among them);
// a thread's own nice value is what sets its share of a busy machine. These
// act on the calling thread alone (setpriority on its thread id). A new
// thread starts with the nice value of the thread that made it, not the
// program's.

// Sets the calling thread's nice value; false with the system's reason when
// refused (a value below the thread's own needs the right to raise priority).
bool setCurrentThreadNice(int nice, QString *why = nullptr);
// The calling thread's nice value.
int currentThreadNice();
// The nice value the program was started at: its main thread's.
int programNice();
// Sets the calling thread's nice value `steps` above the program's (at most
// 19), whatever it inherited from the thread that started it, e.g. a raised
// frame thread.
bool setCurrentThreadNiceFromProgram(int steps, QString *why = nullptr);

// Idle share: the calling thread runs only on a processor nothing else of
// normal share wants (SCHED_IDLE), or back at its normal share with its own
// nice value. Unlike a nice value, both ways are open to any program; a
// thread made meanwhile keeps the share of its maker.
bool setCurrentThreadIdle(bool idle, QString *why = nullptr);
bool currentThreadIdle();

// The ids of the program's threads, and the same share for one of them (a
// thread a library made, which cannot be asked to set its own); false for an
// id that is no thread of this program (one that ended, another program's).
std::vector<int> programThreadIds();
int currentThreadId();
bool setThreadIdle(int threadId, bool idle);

// Takes the calling thread out of the idle share for its lifetime, so that
// threads it makes meanwhile (a decoder's) run at the normal share.
class NormalShareScope
{
public:
    NormalShareScope();
    ~NormalShareScope();
    NormalShareScope(const NormalShareScope &) = delete;
    NormalShareScope &operator=(const NormalShareScope &) = delete;

private:
    bool m_wasIdle;
};

} // namespace platform
