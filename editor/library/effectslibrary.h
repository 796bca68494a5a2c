#pragma once

#include <QWidget>

namespace editor {

// The effects library: presets, designs, packs and transitions. The window
// builds it with mode 1 as the Presets page; its lists arrive with the
// library itself.
class EffectsLibrary : public QWidget
{
    Q_OBJECT
public:
    explicit EffectsLibrary(QWidget *parent = nullptr, int mode = 0);

    int mode() const { return m_mode; }
    // 0 effects, 1 transitions.
    void setPage(int page);
    int page() const { return m_page; }

signals:
    void designChosen(const QString &id);
    void packChosen(const QString &id);
    void transitionChosen(const QString &id);
    void used();
    void sceneChosen(const QString &id);
    void designCodeChosen(const QString &id);
    void pageChanged(bool transitions);

private:
    int m_mode;
    int m_page = 0;
};

} // namespace editor
