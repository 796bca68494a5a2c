#pragma once

#include <QStringList>

class QComboBox;

// A drop-down list of names the system or the user gives (sound devices,
// cameras, sources): it asks for the room of a short name however long the
// longest is, so that a window holding it never grows past its screen, and
// its tool tip reads the chosen name whole. The open list stays as wide as
// its longest entry.
void keepNamesShort(QComboBox *list, int characters = 18);

// The width a drop-down list takes to show each of the texts whole, its
// frame and arrow around it.
int wholeEntryWidth(const QComboBox *list, const QStringList &texts);
