/*
 * Builds a numbered top-level window filled by one tab widget, and reports its closing through a
 * signal.
 */
#include "studio/ui/extrascreenwindow.h"

#include <QCloseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

ExtraScreenWindow::ExtraScreenWindow(int number)
    : QWidget(nullptr, Qt::Window),
      m_number(number)
{
    setObjectName(QStringLiteral("screen%1").arg(number));
    setWindowTitle(tr("Screen %1").arg(number));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages);
    resize(1280, 720);
}

void ExtraScreenWindow::closeEvent(QCloseEvent *event)
{
    // Closing only hides the window unless delete-on-close is set, so the pages are still there
    // when closed is emitted.
    event->accept();
    emit closed();
}
