#pragma once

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
// "transition:<id>"), or empty.
QString resolveToolKey(const QString &key);

// What the transition catalogue tells about one entry.
struct TransitionRef
{
    QString id;
    QString kind;
    QColor color = QColor(0, 0, 0);
};

// The advanced tools and the transitions are owned by other parts of the
// editor; they register their lookups here. Until they do, tool and
// transition keys resolve to nothing.
void setAdvancedToolLookup(std::function<int(const QString &id)> lookup);
void setTransitionCatalogueSource(std::function<QList<TransitionRef>()> source);

} // namespace editor
