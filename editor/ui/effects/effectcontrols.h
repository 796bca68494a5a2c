#pragma once

#include "editor/effects/tracker.h"
#include "editor/model/project.h"
#include <QJsonObject>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class ColorWheel;
class QDoubleSpinBox;
class QLabel;
class QProgressDialog;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace editor {

class EditorContext;
struct TransitionEntry;
class EffectsLibrary;
class FlexEditor;
class KeyframeLane;
class TransitionDialog;
class MaskEditor;
class TextDesign;

// One keyframe row: what the refresh sets and the lane draws a band for.
struct KeyframeRow
{
    int id = 0;
    QWidget *row = nullptr;
    QToolButton *stopwatch = nullptr;
    QDoubleSpinBox *box = nullptr; // none for the mask path and wheel rows
    QToolButton *key = nullptr;
    QToolButton *previous = nullptr;
    QToolButton *next = nullptr;
    ColorWheel *wheel = nullptr;
};

// A band of the keyframe lane: a visible keyframe row and its clip.
struct LaneRow
{
    int id = 0;
    int32_t clipId = 0;
    QWidget *row = nullptr;
};

// A key as the lane shows it, in source frames of its clip.
struct LaneKey
{
    int64_t frame = 0;
    int32_t ease = 0;
};

// The effect controls of the selected clip: the library page and the page
// of folding groups of rows beside a keyframe lane. The groups are the
// registered descriptions of effectrow.h; the panel edits only copies of its
// project and hands each one out through changed().
class EffectControls : public QWidget
{
    Q_OBJECT
public:
    // Kind bits of the shown picture clip, by its media's generator.
    static constexpr int kMediaBit = 1;
    static constexpr int kCommonMask = 2039; // every kind but the 3D camera
    static int kindBit(const QString &generator);

    explicit EffectControls(QWidget *parent = nullptr);
    ~EffectControls() override;

    // Where the folding file and My effects live; the folding file is read here.
    void setContext(std::shared_ptr<const EditorContext> context);

    void setProject(const Project &project, const QSet<int32_t> &selection);
    void setPlayhead(qint64 frame);
    // Hands the key to the embedded library, whose signal leads to the operation of its kind.
    void activateLibraryItem(const QString &key);
    void applyPreset(const QString &id);
    void applyTitleLook(int style);
    void applyParticles(int kind);
    void applyOverlay(int kind);
    void applyBroadcastGraphic(int kind);
    void applyMotionGraphic(int kind);
    void applyTool(int tool);
    void applyVideoEffect(const QString &key);
    void applyLook(const QString &id);
    // The entry's record on the picture clip; its length is `frames` when above 0,
    // else the clip's own, else the entry's, else half the clip up to a second.
    void applyTransition(const QString &id, int frames);
    static int transitionLength(const TransitionEntry &entry, const Clip &clip, qint64 frames, int fps);
    bool isShowingControls() const;
    // Keeps the look of the shown picture clip and the sound of the shown sound clip.
    void copyAttributes();
    // Puts what was copied onto every selected clip on an unlocked track, as one step.
    void pasteAttributes();
    bool hasCopiedAttributes() const { return m_copied.copied; }
    // The look of the shown picture clip and the sound of the shown sound clip back to their defaults, as one step.
    void resetEffects();
    // Saves the shown clips' effects as a pack file and into My effects; an empty
    // name or path is asked for. Nothing in the project changes.
    void saveAsEffectPack(const QString &path = QString(), const QString &name = QString());
    // One file name component made from a name the user typed: separators and
    // characters files may not hold become spaces, no leading dot; `fallback` when nothing is left.
    static QString cleanFileName(const QString &name, const QString &fallback);
    // A path the panel may write: absent, or a regular file that is no link.
    static bool isWritableTarget(const QString &path, QString *why);
    // Text designs: a design found by id is put on the shown title; on another
    // clip kind the window is asked for a new title wearing it.
    void applyTextDesignById(const QString &id);
    void applyTextDesign(const TextDesign &design);
    // Asks for a name and a file, writes the title's design there and keeps it in My designs.
    void saveTextDesign();
    // Entries of the design rows' layer list; 0 without the rows.
    int designLayerCount() const;
    // The layer the design rows edit.
    int designLayer() const { return m_designLayer; }
    void setDesignLayer(int index) { m_designLayer = index; }
    // The one way the design rows change the title's design: on a copy, a
    // design without layers is taken off; a change that changes nothing makes no step.
    bool editDesign(const std::function<void(TextDesign &)> &change, const QString &what, const QString &mergeKey);
    void setMaskEditor(MaskEditor *editor);
    // Folder that relative media paths are read against, as the renderer
    // does: by the mask picker, "Fit to content" and tracking.
    void setMediaFolder(const QString &folder);
    const QString &mediaFolder() const { return m_mediaFolder; }
    void setFlexEditor(FlexEditor *editor);
    // The flex warp panel it owns, docked apart by the window.
    QWidget *flexPanel() const { return m_flexPanel; }
    const QString &lastLibraryKey() const { return m_lastLibraryKey; }
    const QString &lastTransition() const { return m_lastTransition; }
    const QSet<int32_t> &selection() const { return m_selection; }

