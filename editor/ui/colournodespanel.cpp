/*
 * Holds the functions and the selection given to the panel, and fetches a clip's picture by making
 * the job on the calling thread, running it on the global pool and posting the image back.
 */
#include "editor/ui/colournodespanel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace editor {

ColourNodesPanel::ColourNodesPanel(ProjectSource project, ToolEdit edit, ClipPicture picture, QWidget *parent)
    : QWidget(parent),
      m_project(std::move(project)),
      m_edit(std::move(edit)),
      m_picture(std::move(picture))
{
}

void ColourNodesPanel::setProject(const Project &, const QSet<int32_t> &selection)
{
    m_selection = selection;
}

void ColourNodesPanel::requestClipPicture(int clipId, std::function<void(const QImage &)> done)
{
    QPointer<ColourNodesPanel> self(this);
    std::function<QImage()> job = m_picture ? m_picture(clipId) : nullptr;
    QThreadPool::globalInstance()->start([self, job = std::move(job), done = std::move(done)] {
        const QImage image = job ? job() : QImage();
        // Posted to the application object because the panel may be gone by now; self is tested
        // back on that object's thread, and `done` is dropped with the panel.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, image, done] {
            if (self)
                done(image);
        });
    });
}

} // namespace editor
