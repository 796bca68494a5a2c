#pragma once

#include <QMainWindow>

namespace editor {

// The editor's main window as this build has it: the brand, the version,
// the data folder and the language of the run. The full editing window
// takes its place when it lands.
class ShellWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ShellWindow(const QString &dataFolder, QWidget *parent = nullptr);
};

// The splash picture, 600 by 340 logical pixels at the given ratio.
QPixmap splashPixmap(qreal devicePixelRatio);

// Saves the window to the file, each other visible window titled with
// " · " beside it ("-plugin.png") and each visible dialog ("-dialog.png"),
// then ends the event loop with 0 (1 when the picture cannot be saved).
void grabWindow(QWidget *window, const QString &fileName);

// The start-up of the program; returns its exit code.
int runEditor(int argc, char **argv);

} // namespace editor
