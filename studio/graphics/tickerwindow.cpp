#include "studio/graphics/tickerwindow.h"

TickerWindow::TickerWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("tickerwindow"));
    setWindowTitle(tr("Ticker"));
    resize(720, 480);
}
