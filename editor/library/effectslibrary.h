#pragma once

#include <QWidget>

namespace editor {

// The effects library: presets, designs, packs and transitions. The window
// builds it with mode 1 as the Presets page; effect controls embed one with
// mode 0.
class EffectsLibrary : public QWidget
{
    Q_OBJECT
public:
    explicit EffectsLibrary(QWidget *parent = nullptr, int mode = 0);

    int mode() const { return m_mode; }
    // 0 effects, 1 transitions.
    void setPage(int page);
    int page() const { return m_page; }
    void showTransitions(bool transitions) { setPage(transitions ? 1 : 0); }
    bool showsTransitions() const { return m_page == 1; }

    // Emits the signal of the key's kind (the prefix before the first ":",
    // compared exactly); a key of no kind emits nothing. Returns whether a
    // signal was emitted.
    bool activateItem(const QString &key);

signals:
    void presetChosen(const QString &id);
    void titleStyleChosen(int style);
    void particlesChosen(int style);
    void cameraChosen();
    void overlayChosen(int kind);
    void broadcastChosen(int kind);
    void motionChosen(int kind);
    void toolChosen(int tool);
    void videoEffectChosen(const QString &id);
    void threeDChosen(const QString &word);
    void trackChosen(const QString &id);
    void designChosen(const QString &id);
    void packChosen(const QString &id);
    void transitionChosen(const QString &id);
    void used();
    void backRequested();
    void sceneChosen(const QString &id);
    void designCodeChosen(const QString &id);
    void pageChanged(bool transitions);

private:
    int m_mode;
    int m_page = 0;
};

} // namespace editor
