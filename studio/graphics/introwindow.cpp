#include "studio/graphics/introwindow.h"

IntroWindow::IntroWindow(Database *, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("introwindow"));
    setWindowTitle(tr("Intro / Outro"));
    resize(720, 480);
}
