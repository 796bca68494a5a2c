#pragma once

#include <functional>

namespace editor {

class Project;

// The clip edits on made-up media, one line per check and the summary;
// 0 when every check held. `adjustBase`, when given, changes the base
// project before the checks (tests use it to break a neighbour).
int editTest(const std::function<void(Project &)> &adjustBase = {});

} // namespace editor
