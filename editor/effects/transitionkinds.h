#pragma once

// The vocabulary of transitions: the kind ids in their fixed order, their
// display names and direction words, and the text that shows a record.
// Texts are translated when they are asked for, in the context
// "editor::Transitions".

#include "editor/model/transition.h"

#include <QString>
#include <QStringList>

namespace editor::Transitions {

// The joint between the parts of a shown name: space, middle dot, space.
QString joint();

QStringList kinds();
// The translated display name of a kind id; any other string is returned as it is.
QString kindNames(const QString &kind);
// The translated direction words of a kind; empty for kinds without variants and for unknown strings.
QStringList directionWords(const QString &kind);
// The English source text of a kind's name and of its direction word at an index
// (clamped), for texts that are translated later; empty when there is none.
QString kindNameSource(const QString &kind);
QStringList directionWordSource(const QString &kind, int direction); // its parts, joined when shown
// The record's name when it has one, else the kind name and its direction word.
QString displayName(const Transition &t);

} // namespace editor::Transitions
