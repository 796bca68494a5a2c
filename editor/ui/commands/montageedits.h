#pragma once

#include "editor/ui/commands/commandtargets.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace editor {

// What a montage edit did besides changing its copy of the project.
struct EditOutcome
{
    // Repeats under the same key within the merge time are one undo step.
    QString mergeKey;
    // The selection afterwards, when the edit chooses one.
    std::optional<QSet<int32_t>> select;
    // A cut the edit went to that is no selected clip's own edge, and the
    // track it lies on, for the status line; -1 for none.
    qint64 foreignCut = -1;
    int32_t foreignCutTrack = 0;
};

// One montage command that is a pure edit: it changes the project copy it is
// handed, or leaves it equal when there is nothing to do.
struct MontageEdit
{
    QString id;
    // Untranslated undo text (context "editor::MontageEdits").
    const char *undoText = nullptr;
    std::function<EditOutcome(Project &, const EditSpot &)> apply;
    // What it acts on; without that it says why and changes nothing.
    EditNeeds needs = EditNeeds::Nothing;
};

// The montage commands that edit the cut directly, in registration order.
const QList<MontageEdit> &montageEdits();
const MontageEdit *montageEdit(const QString &id);

} // namespace editor
