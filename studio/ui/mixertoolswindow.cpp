/*
 * Sets up an empty titled window, top-level even when given a parent.
 */
#include "studio/ui/mixertoolswindow.h"

MixerToolsWindow::MixerToolsWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("mixertoolswindow"));
    setWindowTitle(tr("Mixer tools"));
    resize(720, 480);
}
