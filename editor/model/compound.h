#pragma once

#include <QString>

namespace editor {

// The message the break-apart command shows for one of Project::breakApart's
// refusal codes ("not a nested clip", "multicam", "retimed", "locked",
// "empty"); empty for anything else.
QString breakApartMessage(const QString& code);

} // namespace editor
