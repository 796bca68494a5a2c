/*
 * Turns the window's move, resize and close events into calls to the owner's callbacks, a resize
 * counting as a move.
 */
#include "studio/ui/control/ownwindow.h"

#include <QCloseEvent>
#include <QGridLayout>

OwnWindow::OwnWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("customPanel"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false); // closing the studio never waits for a panel
    m_grid = new QGridLayout(this);
    m_grid->setSpacing(8);
}

void OwnWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (moved)
        moved();
}

void OwnWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (moved)
        moved();
}

void OwnWindow::closeEvent(QCloseEvent *event)
{
    // Called before the base handler and the deletion, while the owner can still read the window's
    // geometry.
    if (closed)
        closed();
    QWidget::closeEvent(event);
}
