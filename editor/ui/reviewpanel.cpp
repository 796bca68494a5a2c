/*
 * Tracks the review tab and fetches frames through a worker thread.
 */
#include "editor/ui/reviewpanel.h"

#include "editor/team/team.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace editor {

ReviewPanel::ReviewPanel(Team *team, QWidget *parent)
    : QWidget(parent),
      m_team(team)
{
}

void ReviewPanel::showPage(int tab)
{
    constexpr int kTabs = 4;
    if (!m_team || m_team->folder().isEmpty())
        return;
    m_page = std::clamp(tab, 0, kTabs - 1);
}

void ReviewPanel::requestFrame(qint64 frame, std::function<void(const QImage &)> done)
{
    QPointer<ReviewPanel> self(this);
    // Without a frame function the job stays empty and `done` gets a null image.
    std::function<QImage()> job = m_frame ? m_frame(frame) : nullptr;
    QThreadPool::globalInstance()->start([self, job = std::move(job), done = std::move(done)] {
        const QImage image = job ? job() : QImage();
        // Posted to the application's thread, where the panel lives, so it can't be destroyed
        // between the test and the call.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, image, done] {
            if (self)
                done(image);
        });
    });
}

} // namespace editor
