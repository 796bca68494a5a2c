#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace editor {

// The rotary knob of a strip's effect console: dragged up and down (finer
// with Shift), turned with the wheel, reset by a double-click.
class ConsoleKnob : public QWidget
{
    Q_OBJECT
public:
    ConsoleKnob(const QString &label, int minimum, int maximum, int defaultValue, const QColor &accent,
                QWidget *parent = nullptr);
    ~ConsoleKnob() override;

    // The value's text; a plain integer while empty.
    std::function<QString(int)> format;

    int value() const { return m_value; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int defaultValue() const { return m_defaultValue; }
    const QString &label() const { return m_label; }
    void setValue(int value);
    // Shows a value that came from the project: clamped, never emitted.
    void showValue(int value);
    QString valueText() const;
    QSize sizeHint() const override;

signals:
    void changed(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTip();
    double angleOf(int value) const;

    QString m_label;
    int m_minimum;
    int m_maximum;
    int m_defaultValue;
    int m_value;
    QColor m_accent;
    double m_pressY = 0;
    int m_pressValue = 0;
};

} // namespace editor
