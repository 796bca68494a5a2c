#pragma once

// The fixed, ordered list of ready-made transitions the user picks from.

#include "editor/model/transition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace editor {

struct TransitionEntry
{
    QString id;
    // Group, name and pack are kept as their English source texts, so a
    // list shows them in the language of the moment it is drawn in.
    QString group;
    QString name;
    QString pack;
    Transition transition;
    // The source texts the name is joined from; empty for a name the user gave.
    QStringList nameParts;

    bool operator==(const TransitionEntry &o) const = default;
};

class MyTransitionsStore;

namespace Transitions {

// Built on first use; the same list until the process ends.
const QList<TransitionEntry> &catalogue();
// The first catalogue entry with the id, else the first of mine when given.
std::optional<TransitionEntry> find(const QString &id, MyTransitionsStore *mine = nullptr);

// What lists show, translated when called.
QString shownGroup(const TransitionEntry &entry);
QString shownName(const TransitionEntry &entry);
QString shownPack(const TransitionEntry &entry);

// The group labels in the order they first appear.
QStringList groups();

} // namespace Transitions

} // namespace editor
