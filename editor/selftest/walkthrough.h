#pragma once

// The small functions the scripted walk-through drives the editor window
// with: synthetic input, finders, picture probes, readers of the project and
// of the catalogues, and timed looks into modal windows. None prints.

#include "editor/selftest/modalguard.h"
#include "editor/effects/transitioncatalogue.h"
#include "editor/library/catalogue.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/animation.h"
#include "editor/model/animationeffects.h"
#include "editor/model/mask.h"
#include "editor/model/project.h"
#include "editor/presets/preset.h"

#include <QEvent>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class QComboBox;
class QDockWidget;

namespace editor {

class ColourNodesPanel;
class EditorContext;
class EditorWindow;
class EffectControls;
class MixerPage;
class ThreeDPanel;
class FeatureList;
class FrameStrip;
class MarketplaceWindow;
class MonitorPanel;
class RenderDialog;
class TimelineWidget;
class VideoView;
struct EncodeSettings;

// ---- synthetic input ----
// Every event comes from the primary pointing device and is sent straight to
// the target; a missing target gets nothing, but events are still processed
// where the function says so.

// One mouse event; nothing processed afterwards.
void sendMouseEvent(QWidget *target, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers modifiers);
// A press, six moves and a release, the left button held in between; events processed once.
void dragMouse(QWidget *target, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {});
// A left press and release; events processed once.
void clickAt(QWidget *target, QPointF pos, Qt::KeyboardModifiers modifiers = {});
// A press, four moves and a release without modifiers; events processed once.
void dragInQuarters(QWidget *target, QPointF from, QPointF to);
// One mouse event at a whole point, then events processed once.
void mouseAt(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers = {});
// A left press and release through mouseAt, then events processed five times.
void clickAtPoint(QWidget *target, QPoint pos, Qt::KeyboardModifiers modifiers = {});
// A press, eight moves on whole points (halves away from zero) each followed
// by processing, and a release; then events processed five times.
void dragInEighths(QWidget *target, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {});
// A stroke through points given as fractions of the view's picture rectangle.
void strokeAlong(VideoView *view, const QList<QPointF> &points);
// Drags a library key onto the target: true when the target took the move
// and got the drop, false (after a drag-leave) when it refused it.
bool dropLibraryItem(QWidget *target, const QString &key, QPoint pos);
// Clicks the tool button "maskTool:<tool>" under the window when there is one.
void clickMaskTool(QWidget *window, const QString &tool);
// Emits activated for the first entry whose user data is the value; the
// current index stays as it was.
void chooseComboData(QComboBox *box, const QString &value);
// Clicks the first push button under the parent with exactly that text; its
// checked state after the click, false when there is none.
bool clickButtonByText(QWidget *parent, const QString &text);

// The timeline's track menu at a point, seen through its menu hook instead
// of being shown; with trigger, an enabled "removeTrack" entry is run.
struct TrackMenuLook
{
    QStringList entries;
    bool removeEnabled = false;
};
TrackMenuLook contextMenuAt(TimelineWidget *timeline, QPoint pos, bool trigger);

// Pending events processed five times, and three times.
void pumpEvents();
void pumpEventsThrice();

// ---- finders ----

// The first child of that type (and name, when given); null when none or no root.
template <class T>
T *childOf(const QObject *root, const QString &name = {}, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    return root ? root->findChild<T *>(name, options) : nullptr;
}
// Every child of that type.
template <class T>
QList<T *> childrenOf(const QObject *root, const QString &name = {},
                      Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    return root ? root->findChildren<T *>(name, options) : QList<T *>();
}
// Every widget under the root whose object name matches.
QList<QWidget *> widgetsNamed(const QObject *root, const QRegularExpression &pattern);
bool isVideoView(const QWidget *widget);

QDockWidget *dockByName(const QWidget *window, const QString &name);
// " name:v[x,y wxh] ..." for the window's docks in a fixed order ("f" after
// the v or h of a floating one); a single blank when there is none.
QString dockLayoutSummary(const QWidget *window);

// ---- picture probes ----
// Pixels are read as ARGB words; compared pictures are of one size.

// Every second pixel with alpha above 128.
int countOpaque(const QImage &picture);
// Every second pixel of the rectangle, its edges included, with alpha above 8.
int countVisibleIn(const QImage &picture, const QRect &area);
// Every third pixel whose grey step (11 R + 16 G + 5 B) / 32 is above 40.
int countBright(const QImage &picture);
// Pixels of the rectangle, edges included, whose words differ.
int countChangedIn(const QImage &a, const QImage &b, const QRect &area);
// The mean red, green and blue difference over every third pixel of a.
double meanColourDifference(const QImage &a, const QImage &b);
// The summed green difference over a's pixels 20 or more inside every edge.
double greenDifferenceInside(const QImage &a, const QImage &b);
int alphaAt(const QImage &picture, int x, int y);
// 200 x 100, premultiplied ARGB, filled.
QImage solidPicture(const QColor &colour);
// Moved n pixels right, the first column repeated into the gap.
QImage shiftRight(const QImage &picture, int n);
// The picture after a clip holding only that mask cut it, at frame 0.
QImage maskedPicture(const Mask &mask, const QImage &picture);
// The 3D title of the animation at that time, 480 x 270 at scale 0.25 with a
// 4 s clip, through the context's titles stage: its opaque count, and that of
// its left or right half.
int titleOpaqueCount(const EditorContext &context, const Animation &title, double seconds);
int titleHalfOpaqueCount(const EditorContext &context, const Animation &title, double seconds, bool left);
// The picture after the animation's stage-0 tools ran at that time (scale 1).
QImage toolSample(const EditorContext &context, const QImage &picture, const Animation &tools, double seconds);
// Both differences below the tolerance.
bool nearPoint(QPointF a, QPointF b, double tolerance);
bool rectsEqual(const QRectF &a, const QRectF &b);
// How far apart two pictures look: both at 64 x 36, the mean channel
// difference over 0..255 (0 alike, 1e9 when either is null).
double pictureDistance(const QImage &a, const QImage &b);

// ---- comparisons ----
bool effectListsEqual(const QList<FxEffect> &a, const QList<FxEffect> &b);
bool flexWarpsEqual(const FlexWarp &a, const FlexWarp &b);
bool toolListsEqual(const QList<FxTool> &a, const QList<FxTool> &b);
bool toolValuesEqual(const std::array<double, 6> &a, const std::array<double, 6> &b);

// ---- readers of the open project ----

// The project the window holds.
const Project &windowProject(const EditorWindow &window);
// A copy of the clip's animation; the default one for an unknown clip.
Animation clipAnimation(const Project &project, int clipId);
// The keys of a parameter: ids below 82 are the fixed slots, others the further ones.
QList<Keyframe> clipKeys(const Project &project, int clipId, int paramId);
Param clipParam(const Project &project, int clipId, int paramId);
// The clip's last mask, a default mask when it has none.
Mask lastMaskOf(const Project &project, int clipId);
// The clips (or their ids) whose media has that generator, in clip order.
QList<Clip> clipsOfKind(const Project &project, const QString &kind);
QList<int> clipIdsOfKind(const Project &project, const QString &kind);
// The gaps of the open sequence, closed on a copy.
int gapsIn(const Project &project);
// A parameter of the top-most camera clip at the frame, at its own time; 0 without one.
double cameraValueAt(const Project &project, int paramId, qint64 frame);
// Where the program monitor's flex editor shows a lattice point; (0, 0) out of range.
QPointF flexPointOnScreen(const MonitorPanel *program, int index);
// The strip is there and has a picture for every frame it shows.
bool allStripFramesShown(const FrameStrip *strip);
// The settings of the job the export dialog builds.
EncodeSettings dialogExportSettings(const RenderDialog &dialog);

// The window's panels and pages the walk-through looks at, through the areas that own them.
ColourNodesPanel *colourNodesPanel(const EditorWindow &window);
EffectControls *effectControls(const EditorWindow &window);
ThreeDPanel *threeDPanel(const EditorWindow &window);
MixerPage *mixerPage(const EditorWindow &window);
bool threeDOn(const EditorWindow &window);
bool libraryPageOpen(const EditorWindow &window);

// ---- changes through the window ----
// The project made current as one step that never merges.
void commitProject(EditorWindow &window, const Project &project, const QString &what);
void runTimelineCommand(EditorWindow &window, const QString &id);

// ---- readers of the catalogues ----

// The programs mask of the entry (1 editing, 2 live, 3 both); 0 for an unknown id.
int programsOf(const MarketplaceWindow &market, const QString &id);
// Top-list entries whose programs have the bit.
int countForPrograms(const MarketplaceWindow &market, int program);
// Every "jorv-" entry names one of the built-in collections.
bool packsInCollections(const QList<CatalogueEntry> &entries);
// Entries of the first built-in collection.
int countInCollection(const QList<CatalogueEntry> &entries);
int countTransitionsOfKind(const QList<TransitionEntry> &entries);
int countTransitionsNamed(const QList<TransitionEntry> &entries, const QString &name);
int countCameraPresets(const QList<Preset> &presets);
int countMakerKeys(const QStringList &keys);
bool onlyTransitionKeys(const QStringList &keys);
bool hasObjectNamed(const QList<QObject *> &objects, const QString &name);
bool hasMotionLayer(const QList<DesignLayer> &layers);

// ---- timed looks into modal windows ----
// Each fires once, 0 ms after it is set up, with the window as context, so
// it runs inside the modal loop the walk-through opens next. When the look
// finds no window to close, a guard rejects the modal dialog still open
// after guardMs and sets `missed`, so a batch run never waits for a user.

constexpr int kModalGuardMs = ModalGuard::kTimeoutMs;

struct SettingsWatch
{
    bool shown = false;
    QStringList pages;
    bool stripFollowsBox = false;
    bool boxFound = false;
    bool missed = false;
};
// Set up just before the "settings" command.
void watchSettingsWindow(EditorWindow &window, SettingsWatch &result, int guardMs = kModalGuardMs);

struct ToolsWatch
{
    bool found = false;
    int groups = 0;
    int tools = 0;
    int linked = 0;
    int matches = 0;
    bool clicked = false;
    bool missed = false;
};
// Set up just before the "tools" command.
void watchToolsPage(EditorWindow &window, ToolsWatch &result, int guardMs = kModalGuardMs);

// The section of the feature list's next guide request lands in the text.
void captureGuideRequest(FeatureList *list, QString &section);

// ---- the same functions under their other names ----
inline void sendMouseEventAt(QWidget *t, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
                             Qt::KeyboardModifiers m = {})
{
    mouseAt(t, type, p, b, held, m);
}
inline void clickPoint(QWidget *t, QPoint p, Qt::KeyboardModifiers m = {})
{
    clickAtPoint(t, p, m);
}
inline void dragInEightSteps(QWidget *t, QPoint a, QPoint b, Qt::KeyboardModifiers m = {})
{
    dragInEighths(t, a, b, m);
}
inline void dragInFourSteps(QWidget *t, QPointF a, QPointF b)
{
    dragInQuarters(t, a, b);
}
inline void drawStroke(VideoView *view, const QList<QPointF> &points)
{
    strokeAlong(view, points);
}
inline TrackMenuLook openContextMenuAt(TimelineWidget *t, QPoint p, bool remove)
{
    return contextMenuAt(t, p, remove);
}
inline QDockWidget *findDock(const QWidget *window, const QString &name)
{
    return dockByName(window, name);
}
inline QString dockLayoutText(const QWidget *window)
{
    return dockLayoutSummary(window);
}
inline int opaqueCount(const QImage &p)
{
    return countOpaque(p);
}
inline int opaqueCountIn(const QImage &p, const QRect &r)
{
    return countVisibleIn(p, r);
}
inline int brightCount(const QImage &p)
{
    return countBright(p);
}
inline int differentPixelsIn(const QImage &a, const QImage &b, const QRect &r)
{
    return countChangedIn(a, b, r);
}
inline QImage shiftedPicture(const QImage &p, int n)
{
    return shiftRight(p, n);
}
inline bool pointsClose(QPointF a, QPointF b, double tolerance)
{
    return nearPoint(a, b, tolerance);
}
inline int renderOpaqueCount(const EditorContext &c, const Animation &a, double s)
{
    return titleOpaqueCount(c, a, s);
}
inline int renderHalfOpaqueCount(const EditorContext &c, const Animation &a, double s, bool left)
{
    return titleHalfOpaqueCount(c, a, s, left);
}
inline QImage toolPicture(const EditorContext &c, const QImage &p, const Animation &a, double s)
{
    return toolSample(c, p, a, s);
}
inline Mask lastMask(const Project &p, int clipId)
{
    return lastMaskOf(p, clipId);
}
inline QList<Clip> drawingClips(const Project &p)
{
    return clipsOfKind(p, QStringLiteral("drawing"));
}
inline QList<int> textClipIds(const Project &p)
{
    return clipIdsOfKind(p, QStringLiteral("text"));
}
inline QList<int> codeClipIds(const Project &p)
{
    return clipIdsOfKind(p, QStringLiteral("jvcode"));
}
inline int gapCount(const Project &p)
{
    return gapsIn(p);
}
inline double cameraParamAt(const Project &p, int id, qint64 frame)
{
    return cameraValueAt(p, id, frame);
}
inline QPointF flexPointOnView(const MonitorPanel *program, int index)
{
    return flexPointOnScreen(program, index);
}
inline bool stripPicturesReady(const FrameStrip *strip)
{
    return allStripFramesShown(strip);
}
inline int entryPrograms(const MarketplaceWindow &m, const QString &id)
{
    return programsOf(m, id);
}
inline int topEntriesFor(const MarketplaceWindow &m, int program)
{
    return countForPrograms(m, program);
}
inline bool makerEntriesInCollections(const QList<CatalogueEntry> &e)
{
    return packsInCollections(e);
}
inline int cityCollectionEntries(const QList<CatalogueEntry> &e)
{
    return countInCollection(e);
}

} // namespace editor
