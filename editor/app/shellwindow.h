#pragma once

#include <QMainWindow>

#include <memory>

namespace editor {

class EditorContext;

// The editor's main window as this build has it: the brand, the version,
// the data folder and the language of the run. The full editing window
// takes its place when it lands.
class ShellWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The context is what the windows it opens are handed; without one, the empty context.
    explicit ShellWindow(const QString &dataFolder, std::shared_ptr<const EditorContext> context = {},
                         QWidget *parent = nullptr);

    const std::shared_ptr<const EditorContext> &context() const { return m_context; }

private:
    std::shared_ptr<const EditorContext> m_context;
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
