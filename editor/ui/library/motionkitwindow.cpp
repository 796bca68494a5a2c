/*
 * Runs a dialog that changes the clips selected on the timeline: movements, curves, anchor,
 * layout, colours, layers, labels and the shape of the frame. It keeps no project of its own. An
 * action fetches the current project through the hooks, edits a copy and hands that to the commit
 * hook, which may refuse it; the result goes to the message line. Most clip edits share
 * forEachSelected. One timer moves a common phase through the visible tiles and refreshes the
 * selection line. Page, movement settings, spacing and own colours are kept in the settings file.
 */
#include "editor/ui/library/motionkitwindow.h"

#include "common/look.h"
#include "editor/graphics/motion/cliplabels.h"
#include "editor/graphics/motion/motionkitlayout.h"
#include "editor/render/placement.h"
#include "editor/ui/library/graphickinds.h"
#include "editor/ui/library/motionkittile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace editor {

namespace {

const QColor kBrass(245, 166, 35);
// Overlay kinds as stored in a clip's overlay field. They have to agree with the overlay
// catalogue, which addLayer asks for a name by the same numbers.
constexpr int kSolid = 24;
constexpr int kGradient = 25;
constexpr int kNull = 26;
// Added to a message only after the change has gone through.
const QString kDone = QStringLiteral(" \u2714");

// A clip whose media cannot be found counts as no overlay.
bool isOverlay(const Project &project, const Clip &clip)
{
    const Media *m = project.mediaById(clip.media);
    return m && m->generator == QLatin1String("overlay");
}

bool isNull(const Project &project, const Clip &clip)
{
    // The kind number means a null only on overlay clips; the same field holds other catalogues'
    // numbers on broadcast and motion clips, hence the generator test first.
    return isOverlay(project, clip) && clip.fx->overlay == kNull;
}

// Track kind 0 is video; a clip whose track is not found is refused.
bool onVideoTrack(const Project &project, const Clip &clip)
{
    const Track *t = project.track(clip.track);
    return t && t->kind == 0;
}

bool hasPicture(const Project &project, const Clip &clip)
{
    const Media *m = project.mediaById(clip.media);
    return m && m->hasVideo;
}

qint64 frameInClip(const Clip &c, qint64 frame)
{
    // Brings a playhead outside the clip to its nearest frame: for a clip at 100 with 50 frames,
    // 400 becomes 149 and 20 becomes 100. The inner max keeps the upper bound from falling below
    // the start when the length is 0, which clamp does not allow.
    return std::clamp<qint64>(frame, c.start, std::max(c.start, c.start + c.length - 1));
}

QString colourStyle(const QColor &a, const QColor &b)
{
    // An invalid second colour means a plain fill; a valid one gives a diagonal gradient.
    if (!b.isValid())
        return a.name();
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2)").arg(a.name(), b.name());
}

QToolButton *colourButton(const QColor &a, const QColor &b, const QString &tip)
{
    auto *button = new QToolButton;
    button->setFixedSize(26, 26);
    button->setToolTip(tip);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid #3a3c44; border-radius: "
                                         "4px; }QToolButton:hover { border: 2px solid %2; }")
                              .arg(colourStyle(a, b), kBrass.name()));
    return button;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text.toUpper());
    label->setFont(uiFont(11, 700, 1.2));
    label->setStyleSheet(QStringLiteral("color: %1; padding-top: 6px;").arg(LookColors::muted.name()));
    return label;
}

QLabel *hint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    return label;
}

// A scrolling grid of tiles, five to a row.
QScrollArea *tileGrid(const QList<KitTile *> &tiles)
{
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Tile 7 lands in row 1, column 2. The grid takes the tiles over as children of the inner
    // widget, which the scroll area then owns.
    for (int i = 0; i < tiles.size(); ++i)
        grid->addWidget(tiles.at(i), i / 5, i % 5);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    return scroll;
}

// Gives the pages the same margins, so the page builders set their own to zero.
QWidget *wrapped(QWidget *page)
{
    auto *wrapper = new QWidget;
    auto *v = new QVBoxLayout(wrapper);
    v->setContentsMargins(16, 10, 16, 10);
    v->addWidget(page);
    return wrapper;
}

// Maps the middle of the source picture through the clip's transform at that frame. The result is
// in project pixels, and there is none when the source has no size or the transform cannot be
// made.
std::optional<QPointF> pictureCentre(const Project &project, const Clip &clip, qint64 frame)
{
    const QSizeF size = clipSourceSize(project, clip);
    if (size.isEmpty())
        return std::nullopt;
    QTransform t;
    if (!clipTransform(project, clip, double(frame), size, 1.0, t))
        return std::nullopt;
    return t.map(QPointF(size.width() / 2, size.height() / 2));
}

// Moves the plain value and the keyframes by the same amount, so an animation keeps its shape and
// only its level changes.
void shiftParam(Param &p, double delta)
{
    p.value += delta;
    for (Keyframe &k : p.keys)
        k.value += delta;
}

// The three generators whose clips are given the overlay colours by applyColour.
bool takesColour(const Project &project, const Clip &clip)
{
    const Media *m = project.mediaById(clip.media);
    return m
        && (m->generator == QLatin1String("overlay") || m->generator == QLatin1String("broadcast")
            || m->generator == QLatin1String("motion"));
}

// Puts the curve on the picture parameters only and returns how many keyframes it wrote, which
// applyCurve uses to tell whether the clip changed.
int curveToClip(Clip &clip, const KitCurve &curve)
{
    int changed = 0;
    for (int id = 0; id < ParamCount; ++id) {
        if (!paramInfo(id).picture)
            continue;
        QList<Keyframe> &keys = clip.fx->params[id].keys;
        // A keyframe's ease shapes the way to the next one, so the last is left alone: three
        // keyframes give two changes, one or none give zero.
        for (int k = 0; k + 1 < keys.size(); ++k) {
            keys[k].ease = curve.ease;
            keys[k].x1 = curve.x1;
            keys[k].y1 = curve.y1;
            keys[k].x2 = curve.x2;
            keys[k].y2 = curve.y2;
            ++changed;
        }
    }
    return changed;
}

// Looks through the parameters in id order and takes the first keyframe of the first picture
// parameter that has at least two. A single keyframe has no way to travel and is passed over.
std::optional<KitCurve> firstCurve(const Clip &clip)
{
    for (int id = 0; id < ParamCount; ++id) {
        const Param &p = clip.fx->param(id);
        if (paramInfo(id).picture && p.keys.size() >= 2) {
            const Keyframe &k = p.keys.first();
            return KitCurve{k.ease, k.x1, k.y1, k.x2, k.y2};
        }
    }
    return std::nullopt;
}