    // Pages and groups.
    void showLibrary(bool show);
    void searchLibrary(const QString &key);
    void openLibrary(const QString &key, int row);
    void openGroup(const QString &title);
    void showRow(const QString &rowName, const QString &title);
    void revealTransition();
    // Scrolls the tracking and stabilization tools into view.
    void revealTrackingTools();
    // Opens the transition dialog of the clip shown, as its edit key does.
    void editTransition();
    void toggleGroup(const QString &title);
    void setGroupFolded(const QString &title, bool folded);
    bool isGroupFolded(const QString &title) const;
    QString groupHeadingText(const QString &title) const;
    bool isRowInView(const QString &name) const;
    bool laneHasRow(int id) const;
    bool showsLibrary() const;
    EffectsLibrary *library() const { return m_library; }
    KeyframeLane *lane() const { return m_lane; }
    // The group titles in column order, as registered.
    QStringList groupTitles() const;
    // Whether the group's heading and one of its rows would be on screen if the panel were.
    bool isGroupShown(const QString &title) const;
    QString targetText() const { return m_targetText; }
    QString clipName() const;

    // -- what rows read --
    const Project &project() const { return m_project; }
    const Clip *pictureClip() const { return m_project.clip(m_pictureClipId); }
    const Clip *soundClip() const { return m_project.clip(m_soundClipId); }
    int32_t pictureClipId() const { return m_pictureClipId; }
    int32_t soundClipId() const { return m_soundClipId; }
    int kindMask() const { return m_kindMask; }
    bool isFilling() const { return m_filling; }
    qint64 playhead() const { return m_playhead; }
    int currentMask() const { return m_currentMask; }
    void setCurrentMask(int index) { m_currentMask = index; }
    MaskEditor *maskEditor() const { return m_maskEditor; }
    FlexEditor *flexEditor() const { return m_flexEditor; }
    const std::shared_ptr<const EditorContext> &context() const { return m_context; }
    // The clip of a parameter: the picture clip, or the sound clip for volume.
    const Clip *clipOfParam(int id) const;
    // The playhead clamped into the clip, as a rounded source frame.
    int64_t clipFrame(const Clip &clip) const;
    // Added to shown values: positions count from the frame's top-left corner.
    double displayOffset(int id) const;
    // The ids one keyframe operation acts on: a wheel's three components together.
    static QList<int> paramGroup(int id);
    const QList<KeyframeRow> &keyframeRows() const { return m_keyframeRows; }
    QList<LaneRow> laneRows() const;
    // [first, last) of the shown clips; [0, 1) without any.
    std::pair<int64_t, int64_t> laneRange() const;
    QList<LaneKey> keysOf(const Clip &clip, int id) const;

    // -- how rows are built --
    QLabel *groupHeading(const QString &title);
    // The names column and the header's keys to the panel's width.
    void fitToWidth();
    void addRow(QWidget *row);
    // A keyframe row's stopwatch, previous, key and next buttons, wired to the value's keys.
    KeyframeRow keyframeButtons(int id, QWidget *row, const QString &stopwatchTip, const QString &keyTip);
    QWidget *paramRow(int id);
    QWidget *maskPathRow();
    QWidget *wheelRow(int firstId, const QString &title, int mode);
    // Forgets the keyframe rows of video-effect parameters, before their rows are built again.
    void dropEffectKeyframeRows();
    // Folded video effects by "clip id/slot", for as long as the panel lives.
    bool isEffectFolded(int32_t clipId, int slot) const;
    void setEffectFolded(int32_t clipId, int slot, bool folded);
    // Runs after the keyframe rows are built, each refresh with a picture clip, while filling.
    void addRefresh(std::function<void()> fill);
    // Runs first in every refresh, with or without a sound clip, while filling.
    void addSoundRefresh(std::function<void()> fill);
    // Runs each refresh without a picture clip, while filling.
    void addRefreshWithoutClip(std::function<void()> fill) { m_clearRefreshers.append(std::move(fill)); }

