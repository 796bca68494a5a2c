/*
 * Sets up a separate top-level window, even when it has a parent.
 */
#include "studio/ui/playlistwindow.h"

PlaylistWindow::PlaylistWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("playlistwindow"));
    setWindowTitle(tr("Playlist"));
    resize(720, 480);
}
