#pragma once

#include "editor/model/project.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class ColorWheel;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace editor {

class CurveEditor;
class EditorContext;

// The colour page: camera colour, wheels, primary and secondary sliders and
// the RGB curves of the clip selected on the timeline. Each edit changes a
// copy of the project it holds and hands it on through `changed`.
class ColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPanel(QWidget *parent = nullptr);
    ~ColorPanel() override;
    // The window's services: the save dialog and the message box of the look export.
    void setContext(std::shared_ptr<const EditorContext> context) { m_context = std::move(context); }

    // Takes the project and shows the selected video clip that starts first;
    // without one it stays on its clip while that clip exists.
    void setProject(const Project &project, const QSet<int32_t> &selection);
    // Reloads the controls on a move only when the clip is animated.
    void setPlayhead(qint64 frame);
    qint64 playhead() const { return m_playhead; }
    // The clip shown, 0 for none.
    int clipId() const { return m_clipId; }
    // The frame of the shown clip under the playhead (clamped into the clip),
    // where values are read and written.
    qint64 clipFrame() const;
    void setFalseColourChecked(bool on);
    bool isFalseColourChecked() const;
    void refresh();
    void resetColour();
    // Asks for a file and writes the shown clip's look there; a failure is shown.
    void exportLook();
    // Writes the shown clip's look at the clip frame as a 33-point cube.
    bool exportLookTo(const QString &path, QString *why) const;
    // Tool columns plus ten times wheel columns of the last re-grid.
    int layoutKey() const { return m_layoutKey; }
    // Slider rows side by side in the grids at the last re-grid.
    int sliderColumns() const { return m_sliderColumns; }
    CurveEditor *curveEditor() const { return m_curves; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    // A curve drag holds its merge key from press to release (empty: none),
    // so a drag that pauses and moves on stays one step.
    void dragHeld(const QString &mergeKey);
    void whiteBalanceRequested();
    void matchRequested(bool toReference);
    void falseColourRequested(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct SliderRow
    {
        int id = 0;
        double scale = 1;
        QSlider *slider = nullptr;
        QDoubleSpinBox *box = nullptr;
        QWidget *row = nullptr;
        QGridLayout *grid = nullptr;
    };

    void build();
    QWidget *addSliderRow(int id, QGridLayout *grid);
    void relayout(int width);
    int toolRowWidth(int columns) const;
    const Clip *shownClip() const;
    // The first camera colour entry: what the clip's file was recorded in.
    QString recordedAsText(const Media *media);
    // Copies the project, lets edit change the shown clip and emits the copy.
    bool editClip(const std::function<void(Clip &)> &edit, const QString &what, const QString &mergeKey);
    void setParam(int id, double value);
    void wheelChanged(int index);
    void curveChanged(int channel, const QList<QPointF> &points, bool finished);
    void setChannel(int channel);

    std::shared_ptr<const EditorContext> m_context;
    Project m_project;
    int m_clipId = 0;
    qint64 m_playhead = 0;
    bool m_updating = false;
    bool m_curveDragging = false;
    int m_layoutKey = 0;
    int m_sliderColumns = 1;

    QLabel *m_title = nullptr;
    QPushButton *m_reset = nullptr;
    QComboBox *m_camera = nullptr;
    // "PQ", "HLG" or empty, by file: read once from the file's header.
    QHash<QString, QString> m_hdrTransfers;
    QList<QWidget *> m_tools;
    QGridLayout *m_toolGrid = nullptr;
    QGridLayout *m_wheelGrid = nullptr;
    ColorWheel *m_wheels[3] = {nullptr, nullptr, nullptr};
    QList<SliderRow> m_rows;
    QPushButton *m_channels[4] = {nullptr, nullptr, nullptr, nullptr};
    QPushButton *m_straighten = nullptr;
    CurveEditor *m_curves = nullptr;
    QCheckBox *m_secondary = nullptr;
    QCheckBox *m_matte = nullptr;
    QCheckBox *m_broadcast = nullptr;
    QCheckBox *m_falseColour = nullptr;
    QList<QWidget *> m_clipControls;
};

} // namespace editor
