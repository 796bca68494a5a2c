#pragma once

#include <QWidget>

#include <memory>

class QTimer;

namespace platform {
class PluginView;
}

namespace editor {

class PluginViewWidget;

// What the plug-in's editor asks of the widget that holds it. It outlives
// the widget when the plug-in keeps it, and then refuses.
class PlugFrame
{
public:
    explicit PlugFrame(PluginViewWidget *widget)
        : m_widget(widget)
    {
    }
    // The plug-in asks for another size (left, top, right, bottom).
    bool resizeView(int left, int top, int right, int bottom);
    void unbind() { m_widget = nullptr; }

private:
    PluginViewWidget *m_widget;
};

// A native child window into which a plug-in draws its own editor. Its size
// is fixed: the plug-in's, or 400 x 300 when the plug-in does not say.
class PluginViewWidget : public QWidget
{
    Q_OBJECT
public:
    PluginViewWidget(std::unique_ptr<platform::PluginView> view, QWidget *parent);
    ~PluginViewWidget() override;

    bool attached() const { return m_attached; }
    platform::PluginView *view() const { return m_view.get(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend class PlugFrame;

    std::unique_ptr<platform::PluginView> m_view;
    std::shared_ptr<PlugFrame> m_frame;
    bool m_attached = false;
    QTimer *m_idle = nullptr;
};

} // namespace editor
