#pragma once

#include "studio/engine/gfx/gfxitem.h"

#include <QWidget>

#include <memory>

class QTimer;
class StudioClock;

// The GFX window's live preview: the item looping over a studio backdrop in a
// letterboxed 16:9 area, its time read from the steady clock.
class GfxPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRepaintMs = 33;

    explicit GfxPreview(QWidget *parent = nullptr);
    ~GfxPreview() override;

    void setClock(std::shared_ptr<const StudioClock> clock);
    // Another type starts the loop again; an edit of the same type keeps it.
    void setItem(const GfxItem &item);
    const GfxItem &item() const { return m_item; }
    // Milliseconds since the loop started.
    double elapsedMs() const;
    // The 16:9 area inside the widget.
    QRectF area() const;

    QSize sizeHint() const override;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const StudioClock> m_clock;
    GfxItem m_item;
    qint64 m_startMs = 0;
    QTimer *m_repaintTimer = nullptr;
};
