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

// The start-up of the program; returns its exit code.
int runEditor(int argc, char **argv);

} // namespace editor