void centreClip(Clip &clip, const Project &project, qint64 frame)
{
    const std::optional<QPointF> c = pictureCentre(project, clip, frame);
    if (!c)
        return;
    // Shifts by the distance still missing at this frame. In a 1920 by 1080 frame a picture
    // centred at 860, 600 moves by +100 and -60, and its position keyframes move along.
    shiftParam(clip.fx->params[PosX], project.size.width() / 2.0 - c->x());
    shiftParam(clip.fx->params[PosY], project.size.height() / 2.0 - c->y());
}

void fitClip(Clip &clip, const Project &project, qint64 frame, bool fill)
{
    const QSizeF size = clipSourceSize(project, clip);
    if (size.isEmpty())
        return;
    const double W = project.size.width(), H = project.size.height();
    const double rx = W / size.width(), ry = H / size.height();
    // Scale is in percent. A 1920 by 1080 picture in a 1080 by 1920 frame has ratios 0.5625 and
    // 1.778: fitting takes the smaller, 56.25, and filling the larger, about 177.8.
    const double s = 100 * (fill ? std::max(rx, ry) : std::min(rx, ry));
    Param &scale = clip.fx->params[Scale];
    if (scale.keys.isEmpty()) {
        scale.value = s;
        return;
    }
    // An animated scale is multiplied as a whole so that it hits the target at this frame. With 50
    // here and a target of 100 the factor is 2, and a keyframe of 80 becomes 160. Keyframes are
    // read in source frames, hence the conversion.
    const double v = scale.valueAt(clip.sourceFrameAt(double(frame)));
    // Keeps the division below away from a scale of almost zero.
    if (std::abs(v) > 1e-6) {
        const double k = s / v;
        scale.value *= k;
        for (Keyframe &key : scale.keys)
            key.value *= k;
    } else {
        scale.value = s;
    }
}

// Moves the anchor and then makes up for it in the position, so that the picture's centre stays
// where it was at this frame.
void anchorClip(Clip &clip, const Project &project, qint64 frame, int column, int row)
{
    const QSizeF size = clipSourceSize(project, clip);
    // Has to be measured before the anchor changes; it is the place the picture is brought back
    // to.
    const std::optional<QPointF> before = pictureCentre(project, clip, frame);
    const double sf = clip.sourceFrameAt(double(frame));
    column = std::clamp(column, 0, 2);
    row = std::clamp(row, 0, 2);
    // A constant parameter is simply set. An animated one is shifted as a whole so that it meets
    // the target at this frame, and its movement is kept.
    const auto place = [sf](Param &p, double target) {
        if (p.keys.isEmpty())
            p.value = target;
        else
            shiftParam(p, target - p.valueAt(sf));
    };
    // Anchor offsets count from the middle of the picture: for a width of 400 the columns 0, 1 and
    // 2 give -200, 0 and 200.
    place(clip.fx->params[AnchorX], size.width() * (column - 1) * 0.5);
    place(clip.fx->params[AnchorY], size.height() * (row - 1) * 0.5);
    // Measured again with the new anchor in place; the difference between the two centres is the
    // jump to undo.
    const std::optional<QPointF> after = pictureCentre(project, clip, frame);
    if (before && after) {
        shiftParam(clip.fx->params[PosX], before->x() - after->x());
        shiftParam(clip.fx->params[PosY], before->y() - after->y());
    }
}

// True when the null hangs on the clip, directly or through others.
bool nullHangsOn(const Project &project, int32_t nullId, int32_t clipId)
{
    // Remembers the clips already visited, so the walk ends even if the parents form a loop.
    QSet<int32_t> seen;
    const Clip *at = project.clip(nullId);
    while (at && at->parent != 0 && !seen.contains(at->id)) {
        seen.insert(at->id);
        // With null 5 hung on 3 and 3 hung on 2, asking about 2 or 3 gives true and asking about 9
        // gives false.
        if (at->parent == clipId)
            return true;
        at = project.clip(at->parent);
    }
    return false;
}

struct Shape
{
    int a, b;
    const char *name;
};

