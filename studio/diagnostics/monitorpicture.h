#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

// A small monitor of the diagnostics window: a title band, a frame and the
// last picture, or "NO PICTURE" once that is older than two seconds.
class MonitorPicture : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kStaleMs = 2000;

    MonitorPicture(const QString &title, const QColor &color, QWidget *parent = nullptr);

    // The picture and the steady time it was copied at.
    void setPicture(const QImage &image, qint64 nowMs);
    void clear() { m_image = {}; }
    QImage image() const { return m_image; }
    // The steady clock the staleness is judged by.
    void setNow(std::function<qint64()> now) { m_now = std::move(now); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QColor m_color;
    QImage m_image;
    qint64 m_lastPictureMs = 0;
    std::function<qint64()> m_now;
};
