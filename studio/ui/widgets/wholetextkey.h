#pragma once

#include <QStringList>

class QPushButton;

class QFont;

// The width a key needs to show each of its texts whole: the widest text in
// the key's font (or in font, for texts a style sheet shows in another one),
// with the room its style takes around it (frame, padding, icon and menu arrow).
int wholeTextWidth(QPushButton *key, const QStringList &texts, const QFont *font = nullptr);

// Raises the key's minimum width to that width; a key already wide enough keeps its own.
void keepTextsWhole(QPushButton *key, const QStringList &texts, const QFont *font = nullptr);