// buildFramePage walks exactly six entries, so a longer or shorter list needs its loop changed
// too. The names are only marked here and translated when the buttons are made.
const Shape kShapes[] = {
    {16, 9, QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Wide")},
    {9, 16, QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Vertical: stories, shorts, reels")},
    {1, 1, QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Square")},
    {4, 5, QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Portrait: feed posts")},
    {4, 3, QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Classic TV")},
    {21, 9, QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Cinema")},
};

} // namespace

MotionKitWindow::MotionKitWindow(Hooks hooks, QWidget *parent)
    : QDialog(parent),
      m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("motionKit"));
    setWindowTitle(tr("JORV Motion Kit"));
    // Closing the window deletes it, so a plain pointer kept elsewhere is no longer valid
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(780, 560);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    auto *split = new QHBoxLayout;
    split->setSpacing(0);

    m_pageList = new QListWidget;
    m_pageList->setObjectName(QStringLiteral("motionKitPages"));
    m_pageList->setFixedWidth(206);
    m_pageList->setFrameShape(QFrame::NoFrame);
    m_pageList->setFont(uiFont(13, 600));
    m_pageList->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; padding-top: 8px; }QListWidget::item { padding: 9px 12px; "
                       "border-left: 3px solid transparent; color: %2; }QListWidget::item:selected { background: %3; "
                       "border-left: 3px solid %4; color: %5; }")
            .arg(LookColors::deep.name(), LookColors::muted.name(), LookColors::raised.name(), kBrass.name(),
                 LookColors::text.name()));
    m_pages = new QStackedWidget;

    // The order is the page number, which is also what the settings file stores, so a page put in
    // the middle would make a saved number open another page. The restore below limits the number
    // to 0 to 6 and must follow the length of this list.
    const std::pair<const char *, QWidget *(MotionKitWindow::*)()> pages[] = {
        {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Move"), &MotionKitWindow::buildMovePage},
        {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Curves"), &MotionKitWindow::buildCurvesPage},
        {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Anchor and layout"), &MotionKitWindow::buildLayoutPage},
        {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Colours"), &MotionKitWindow::buildColoursPage},
        {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Layers"), &MotionKitWindow::buildLayersPage},
        {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Labels"), &MotionKitWindow::buildLabelsPage},
        {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Frame"), &MotionKitWindow::buildFramePage},
    };
    for (const auto &[name, build] : pages) {
        // List row and page are added together, so both have the same index and the row can drive
        // the stack directly.
        m_pageList->addItem(tr(name));
        m_pages->addWidget(wrapped((this->*build)()));
    }
    connect(m_pageList, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
    split->addWidget(m_pageList);
    split->addWidget(m_pages, 1);
    main->addLayout(split, 1);

    auto *status = new QWidget;
    status->setStyleSheet(QStringLiteral("background: %1;").arg(LookColors::panel.name()));
    auto *sh = new QHBoxLayout(status);
    sh->setContentsMargins(12, 6, 12, 6);
    m_selectionLine = new QLabel;
    m_selectionLine->setObjectName(QStringLiteral("motionKitSelection"));
    m_selectionLine->setFont(uiFont(12, 600));
    m_messageLine = new QLabel;
    m_messageLine->setObjectName(QStringLiteral("motionKitMessage"));
    m_messageLine->setStyleSheet(QStringLiteral("color: %1;").arg(kBrass.name()));
    sh->addWidget(m_selectionLine);
    sh->addStretch();
    sh->addWidget(m_messageLine);
    main->addWidget(status);

    m_timer = new QTimer(this);
    // About thirty ticks a second.
    m_timer->setInterval(33);
    connect(m_timer, &QTimer::timeout, this, &MotionKitWindow::previewTick);
    m_timer->start();

    {
        QSettings s(m_hooks.settingsFile, QSettings::IniFormat);
        // Restored after the stack is connected, so the page follows, and before the saving
        // connection below, so restoring does not write the number back.
        m_pageList->setCurrentRow(std::clamp(s.value(QStringLiteral("motionKit/page"), 0).toInt(), 0, 6));
    }
    connect(m_pageList, &QListWidget::currentRowChanged, this, [this](int row) {
        QSettings s(m_hooks.settingsFile, QSettings::IniFormat);
        s.setValue(QStringLiteral("motionKit/page"), row);
    });
    // The widgets now exist; this fills the value labels and gives the movement tiles their first
    // preview.
    refreshMoveSettings();
    updateSelection();
}

MotionKitWindow::~MotionKitWindow() = default;

void MotionKitWindow::setPage(int index)
{
    // An index outside the pages goes to the nearest one, so -1 opens the first.
    m_pageList->setCurrentRow(std::clamp(index, 0, pageCount() - 1));
}

int MotionKitWindow::pageCount() const
{
    return m_pages->count();
}

int MotionKitWindow::page() const
{
    return m_pages->currentIndex();
}

void MotionKitWindow::report(const QString &message)
{
    // Kept apart from the label because applyCurve reads the last message back.
    m_lastMessage = message;
    m_messageLine->setText(message);
}

// Offers the changed project to the editor under the given text and returns true only when the
// hook accepts it. The text serves as the success message as well. A missing hook counts as a
// refusal.
bool MotionKitWindow::commit(const Project &project, const QString &what)
{
    QString why;
    if (m_hooks.commit && m_hooks.commit(project, what, &why)) {
        report(what + kDone);
        return true;
    }
    // The editor's own refusal, never a success it did not grant.
    report(why.isEmpty() ? tr("The editor did not take the change") : why);
    return false;
}

// Gives the selected ids that still exist in this project, by start and then by id. A set has no
// order of its own, so without the sort the first selected clip could differ from call to call.
QList<int> MotionKitWindow::selectedIds(const Project &project) const
{
    QList<int> ids;
    if (m_hooks.selection)
        for (int32_t id : m_hooks.selection())
            if (project.clip(id))
                ids.append(id);
    std::sort(ids.begin(), ids.end(), [&project](int a, int b) {
        // The lookups need no test, because ids without a clip were left out above.
        const int64_t sa = project.clip(a)->start, sb = project.clip(b)->start;
        return sa != sb ? sa < sb : a < b;
    });
    return ids;
}

// Runs the change on a copy of each selected clip and commits once for the whole selection. The
// callback returns whether it altered its clip. Its second argument is the project as it was
// before, so what it reads does not depend on clips handled earlier.
bool MotionKitWindow::forEachSelected(const QString &what, const std::function<bool(Clip &, const Project &)> &change)
{
    const Project project = m_hooks.project();
    const QList<int> ids = selectedIds(project);
    // An empty selection and a selection nobody changed get different messages; in neither case is
    // anything committed.
    if (ids.isEmpty()) {
        report(tr("Select a clip on the timeline first"));
        return false;
    }
    Project copy = project;
    int changed = 0;
    for (int id : ids)
        if (Clip *c = copy.clip(id))
            changed += change(*c, project) ? 1 : 0;
    if (changed == 0) {
        report(tr("Nothing to change on the selected clips"));
        return false;
    }
    return commit(copy, what);
}

void MotionKitWindow::writeSwatch()
{
    // Does nothing until the Colours page has made the swatch.
    if (m_swatch)
        m_swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 4px;")
                                    .arg(colourStyle(m_colour, m_second), LookColors::line.name()));
}

void MotionKitWindow::applyColour(const QColor &colour, const QColor &second)
{
    // The colour is remembered before the selection is looked at, so it serves the next layer even
    // when no selected clip takes it.
    m_colour = colour;
    m_second = second;
    writeSwatch();
    const Project project = m_hooks.project();
    const QList<int> ids = selectedIds(project);
    const bool any =
        std::any_of(ids.begin(), ids.end(), [&project](int id) { return takesColour(project, *project.clip(id)); });
    // Ends here with a message of its own; otherwise forEachSelected would report that there was
    // nothing to change although the colour was kept.
    if (!any) {
        report(tr("Colour chosen for the next layer"));
        return;
    }
    forEachSelected(tr("Motion Kit: colour"), [colour, second](Clip &c, const Project &p) {
        if (!takesColour(p, c))
            return false;
        c.fx->overlayColor = colour;
        // Written even when invalid, so a plain colour takes an earlier gradient off the clip.
        c.fx->overlayColor2 = second;
        return true;
    });
}

// Lets the editor make the layer and then colours it in a second commit. Returns the new clip's
// id, or 0 when no layer was made.
int MotionKitWindow::addLayer(int kind)
{
    const int id = m_hooks.addLayer ? m_hooks.addLayer(kind) : 0;
    if (id == 0)
        return 0;
    if (kind != kNull) {
        // Fetched only after the hook has run, since a project taken earlier would not hold the
        // new clip.
        Project project = m_hooks.project();
        if (Clip *c = project.clip(id)) {
            c->fx->overlayColor = m_colour;
            // A gradient without a second colour runs into a darker shade of the first: a factor
            // of 260 divides the brightness by 2.6, so 245 becomes about 94.
            if (kind == kGradient)
                c->fx->overlayColor2 = m_second.isValid() ? m_second : m_colour.darker(260);
            else
                c->fx->overlayColor2 = QColor();
            QString why;
            if (!m_hooks.commit || !m_hooks.commit(project, tr("Motion Kit: colour"), &why)) {
                report(why.isEmpty() ? tr("The editor did not take the change") : why);
                // The layer exists although its colour was refused, so its id is still returned.
                return id;
            }
        }
    }
    report(Overlays::name(kind) + kDone);
    return id;
}

void MotionKitWindow::applyCurve(const KitCurve &curve)
{
    forEachSelected(tr("Motion Kit: curve"), [curve](Clip &c, const Project &) { return curveToClip(c, curve) > 0; });
    // Replaces the general message with one that tells the user what to do. The comparison works
    // on the translated text, so the wording here and in forEachSelected must stay the same.
    if (m_lastMessage == tr("Nothing to change on the selected clips"))
        report(tr("The selected clips have no keyframes yet: give them a movement first"));
}

void MotionKitWindow::copyCurve()
{
    const Project project = m_hooks.project();
    // Takes the curve from the earliest selected clip that has one; clips without keyframes are
    // skipped.
    for (int id : selectedIds(project)) {
        if (const std::optional<KitCurve> c = firstCurve(*project.clip(id))) {
            m_copied = *c;
            m_curveCopied = true;
            // Only a Bezier curve goes onto the user's own tile; other eases are kept for pasting
            // without changing it.
            if (c->ease == EaseBezier && m_ownTile) {
                m_ownTile->setCurve(*c);
                m_ownTile->update();
            }
            report(tr("Curve copied"));
            return;
        }
    }
    report(tr("The selected clips have no keyframes yet: give them a movement first"));
}

void MotionKitWindow::pasteCurve()
{
    // A flag of its own is needed because the stored curve has a default value even before the
    // first copy.
    if (m_curveCopied)
        applyCurve(m_copied);
    else
        report(tr("Copy a curve first"));
}

void MotionKitWindow::centre()
{
    // Without a playhead hook frame 0 is used. frameInClip then brings the frame into each clip,
    // so a clip away from the playhead is measured at its nearer end.
    const qint64 playhead = m_hooks.playhead ? m_hooks.playhead() : 0;
    forEachSelected(tr("Motion Kit: centre"), [playhead](Clip &c, const Project &p) {
        // Clips without a picture, such as sound, do not count as changed.
        if (!hasPicture(p, c))
            return false;
        centreClip(c, p, frameInClip(c, playhead));
        return true;
    });
}

void MotionKitWindow::fit(bool fill)
{
    const qint64 playhead = m_hooks.playhead ? m_hooks.playhead() : 0;
    forEachSelected(fill ? tr("Motion Kit: fill the frame") : tr("Motion Kit: fit the frame"),
                    [playhead, fill](Clip &c, const Project &p) {
                        if (!hasPicture(p, c))
                            return false;
                        // The clip is measured at a frame of its own, which matters when its scale
                        // is animated.
                        fitClip(c, p, frameInClip(c, playhead), fill);
                        return true;
                    });
}

// Column and row run from 0 to 2, from the top left; 1, 1 is the middle of the picture.
void MotionKitWindow::setAnchor(int column, int row)
{
    const qint64 playhead = m_hooks.playhead ? m_hooks.playhead() : 0;
    forEachSelected(tr("Motion Kit: anchor"), [playhead, column, row](Clip &c, const Project &p) {
        if (!hasPicture(p, c))
            return false;
        anchorClip(c, p, frameInClip(c, playhead), column, row);
        return true;
    });
}

void MotionKitWindow::hangOnNull()
{
    const Project project = m_hooks.project();
    int32_t nullId = 0;
    // With several nulls selected the last one by start and id is used, and the others are hung on
    // it like ordinary layers.
    for (int id : selectedIds(project))
        if (isNull(project, *project.clip(id)))
            nullId = id;
    if (!nullId) {
        report(tr("Select a null together with the layers"));
        return;
    }
    forEachSelected(tr("Motion Kit: hang on the null"), [nullId](Clip &c, const Project &p) {
        // The null cannot hang on itself, and clips off the video tracks are left out.
        if (c.id == nullId || !onVideoTrack(p, c))
            return false;
        // Hanging a clip the null already hangs on would close a loop.
        if (nullHangsOn(p, nullId, c.id))
            return false;
        c.parent = nullId;
        return true;
    });
}

void MotionKitWindow::letGo()
{
    forEachSelected(tr("Motion Kit: let go of the null"), [](Clip &c, const Project &) {
        // Looks at the parent alone, so a clip hung on something other than a null is released as
        // well.
        if (c.parent == 0)
            return false;
        c.parent = 0;
        return true;
    });
}

void MotionKitWindow::setLabel(int n)
{
    // Label 0 means none and has a text without a name after it.
    const QString what = n == 0 ? QCoreApplication::translate("editor::MotionKit", "No label")
                                : tr("Label") + QStringLiteral(": ") + labelName(n);
    forEachSelected(what, [n](Clip &c, const Project &) {
        // A clip that has the label already does not count, so choosing the same label again
        // commits nothing.
        if (c.label == n)
            return false;
        c.label = n;
        return true;
    });
}

void MotionKitWindow::selectLabel(int n)
{
    const Project project = m_hooks.project();
    // Collected from the whole project, not from the current selection. When no clip has the
    // label, an empty set goes to the hook.
    QSet<int32_t> ids;
    for (const Clip &c : std::as_const(project.clips))
        if (c.label == n)
            ids.insert(c.id);
    if (m_hooks.select)
        m_hooks.select(ids);
    report(tr("%n clip(s) selected", nullptr, int(ids.size())));
    // Brings the line up to date at once instead of waiting for the timer.
    updateSelection();
}

void MotionKitWindow::updateSelection()
{
    // Counts only ids that still have a clip, so a deleted clip drops out of the number.
    const int k = int(selectedIds(m_hooks.project()).size());
    m_selectionLine->setText(k > 0 ? tr("%n clip(s) selected", nullptr, k)
                                   : tr("Select clips on the timeline: the kit works on them"));
}

QString MotionKitWindow::selectionText() const
{
    return m_selectionLine->text();
}

// Changes the size of the project and not a clip, so it commits directly instead of going through
// forEachSelected.
void MotionKitWindow::setFrameShape(int a, int b)
{
    Project project = m_hooks.project();
    const QSize now = project.size;
    const QSize next = MotionKit::frameShapeSize(now, a, b);
    // An unchanged size is reported and not committed, so no empty step is made.
    if (next == now) {
        report(tr("The frame has this shape already"));
        return;
    }
    project.size = next;
    const QString what = tr("Frame") + QStringLiteral(" %1:%2").arg(a).arg(b);
    QString why;
    if (!m_hooks.commit || !m_hooks.commit(project, what, &why)) {
        report(why.isEmpty() ? tr("The editor did not take the change") : why);
        return;
    }
    // Written only after the editor took the change, so a refusal leaves the old size on display.
    if (m_frameSize)
        m_frameSize->setText(tr("Now: %1 x %2").arg(next.width()).arg(next.height()));
    // The message gives the resulting size, while the editor was given the ratio as its text; this
    // is why the shared commit is not used.
    report(QStringLiteral("%1 x %2").arg(next.width()).arg(next.height()) + kDone);
}

MoveSettings MotionKitWindow::moveSettings() const
{
    MoveSettings s;
    // With no button checked the group returns -1, which counts as the first choice.
    if (m_when)
        s.when = std::max(0, m_when->checkedId());
    if (m_length)
        s.seconds = m_length->value() / 10.0;
    if (m_distance)
        s.distance = m_distance->value() / 100.0;
    if (m_bounce)
        s.bounce = m_bounce->isChecked();
    if (m_blur)
        s.blur = m_blur->isChecked();
    if (m_fade)
        s.fade = m_fade->isChecked();
    return s;
}

void MotionKitWindow::setMoveSettings(const MoveSettings &s)
{
    // Checking a button from code does not send idClicked, so no refresh starts here.
    if (QAbstractButton *b = m_when->button(std::clamp(s.when, 0, 2)))
        b->setChecked(true);
    // The sliders and boxes are silenced while they are set, so the refresh at the end runs once
    // and sees the complete settings.
    const QSignalBlocker l(m_length), d(m_distance);
    // A length of 0.63 seconds becomes 6 on the slider, and 5 seconds is held at the slider's
    // maximum.
    m_length->setValue(std::clamp(int(std::lround(s.seconds * 10)), m_length->minimum(), m_length->maximum()));
    m_distance->setValue(std::clamp(int(std::lround(s.distance * 100)), m_distance->minimum(), m_distance->maximum()));
    {
        const QSignalBlocker b1(m_bounce), b2(m_blur), b3(m_fade);
        m_bounce->setChecked(s.bounce);
        m_blur->setChecked(s.blur);
        m_fade->setChecked(s.fade);
    }
    refreshMoveSettings();
}

// The single place that follows a changed setting: it rewrites the value labels, gives the
// movement tiles new previews and saves the settings.
void MotionKitWindow::refreshMoveSettings()
{
    // The sliders are made after the check boxes and buttons, so a call before that has nothing to
    // show.
    if (!m_length || !m_distance)
        return;
    const MoveSettings s = moveSettings();
    m_lengthValue->setText(tr("%1 s").arg(s.seconds, 0, 'f', 1));
    m_distanceValue->setText(QStringLiteral("%1%").arg(m_distance->value()));
    const QList<MotionKit::Move> &moves = MotionKit::moves();
    // Tile and movement belong together by index, so the tiles must be added in the order of
    // MotionKit::moves().
    for (int i = 0; i < m_moveTiles.size() && i < moves.size(); ++i) {
        // Only the copy for the tile is shortened, to about 0.92 seconds for in and out together
        // and to 1.2 for a single part. The settings saved below keep the full length.
        MoveSettings copy = s;
        copy.move = QString::fromLatin1(moves.at(i).id);
        // Both parts and the rest must fit the tile's loop.
        copy.seconds = std::min(s.seconds, s.when == 2 ? 2.4 / 2.6 : 2.4 / 2.0);
        m_moveTiles.at(i)->previewMove(copy);
    }
    QSettings file(m_hooks.settingsFile, QSettings::IniFormat);
    file.setValue(QStringLiteral("motionKit/when"), s.when);
    file.setValue(QStringLiteral("motionKit/seconds"), s.seconds);
    file.setValue(QStringLiteral("motionKit/distance"), s.distance);
    file.setValue(QStringLiteral("motionKit/bounce"), s.bounce);
    file.setValue(QStringLiteral("motionKit/blur"), s.blur);
    file.setValue(QStringLiteral("motionKit/fade"), s.fade);
}

void MotionKitWindow::applyMove(const QString &id)
{
    MoveSettings s = moveSettings();
    s.move = id;
    forEachSelected(tr("Motion Kit") + QStringLiteral(": ") + MotionKit::moveName(id), [s](Clip &c, const Project &p) {
        // Movements go only on clips of video tracks; others in the selection are passed over.
        if (!onVideoTrack(p, c))
            return false;
        MotionKit::writeMove(s, c, p);
        return true;
    });
}

void MotionKitWindow::oneAfterAnother(int step)
{
    const Project project = m_hooks.project();
    const QList<int> ids = selectedIds(project);
    // Spacing needs a clip to follow another, so a single one is refused.
    if (ids.size() < 2) {
        report(tr("Select two clips or more"));
        return;
    }
    Project copy = project;
    // The clips have to be placed in relation to each other, so the whole list is handed over at
    // once instead of clip by clip. The page's spin box also allows negative steps.
    MotionKit::staggerClips(copy, ids, step);
    commit(copy, tr("Motion Kit: one after another"));
}

void MotionKitWindow::allAtPlayhead()
{
    const Project project = m_hooks.project();
    const QList<int> ids = selectedIds(project);
    if (ids.isEmpty()) {
        report(tr("Select a clip on the timeline first"));
        return;
    }
    // The same playhead is used for the whole selection, even if it moves on during playback.
    const qint64 p = m_hooks.playhead ? m_hooks.playhead() : 0;
    Project copy = project;
    // Each clip is moved on its own, because its distance is its own: with the playhead at 100, a
    // clip at 120 moves by -20 and one at 70 by +30. One that starts there already is left alone.
    for (int id : ids)
        if (const Clip *c = copy.clip(id); c && c->start != p)
            copy.moveClips({id}, p - c->start, id, 0);
    commit(copy, tr("Motion Kit: all at the playhead"));
}

void MotionKitWindow::previewTick()
{
    // The loop takes 84 ticks, which at 33 milliseconds is about 2.8 seconds.
    m_phase += 0.012;
    if (m_phase >= 1)
        m_phase = 0;
    const auto touch = [this](KitTile *t) {
        // Tiles on hidden pages are not repainted. They take the common phase at the next tick
        // after they appear, so the tiles stay in step.
        if (t && t->isVisible()) {
            t->setPhase(m_phase);
            t->update();
        }
    };
    for (KitTile *t : m_moveTiles)
        touch(t);
    for (KitTile *t : m_curveTiles)
        touch(t);
    touch(m_ownTile);
    // Every tenth tick, about three times a second, so that the line follows a selection changed
    // on the timeline while the window is open.
    if (++m_ticks % 10 == 0)
        updateSelection();
}

QWidget *MotionKitWindow::buildMovePage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading(tr("Movements")));
    v->addWidget(hint(tr("Click a movement: it goes on the selected clips as keyframes, with the settings below.")));
    for (const MotionKit::Move &m : MotionKit::moves()) {
        // Captured by value below, since the handler runs long after this loop has ended.
        const QString id = QString::fromLatin1(m.id);
        auto *tile = new KitTile(MotionKit::moveName(id));
        tile->setObjectName(QStringLiteral("move-") + id);
        connect(tile, &KitTile::clicked, this, [this, id] { applyMove(id); });
        m_moveTiles.append(tile);
    }
    v->addWidget(tileGrid(m_moveTiles), 1);
    v->addWidget(heading(tr("Settings")));

    auto *row = new QHBoxLayout;
    m_when = new QButtonGroup(this);
    m_when->setExclusive(true);
    // The position in this list is the button's id and becomes the setting's value: 0 in, 1 out, 2
    // both.
    const char *const whens[] = {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Comes in"),
                                 QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Goes out"),
                                 QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Comes in and goes out")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(tr(whens[i]));
        b->setObjectName(QStringLiteral("when-%1").arg(i));
        b->setCheckable(true);
        b->setChecked(i == 0);
        m_when->addButton(b, i);
        row->addWidget(b);
    }
    row->addSpacing(12);
    m_bounce = new QCheckBox(tr("Bounce"));
    m_blur = new QCheckBox(tr("Blur"));
    m_fade = new QCheckBox(tr("Fade"));
    m_fade->setChecked(true);
    for (QCheckBox *c : {m_bounce, m_blur, m_fade}) {
        row->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this] { refreshMoveSettings(); });
    }
    row->addStretch();
    v->addLayout(row);
    connect(m_when, &QButtonGroup::idClicked, this, [this] { refreshMoveSettings(); });

    // Makes a labelled slider row and hands the slider and its value label back through the two
    // pointers. The label stays empty until refreshMoveSettings fills it.
    const auto sliderRow = [v](const QString &name, int lo, int hi, int value, QSlider **slider, QLabel **label) {
        auto *r = new QHBoxLayout;
        auto *n = new QLabel(name);
        n->setFixedWidth(90);
        *slider = new QSlider(Qt::Horizontal);
        (*slider)->setRange(lo, hi);
        (*slider)->setValue(value);
        *label = new QLabel;
        (*label)->setFixedWidth(56);
        r->addWidget(n);
        r->addWidget(*slider, 1);
        r->addWidget(*label);
        v->addLayout(r);
    };
    // In tenths of a second, so from 0.2 to 3.0 with 0.6 to begin with; the distance below is in
    // percent.
    sliderRow(tr("Length"), 2, 30, 6, &m_length, &m_lengthValue);
    sliderRow(tr("Distance"), 25, 200, 100, &m_distance, &m_distanceValue);
    m_length->setObjectName(QStringLiteral("moveLength"));
    m_distance->setObjectName(QStringLiteral("moveDistance"));

    QSettings s(m_hooks.settingsFile, QSettings::IniFormat);
    // This key stands for the whole group: without it the values set above stay as the defaults.
    if (s.contains(QStringLiteral("motionKit/seconds"))) {
        const int when = s.value(QStringLiteral("motionKit/when")).toInt();
        const double seconds = s.value(QStringLiteral("motionKit/seconds")).toDouble();
        const double distance = s.value(QStringLiteral("motionKit/distance"), 1.0).toDouble();
        if (QAbstractButton *b = m_when->button(std::clamp(when, 0, 2)))
            b->setChecked(true);
        m_length->setValue(std::clamp(int(std::lround(seconds * 10)), 2, 30));
        m_distance->setValue(std::clamp(int(std::lround(distance * 100)), 25, 200));
        m_bounce->setChecked(s.value(QStringLiteral("motionKit/bounce"), false).toBool());
        m_blur->setChecked(s.value(QStringLiteral("motionKit/blur"), false).toBool());
        m_fade->setChecked(s.value(QStringLiteral("motionKit/fade"), true).toBool());
    }
    connect(m_length, &QSlider::valueChanged, this, [this] { refreshMoveSettings(); });
    connect(m_distance, &QSlider::valueChanged, this, [this] { refreshMoveSettings(); });
    return page;
}

QWidget *MotionKitWindow::buildCurvesPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading(tr("Curves")));
    v->addWidget(hint(tr("Click a curve: every keyframe of the selected clips travels along it to the next.")));
    for (const EasePreset &e : easePresets()) {
        auto *tile = new KitTile(QCoreApplication::translate("Ease", e.name));
        tile->setObjectName(QStringLiteral("curve-") + QString::fromLatin1(e.key));
        // Copied into the handler, so the tile's click applies the preset whatever the tile shows
        // later.
        const KitCurve curve{e.ease, e.x1, e.y1, e.x2, e.y2};
        tile->setShowsCurve(true);
        tile->setCurve(curve);
        connect(tile, &KitTile::clicked, this, [this, curve] { applyCurve(curve); });
        m_curveTiles.append(tile);
    }
    v->addWidget(tileGrid(m_curveTiles), 1);
    v->addWidget(heading(tr("Your own curve")));
    auto *row = new QHBoxLayout;
    m_ownTile = new KitTile(tr("Your own"));
    m_ownTile->setObjectName(QStringLiteral("curve-own"));
    m_ownTile->setShowsCurve(true);
    // The same 60 and 60 the two sliders below start with, so the tile and the sliders agree at
    // first.
    m_ownTile->setCurve(MotionKit::ownCurve(60, 60));
    row->addWidget(m_ownTile);
    auto *column = new QVBoxLayout;
    const auto easeRow = [column](const QString &name, QSlider **slider) {
        auto *r = new QHBoxLayout;
        auto *n = new QLabel(name);
        n->setFixedWidth(150);
        *slider = new QSlider(Qt::Horizontal);
        (*slider)->setRange(0, 100);
        (*slider)->setValue(60);
        r->addWidget(n);
        r->addWidget(*slider);
        column->addLayout(r);
    };
    easeRow(tr("Eases out of a keyframe"), &m_easeOut);
    easeRow(tr("Eases into the next"), &m_easeIn);
    m_easeOut->setObjectName(QStringLiteral("easeOut"));
    m_easeIn->setObjectName(QStringLiteral("easeIn"));
    // Reads the sliders when it is called, so one function serves both dragging and applying.
    const auto own = [this] { return MotionKit::ownCurve(m_easeOut->value(), m_easeIn->value()); };
    for (QSlider *s : {m_easeOut, m_easeIn}) {
        // Moving a slider only redraws the tile; the clips stay untouched until it is let go, so
        // one drag makes one change instead of one for each step.
        connect(s, &QSlider::valueChanged, this, [this, own] {
            m_ownTile->setCurve(own());
            m_ownTile->update();
        });
        // Sent when a dragged handle is released. Steps made with the keyboard do not send it;
        // those are applied by clicking the tile.
        connect(s, &QSlider::sliderReleased, this, [this, own] { applyCurve(own()); });
    }
    connect(m_ownTile, &KitTile::clicked, this, [this, own] { applyCurve(own()); });
    auto *buttons = new QHBoxLayout;
    auto *copy = new QPushButton(tr("Copy the curve"));
    copy->setToolTip(tr("The curve of the first selected clip's keyframes"));
    auto *paste = new QPushButton(tr("Paste the curve"));
    paste->setToolTip(tr("Onto every keyframe of the selected clips"));
    connect(copy, &QPushButton::clicked, this, &MotionKitWindow::copyCurve);
    connect(paste, &QPushButton::clicked, this, &MotionKitWindow::pasteCurve);
    buttons->addWidget(copy);
    buttons->addWidget(paste);
    buttons->addStretch();
    column->addLayout(buttons);
    row->addLayout(column, 1);
    v->addLayout(row);
    return page;
}

QWidget *MotionKitWindow::buildLayoutPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading(tr("Anchor")));
    v->addWidget(hint(tr("The point the picture turns and grows about. The picture stays where it is.")));
    auto *row = new QHBoxLayout;
    auto *pad = new QFrame;
    pad->setFixedSize(132, 92);
    pad->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 6px; }")
                           .arg(LookColors::deep.name(), LookColors::line.name()));
    auto *grid = new QGridLayout(pad);
    grid->setContentsMargins(8, 8, 8, 8);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto *b = new QToolButton;
            b->setFixedSize(22, 18);
            b->setObjectName(QStringLiteral("anchor-%1-%2").arg(c).arg(r));
            b->setText(r == 1 && c == 1 ? QStringLiteral("\u25c9") : QStringLiteral("\u25cf"));
            b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; "
                                            "font-size: 14px; }QToolButton:hover { color: %2; }")
                                 .arg(LookColors::muted.name(), kBrass.name()));
            // setAnchor takes the column first, while the grid below takes the row first. The
            // button's name follows setAnchor's order.
            connect(b, &QToolButton::clicked, this, [this, c, r] { setAnchor(c, r); });
            grid->addWidget(b, r, c);
        }
    }
    row->addWidget(pad);
    auto *column = new QVBoxLayout;
    auto *centreButton = new QPushButton(tr("Centre in the frame"));
    auto *fitButton = new QPushButton(tr("Fit inside the frame"));
    auto *fillButton = new QPushButton(tr("Fill the frame"));
    connect(centreButton, &QPushButton::clicked, this, &MotionKitWindow::centre);
    connect(fitButton, &QPushButton::clicked, this, [this] { fit(false); });
    connect(fillButton, &QPushButton::clicked, this, [this] { fit(true); });
    column->addWidget(centreButton);
    column->addWidget(fitButton);
    column->addWidget(fillButton);
    row->addLayout(column);
    row->addStretch();
    v->addLayout(row);

    v->addWidget(heading(tr("In time")));
    v->addWidget(hint(tr("The selected clips one after another, each a few frames after the one before (top track "
                         "first), or all starting at the playhead.")));
    auto *time = new QHBoxLayout;
    time->addWidget(new QLabel(tr("Frames apart")));
    m_step = new QSpinBox;
    m_step->setObjectName(QStringLiteral("framesApart"));
    m_step->setRange(-250, 250);
    // Set before the connection below, so reading the saved number does not write it again. A
    // number outside the range is held at its limit by the spin box.
    m_step->setValue(
        QSettings(m_hooks.settingsFile, QSettings::IniFormat).value(QStringLiteral("motionKit/step"), 5).toInt());
    connect(m_step, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        QSettings(m_hooks.settingsFile, QSettings::IniFormat).setValue(QStringLiteral("motionKit/step"), value);
    });
    auto *after = new QPushButton(tr("One after another"));
    auto *together = new QPushButton(tr("All at the playhead"));
    // The spacing is read at the click, so the number shown at that moment is used.
    connect(after, &QPushButton::clicked, this, [this] { oneAfterAnother(m_step->value()); });
    connect(together, &QPushButton::clicked, this, &MotionKitWindow::allAtPlayhead);
    time->addWidget(m_step);
    time->addWidget(after);
    time->addWidget(together);
    time->addStretch();
    v->addLayout(time);
    v->addStretch();
    return page;
}

