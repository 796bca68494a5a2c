#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QScreen;

namespace editor {

// The program picture full screen on a chosen screen, with the monitor's
// safe areas and aspect guide, a timecode line and playback keys. Closing
// hides it; its owner shows it again.
class OutputWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OutputWindow(QWidget *parent = nullptr);
    ~OutputWindow() override;

    void setOnPlay(std::function<void()> play) { m_onPlay = std::move(play); }
    void setOnStep(std::function<void(int)> step) { m_onStep = std::move(step); }
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    void setTimecode(const QString &text);
    const QString &timecode() const { return m_timecode; }
    // Bit 0 the safe areas, bits 8..11 the aspect guide's number (0 none).
    void setGuides(int guides);
    int guides() const { return m_guides; }
    bool showTime() const { return m_showTime; }
    // Whether the timecode line is drawn now: shown, and the pointer moved
    // in the last three seconds or there is no picture.
    bool timeLineShown() const;
    // The picture's place in the window.
    QRectF pictureRect() const;
    // On the screen (the primary one for none), full screen, raised and active.
    void showOn(QScreen *screen);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<void()> m_onPlay;
    std::function<void(int)> m_onStep;
    QImage m_picture;
    QString m_timecode;
    int m_guides = 0;
    bool m_showTime = true;
    QElapsedTimer m_mouse;
};

} // namespace editor
