#pragma once

class QString;

namespace platform {

// The usual desktop soft limit of 1,024 open files is far below the hard
// limit; every listener, stream and file of the studio draws on the soft one.
// Raises the process's soft limit to its hard limit; false with the system's
// reason when that is refused. *limit is the soft limit afterwards.
bool raiseOpenFileLimit(long long *limit = nullptr, QString *why = nullptr);

} // namespace platform
