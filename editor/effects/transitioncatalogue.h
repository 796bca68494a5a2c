#pragma once

// The fixed, ordered list of ready-made transitions the user picks from.

#include "editor/model/transition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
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
// The first catalogue entry with the id, else the first of mine: the given
// store, or the program's My transitions when none is given.
std::optional<TransitionEntry> find(const QString &id, MyTransitionsStore *mine = nullptr);
// The first entry, searched as find does, that puts this transition on a clip:
// the same record apart from its length. A clip keeps no entry id.
std::optional<TransitionEntry> findApplied(const Transition &transition, MyTransitionsStore *mine = nullptr);
// The store find reads when it is given none: the program's own, which the
// transitions' installer hands over. Held weakly.
void useMyTransitions(const std::shared_ptr<MyTransitionsStore> &store);

// What lists show, translated when called.
QString shownGroup(const TransitionEntry &entry);
QString shownName(const TransitionEntry &entry);
QString shownPack(const TransitionEntry &entry);

// The group labels in the order they first appear.
QStringList groups();

} // namespace Transitions

} // namespace editor
