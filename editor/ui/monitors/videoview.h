#pragma once

#include "editor/model/project.h"
#include "editor/ui/monitors/aspectguides.h"

#include <QImage>
#include <QPolygonF>
#include <QWidget>

namespace editor {

class DrawingEditor;
class FlexEditor;
class MaskEditor;
class TransformHandles;

// One subtitle cue as the view draws it over the current frame.
struct ViewCue
{
    QString text;
    SubtitleStyle style;
    int position = -1;
    double elapsed = 0;
    double remaining = 0;

    bool operator==(const ViewCue &o) const = default;
};

// The aspect-ratio guides of the guides menu, in menu order (index 1..7).
inline const QList<AspectGuide> &aspectGuides()
{
    return safeAreaGuides();
}

// Shows a monitor's picture letterboxed into its area with the guides, a
// reference comparison, a badge and a drop outline, and hands mouse and
// Escape events to the hosted picture tools in a fixed order. It knows no
// project or player: its owner pushes everything in.
class VideoView : public QWidget
{
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);

    // Hosted tools; null when not hosted. The owner sets them.
    MaskEditor *maskEditor = nullptr;
    FlexEditor *flexEditor = nullptr;
    DrawingEditor *drawingEditor = nullptr;
    TransformHandles *transformHandles = nullptr;
    // Guide flags: 1 safe areas, 2 4:3 cut, 4 centre cross, 8 broadcast-safe
    // marks, 16 false colour, bits 8..11 the aspect guide.
    int guides = 0;

    QRectF pictureRect() const;
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    void setFrameSize(QSize size);
    QSize frameSize() const { return m_frameSize; }
    void setPlaceholder(const QString &text);
    const QString &placeholder() const { return m_placeholder; }
    void setBadge(const QString &text);
    const QString &badge() const { return m_badge; }
    void setHighlight(const QPolygonF &outline);
    const QPolygonF &highlight() const { return m_highlight; }
    void setReference(const QImage &reference, int mode);
    int compareMode() const { return m_compareMode; }
    void setSubtitles(const QList<ViewCue> &cues);
    const QList<ViewCue> &subtitles() const { return m_subtitles; }
    bool handlesEnabled() const;
    // Repaints since construction, so callers can tell a change from none.
    int paintCount() const { return m_paints; }

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintGuides(QPainter &p, const QRectF &r) const;
    const QImage &falseColourPicture();

    QImage m_picture;
    // The shown frame's false colours, made once per frame.
    QImage m_falseColour;
    qint64 m_falseColourOf = 0;
    QSize m_frameSize{1920, 1080};
    QString m_placeholder;
    QList<ViewCue> m_subtitles;
    QImage m_reference;
    int m_compareMode = 0;
    QString m_badge;
    QPolygonF m_highlight;
    int m_paints = 0;
};

} // namespace editor
