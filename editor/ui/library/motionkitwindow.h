/*
 * Declares a dialog that takes its access to the editor as a bundle of callbacks given at
 * construction. The class keeps no Project member: a hook returns one by value, per-clip changes
 * go through a Clip reference, and the private commit() takes the changed Project by const
 * reference. Widgets that methods need again after the pages are built are plain pointers that
 * start null. Beside them sits the state that outlives a single call: the last message, the copied
 * curve, the two colours and the preview phase.
 */
#pragma once

#include "editor/graphics/motion/motionkitmoves.h"
#include "editor/model/project.h"

#include <QColor>
#include <QDialog>
#include <QSet>

#include <functional>

// Forward declarations are enough because the header holds these widgets only as pointers. A file
// that calls their methods must include the Qt headers itself.
class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTimer;

namespace editor {

class KitTile;

// The Motion Kit: one-click tools for the clips selected on the timeline. It
// owns no project: every operation reads a fresh copy through the hooks and
// hands a changed copy back as one undo step, reporting in its message line.
class MotionKitWindow : public QDialog
{
    Q_OBJECT
public:
    // Calling an empty std::function throws std::bad_function_call, so a hook has to be filled in,
    // or tested, before it is called.
    struct Hooks
    {
        std::function<Project()> project;
        // True when the editor took the project; otherwise why it refused.
        std::function<bool(const Project &, const QString &what, QString *why)> commit;
        // A QSet holds each id once and has no dependable order, so work that depends on clip
        // order can't take the order from here.
        std::function<QSet<int32_t>()> selection;
        std::function<qint64()> playhead;
        std::function<int(int kind)> addLayer;
        std::function<void(const QSet<int32_t> &)> select;
        QString settingsFile;
    };

    explicit MotionKitWindow(Hooks hooks, QWidget *parent = nullptr);
    ~MotionKitWindow() override;

    void setPage(int index);
    int pageCount() const;
    int page() const;

    QList<int> selectedIds(const Project &project) const;
    // The change gets its clip by mutable reference and the project as const, so it can edit that
    // clip but only read the rest.
    bool forEachSelected(const QString &what, const std::function<bool(Clip &, const Project &)> &change);
    void applyColour(const QColor &colour, const QColor &second);
    int addLayer(int kind);
    void applyCurve(const KitCurve &curve);
    void copyCurve();
    void pasteCurve();
    void centre();
    void fit(bool fill);
    void setAnchor(int column, int row);
    void hangOnNull();
    void letGo();
    void setLabel(int n);
    void selectLabel(int n);
    void updateSelection();
    void setFrameShape(int a, int b);
    QString lastMessage() const { return m_lastMessage; }
    // Forwards to lastMessage(), so the two can't differ.
    QString statusText() const { return lastMessage(); }

    MoveSettings moveSettings() const;
    void setMoveSettings(const MoveSettings &s);
    void refreshMoveSettings();
    void applyMove(const QString &id);
    void oneAfterAnother(int step);
    void allAtPlayhead();

    void previewTick();
    double previewPhase() const { return m_phase; }
    QColor colour() const { return m_colour; }
    QColor secondColour() const { return m_second; }
    QString selectionText() const;
    // A reference to the window's own list, so don't keep it longer than the window lives.
    const QList<KitTile *> &movementTiles() const { return m_moveTiles; }
    const QList<KitTile *> &curveTiles() const { return m_curveTiles; }
    KitTile *ownCurveTile() const { return m_ownTile; }

private:
    void report(const QString &message);
    bool commit(const Project &project, const QString &what);
    void writeSwatch();
    void fillMyColours();
    void addMyColour();
    QWidget *buildMovePage();
    QWidget *buildCurvesPage();
    QWidget *buildLayoutPage();
    QWidget *buildColoursPage();
    QWidget *buildLayersPage();
    QWidget *buildLabelsPage();
    QWidget *buildFramePage();

    Hooks m_hooks;
    QListWidget *m_pageList = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_selectionLine = nullptr;
    QLabel *m_messageLine = nullptr;
    QString m_lastMessage;
    QTimer *m_timer = nullptr;
    double m_phase = 0;
    int m_ticks = 0;
    QList<KitTile *> m_moveTiles;
    QList<KitTile *> m_curveTiles;
    QButtonGroup *m_when = nullptr;
    QSlider *m_length = nullptr;
    QSlider *m_distance = nullptr;
    QLabel *m_lengthValue = nullptr;
    QLabel *m_distanceValue = nullptr;
    QCheckBox *m_bounce = nullptr;
    QCheckBox *m_blur = nullptr;
    QCheckBox *m_fade = nullptr;
    QSlider *m_easeOut = nullptr;
    QSlider *m_easeIn = nullptr;
    KitTile *m_ownTile = nullptr;
    KitCurve m_copied;
    // m_copied holds a default curve from the start, so only a separate flag can tell that nothing
    // was copied yet.
    bool m_curveCopied = false;
    QSpinBox *m_step = nullptr;
    QColor m_colour{30, 167, 255};
    // Starts as an invalid QColor, unlike m_colour, so test isValid() on secondColour() before
    // using it.
    QColor m_second;
    QLabel *m_swatch = nullptr;
    QWidget *m_myColours = nullptr;
    QLabel *m_frameSize = nullptr;
};

} // namespace editor
