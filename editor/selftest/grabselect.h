#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

namespace editor {

class EditorWindow;

// What the window is asked to show before its picture is taken.
struct GrabSelect
{
    QString select;            // the --select value, empty when absent
    QString at;                // the --at value: the playhead
    QString dialogPicturePath; // where a dialog's picture goes
    std::function<QPixmap()> splash; // the splash picture at a device pixel ratio of 2
};

// Puts the window into the state the picture should show: the first row of
// the select table that the value names acts, any other value selects a clip
// (or a page) and moves the playhead.
void selectBeforeGrab(EditorWindow &window, const GrabSelect &request);

// The pieces of a select value between colons; 0 and beyond the last piece give empty text.
QString grabPart(const QString &select, int index);
// A part read as a decimal whole number, 0 when empty or no number.
int grabNumber(const QString &select, int index);
// The clip (or page) a value of the last row names: -2 mixer and plug-in,
// -3 multicam, -1000 n - 4 for "colour<n>", else the value as a number.
int grabRevealTarget(const QString &select);
// Whether the last row knows the value: empty, a number, "mixer", "plugin",
// "multicam" or "colour..."; any other is said on stderr and only moves the playhead.
bool isGrabRevealValue(const QString &select);

} // namespace editor
