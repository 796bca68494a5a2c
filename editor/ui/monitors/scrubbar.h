#pragma once

#include <QList>
#include <QWidget>

namespace editor {

// The thin bar under a monitor picture: length, marked range, markers and
// playhead; clicks and left-button drags become seek requests. The owning
// monitor sets the values and repaints; the bar never changes them itself.
class ScrubBar : public QWidget
{
    Q_OBJECT
public:
    explicit ScrubBar(QWidget *parent = nullptr);

    qint64 length = 0;
    qint64 position = 0;
    qint64 markIn = -1;
    qint64 markOut = -1;
    QList<qint64> markers;

    // The frame under x, clamped to 0 .. length - 1.
    qint64 frameAt(int x) const;
    int xOf(qint64 frame) const;

signals:
    void seekRequested(qint64 frame);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace editor