    // -- how rows ask the user (the context's choosers when set) --
    QString askOpenFile(const QString &title, const QString &filter, const QString &folder = QString());
    QString askSaveFile(const QString &title, const QString &proposal, const QString &filter);
    // False when cancelled.
    bool askText(const QString &title, const QString &label, const QString &proposal, QString *answer);
    void warn(const QString &title, const QString &text);
    // A yes or no question; true for yes.
    bool askYes(const QString &title, const QString &question);
    using ColorChooser = std::function<QColor(QWidget *, const QColor &, const QString &)>;
    void setColorChooser(ColorChooser chooser) { m_colorChooser = std::move(chooser); }
    QColor askColor(const QColor &start, const QString &title);

    // A look file read by the renderer's reader when chosen; the verdict is
    // kept by path, time and size, so choosing it again reads nothing.
    bool checkLookFile(const QString &path, QString *why);
    // The kept verdict of a path, read by refreshes (no file access): empty when good or never checked.
    QString keptLookVerdict(const QString &path) const;

    // -- how rows edit --
    // On a copy: the change runs on the picture (or sound) clip; false from it, or a
    // missing clip, makes no step. Otherwise the copy is committed.
    bool editPicture(const QString &what, const QString &mergeKey, const std::function<bool(Clip &)> &change);
    bool editSound(const QString &what, const QString &mergeKey, const std::function<bool(Clip &)> &change);
    // On the selected mask of the picture clip; nothing when the index is out of range.
    bool editMask(const QString &what, const QString &mergeKey, const std::function<bool(Mask &, int64_t)> &change);
    void commitEdit(const Project &next, const QString &what, const QString &mergeKey);
    // Follows the current mask through the clip's file from the playhead (-1 back, +1 on), as one step.
    void trackSelectedMask(int direction);

    // -- tracking --
    // The tracking rows' analyses: "steady", "attach", "pin" or "planar".
    void runTrackAction(const QString &action);
    // Changes the project it is given and tells its progress; false with the reason.
    using TrackingJob = std::function<bool(Project &, const TrackProgress &, QString *why)>;
    // Runs the job on a worker thread on a snapshot of the project, under a
    // progress window with Stop shown after 300 ms, while the panel goes on
    // answering. At the end what it tracked is put onto the panel's project of
    // that moment as one step named `what` (trackingFinished(true)), and
    // `after` runs; a failure is shown and commits nothing. False when a run
    // is already going.
    bool runTracking(const QString &what, TrackingJob job, std::function<void()> after = {});
    bool isTracking() const { return m_tracking != nullptr; }
    // The running job's progress window, else null.
    QProgressDialog *trackingProgress() const;
    // Runs on the worker before each analysed frame with the frames done (tests hold a job there).
    void setTrackingHold(std::function<void(int)> hold) { m_trackingHold = std::move(hold); }
    bool editEffects(const std::function<bool(QList<FxEffect> &)> &change, const QString &what);
    void setWholeParam(int id, int value);
    void setTransition(const Transition &transition, const QString &what);
    // Every selected picture clip but the 3D camera becomes a 3D layer, as one step.
    void makeThreeDLayers();
    // On the tool at the slot of the picture clip; nothing outside the list.
    bool editTool(int slot, const std::function<void(FxTool &)> &change, const QString &what, const QString &mergeKey);
    // One value of a tool, clamped to its range, merged per clip, slot and value.
    void editToolValue(int tool, int value, double x);
    // How the transition dialog is run: modally unless a test hands its own runner.
    using TransitionDialogRunner = std::function<bool(TransitionDialog &)>;
    void setTransitionDialogRunner(TransitionDialogRunner runner) { m_dialogRunner = std::move(runner); }
    bool runTransitionDialog(TransitionDialog &dialog);

public slots:
    void setParamValue(int id, double shown);
    void setWheelValue(int firstId, double r, double g, double b);
    void toggleAnimated(int id);
    void toggleKey(int id);
    void deleteKey(int id, qint64 frame);
    void moveKey(int id, qint64 from, qint64 to);
    void setEase(int id, qint64 frame, int ease);
    void jumpToKey(int id, int direction);
    void refresh();

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void seekRequested(qint64 frame);
    void addGeneratorRequested(const QString &kind, int variant);
    void threeDRequested();
    void graphRequested(int prop);
    void designerRequested();
    void graphicPackRequested(const QString &id);
    void designTitleRequested(const QJsonObject &design);
    void message(const QString &text);
    void flexPanelRequested();
    // A tracking run ended: committed, or nothing changed.
    void trackingFinished(bool committed);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CopiedAttributes
    {
        Animation fx;
        bool picture = false;
        int64_t pictureIn = 0;
        bool sound = false;
        int64_t soundIn = 0;
        bool copied = false;
    };
    void buildControlsPage();
    void connectLibrary();
    // Changes the shown clip when it is of the kind's bit, else asks for a new clip of the generator.
    bool applyToKind(int bit, const QString &generator, int argument, const QString &what,
                     const std::function<void(Clip &)> &change);
    void buildGroups();
    void updateTarget();
    void applyVisibility();
    void setPage(int page);
    QLabel *headingOf(const QString &title) const;
    void updateHeadingText(QLabel *heading);
    void readFoldingFile();
    void writeFoldingFile() const;
    QString foldingFilePath() const;
    void refreshKeyframeRows();
    bool editClip(int32_t clipId, const QString &what, const QString &mergeKey,
                  const std::function<bool(Clip &)> &change);
    // The My effects folder the video tools lie beside; empty without one.
    QString videoToolsBase() const;
    // The selected clip of lowest id on a track of that kind, else null.
    const Clip *shownClip(int kind) const;
    struct TrackingRun;
    void finishTracking();
    void stopTracking();
    // A question through the context's asker when set; the button pressed.
    int ask(const QString &title, const QString &text, int buttons, int defaultButton);

