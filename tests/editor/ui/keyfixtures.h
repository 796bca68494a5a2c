/*
 * Gives the keyboard tests a fixed command list and turns such a list into a map from command id
 * to default keys.
 */
#pragma once

#include "editor/app/keyboardshortcuts.h"

// A small command table in five groups for the keyboard tests.
inline QList<editor::KeyboardCommand> sampleCommands()
{
    // The table holds a prefix overlap: Ctrl+K is one command's whole shortcut and also the first
    // chord of Ctrl+K, Ctrl+C.
    auto k = [](const char *t) { return editor::parseKeys(QString::fromLatin1(t)); };
    return {
        {"save", "Save", "File and windows", k("Ctrl+S")},
        {"keyboard", "Keyboard shortcuts", "File and windows", k("Ctrl+Alt+K")},
        {"cut", "Cut here", "Edit", k("K")},
        {"copy", "Copy the clip", "Edit", k("Ctrl+K")},
        {"chord", "Two chords", "Edit", k("Ctrl+K, Ctrl+C")},
        {"play", "Play", "Playback", k("Space|L")},
        {"zoom", "Zoom in on the timeline a long way", "View", k("=")},
        {"spare", "Spare", "More", {}},
    };
}

inline editor::CommandKeys defaultKeysOf(const QList<editor::KeyboardCommand> &commands)
{
    editor::CommandKeys keys;
    // A command without keys, like spare, is inserted too.
    for (const auto &c : commands)
        keys.insert(c.id, c.defaultKeys);
    return keys;
}