QWidget *MotionKitWindow::buildColoursPage()
{
    auto *inner = new QWidget;
    auto *v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    m_swatch = new QLabel;
    m_swatch->setObjectName(QStringLiteral("swatch"));
    m_swatch->setFixedSize(46, 26);
    // The swatch must exist by now, because writeSwatch does nothing without it.
    writeSwatch();
    top->addWidget(m_swatch);
    top->addWidget(hint(tr("Click a colour: it goes on the selected shapes, overlays and graphics, and on the next "
                           "solid or gradient layer.")),
                   1);
    v->addLayout(top);
    for (const MotionKit::Palette &p : MotionKit::palettes()) {
        v->addWidget(heading(QCoreApplication::translate("editor::MotionKit", p.name)));
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        for (const QColor &c : p.colours) {
            QToolButton *b = colourButton(c, QColor(), c.name());
            // An invalid second colour marks a plain colour, so applyColour also drops a gradient
            // chosen before.
            connect(b, &QToolButton::clicked, this, [this, c] { applyColour(c, QColor()); });
            row->addWidget(b);
        }
        row->addStretch();
        v->addLayout(row);
    }
    v->addWidget(heading(tr("Gradients")));
    auto *gradientRow = new QHBoxLayout;
    gradientRow->setSpacing(4);
    for (const auto &[a, b] : MotionKit::gradients()) {
        QToolButton *button = colourButton(a, b, a.name() + QStringLiteral(" \u2192 ") + b.name());
        button->setFixedSize(40, 26);
        // Plain copies, because a lambda cannot capture structured bindings before C++20.
        const QColor start = a, end = b;
        connect(button, &QToolButton::clicked, this, [this, start, end] { applyColour(start, end); });
        gradientRow->addWidget(button);
    }
    gradientRow->addStretch();
    v->addLayout(gradientRow);
    v->addWidget(heading(tr("My colours")));
    m_myColours = new QWidget;
    m_myColours->setObjectName(QStringLiteral("myColours"));
    auto *mine = new QHBoxLayout(m_myColours);
    mine->setContentsMargins(0, 0, 0, 0);
    mine->setSpacing(4);
    v->addWidget(m_myColours);
    // Needs the row and its layout made above. The same function rebuilds the row whenever a
    // colour is added or removed.
    fillMyColours();
    v->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    return scroll;
}

