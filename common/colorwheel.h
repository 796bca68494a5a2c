#pragma once

#include <QWidget>

#include <array>

class QDoubleSpinBox;

// The lift / gamma / gain control: a hue disc for the tint, a level bar for
// the mean and three number boxes for exact values.
class ColorWheel : public QWidget
{
    Q_OBJECT
public:
    enum Mode { Lift = 0, Gamma = 1, Gain = 2 };

    ColorWheel(const QString &title, int mode, QWidget *parent = nullptr);

    void setValue(double r, double g, double b);
    void reset();
    void setLevel(double level);
    void setFromDisc(QPointF point);

    int mode;
    double neutral;
    double minimum;
    double maximum;
    double scale;
    std::array<double, 3> value;

    // The tint of a triple in disc coordinates, before scaling and turning.
    static QPointF tintOf(const std::array<double, 3> &v);
    static double levelOf(const std::array<double, 3> &v) { return (v[0] + v[1] + v[2]) / 3.0; }

signals:
    void changed();

private:
    class Disc;
    class Bar;
    friend class Disc;
    friend class Bar;

    void accept(const std::array<double, 3> &candidate);
    void refresh();

    Disc *m_disc = nullptr;
    Bar *m_bar = nullptr;
    QDoubleSpinBox *m_boxes[3] = {nullptr, nullptr, nullptr};
};
