#pragma once

#include <QStringList>

class QKeyEvent;
class QMainWindow;

// Keys that act on the item under the focus: Delete, Backspace, the arrows,
// Home and End (alone or with Ctrl), Enter, the page keys, F2 and Ctrl+C, Ctrl+V, Ctrl+X.
bool isItemKey(const QKeyEvent &event);

// The property that lets a window key of the main window act over its modal
// dialogs too (a key that opens a window of its own, as the render queue's).
inline constexpr char kKeyOverDialogs[] = "keyOverDialogs";

// Keys go where the focus is. In a dock of the window (but the docks named,
// by object name, which are the window's own surface), in a list, field, box
// or slider of it, and in its own dialogs and tool windows, item keys go to
// the widget with the focus, which acts on its own items or on nothing, never
// the window's command of that key. A key no widget of one of those windows
// took runs the window's command of that key, as it does in the window: every
// such key beside a non-modal window, over a modal one only those marked with
// kKeyOverDialogs; item keys, Escape and Tab stay with the dialog.
void routeKeysByFocus(QMainWindow *window, const QStringList &windowKeyDocks);
