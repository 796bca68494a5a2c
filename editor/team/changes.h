#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

namespace editor {

class Project;

// One difference between two states of a project; frame -1 for lines that
// have no place on the timeline.
struct ChangeLine
{
    QString text;
    qint64 frame = -1;

    bool operator==(const ChangeLine &o) const = default;
};

// What changed from older to newer on their open sequences, in the order a
// reader takes in: format and length, clips by frame, new files, tracks,
// markers. Empty when nothing differs.
QList<ChangeLine> describeChanges(const Project &older, const Project &newer);
// The clips of the project's document by their id.
QMap<int, QJsonObject> clipsById(const Project &project);

} // namespace editor
