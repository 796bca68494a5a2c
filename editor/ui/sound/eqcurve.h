#pragma once

#include <QWidget>

namespace editor {

// The response of a strip's three-band equaliser and low cut, ±15 dB over
// 20 Hz .. 20 kHz.
class EqCurve : public QWidget
{
    Q_OBJECT
public:
    explicit EqCurve(QWidget *parent = nullptr);
    ~EqCurve() override;

    void setBands(int bass, int mid, int treble, bool lowCut, bool active);
    double gainAt(double hz) const;
    bool active() const { return m_active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_bass = 0;
    int m_mid = 0;
    int m_treble = 0;
    bool m_lowCut = false;
    bool m_active = false;
};

} // namespace editor