// Empties the row and builds it anew from the settings file, so the file is the one record of the
// user's colours.
void MotionKitWindow::fillMyColours()
{
    QLayout *row = m_myColours->layout();
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList names = QSettings(m_hooks.settingsFile, QSettings::IniFormat)
                                  .value(QStringLiteral("motionKit/myColours"))
                                  .toStringList();
    // The cast holds because buildColoursPage gives this widget a QHBoxLayout; another layout
    // there would need a change here.
    auto *h = static_cast<QHBoxLayout *>(row);
    for (const QString &name : names) {
        const QColor c(name);
        QToolButton *b = colourButton(c, QColor(), name + QStringLiteral("  ") + tr("(right-click to remove)"));
        b->setObjectName(QStringLiteral("myColour"));
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QToolButton::clicked, this, [this, c] { applyColour(c, QColor()); });
        // Removes the colour by its stored text, so the list is read afresh and entries added
        // since this button was made are kept.
        connect(b, &QToolButton::customContextMenuRequested, this, [this, name] {
            QSettings s(m_hooks.settingsFile, QSettings::IniFormat);
            QStringList list = s.value(QStringLiteral("motionKit/myColours")).toStringList();
            list.removeAll(name);
            s.setValue(QStringLiteral("motionKit/myColours"), list);
            // The rebuild deletes the very button whose signal is being handled, so it waits until
            // control is back in the event loop.
            QTimer::singleShot(0, this, &MotionKitWindow::fillMyColours);
        });
        h->addWidget(b);
    }
    auto *plus = new QToolButton;
    plus->setObjectName(QStringLiteral("myColourAdd"));
    plus->setText(QStringLiteral("+"));
    plus->setFixedSize(26, 26);
    plus->setToolTip(tr("Keep a colour of your own here"));
    connect(plus, &QToolButton::clicked, this, &MotionKitWindow::addMyColour);
    h->addWidget(plus);
    h->addStretch();
}

