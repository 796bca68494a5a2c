#pragma once

#include "editor/graphics/motion/motionkitmoves.h"
#include "editor/model/project.h"

#include <QWidget>

namespace editor {

// A clickable square of the Motion Kit: a name under a live picture, either an
// ease curve with a running dot or a miniature of a movement. The window moves
// the shared phase; the tile keeps no timer of its own.
class KitTile : public QWidget
{
    Q_OBJECT
public:
    explicit KitTile(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    QString text() const { return m_text; }
    bool showsCurve() const { return m_showsCurve; }
    void setShowsCurve(bool on) { m_showsCurve = on; }
    const KitCurve &curve() const { return m_curve; }
    void setCurve(const KitCurve &curve) { m_curve = curve; }
    const Clip &previewClip() const { return m_preview; }
    void setPreviewClip(const Clip &clip) { m_preview = clip; }
    double phase() const { return m_phase; }
    void setPhase(double phase) { m_phase = phase; }
    bool hovered() const { return m_hovered; }

    // Drops any curve and plays the movement written with these settings.
    void previewMove(const MoveSettings &s);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_showsCurve = false;
    KitCurve m_curve;
    Clip m_preview;
    bool m_hovered = false;
    double m_phase = 0;
};

} // namespace editor