    std::shared_ptr<const EditorContext> m_context;
    QStackedWidget *m_stack = nullptr;
    EffectsLibrary *m_library = nullptr;
    QWidget *m_controlsPage = nullptr;
    QLabel *m_clipName = nullptr;
    QToolButton *m_pasteButton = nullptr;
    QToolButton *m_libraryButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    int m_widestColumn = 0;
    int m_leastColumn = 0; // every name wrapped at its words, every heading and value whole
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_headerStrip = nullptr;
    KeyframeLane *m_lane = nullptr;
    QList<QWidget *> m_rowWidgets;
    QList<QWidget *> m_soundRowWidgets;
    QList<std::pair<QWidget *, int>> m_rowKinds;
    QHash<QWidget *, QLabel *> m_rowHeadings;
    QList<QLabel *> m_headings;
    QSet<QString> m_foldedGroups;
    QList<KeyframeRow> m_keyframeRows;
    QList<std::function<void()>> m_refreshers;
    QList<std::function<void()>> m_soundRefreshers;
    QList<std::function<void()>> m_clearRefreshers;
    // While building: the mask and sound flag of the group being added.
    int m_buildingMask = 0;
    bool m_buildingSound = false;

    Project m_project;
    CopiedAttributes m_copied;
    qint64 m_playhead = 0;
    int m_kindMask = kMediaBit;
    int32_t m_pictureClipId = 0;
    int32_t m_soundClipId = 0;
    int32_t m_shownClipId = 0;
    int m_currentMask = 0;
    int m_designLayer = 0;
    bool m_filling = false;
    QString m_targetText;
    QString m_mediaFolder;
    QString m_lastLibraryKey;
    QString m_lastTransition;
    QSet<int32_t> m_selection;
    MaskEditor *m_maskEditor = nullptr;
    FlexEditor *m_flexEditor = nullptr;
    // The window docks it apart; deleted here only while nobody took it.
    QPointer<QWidget> m_flexPanel;
    TransitionDialogRunner m_dialogRunner;
    ColorChooser m_colorChooser;
    struct FileVerdict
    {
        qint64 modified = 0;
        qint64 size = -1;
        QString why;
    };
    QHash<QString, FileVerdict> m_lookVerdicts;
    QSet<QString> m_foldedEffects;
    std::shared_ptr<TrackingRun> m_tracking;
    std::function<void(int)> m_trackingHold;
};

} // namespace editor
