/*
 * Acts as the hands and eyes of the window walk-through: it sends made-up mouse, drag and menu
 * events, measures pictures, and reads the project, the catalogues and modal windows. Events go
 * straight to a widget with sendEvent, so its handlers have finished when the call returns, and
 * rounds of processEvents then let posted work through. The pixel probes share sample() and
 * word(), which need 32-bit pictures, so they convert first. Readers of a clip give default values
 * when the clip is gone, so a check can fail without a crash. The looks into modal windows have to
 * be set up before the command that opens the window, and they write their results later through
 * references.
 */
#include "editor/selftest/walkthrough.h"

#include "editor/export/encodesettings.h"
#include "editor/export/renderdialog.h"
#include "editor/library/effectslibrary.h"
#include "editor/library/marketplacewindow.h"
#include "editor/model/editorcontext.h"
#include "editor/model/picturestages.h"
#include "editor/render/masks.h"
#include "editor/render/placement.h"
#include "editor/ui/help/featurelist.h"
#include "editor/ui/monitors/flexeditor.h"
#include "editor/ui/monitors/framestrip.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/panels/toolspage.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace editor {
namespace {

// The built-in collections of the catalogue; the first is counted alone.
const QStringList &builtInCollections()
{
    // Built once and kept, so references to its names stay valid for the counting lambdas further
    // down.
    static const QStringList names = {QStringLiteral("Corvale"), QStringLiteral("DESK 9"), QStringLiteral("Saltory"),
                                      QStringLiteral("Quorlen"), QStringLiteral("Brennick")};
    return names;
}

constexpr int kCameraPresetCategory = 9;
constexpr int kBrightStep = 40;
constexpr int kOpaqueAlpha = 128;
constexpr int kVisibleAlpha = 8;
constexpr int kInnerMargin = 20;
// At scale 0.25 this size corresponds to a 1920 by 1080 picture. The length and rate below give a
// title of 100 frames.
constexpr QSize kTitleSize(480, 270);
constexpr double kTitleScale = 0.25;
constexpr double kTitleSeconds = 4;
constexpr double kTitleRate = 25;
constexpr QSize kDistanceSize(64, 36);

// Runs the event rounds first and the deferred deletes once after them. A widget handed to
// deleteLater is gone when this returns, so callers must look it up again or hold a QPointer.
void processEvents(int times)
{
    for (int i = 0; i < times; ++i)
        QCoreApplication::processEvents();
    // No event loop runs: what the window closes or lets go with deleteLater
    // (menus, dialogs deleted on close, old pages) would otherwise live to the end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The picture as ARGB words, converted only when it is held otherwise.
QImage argbWords(const QImage &picture)
{
    // Premultiplied pictures are converted as well, so colours are compared without their alpha
    // mixed in. A picture already in this format is shared and not copied.
    return picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
}

// Reads without a bounds check: the picture must be 32-bit and x and y must lie inside it.
QRgb word(const QImage &argb, int x, int y)
{
    return reinterpret_cast<const QRgb *>(argb.constScanLine(y))[x];
}

// Calls f for every step-th pixel of the area that lies in the picture.
template <class F>
void sample(const QImage &argb, const QRect &area, int step, F f)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <=. Columns 0 to 9
    // with step 3 visit 0, 3, 6 and 9. The grid starts at the area's own corner, even where that
    // lies outside the picture, and an empty area visits nothing.
    for (int y = area.top(); y <= area.bottom(); y += step) {
        if (y < 0 || y >= argb.height())
            continue;
        for (int x = area.left(); x <= area.right(); x += step)
            if (x >= 0 && x < argb.width())
                f(word(argb, x, y), x, y);
    }
}

// Looks at every second column and row, so the result is about a quarter of the matching pixels: a
// fully opaque 480 by 270 picture gives 240 x 135 = 32400. A null picture gives 0.
int countAlphaAbove(const QImage &picture, const QRect &area, int above)
{
    const QImage argb = argbWords(picture);
    int n = 0;
    sample(argb, area, 2, [&](QRgb p, int, int) { n += qAlpha(p) > above ? 1 : 0; });
    return n;
}

// The drags' moves: press, the steps with the left button held, release.
void pressMovesRelease(QWidget *target, QPointF from, QPointF to, int steps, Qt::KeyboardModifiers modifiers)
{
    sendMouseEvent(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    // The last move lands exactly on the target point: 60 pixels in 6 steps move to 10, 20 and so
    // on up to 60. With 0 steps no move is sent and the gesture is a plain click. Moves carry no
    // button of their own, only the held left one, as Qt reports them.
    for (int i = 1; i <= steps; ++i)
        sendMouseEvent(target, QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::NoButton,
                       Qt::LeftButton, modifiers);
    sendMouseEvent(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    processEvents(1);
}

// Gives a null picture when the context has no title stage, which the counters read as 0 pixels.
QImage renderTitle(const EditorContext &context, const Animation &title, double seconds)
{
    const auto &titles = context.pictureStages().titles;
    if (!titles)
        return {};
    // The same moment in seconds, frames and share of the length: 2 seconds is frame 50 and 0.5 of
    // the title.
    const DesignTime time{seconds, seconds * kTitleRate, seconds / kTitleSeconds, kTitleSeconds};
    return titles(TitleRequest{title, seconds, kTitleSize, kTitleScale, nullptr, time});
}

// The guard of a timed check: a modal dialog its look missed is rejected.
QPointer<ModalGuard> startModalGuard(EditorWindow &window, bool &missed, int ms)
{
    // The flag is captured by reference, so the caller's result has to outlive the guard. The
    // window owns the guard, and the QPointer turns null if it is deleted elsewhere.
    auto *guard = new ModalGuard(ms, &window);
    QObject::connect(guard, &ModalGuard::windowClosed, guard, [&missed] { missed = true; });
    return guard;
}

void stopModalGuard(const QPointer<ModalGuard> &guard)
{
    if (guard)
        guard->deleteLater();
}

const Clip *clipIn(const Project &project, int clipId)
{
    return project.clip(int32_t(clipId));
}

} // namespace

// ---- synthetic input ----

void sendMouseEvent(QWidget *target, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers modifiers)
{
    if (!target)
        return;
    // The global position is derived from the local one, so handlers that use either see the same
    // point. A null target was turned away above, which lets callers pass on a widget they failed
    // to find.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers,
                      QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(target, &event);
}

// The six moves follow each other with no event round between them, so work that the widget posts
// runs only after the release.
void dragMouse(QWidget *target, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers)
{
    pressMovesRelease(target, from, to, 6, modifiers);
}

void clickAt(QWidget *target, QPointF pos, Qt::KeyboardModifiers modifiers)
{
    pressMovesRelease(target, pos, pos, 0, modifiers);
}

// Like dragMouse but with four moves: a drag of 80 pixels stops at 20, 40, 60 and 80.
void dragInQuarters(QWidget *target, QPointF from, QPointF to)
{
    pressMovesRelease(target, from, to, 4, {});
}

// Gives an event round after the single event, so a widget's posted reaction is in place before
// the next press, move or release arrives.
void mouseAt(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers)
{
    sendMouseEvent(target, type, QPointF(pos), button, buttons, modifiers);
    processEvents(1);
}

void clickAtPoint(QWidget *target, QPoint pos, Qt::KeyboardModifiers modifiers)
{
    mouseAt(target, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, modifiers);
    mouseAt(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton, modifiers);
    processEvents(5);
}

// Moves to whole pixels, with a round of events after each. A drag of 20 pixels goes to 3, 5, 8,
// 10, 13, 15, 18 and 20, so the last move is already at the release point.
void dragInEighths(QWidget *target, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    mouseAt(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int i = 1; i <= 8; ++i) {
        // std::lround rounds halves away from zero, as the steps need.
        const QPoint step(int(std::lround((to.x() - from.x()) * i / 8.0)),
                          int(std::lround((to.y() - from.y()) * i / 8.0)));
        mouseAt(target, QEvent::MouseMove, from + step, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    mouseAt(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    processEvents(5);
}

void strokeAlong(VideoView *view, const QList<QPointF> &points)
{
    if (!view || points.isEmpty()) {
        processEvents(1);
        return;
    }
    // Points are shares of the shown picture, mapped through a rectangle read once before the
    // press. With a 640 by 360 picture at (10, 20), the point (0.5, 0.25) lands on (330, 110). A
    // single point becomes a press and a release.
    const QRectF r = view->pictureRect();
    const auto at = [&r](QPointF p) { return QPointF(r.left() + r.width() * p.x(), r.top() + r.height() * p.y()); };
    sendMouseEvent(view, QEvent::MouseButtonPress, at(points.first()), Qt::LeftButton, Qt::LeftButton, {});
    for (qsizetype i = 1; i < points.size(); ++i)
        sendMouseEvent(view, QEvent::MouseMove, at(points.at(i)), Qt::NoButton, Qt::LeftButton, {});
    sendMouseEvent(view, QEvent::MouseButtonRelease, at(points.last()), Qt::LeftButton, Qt::NoButton, {});
    processEvents(1);
}

bool dropLibraryItem(QWidget *target, const QString &key, QPoint pos)
{
    if (!target)
        return false;
    // The drag events only point to this data, so it has to live until the last of them has been
    // sent.
    QMimeData data;
    data.setData(QString::fromLatin1(EffectsLibrary::kMimeType), key.toUtf8());
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // The answer to the move decides. A target that refuses gets a leave event, as it would when a
    // real drag goes away, and no drop. A true result means the drop was sent, not that it changed
    // the project.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target, &leave);
        return false;
    }
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    processEvents(5);
    return true;
}

void clickMaskTool(QWidget *window, const QString &tool)
{
    // Mask tools are found by object name. Without such a button only the event round happens.
    if (auto *button = childOf<QToolButton>(window, QStringLiteral("maskTool:") + tool))
        button->click();
    processEvents(1);
}

void chooseComboData(QComboBox *box, const QString &value)
{
    if (box) {
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemData(i).toString() == value) {
                // Qt sends activated for a user's choice and not for setCurrentIndex, so the
                // signal is emitted directly. The index the box shows does not change by this
                // alone. Only the first item whose data matches is chosen.
                emit box->activated(i);
                break;
            }
        }
    }
    processEvents(1);
}

bool clickButtonByText(QWidget *parent, const QString &text)
{
    for (QPushButton *button : childrenOf<QPushButton>(parent)) {
        if (button->text() == text) {
            // The result is the checked state after the click, not whether a button was found. A
            // button that cannot be checked, or one that the click switches off, gives false just
            // as a missing one does.
            button->click();
            return button->isChecked();
        }
    }
    return false;
}

TrackMenuLook contextMenuAt(TimelineWidget *timeline, QPoint pos, bool trigger)
{
    TrackMenuLook look;
    if (!timeline)
        return look;
    timeline->setMenuHook([&look, trigger](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                look.entries.append(action->text());
            // The enabled state is noted before the action is triggered, since removing the track
            // may change it. A disabled action is never triggered.
            if (action->objectName() == QLatin1String("removeTrack")) {
                look.removeEnabled = action->isEnabled();
                if (trigger && look.removeEnabled)
                    action->trigger();
            }
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, timeline->mapToGlobal(pos));
    QCoreApplication::sendEvent(timeline, &event);
    processEvents(1);
    // The hook holds a reference to the local result, so it must be taken off before returning, or
    // the next menu would write into an object that is gone.
    timeline->setMenuHook({});
    return look;
}

void pumpEvents()
{
    // Several rounds let through work that itself posts more work.
    processEvents(5);
}

void pumpEventsThrice()
{
    processEvents(3);
}

// ---- finders ----

QList<QWidget *> widgetsNamed(const QObject *root, const QRegularExpression &pattern)
{
    // The pattern may match any part of a name unless it is anchored: "mask" also finds
    // "maskTool:" buttons.
    QList<QWidget *> found;
    for (QWidget *w : childrenOf<QWidget>(root))
        if (pattern.match(w->objectName()).hasMatch())
            found.append(w);
    return found;
}

bool isVideoView(const QWidget *widget)
{
    return qobject_cast<const VideoView *>(widget) != nullptr;
}

QDockWidget *dockByName(const QWidget *window, const QString &name)
{
    return childOf<QDockWidget>(window, name);
}

QString dockLayoutSummary(const QWidget *window)
{
    static const char *const kNames[] = {"presets",   "media",     "source", "effects", "program", "timeline",
                                         "inspector", "reference", "nodes",  "colour",  "scopes",  "mixer"};
    // The names are taken in a fixed order and docks that do not exist are left out, so equal
    // layouts give equal texts. An entry looks like "timeline:v[0,600 1280x300]", with h for a
    // hidden dock and an f after the letter for a floating one.
    QStringList entries;
    for (const char *name : kNames) {
        const QDockWidget *dock = dockByName(window, QString::fromLatin1(name));
        if (!dock)
            continue;
        const QRect g = dock->geometry();
        entries.append(QStringLiteral("%1:%2%3[%4,%5 %6x%7]")
                           .arg(QString::fromLatin1(name),
                                dock->isVisible() ? QStringLiteral("v") : QStringLiteral("h"),
                                dock->isFloating() ? QStringLiteral("f") : QString())
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height()));
    }
    return QLatin1Char(' ') + entries.join(QLatin1Char(' '));
}

// ---- picture probes ----

int countOpaque(const QImage &picture)
{
    return countAlphaAbove(picture, picture.rect(), kOpaqueAlpha);
}

int countVisibleIn(const QImage &picture, const QRect &area)
{
    return countAlphaAbove(picture, area, kVisibleAlpha);
}

int countBright(const QImage &picture)
{
    const QImage argb = argbWords(picture);
    int n = 0;
    // Brightness is weighted in whole numbers out of 32. Full green gives 127 and counts, while
    // full blue gives 39 and stays under the step of 40. Alpha plays no part, and only every third
    // column and row is read.
    sample(argb, argb.rect(), 3,
           [&](QRgb p, int, int) { n += (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32 > kBrightStep ? 1 : 0; });
    return n;
}

int countChangedIn(const QImage &a, const QImage &b, const QRect &area)
{
    const QImage wa = argbWords(a);
    const QImage wb = argbWords(b);
    int n = 0;
    // The area is cut to the second picture here and to the first inside sample(), so both reads
    // stay in bounds. Whole words are compared, so a change of alpha alone counts too.
    sample(wa, area.intersected(wb.rect()), 1, [&](QRgb p, int x, int y) { n += p != word(wb, x, y) ? 1 : 0; });
    return n;
}

double meanColourDifference(const QImage &a, const QImage &b)
{
    const QImage wa = argbWords(a);
    const QImage wb = argbWords(b);
    double sum = 0;
    int visited = 0;
    sample(wa, wa.rect().intersected(wb.rect()), 3, [&](QRgb p, int x, int y) {
        const QRgb q = word(wb, x, y);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        ++visited;
    });
    // The mean for each colour channel, from 0 to 255: a red that differs by 30 everywhere gives
    // 10. The lower bound of 1 avoids dividing by zero, so pictures without a common area give 0,
    // the same as equal ones.
    return sum / std::max(visited, 1) / 3.0;
}

double greenDifferenceInside(const QImage &a, const QImage &b)
{
    const QImage wa = argbWords(a);
    const QImage wb = argbWords(b);
    // Leaves a margin out so that changes at the edges do not count. A picture of 40 pixels or
    // less in either direction has no inside and gives 0. The result is a sum and grows with the
    // picture's size.
    const QRect inner = wa.rect().adjusted(kInnerMargin, kInnerMargin, -kInnerMargin, -kInnerMargin);
    double sum = 0;
    sample(wa, inner.intersected(wb.rect()), 1,
           [&](QRgb p, int x, int y) { sum += std::abs(qGreen(p) - qGreen(word(wb, x, y))); });
    return sum;
}

int alphaAt(const QImage &picture, int x, int y)
{
    return picture.valid(x, y) ? qAlpha(picture.pixel(x, y)) : 0;
}

QImage solidPicture(const QColor &colour)
{
    QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return picture;
}

QImage shiftRight(const QImage &picture, int n)
{
    // 32-bit pictures move word by word in their own format, so nothing is rounded.
    const QImage source = picture.depth() == 32 ? picture : argbWords(picture);
    QImage moved(source.size(), source.format());
    const int last = source.width() - 1;
    for (int y = 0; y < source.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(moved.scanLine(y));
        // Columns from beyond the edge repeat the edge pixel: a row a b c d moved by 2 becomes a a
        // a b. A negative n moves the picture to the left.
        for (int x = 0; x <= last; ++x)
            out[x] = word(source, std::clamp(x - n, 0, last), y);
    }
    return picture.depth() == 32 ? moved : moved.convertToFormat(picture.format());
}

QImage maskedPicture(const Mask &mask, const QImage &picture)
{
    // The mask stands alone in a fresh Animation, so no other setting takes part, and the caller's
    // picture is left as it was.
    Animation onlyMask;
    onlyMask.masks = {mask};
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    applyMasks(masked, onlyMask, 0, 1);
    return masked;
}

int titleOpaqueCount(const EditorContext &context, const Animation &title, double seconds)
{
    return countOpaque(renderTitle(context, title, seconds));
}

int titleHalfOpaqueCount(const EditorContext &context, const Animation &title, double seconds, bool left)
{
    // The left half is columns 0 to 239 and the right half 240 to 479. Either can count at most
    // 120 x 135 = 16200.
    const int half = kTitleSize.width() / 2;
    const QImage picture = renderTitle(context, title, seconds);
    return countOpaque(picture.copy(left ? 0 : half, 0, half, kTitleSize.height()));
}

QImage toolSample(const EditorContext &context, const QImage &picture, const Animation &tools, double seconds)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The stage paints into the converted copy. Without a tools stage that copy comes back
    // unpainted.
    if (const auto &run = context.pictureStages().tools)
        run(ToolsPass{out, tools, 0, seconds, 1, 0, 0, 0});
    return out;
}

bool nearPoint(QPointF a, QPointF b, double tolerance)
{
    // Each axis is compared on its own and strictly, so a tolerance of 0 fails even for equal
    // points.
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

bool rectsEqual(const QRectF &a, const QRectF &b)
{
    // qFuzzyCompare works relative to the size of the numbers: 0 equals 0, but not a tiny rounding
    // rest beside it.
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width())
        && qFuzzyCompare(a.height(), b.height());
}

double pictureDistance(const QImage &a, const QImage &b)
{
    // A missing picture counts as very far away, so it cannot pass for a match.
    // meanColourDifference gives 0 in that case.
    if (a.isNull() || b.isNull())
        return 1e9;
    // Both pictures are brought to 64 by 36, so different sizes can be compared and fine noise is
    // averaged out. The sum is then divided by 64 x 36 x 3 = 6912 channel values, which gives 0 to
    // 255.
    const auto small = [](const QImage &p) {
        return p.convertToFormat(QImage::Format_RGB32)
            .scaled(kDistanceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage sa = small(a);
    const QImage sb = small(b);
    double sum = 0;
    sample(sa, sa.rect(), 1, [&](QRgb p, int x, int y) {
        const QRgb q = word(sb, x, y);
        sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    });
    return sum / (kDistanceSize.width() * kDistanceSize.height() * 3);
}

// ---- comparisons ----

bool effectListsEqual(const QList<FxEffect> &a, const QList<FxEffect> &b)
{
    return a == b;
}

bool flexWarpsEqual(const FlexWarp &a, const FlexWarp &b)
{
    // The number of shapes is compared first, because the loop below reads both lists by the same
    // index. The box is compared with a rounding allowance, the switches and counts exactly.
    if (a.on != b.on || a.cols != b.cols || a.rows != b.rows || a.cage != b.cage || a.smooth != b.smooth
        || a.soft != b.soft || !rectsEqual(a.box, b.box) || a.lattice.shapes.size() != b.lattice.shapes.size())
        return false;
    for (qsizetype i = 0; i < a.lattice.shapes.size(); ++i) {
        const ShapeKey &ka = a.lattice.shapes.at(i);
        const ShapeKey &kb = b.lattice.shapes.at(i);
        if (ka.frame != kb.frame || ka.ease != kb.ease || !pointListsEqual(ka.points, kb.points)
            || !pointListsEqual(ka.handles, kb.handles))
            return false;
    }
    return true;
}

bool toolListsEqual(const QList<FxTool> &a, const QList<FxTool> &b)
{
    return a == b;
}

bool toolValuesEqual(const std::array<double, 6> &a, const std::array<double, 6> &b)
{
    return a == b;
}

// ---- readers of the open project ----

const Project &windowProject(const EditorWindow &window)
{
    return window.undoArea()->project();
}

// Returns a copy, so a value taken before an edit can be compared with one taken after it.
Animation clipAnimation(const Project &project, int clipId)
{
    const Clip *clip = clipIn(project, clipId);
    return clip ? *clip->fx : Animation();
}

Param clipParam(const Project &project, int clipId, int paramId)
{
    const Clip *clip = clipIn(project, clipId);
    return clip ? clip->fx->param(paramId) : Param();
}

QList<Keyframe> clipKeys(const Project &project, int clipId, int paramId)
{
    return clipParam(project, clipId, paramId).keys;
}

Mask lastMaskOf(const Project &project, int clipId)
{
    const Clip *clip = clipIn(project, clipId);
    // A missing clip and a clip without masks both give a default mask, so the caller cannot tell
    // them apart.
    return clip && !clip->fx->masks.isEmpty() ? clip->fx->masks.last() : Mask();
}

QList<Clip> clipsOfKind(const Project &project, const QString &kind)
{
    QList<Clip> found;
    for (const Clip &clip : project.clips) {
        const Media *media = project.mediaById(clip.media);
        // A clip whose media is not found is passed over. The list holds copies of the clips, in
        // the project's order.
        if (media && media->generator == kind)
            found.append(clip);
    }
    return found;
}

QList<int> clipIdsOfKind(const Project &project, const QString &kind)
{
    QList<int> ids;
    for (const Clip &clip : clipsOfKind(project, kind))
        ids.append(clip.id);
    return ids;
}

int gapsIn(const Project &project)
{
    // closeGaps changes the project it is called on, so it counts on a copy and the window's
    // project keeps its gaps.
    Project copy = project;
    return copy.closeGaps();
}

double cameraValueAt(const Project &project, int paramId, qint64 frame)
{
    // Switched-off cameras are left out. Without a camera the result is 0, which looks the same as
    // a parameter that is 0 there.
    const Clip *camera = cameraClipAt(project, frame, false);
    return camera ? camera->fx->param(paramId).valueAt(camera->sourceFrameAt(double(frame))) : 0.0;
}

QPointF flexPointOnScreen(const MonitorPanel *program, int index)
{
    if (!program || !program->flexEditor() || !program->view())
        return {};
    return program->flexEditor()->pointOnView(index, program->view()->pictureRect());
}

bool allStripFramesShown(const FrameStrip *strip)
{
    if (!strip)
        return false;
    const QList<qint64> frames = strip->framesShown();
    // A strip that lists no frames passes, while a missing strip does not.
    return std::all_of(frames.cbegin(), frames.cend(), [strip](qint64 f) { return strip->hasPicture(f); });
}

EncodeSettings dialogExportSettings(const RenderDialog &dialog)
{
    return dialog.makeJob();
}

ColourNodesPanel *colourNodesPanel(const EditorWindow &window)
{
    return window.panels()->colourNodes();
}

EffectControls *effectControls(const EditorWindow &window)
{
    return window.panels()->effectControls();
}

ThreeDPanel *threeDPanel(const EditorWindow &window)
{
    return window.panels()->threeD();
}

MixerPage *mixerPage(const EditorWindow &window)
{
    return window.pages()->mixerPageWindow();
}

bool threeDOn(const EditorWindow &window)
{
    return window.pages()->threeDOn();
}

bool libraryPageOpen(const EditorWindow &window)
{
    return window.layoutsArea()->libraryPageOpen();
}

// ---- changes through the window ----

void commitProject(EditorWindow &window, const Project &project, const QString &what)
{
    window.undoArea()->commitMerged(project, what, QString());
}

void runTimelineCommand(EditorWindow &window, const QString &id)
{
    window.timelineCommandsArea()->run(id);
}

// ---- readers of the catalogues ----

int programsOf(const MarketplaceWindow &market, const QString &id)
{
    // The result is a set of bits, one for each program, and 0 when no entry has this id.
    for (const CatalogueEntry &entry : market.entries())
        if (entry.id == id)
            return catalogueEntryPrograms(entry);
    return 0;
}

int countForPrograms(const MarketplaceWindow &market, int program)
{
    const QList<CatalogueEntry> &entries = market.entries();
    // An entry counts when it shares any bit with the program asked for, so one with bits 1 and 2
    // counts for both. Entries that have a folder are left out.
    return int(std::count_if(entries.cbegin(), entries.cend(), [program](const CatalogueEntry &e) {
        return e.folder.isEmpty() && (catalogueEntryPrograms(e) & program) != 0;
    }));
}

bool packsInCollections(const QList<CatalogueEntry> &entries)
{
    // Only ids starting with "jorv-" are held to the built-in collections. Any other entry passes,
    // and so does an empty list.
    return std::all_of(entries.cbegin(), entries.cend(), [](const CatalogueEntry &e) {
        return !e.id.startsWith(QLatin1String("jorv-")) || builtInCollections().contains(e.collection);
    });
}

int countInCollection(const QList<CatalogueEntry> &entries)
{
    const QString &first = builtInCollections().first();
    return int(std::count_if(entries.cbegin(), entries.cend(),
                             [&first](const CatalogueEntry &e) { return e.collection == first; }));
}

// Takes no kind from the caller: it counts the "portal" transitions.
int countTransitionsOfKind(const QList<TransitionEntry> &entries)
{
    return int(std::count_if(entries.cbegin(), entries.cend(),
                             [](const TransitionEntry &e) { return e.transition.kind == QLatin1String("portal"); }));
}

int countTransitionsNamed(const QList<TransitionEntry> &entries, const QString &name)
{
    return int(
        std::count_if(entries.cbegin(), entries.cend(), [&name](const TransitionEntry &e) { return e.name == name; }));
}

int countCameraPresets(const QList<Preset> &presets)
{
    return int(std::count_if(presets.cbegin(), presets.cend(),
                             [](const Preset &p) { return p.category == kCameraPresetCategory; }));
}

int countMakerKeys(const QStringList &keys)
{
    return int(std::count_if(keys.cbegin(), keys.cend(),
                             [](const QString &k) { return k.startsWith(QLatin1String("jorv:")); }));
}

bool onlyTransitionKeys(const QStringList &keys)
{
    // An empty list passes too, so a caller that expects keys has to check for them separately.
    return std::all_of(keys.cbegin(), keys.cend(), [](const QString &k) {
        return k == QLatin1String("transition") || k.startsWith(QLatin1String("tgroup:"));
    });
}

bool hasObjectNamed(const QList<QObject *> &objects, const QString &name)
{
    return std::any_of(objects.cbegin(), objects.cend(),
                       [&name](const QObject *o) { return o && o->objectName() == name; });
}

bool hasMotionLayer(const QList<DesignLayer> &layers)
{
    return std::any_of(layers.cbegin(), layers.cend(),
                       [](const DesignLayer &l) { return l.kind == QLatin1String("motion"); });
}

// ---- timed looks into modal windows ----

void watchSettingsWindow(EditorWindow &window, SettingsWatch &result, int guardMs)
{
    const QPointer<ModalGuard> guard = startModalGuard(window, result.missed, guardMs);
    // A zero timer fires in the next event loop that runs, which is the modal window's own once
    // the command has opened it. Call this before that command, and keep the result alive until
    // the look is over.
    QTimer::singleShot(0, &window, [&window, &result, guard] {
        QDialog *settings = window.openSettingsWindow();
        result.shown = settings && settings->isVisible();
        // Returning here leaves the guard running, so it can still reject a dialog that would
        // block the run.
        if (!settings)
            return;
        stopModalGuard(guard);
        if (auto *pages = childOf<QListWidget>(settings, QStringLiteral("settingsPages")))
            for (int i = 0; i < pages->count(); ++i)
                result.pages.append(pages->item(i)->data(Qt::UserRole).toString());
        if (auto *frames = childOf<QCheckBox>(settings, QStringLiteral("settingsFrames"))) {
            result.boxFound = true;
            frames->click();
            processEvents(1);
            const FrameStrip *strip = childOf<FrameStrip>(&window);
            // Compares the strip with the box's new state and not with a fixed one, so the check
            // holds whether the setting started on or off.
            result.stripFollowsBox = strip && strip->isVisible() == frames->isChecked();
            // The second click puts the setting back to what it was.
            frames->click();
        }
        // Ends the modal loop, so the command that opened the window returns to its caller.
        settings->reject();
    });
}

void watchToolsPage(EditorWindow &window, ToolsWatch &result, int guardMs)
{
    const QPointer<ModalGuard> guard = startModalGuard(window, result.missed, guardMs);
    QTimer::singleShot(0, &window, [&window, &result, guard] {
        ToolsPage *page = childOf<ToolsPage>(&window);
        // The page may be a window of its own and not a child of the main window. The active modal
        // widget is then tried.
        if (!page)
            page = qobject_cast<ToolsPage *>(QApplication::activeModalWidget());
        if (!page)
            return;
        stopModalGuard(guard);
        result.found = true;
        // The group list opens with its "every tool" row.
        if (const auto *groups = childOf<QListWidget>(page, QStringLiteral("toolsGroups")))
            result.groups = std::max(groups->count() - 1, 0);
        // The totals are read before the search narrows the list. The matches are read after it.
        result.tools = page->toolCount();
        result.linked = page->availableToolCount();
        // Translated in the page's own context, so the search word is the tool's name in the
        // language shown.
        const QString glow = ToolsPage::tr("Glow");
        page->setSearch(glow);
        result.matches = page->shownToolCount();
        result.clicked = page->clickTool(glow);
        // A search that found nothing to click must not leave the batch run waiting.
        if (page->isVisible())
            page->reject();
    });
}

void captureGuideRequest(FeatureList *list, QString &section)
{
    // The text is written through a reference on each request, so it must live as long as the list
    // or its connection. A later request replaces an earlier one.
    if (list)
        QObject::connect(list, &FeatureList::guideRequested, list, [&section](const QString &s) { section = s; });
}

} // namespace editor
