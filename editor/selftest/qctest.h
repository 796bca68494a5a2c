#pragma once

#include "editor/model/project.h"

#include <QString>

#include <functional>

namespace editor {

// Quality control on made-up media written into the folder (black, a held
// still, full yellow, a clipped square wave, a missing file, and with
// JORV_TEST_CLIP2 a clip at another rate), each fault at a known frame; writes
// "report.html" there. One line per finding and per check, then the summary;
// 0 when every check held. `adjust`, when given, changes the test project
// before it is checked.
int qcTest(const QString &folder, const std::function<void(Project &)> &adjust = {});

} // namespace editor
