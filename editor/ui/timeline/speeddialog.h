#pragma once

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

namespace editor {

// What "Speed / duration" asks: the speed, the direction, and whether the
// clips that follow move with the new length.
struct SpeedChoice
{
    double percent = 100;
    bool reverse = false;
    bool ripple = false;
};

class SpeedDialog : public QDialog
{
    Q_OBJECT
public:
    // sourceFrames: the source length of the first clip, so that the new
    // duration can be shown as the speed changes.
    SpeedDialog(const SpeedChoice &start, qint64 sourceFrames, int fps, QWidget *parent = nullptr);

    SpeedChoice choice() const;
    QDoubleSpinBox *speedBox() const { return m_speed; }
    QCheckBox *reverseBox() const { return m_reverse; }
    QCheckBox *rippleBox() const { return m_ripple; }
    QLabel *durationLabel() const { return m_duration; }

private:
    void showDuration();

    QDoubleSpinBox *m_speed = nullptr;
    QCheckBox *m_reverse = nullptr;
    QCheckBox *m_ripple = nullptr;
    QLabel *m_duration = nullptr;
    qint64 m_sourceFrames = 0;
    int m_fps = 25;
};

} // namespace editor
