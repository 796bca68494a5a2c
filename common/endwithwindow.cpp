#include "common/endwithwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

class EndWithWindow : public QObject
{
public:
    explicit EndWithWindow(QWidget *window)
        : QObject(window),
          m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A minimised window is hidden by the system and stays visible to Qt.
        if (watched == m_window && event->type() == QEvent::Hide && !m_window->isVisible())
            endSoon();
        return false;
    }

private:
    // Looked at again once the handler that hid the window is done: one that
    // shows it again at once (new window flags) keeps the program.
    void endSoon()
    {
        QTimer::singleShot(0, this, [this] {
            if (m_window->isVisible())
                return;
            // Closed while the program was still starting (events handled
            // before its loop runs): the end waits for the loop, as an end
            // asked for before it would be lost.
            if (QThread::currentThread()->loopLevel() == 0)
                endSoon();
            else
                QCoreApplication::exit(0);
        });
    }

    QWidget *m_window;
};

} // namespace

void endWithWindow(QWidget *mainWindow)
{
    if (mainWindow)
        new EndWithWindow(mainWindow);
}
