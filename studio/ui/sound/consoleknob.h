#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

// A rotary knob of the audio console: dragged up or down (140 px cover the
// range), turned by the wheel, double-clicked back to its home value.
class ConsoleKnob : public QWidget
{
    Q_OBJECT
    // The name it draws above the dial, in which letters and in how much room.
    Q_PROPERTY(QString shownText READ label)
    Q_PROPERTY(QFont shownFont READ labelFont)
    Q_PROPERTY(int shownRoom READ width)
public:
    ConsoleKnob(const QString &label, const QString &toolTip, int minimum, int maximum, int initial,
                const QColor &colour, QWidget *parent = nullptr);
    ~ConsoleKnob() override;

    // Clamped to the range; emits valueChanged only when the value changes.
    void setValue(int v);
    void setFormatter(std::function<QString(int)> formatter);
    void setStep(int step) { m_step = step; }

    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int home() const { return m_home; }
    int step() const { return m_step; }
    QString label() const { return m_label; }
    static QFont labelFont();
    QString valueText() const;

signals:
    void valueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    int m_minimum;
    int m_maximum;
    int m_home;
    int m_value;
    QColor m_colour;
    std::function<QString(int)> m_formatter;
    int m_step = 1;
    double m_pressY = 0;
    int m_pressValue = 0;
};
