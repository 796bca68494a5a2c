#pragma once

#include <QWidget>

#include <memory>

namespace editor {

class Vst3Instance;

// The window of one plug-in slot: the plug-in's own editor when it has one,
// else a list of its parameters. Its instance never makes sound; what is
// changed here goes back into the slot through the instance's callbacks.
class PluginWindow : public QWidget
{
    Q_OBJECT
public:
    PluginWindow(std::unique_ptr<Vst3Instance> instance, const QString &title, QWidget *parent = nullptr);
    ~PluginWindow() override;

    Vst3Instance *instance() const { return m_instance.get(); }

private:
    std::unique_ptr<Vst3Instance> m_instance;
    QWidget *m_view = nullptr;
};

} // namespace editor
