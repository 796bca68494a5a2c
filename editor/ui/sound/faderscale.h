#pragma once

#include <QWidget>

namespace editor {

// The dB marks beside a fader (+12 .. -60), on the master strip also a level
// meter over -60 .. 0 dB.
class FaderScale : public QWidget
{
    Q_OBJECT
public:
    explicit FaderScale(bool withMeter, QWidget *parent = nullptr);
    ~FaderScale() override;

    // Ignored within 0.05 dB of the level shown.
    void setLevel(double db);
    double level() const { return m_level; }
    bool withMeter() const { return m_withMeter; }
    // Height of the meter's bar for the level shown, 0 when nothing shows.
    double barHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_withMeter;
    double m_level = -100;
};

} // namespace editor
