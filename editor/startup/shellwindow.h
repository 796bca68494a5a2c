#pragma once

#include <QPixmap>

class QWidget;

namespace editor {

// The splash picture, 600 by 340 logical pixels at the given ratio.
QPixmap splashPixmap(qreal devicePixelRatio);

// Saves the window to the file, each other visible window titled with
// " · " beside it ("-plugin.png") and each visible dialog ("-dialog.png"),
// then ends the event loop with 0 (1 when the picture cannot be saved).
void grabWindow(QWidget *window, const QString &fileName);

class EditorWindow;

// Shows the main window as the program opens it: its first size, or one
// kept from a larger screen, within its screen's work area, then the
// standard layout.
void openMainWindow(EditorWindow &window);

// The start-up of the program; returns its exit code.
int runEditor(int argc, char **argv);

} // namespace editor
