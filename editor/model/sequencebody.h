#pragma once

#include "editor/model/project.h"

#include <QJsonObject>

namespace editor {

struct DocumentReport;

// Replaces the project's open sequence by the body held in `o`, using the
// project's media list and id counter. Cannot fail; what it drops is counted
// in `report` when given.
void readSequenceBody(Project& project, const QJsonObject& o, DocumentReport* report = nullptr);
// Puts the open sequence into `o` as body members (members already there stay).
void writeSequenceBody(const Project& project, QJsonObject& o);

} // namespace editor