void MotionKitWindow::addMyColour()
{
    const QColor c = QColorDialog::getColor(m_colour, this, tr("A colour of your own"));
    // Cancelling the dialog gives an invalid colour; nothing is stored or applied then.
    if (!c.isValid())
        return;
    {
        QSettings s(m_hooks.settingsFile, QSettings::IniFormat);
        QStringList list = s.value(QStringLiteral("motionKit/myColours")).toStringList();
        // Names have the form #rrggbb, so picking a stored colour again adds no second button.
        if (!list.contains(c.name()))
            list.append(c.name());
        s.setValue(QStringLiteral("motionKit/myColours"), list);
    }
    applyColour(c, QColor());
    // Put off for the same reason as on removal: the plus button that was clicked is deleted in
    // the rebuild.
    QTimer::singleShot(0, this, &MotionKitWindow::fillMyColours);
}

QWidget *MotionKitWindow::buildLayersPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading(tr("New layers")));
    v->addWidget(hint(tr("At the playhead, on the lowest free track above V1, in the colour chosen on the Colours "
                         "page.")));
    auto *row = new QHBoxLayout;
    // The number goes straight to addLayer, which colours the first two and leaves the null
    // without a colour.
    const std::pair<const char *, int> kinds[] = {{QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Solid colour"),
                                                   kSolid},
                                                  {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Gradient"), kGradient},
                                                  {QT_TRANSLATE_NOOP("editor::MotionKitWindow", "Null"), kNull}};
    for (const auto &[name, kind] : kinds) {
        auto *b = new QPushButton(tr(name));
        b->setObjectName(QStringLiteral("layer-%1").arg(kind));
        b->setMinimumHeight(40);
        // A plain copy for the lambda, as a structured binding cannot be captured before C++20.
        const int k = kind;
        connect(b, &QPushButton::clicked, this, [this, k] { addLayer(k); });
        row->addWidget(b);
    }
    v->addLayout(row);
    v->addWidget(heading(tr("Null")));
    v->addWidget(hint(tr("A null shows nothing. Layers hung on it follow its movement, turn and size, so a whole "
                         "group moves with one set of keyframes. Select the null and the layers together.")));
    auto *nullRow = new QHBoxLayout;
    auto *hang = new QPushButton(tr("Hang the selected layers on the null"));
    auto *go = new QPushButton(tr("Let them go"));
    connect(hang, &QPushButton::clicked, this, &MotionKitWindow::hangOnNull);
    connect(go, &QPushButton::clicked, this, &MotionKitWindow::letGo);
    nullRow->addWidget(hang);
    nullRow->addWidget(go);
    nullRow->addStretch();
    v->addLayout(nullRow);
    v->addStretch();
    return page;
}

