#pragma once

#include "editor/model/project.h"

#include <QJsonObject>
#include <QSet>

namespace editor {

struct DocumentReport;
namespace docjson {
class TextObject;
class TextMembers;
}

// The ids of the project's media, which clips are checked against; built once
// for a whole document.
QSet<int32_t> mediaIdsOf(const Project& project, DocumentReport* report = nullptr);
// Replaces `s` by the sequence held in `o`: clips of media outside `mediaIds`
// are dropped, a missing video or audio track is added with an id from
// `nextId`. Cannot fail; what it drops is counted in `report` when given.
// Linear in the size of `o`.
void readSequenceBody(Sequence& s, const QJsonObject& o, const QSet<int32_t>& mediaIds, int32_t& nextId,
                      DocumentReport* report);
// The same from a body held in document text.
void readSequenceBody(Sequence& s, const docjson::TextObject& o, const QSet<int32_t>& mediaIds, int32_t& nextId,
                      DocumentReport* report);
// The same into the project's open sequence, using its media list and id counter.
void readSequenceBody(Project& project, const QJsonObject& o, DocumentReport* report = nullptr);
// Puts a sequence into `o` as body members (members already there stay).
void writeSequenceBody(const SequenceBody& body, int32_t id, const QString& name, QJsonObject& o);
// The same for the project's open sequence.
void writeSequenceBody(const Project& project, QJsonObject& o);
// The same members into document text being written (the body must outlive
// the writing of `members`); the bytes are those of the Qt objects above.
void writeSequenceBodyMembers(const SequenceBody& body, int32_t id, const QString& name,
                              docjson::TextMembers& members);

} // namespace editor
