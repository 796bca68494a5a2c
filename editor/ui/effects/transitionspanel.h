#pragma once

#include "editor/model/project.h"

#include <QImage>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QTimer;

namespace editor {

class MyTransitionsStore;
class TileList;

// The transitions browser: a searchable grid of tiles, each a still of its
// transition between the frames around the selected clip's cut (or two
// samples), animated while the mouse rests on it.
class TransitionsPanel : public QWidget
{
    Q_OBJECT
public:
    // Makes the job that draws one frame of a project copy at a size; the
    // panel runs it off the GUI thread and takes the picture back here.
    using FrameFunction = std::function<std::function<QImage()>(const Project &, qint64, QSize)>;

    explicit TransitionsPanel(QWidget *parent = nullptr);
    ~TransitionsPanel() override;

    // (title, label, text, accepted out) -> the name; (title, text, buttons, default) -> the answer.
    using NameAsker = std::function<QString(const QString &, const QString &, const QString &, bool *)>;
    using Asker = std::function<int(const QString &, const QString &, int, int)>;

    void setMyTransitions(std::shared_ptr<MyTransitionsStore> mine);
    void setAskers(NameAsker askName, Asker ask);
    // One's own transition: a new name, asked for; or deleted, when the user says so.
    bool renameMine(const QString &id);
    bool removeMine(const QString &id);
    void setFrameFunction(FrameFunction frames) { m_frameFunction = std::move(frames); }
    void setProject(const Project &project, const QSet<int32_t> &selection);
    // Shows the transition: its pack's filter when it has one, then its tile.
    void filter(const QString &id);

    int32_t selectedClip() const { return m_selectedClip; }
    int32_t clipBefore() const { return m_clipBefore; }
    QString currentId() const;
    QStringList tileIds() const;
    QString choiceText() const;
    QPushButton *applyButton() const { return m_apply; }
    const QImage &pictureA() const { return m_a; }
    const QImage &pictureB() const { return m_b; }
    // The frames Apply and a drag carry: the length box in frames, at least 1.
    qint64 frames() const;
    // Tiles still waiting for their still.
    int pendingTiles() const { return int(m_pending.size()); }
    // Draws every waiting still now.
    void drawAllTiles();

signals:
    void applyRequested(const QString &id, int frames);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void rebuildFilters();
    void showChoice();
    void hover(QListWidgetItem *item);
    void hoverTick();
    void apply();
    void makePictures();
    void drawSomeTiles();
    void redrawTiles();
    QImage stillOf(const QString &id, double progress) const;
    MyTransitionsStore *mine() const { return m_mine.get(); }
    bool isMine(const QString &id) const;
    void tileMenu(const QPoint &at);

    Project m_project;
    int32_t m_selectedClip = 0;
    int32_t m_clipBefore = 0;
    bool m_picturesDirty = true;
    qint64 m_listRevision = -1;
    QLabel *m_choice = nullptr;
    QDoubleSpinBox *m_length = nullptr;
    QPushButton *m_apply = nullptr;
    QComboBox *m_filter = nullptr;
    QLineEdit *m_search = nullptr;
    TileList *m_tiles = nullptr;
    QTimer *m_hoverTimer = nullptr;
    QListWidgetItem *m_hovered = nullptr;
    int m_hoverTick = 0;
    QImage m_a;
    QImage m_b;
    std::shared_ptr<MyTransitionsStore> m_mine;
    NameAsker m_askName;
    Asker m_ask;
    FrameFunction m_frameFunction;
    // Stills are drawn a few per event-loop turn, the visible tiles first.
    QList<QListWidgetItem *> m_pending;
    QTimer *m_tileTimer = nullptr;
    // Raised for every picture request, so an older answer is dropped.
    quint64 m_pictureGeneration = 0;
};

} // namespace editor
