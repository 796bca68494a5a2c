#pragma once

#include <QWidget>

namespace editor {

// The console's pan control: a dot on an arc from left to right, sized by
// the strip's level.
class PanPad : public QWidget
{
    Q_OBJECT
public:
    explicit PanPad(QWidget *parent = nullptr);
    ~PanPad() override;

    int pan() const { return m_pan; }
    void setPan(int pan);
    // Shows a pan that came from the project: clamped, never emitted.
    void showPan(int pan);
    // The strip's volume in dB: sizes the dot.
    void setLevel(double db);
    double level() const { return m_level; }
    double dotRadius() const;
    QSize sizeHint() const override;

signals:
    void changed(int pan);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void panFromMouse(double x);

    int m_pan = 0;
    double m_level = 0;
};

} // namespace editor