QWidget *MotionKitWindow::buildLabelsPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading(tr("Colour labels")));
    v->addWidget(hint(tr("A label colours the clip on the timeline, to tell the parts of a busy edit apart. The round "
                         "mark beside it selects every clip with that label.")));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // Labels fill two columns of this height, each with its round selecting button on the right.
    const int half = labelCount() / 2;
    for (int n = 0; n <= labelCount(); ++n) {
        auto *b = new QPushButton(labelName(n));
        b->setObjectName(QStringLiteral("label-%1").arg(n));
        b->setMinimumHeight(30);
        const QColor back = n == 0 ? LookColors::raised : labelColour(n).darker(130);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; "
                                        "border-radius: 4px; text-align: left; padding-left: 10px; }"
                                        "QPushButton:hover { border: 2px solid %4; }")
                             .arg(back.name(), LookColors::text.name(), LookColors::line.name(), kBrass.name()));
        connect(b, &QPushButton::clicked, this, [this, n] { setLabel(n); });
        if (n == 0) {
            // Row 4 lies under the labels as long as one half holds no more than four of them.
            // Removing a label has no selecting button beside it, hence the early continue.
            grid->addWidget(b, 4, 0);
            continue;
        }
        // With eight labels a half is 4: label 3 goes to row 2, column 0 and label 6 to row 1,
        // column 2. Columns 1 and 3 hold the selecting buttons.
        const int row = (n - 1) % half, column = 2 * ((n - 1) / half);
        grid->addWidget(b, row, column);
        auto *pick = new QToolButton;
        pick->setObjectName(QStringLiteral("selectLabel-%1").arg(n));
        pick->setText(QStringLiteral("\u25ce"));
        pick->setToolTip(tr("Select every clip with this label"));
        connect(pick, &QToolButton::clicked, this, [this, n] { selectLabel(n); });
        grid->addWidget(pick, row, column + 1);
    }
    v->addLayout(grid);
    v->addStretch();
    return page;
}

