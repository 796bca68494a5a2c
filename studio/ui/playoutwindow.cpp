/*
 * Sets up a window of its own, top-level even when given a parent.
 */
#include "studio/ui/playoutwindow.h"

PlayoutWindow::PlayoutWindow(Database *, const QString &, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("playoutwindow"));
    setWindowTitle(tr("Playout"));
    resize(720, 480);
}
