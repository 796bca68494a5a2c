#pragma once

#include <QList>

// The arithmetic of the main window's arrangements, apart from the widgets.
namespace windowlayout {

// The built-in Standard from the present sizes of the dividers.
struct BuiltinSizes
{
    QList<int> sections; // "sections5"
    QList<int> inner;    // "inner1"
    QList<int> work;     // "work1"
    QList<int> monitors; // "monitors5"
    QList<int> bottom;   // "bottom4"
    QList<int> keysRow;  // "keysRow"
};
BuiltinSizes builtinStandard(int sectionsHeight, int workWidth, int monitorsWidth, int bottomWidth, int keysRowWidth);

// "inner1" shared again once the scene rows are settled; the middle counts as 0 while they are off.
QList<int> redividedInner(const QList<int> &sizes, bool rowsOff);

// "Audio focus": no bank, the monitors in two fifths, a narrow rundown.
struct AudioFocusSizes
{
    QList<int> sections;
    QList<int> inner;
    QList<int> bottom;
};
AudioFocusSizes audioFocus(int sectionsHeight, int bottomWidth);

} // namespace windowlayout
