#pragma once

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

} // namespace platform
