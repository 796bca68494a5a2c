#pragma once

#include <QList>
#include <QWidget>

// A centred row of scene thumbnails sized to keep their pictures 16:9.
class ThumbnailStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ThumbnailStrip(QWidget *parent = nullptr);
    ~ThumbnailStrip() override;
    QSize sizeHint() const override { return {870, 120}; }
    QSize minimumSizeHint() const override { return {200, 60}; }

    void addThumbnail(QWidget *thumbnail);
    // Capped at the number of thumbnails.
    void setVisibleCount(int n);
    int visibleCount() const { return m_visibleCount; }
    QList<QWidget *> thumbnails() const { return m_thumbnails; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QList<QWidget *> m_thumbnails;
    int m_visibleCount = 0;
};
