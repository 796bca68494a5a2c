#pragma once

#include "editor/model/editorcontext.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

namespace editor {

// One thing the editor can do: a title for people and a key
// ("cmd:", "open:", "presets:", "lib:", "trans:", "tool:", "fx:") that
// names the command, panel, library folder, transition or tool doing it.
struct ToolEntry
{
    QString title;
    QString key; // empty: not in the program yet
};

struct ToolGroup
{
    QString key;   // never translated
    QString title; // translated
    QList<ToolEntry> tools;
};

// Built afresh on every call so titles follow the language in force.
QList<ToolGroup> toolCatalogue();
int toolCatalogueSize();

// The library item key a catalogue key stands for ("tool:<index>" or
// "transition:<id>"), or empty. The advanced tools and the transitions are
// owned by other parts of the editor, which register their lookups on the
// context; until they do, tool and transition keys resolve to nothing.
QString resolveToolKey(const EditorContext &context, const QString &key);

} // namespace editor
