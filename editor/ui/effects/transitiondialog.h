#pragma once

#include "editor/model/transition.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class QToolButton;

namespace editor {

class MyTransitionsStore;

// The two pictures previews play on, drawn in a 480 x 270 space scaled to
// the size: A a landscape, B a title card.
QImage samplePicture(QSize size = QSize(480, 270));
QImage sampleTransitionPicture(QSize size = QSize(480, 270));
// A transition between the two samples at a progress, as lists show it.
QImage transitionStill(const Transition &transition, QSize size, double progress, uint32_t seed);

struct Clip;
// What the dialog opens on for a clip: its own transition, else a dissolve of
// half the clip, one second at most.
Transition transitionToEdit(const Clip &clip, int32_t fps);
// The dialog's answer as the clip keeps it: from one frame to the clip's length.
Transition transitionForClip(Transition made, const Clip &clip);

// Loops a transition between the two samples: 12 ticks of A, one tick per
// frame of the transition (5 to 125), 13 ticks of the end; 40 ms a tick.
class TransitionPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TransitionPreview(QWidget *parent = nullptr);
    ~TransitionPreview() override;
    void setTransition(const Transition &transition);
    const Transition &transition() const { return m_transition; }
    int tick() const { return m_tick; }
    void setTick(int tick) { m_tick = tick; }
    // What the picture box shows at the current tick.
    QImage frame() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Transition m_transition;
    QImage m_a;
    QImage m_b;
    int m_tick = 0;
    QTimer *m_timer = nullptr;
};

// Builds a transition by hand: kind, direction, length, easing, soft edge,
// colour and grey picture, played in a preview, saved to My transitions.
class TransitionDialog : public QDialog
{
    Q_OBJECT
public:
    TransitionDialog(const Transition &transition, int fps, QWidget *parent = nullptr,
                     std::shared_ptr<MyTransitionsStore> mine = nullptr);
    ~TransitionDialog() override;

    Transition result() const;
    // Saves the result under its name (or its kind's name); the status says how it went.
    bool saveToMine();
    QString statusText() const;
    TransitionPreview *preview() const { return m_preview; }

private:
    void refreshKind();
    void update();
    void chooseColor();
    void browsePicture();

    int m_fps = 1;
    QComboBox *m_kind = nullptr;
    QComboBox *m_direction = nullptr;
    QDoubleSpinBox *m_length = nullptr;
    QComboBox *m_ease = nullptr;
    QSpinBox *m_softness = nullptr;
    QToolButton *m_colorButton = nullptr;
    QColor m_color;
    QLineEdit *m_picture = nullptr;
    QToolButton *m_browse = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_status = nullptr;
    TransitionPreview *m_preview = nullptr;
    std::shared_ptr<MyTransitionsStore> m_mine;
};

} // namespace editor
