#pragma once

class QWidget;

// The program ends when its main window closes. Qt's own rule (quit when the
// last window closes) also waits for every other top-level that counts as
// shown, and some never close: pages drawn off the screen, windows hidden
// rather than closed, tool windows kept for later. Those would leave the
// process running with nothing on the screen.
//
// Once the main window has left the screen for good (closed or hidden, not
// minimised), the event loop ends with code 0, without asking the other
// windows: a window that refuses to close must not keep the program alive.
void endWithWindow(QWidget *mainWindow);
