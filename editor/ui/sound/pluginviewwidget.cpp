/*
 * Hosts a plug-in's editor inside a native child window. The view is attached at the first show,
 * and a timer then calls its idle method until the widget is destroyed. Resize requests travel
 * from the view through a PlugFrame to the widget, which refuses them once it has unbound the
 * frame.
 */
#include "editor/ui/sound/pluginviewwidget.h"

#include "editor/audio/vst3host.h"
#include "platform/pluginformat.h"

#include <QGuiApplication>
#include <QTimer>

namespace editor {

// Resizes the widget first, then lets the window around it adjust, and tells the plug-in its new
// size last. An empty size or an unbound frame is refused with false.
bool PlugFrame::resizeView(int left, int top, int right, int bottom)
{
    const int width = right - left, height = bottom - top;
    if (!m_widget || width < 1 || height < 1)
        return false;
    m_widget->setFixedSize(width, height);
    if (QWidget *top = m_widget->window(); top != m_widget)
        top->adjustSize();
    m_widget->m_view->sizeChanged(width, height);
    return true;
}

PluginViewWidget::PluginViewWidget(std::unique_ptr<platform::PluginView> view, QWidget *parent)
    : QWidget(parent),
      m_view(std::move(view)),
      m_frame(std::make_shared<PlugFrame>(this))
{
    setAttribute(Qt::WA_NativeWindow);
    // The handler holds the frame weakly, so a handler called after the frame is gone returns
    // false instead of reaching a dead widget.
    std::weak_ptr<PlugFrame> frame = m_frame;
    m_view->setResizeHandler([frame](int width, int height) {
        const std::shared_ptr<PlugFrame> f = frame.lock();
        return f && f->resizeView(0, 0, width, height);
    });
    int width = 0, height = 0;
    if (m_view->initialSize(&width, &height) && width >= 1)
        setFixedSize(width, height);
    else
        setFixedSize(400, 300);
    // The plug-in handles its window's events when the host lets it.
    m_idle = new QTimer(this);
    // About 30 calls a second; the timer starts only after a successful attach.
    m_idle->setInterval(33);
    connect(m_idle, &QTimer::timeout, this, [this] { m_view->idle(); });
}

PluginViewWidget::~PluginViewWidget()
{
    // The order matters: the view is detached while its native window still exists, since the base
    // class destroys that later. The resize handler and the frame are cut off before the view is
    // released, so a late request cannot reach a half-destroyed widget.
    m_idle->stop();
    if (m_attached)
        m_view->removed();
    m_view->setResizeHandler({});
    m_frame->unbind();
    m_frame.reset();
    m_view.reset();
}

void PluginViewWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_attached)
        return;
    // A refused attach is tried again at the next show.
    m_attached = m_view->attach(quintptr(winId()));
    if (m_attached)
        m_idle->start();
}

// A null result makes PluginWindow fall back to its parameter sliders. Otherwise the new widget
// takes over the view and belongs to the parent.
PluginViewWidget *Vst3Instance::createEditorView(QWidget *parent)
{
    // The editors hosted here are X11 windows: none on other platforms (offscreen, Wayland).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    std::unique_ptr<platform::PluginView> view = editorView();
    return view ? new PluginViewWidget(std::move(view), parent) : nullptr;
}

} // namespace editor
