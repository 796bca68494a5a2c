/*
 * Keeps one embedded node grade editor in step with the timeline selection and opens further
 * editors as separate windows. setProject picks the clip and compares its chain with the one the
 * embedded editor holds; a difference marks a rebuild as pending, which runs at once on a visible
 * panel and otherwise on the next show event. Clip pictures are drawn on the global thread pool
 * and delivered on the application's thread, so a worker never touches an editor.
 */
#include "editor/ui/colour/colournodespanel.h"

#include "editor/ui/colour/nodegradedialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QThreadPool>
#include <QVBoxLayout>

namespace editor {

ColourNodesPanel::ColourNodesPanel(ProjectSource project, ToolEdit edit, ClipPicture picture, QWidget *parent)
    : QWidget(parent),
      m_project(std::move(project)),
      m_edit(std::move(edit)),
      m_picture(std::move(picture))
{
    setObjectName(QStringLiteral("colourNodes"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_hint = new QLabel(tr("Select a clip on the timeline to grade it with nodes"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_layout->addWidget(m_hint, 1);
}

ColourNodesPanel::~ColourNodesPanel() = default;

NodeGradeEditor *ColourNodesPanel::editor() const
{
    return m_editor.data();
}

void ColourNodesPanel::setProject(const Project &project, const QSet<int32_t> &selection)
{
    const Clip *chosen = nullptr;
    for (const Clip *c : project.clipsWithIds(selection)) {
        const Media *m = project.mediaById(c->media);
        if (!m || !m->hasVideo)
            continue;
        // The clip that starts first wins; on equal starts the one met first stays.
        if (!chosen || c->start < chosen->start)
            chosen = c;
    }
    const int id = chosen ? chosen->id : 0;
    const QList<ColorNode> chain = chosen ? readNodeChain(chosen->fx->nodes) : QList<ColorNode>();

    for (const QPointer<NodeGradeEditor> &w : std::as_const(m_windows))
        if (w)
            w->reload();
    // Editor windows delete themselves on close, which leaves null pointers in the list.
    m_windows.removeAll(nullptr);

    // A hidden panel can have a clip but no editor yet; that case falls through, so the rebuild
    // stays pending.
    if (id == m_clipId && ((m_editor && sameChain(m_editor->nodes(), chain)) || (!m_editor && id == 0)))
        return;
    m_clipId = id;
    m_nodes = chain;
    m_rebuildPending = true;
    if (isVisible())
        rebuildEditor();
}

void ColourNodesPanel::rebuildEditor()
{
    m_rebuildPending = false;
    // Deleting the editor also clears the guarded pointer, so editor() gives null when no clip is
    // shown.
    delete m_editor.data();
    m_hint->setVisible(m_clipId == 0);
    if (m_clipId == 0)
        return;
    auto *e = new NodeGradeEditor(m_project, m_edit, m_clipId, QImage(), this);
    e->setWindowFlags(Qt::Widget);
    e->setObjectName(QStringLiteral("colourNodesEditor"));
    m_layout->addWidget(e, 1);
    e->show();
    m_editor = e;
    // The picture can arrive after this editor was replaced; the guarded pointer then drops it.
    QPointer<NodeGradeEditor> target(e);
    requestClipPicture(m_clipId, [target](const QImage &picture) {
        if (target)
            target->setPicture(picture);
    });
}

NodeGradeEditor *ColourNodesPanel::openEditorWindow(int clipId, QWidget *owner)
{
    auto *e = new NodeGradeEditor(m_project, m_edit, clipId, QImage(), owner);
    e->setAttribute(Qt::WA_DeleteOnClose);
    m_windows.append(e);
    e->show();
    QPointer<NodeGradeEditor> target(e);
    requestClipPicture(clipId, [target](const QImage &picture) {
        if (target)
            target->setPicture(picture);
    });
    return e;
}

void ColourNodesPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_rebuildPending)
        rebuildEditor();
}

void ColourNodesPanel::requestClipPicture(int clipId, std::function<void(const QImage &)> done)
{
    QPointer<ColourNodesPanel> self(this);
    // Only the returned job moves to the worker; m_picture itself is called here.
    std::function<QImage()> job = m_picture ? m_picture(clipId) : nullptr;
    QThreadPool::globalInstance()->start([self, job = std::move(job), done = std::move(done)] {
        const QImage image = job ? job() : QImage();
        // The panel pointer is tested on the application's thread, and once the panel is gone
        // `done` is not called.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, image, done] {
            if (self)
                done(image);
        });
    });
}

} // namespace editor
