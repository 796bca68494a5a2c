#pragma once

#include <QString>

namespace editor {

// Four people work on one project through its team folder in `folder`, one
// line per check and the summary; 0 when every check held. The folder must
// be empty or hold only what an earlier run of this mode left there.
int teamTest(const QString &folder);

} // namespace editor
