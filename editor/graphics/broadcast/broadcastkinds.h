#pragma once

#include <QColor>
#include <QDate>
#include <QString>

// The catalogue of broadcast-graphic kinds: a clip stores the kind as a plain
// index 0..23; everything about its look that the clip does not carry comes
// from here. Callable from any thread.
namespace editor {

using BroadcastKind = int;

int broadcastKindCount();
// Translated; the kind clamped to the table.
QString broadcastKindName(int kind);
// The kind clamped to the table.
QColor broadcastAccent(int kind);
double broadcastSeconds(int kind);
bool broadcastFullFrame(int kind);
// 0..6; a kind outside the table is technical (6).
int broadcastGroup(int kind);
int broadcastGroupCount();
// Translated; empty outside 0..6.
QString broadcastGroupName(int group);
// What each text line means, translated; empty outside the table.
QString broadcastHint(int kind);
// The kind's sample lines joined by "\n"; empty outside the table. The
// commercial slate reads the length and the date, the credits the year.
QString broadcastSampleText(int kind, int seconds);
QString broadcastSampleText(int kind, int seconds, const QDate &today);

} // namespace editor