QWidget *MotionKitWindow::buildFramePage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(heading(tr("Shape of the frame")));
    v->addWidget(hint(tr("The whole project gets this shape; its short side stays. Pictures are fitted inside the new "
                         "frame; Ctrl+Z brings the old one back.")));
    // Kept as a member because setFrameShape rewrites it after an accepted change.
    m_frameSize = new QLabel;
    m_frameSize->setObjectName(QStringLiteral("frameSize"));
    m_frameSize->setFont(uiFont(13, 600));
    const QSize now = m_hooks.project ? m_hooks.project().size : QSize();
    m_frameSize->setText(tr("Now: %1 x %2").arg(now.width()).arg(now.height()));
    v->addWidget(m_frameSize);
    auto *grid = new QGridLayout;
    // Must equal the number of entries in kShapes.
    for (int i = 0; i < 6; ++i) {
        const Shape &s = kShapes[i];
        auto *b = new QPushButton(QStringLiteral("%1:%2   %3").arg(s.a).arg(s.b).arg(tr(s.name)));
        b->setObjectName(QStringLiteral("frame-%1x%2").arg(s.a).arg(s.b));
        b->setMinimumHeight(36);
        b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 12px;"));
        // Copied as numbers for the handler, which passes them on as the ratio.
        const int a = s.a, bb = s.b;
        connect(b, &QPushButton::clicked, this, [this, a, bb] { setFrameShape(a, bb); });
        // Two buttons to a row: the fourth shape, index 3, lands in row 1, column 1.
        grid->addWidget(b, i / 2, i % 2);
    }
    v->addLayout(grid);
    v->addStretch();
    return page;
}

} // namespace editor
