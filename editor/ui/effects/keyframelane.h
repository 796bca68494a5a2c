#pragma once

#include <QWidget>

#include <functional>
#include <utility>

class QMenu;

namespace editor {

class EffectControls;

// The strip beside the keyframe rows: a band per visible row with its keys,
// scrubbing on empty space, dragging keys and a menu per key. It keeps no
// copy of anything and edits through the panel.
class KeyframeLane : public QWidget
{
    Q_OBJECT
public:
    explicit KeyframeLane(EffectControls *panel, QWidget *parent = nullptr);
    ~KeyframeLane() override;

    // Sequence frame to x and back, over the panel's lane range, 8 px free at both ends.
    double frameX(qint64 frame) const;
    qint64 frameAt(double x) const;
    // The key under a point: (parameter id, source frame), (-1, 0) for none.
    std::pair<int, qint64> keyAt(QPoint point) const;
    int32_t clipOfRow(int id) const;
    // The eight ease actions, a separator, the graph editor (fixed parameters
    // only) and delete; the menu is run modally unless told not to.
    void showKeyMenu(int id, qint64 frame, QPoint globalPos);
    // A hand-over for tests: the menu is built and handed here instead of run.
    void setMenuHandler(std::function<void(QMenu &)> handler) { m_menuHandler = std::move(handler); }
    std::pair<int, qint64> hoverKey() const { return m_hoverKey; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The band of a row widget in lane coordinates.
    QRect bandOf(const QWidget *row) const;

    EffectControls *m_panel;
    std::pair<int, qint64> m_hoverKey{-1, 0};
    int m_dragKey = -1;
    qint64 m_dragFrom = 0;
    qint64 m_dragTo = 0;
    bool m_scrubbing = false;
    std::function<void(QMenu &)> m_menuHandler;
};

} // namespace editor
