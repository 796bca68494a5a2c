/*
 * Builds the panel's controls and turns steering, recording and ready-made movements into
 * keyframes on a camera clip. A change is made on a copy of m_project and sent out with the edit
 * signal; setState brings in the project, selection and playhead to show. Two poses run through
 * the code: m_live is where the hand has put the camera, and m_smoothed trails behind it during a
 * recording and is what gets recorded. While m_recording is set, steering touches only m_live,
 * recordFrame collects one pose per frame, and finishRecording writes them as keys. Outside a
 * recording, steering writes keys at the playhead at once, and both poses are read back from the
 * project. Project frames pass through keyFrameOf before they become key frames, because keys
 * count in the clip's source frames.
 */
#include "editor/ui/panels/threedpanel.h"
#include "editor/ui/widgets/panelscroll.h"

#include "common/look.h"
#include "editor/ui/threed/cameramoves.h"
#include "editor/ui/threed/camerapad.h"
#include "editor/ui/widgets/timecode.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor {

namespace {

// Sent with every edit from applyPose, so steering, roll and zoom changes carry one common key.
constexpr const char *kMergeKey = "virtualCamera";
// Translation context for the movement texts, which come from functions outside this class and so
// go through QCoreApplication::translate; it matches the context tr() uses here.
constexpr const char *kContext = "editor::ThreeDPanel";
const QColor kAccent(245, 166, 35);
// Radians in one degree, for the sine and cosine of the pan angle.
constexpr double kDegrees = 3.14159265358979323846 / 180;
// A channel that differs from the starting pose by no more than this counts as unmoved in
// addMovement.
constexpr double kSame = 1e-6;

bool isCamera(const Project &p, const Clip &c)
{
    const Media *m = p.mediaById(c.media);
    return m && m->generator == QLatin1String("camera");
}

// Camera clips lie on tracks of kind 0 as well, so the generator has to rule them out. A clip
// whose track or media record is missing is no picture.
bool isPicture(const Project &p, const Clip &c)
{
    const Track *t = p.track(c.track);
    const Media *m = p.mediaById(c.media);
    return t && t->kind == 0 && m && m->generator != QLatin1String("camera");
}

} // namespace

// What countPictures remembers from one call to the next. A chunk's counts hold only as long as
// both tables are unchanged, since a track's kind or a media's generator decides which of its
// clips count.
struct threed::PictureCounts
{
    struct Counted
    {
        // Held, so that no list writes the chunk in place while it is counted.
        std::shared_ptr<const std::vector<Clip>> chunk;
        int pictures = 0;
        // Counted among the pictures only, so this never exceeds the number of pictures.
        int layers = 0;
    };
    std::vector<char> tracks, media; // the tables the counts were made with
    // Keyed by the chunk's address. That is a sound identity because Counted keeps the chunk
    // alive: no other chunk can take the address while the entry exists.
    QHash<const void *, Counted> byChunk;
};

namespace {

// The clips isPicture holds for, and the 3D layers among them, in one walk
// that looks tracks and media up by id in tables rather than in their lists.
// A chunk counted last time with the same tables gives its counts again.
void countPictures(const Project &p, int &pictures, int &layers, threed::PictureCounts &kept)
{
    // Starts at 0, so the tables have at least one entry even for a project without tracks and
    // media.
    int64_t high = 0;
    for (const Track &t : p.tracks)
        high = std::max<int64_t>(high, t.id);
    for (const Media &m : p.media)
        high = std::max<int64_t>(high, m.id);
    // The first record with an id decides, as the lookups by id find it.
    constexpr int64_t kLargestTable = 1 << 24;
    // Ids index the tables directly. A negative id would fall outside them and a huge one would
    // make them huge, so such projects are counted with isPicture, clip by clip.
    if (high >= kLargestTable
        || std::any_of(p.tracks.cbegin(), p.tracks.cend(), [](const Track &t) { return t.id < 0; })
        || std::any_of(p.media.cbegin(), p.media.cend(), [](const Media &m) { return m.id < 0; })) {
        // This path makes no tables, so there would be nothing to check the old counts against
        // next time.
        kept = {};
        for (const Clip &c : p.clips)
            if (isPicture(p, c)) {
                ++pictures;
                layers += c.fx->is3d;
            }
        return;
    }
    // kUnseen marks an id no record has yet; it lets the first record with an id win over later
    // duplicates, and a clip that points to a missing record fails like kNo.
    enum : char { kUnseen, kYes, kNo };
    std::vector<char> track(size_t(high) + 1, kUnseen), media(size_t(high) + 1, kUnseen);
    for (const Track &t : p.tracks)
        if (track[size_t(t.id)] == kUnseen)
            track[size_t(t.id)] = t.kind == 0 ? kYes : kNo;
    for (const Media &m : p.media)
        if (media[size_t(m.id)] == kUnseen)
            media[size_t(m.id)] = m.generator != QLatin1String("camera") ? kYes : kNo;
    // The range check comes first: a clip may carry an id above the highest one on record, or a
    // negative one.
    const auto yes = [high](const std::vector<char> &table, int32_t id) {
        return id >= 0 && id <= high && table[size_t(id)] == kYes;
    };
    // A new highest id changes the size of the tables, so it clears the counts too, even if no
    // clip uses that id yet.
    if (track != kept.tracks || media != kept.media)
        kept.byChunk.clear();
    // Filled afresh on each call, so chunks that have left the project drop out and are released
    // when it replaces the old map.
    QHash<const void *, threed::PictureCounts::Counted> counted;
    counted.reserve(p.clips.chunkCount());
    for (qsizetype k = 0; k < p.clips.chunkCount(); ++k) {
        threed::PictureCounts::Counted now{p.clips.chunk(k)};
        const auto before = kept.byChunk.constFind(now.chunk.get());
        if (before != kept.byChunk.constEnd()) {
            now = *before;
        } else {
            for (const Clip &c : *now.chunk)
                if (yes(track, c.track) && yes(media, c.media)) {
                    ++now.pictures;
                    now.layers += c.fx->is3d;
                }
        }
        // Adds to what the caller passes in, so both totals must start at zero.
        pictures += now.pictures;
        layers += now.layers;
        counted.insert(now.chunk.get(), std::move(now));
    }
    kept.tracks = std::move(track);
    kept.media = std::move(media);
    kept.byChunk = std::move(counted);
}

// The camera clip at the frame, disabled or not; a project without a camera
// is not walked track by track.
const Clip *cameraAt(const Project &p, qint64 frame)
{
    // The search through the media list is the cheap test; the third argument to cameraClipAt lets
    // disabled clips count too.
    const bool any = std::any_of(p.media.cbegin(), p.media.cend(),
                                 [](const Media &m) { return m.generator == QLatin1String("camera"); });
    return any ? cameraClipAt(p, frame, true) : nullptr;
}

// Looks the clip up read-only and then fetches the writable one by id. The pointer belongs to p,
// so callers use it on the copy they are about to send.
Clip *cameraIn(Project &p, qint64 frame)
{
    const Clip *c = cameraAt(p, frame);
    return c ? p.clip(c->id) : nullptr;
}

Keyframe key(int64_t frame, double value, int32_t ease)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    k.ease = ease;
    return k;
}

QLabel *heading(const QString &title)
{
    auto *label = new QLabel(title.toUpper());
    label->setFont(uiFont(11, 600, 1.4));
    label->setStyleSheet(QStringLiteral("color: %1; padding-top: 6px;").arg(kAccent.name()));
    return label;
}

QPushButton *plainButton(const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text);
    // Tab focus only: a click on the button leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::TabFocus);
    b->setMinimumHeight(28);
    b->setToolTip(tip);
    return b;
}

QIcon recordIcon()
{
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 54, 54));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    return QIcon(dot);
}

} // namespace

ThreeDPanel::ThreeDPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new PanelScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    QBoxLayout *card = nullptr;
    // makeCard returns the card's widget and hands its layout back through card; everything below
    // is added to that layout.
    scroll->setWidget(makeCard(QString(), &card));
    card->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->addWidget(heading(tr("Virtual camera")), 1);
    m_on = new QPushButton;
    m_on->setObjectName(QStringLiteral("virtualCameraOn"));
    m_on->setCheckable(true);
    m_on->setFocusPolicy(Qt::TabFocus);
    m_on->setMinimumSize(92, 26);
    m_on->setFont(uiFont(11, 700, 1.2));
    m_on->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #4a4a4a; border-radius: 13px; padding: 2px 12px; color: #9a9a9a; }"
        "QPushButton:checked { color: #10140f; background: #6fcf6a; border: 1px solid #8fe58a; }"));
    m_on->setToolTip(tr("Switches the virtual camera on or off. Off, the 3D layers are seen from the front as "
                        "without a camera; its movement is kept and comes back when it is on again"));
    // Connected to clicked, not toggled: refresh calls setChecked on this button, and that must
    // not switch the camera again.
    connect(m_on, &QPushButton::clicked, this, [this](bool on) { setVirtualCamera(on); });
    top->addWidget(m_on);
    card->addLayout(top);

    m_cameraStatus = new QLabel;
    m_cameraStatus->setObjectName(QStringLiteral("status"));
    m_cameraStatus->setWordWrap(true);
    card->addWidget(m_cameraStatus);

    m_pad = new CameraPad;
    connect(m_pad, &CameraPad::steered, this, &ThreeDPanel::applySteering);
    card->addWidget(m_pad, 1);

    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(6);
    boxes->addWidget(new QLabel(tr("Roll")));
    m_roll = new QDoubleSpinBox;
    m_roll->setRange(-180, 180);
    m_roll->setDecimals(1);
    m_roll->setSuffix(QStringLiteral("°"));
    m_roll->setToolTip(tr("Roll: the camera turned about its own line of sight"));
    boxes->addWidget(m_roll);
    boxes->addWidget(new QLabel(tr("Zoom")));
    m_zoom = new QDoubleSpinBox;
    m_zoom->setRange(10, 1000);
    m_zoom->setDecimals(0);
    m_zoom->setSuffix(QStringLiteral("%"));
    m_zoom->setToolTip(tr("Zoom: percent of the normal lens"));
    boxes->addWidget(m_zoom);
    boxes->addWidget(new QLabel(tr("Smooth")));
    m_smooth = new QSlider(Qt::Horizontal);
    m_smooth->setRange(0, 10);
    m_smooth->setValue(4);
    m_smooth->setToolTip(tr("Smooth: how gently the recorded camera follows the hand; 0 takes every shake"));
    boxes->addWidget(m_smooth, 1);
    card->addLayout(boxes);
    // Connected only after the ranges are set. setRange(10, 1000) lifts the zoom box from 0 to 10,
    // which would otherwise reach setPoseValue and send an edit while the panel is still being
    // built.
    connect(m_roll, &QDoubleSpinBox::valueChanged, this, [this](double v) { setPoseValue(5, v); });
    connect(m_zoom, &QDoubleSpinBox::valueChanged, this, [this](double v) { setPoseValue(6, v); });

    auto *recRow = new QHBoxLayout;
    recRow->setSpacing(8);
    m_rec = new QPushButton(tr("REC"));
    m_rec->setObjectName(QStringLiteral("virtualCameraRec"));
    m_rec->setCheckable(true);
    m_rec->setFocusPolicy(Qt::TabFocus);
    m_rec->setMinimumSize(96, 34);
    m_rec->setFont(uiFont(13, 700, 1.5));
    m_rec->setIcon(recordIcon());
    m_rec->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid #5a2a2a; border-radius: 4px; padding: 2px 12px; }"
                       "QPushButton:checked { color: white; background: #b42828; border: 1px solid "
                       "#e23636; }"));
    m_rec->setToolTip(tr("REC: plays from the playhead and records the camera as you steer it; press again (or stop "
                         "playing) to keep it as keyframes. One undo takes it all back"));
    // The button has already flipped when clicked arrives, so down is the state wanted. The
    // setChecked calls elsewhere do not emit clicked and cannot come back here.
    connect(m_rec, &QPushButton::clicked, this, [this](bool down) {
        if (down)
            toggleRecording(true);
        else
            finishRecording();
    });
    recRow->addWidget(m_rec);
    m_recLabel = new QLabel;
    m_recLabel->setFont(uiFont(13, 600, 1.0));
    recRow->addWidget(m_recLabel, 1);
    m_add = plainButton(tr("Add a virtual camera"),
                        tr("A camera clip over the whole sequence, on a track of its own above the others"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        Project copy = m_project;
        if (ensureCameraClip(copy))
            emit edit(copy, tr("Virtual camera"), QString());
    });
    recRow->addWidget(m_add);
    card->addLayout(recRow);

    card->addWidget(heading(tr("Camera animation")));
    auto *lengthRow = new QHBoxLayout;
    lengthRow->setSpacing(6);
    auto *hint = new QLabel(tr("Click a movement: it starts at the playhead"));
    hint->setObjectName(QStringLiteral("status"));
    hint->setWordWrap(true);
    lengthRow->addWidget(hint, 1);
    lengthRow->addWidget(new QLabel(tr("Length")));
    m_length = new QDoubleSpinBox;
    m_length->setRange(0.5, 60);
    m_length->setDecimals(1);
    m_length->setSingleStep(0.5);
    m_length->setValue(3);
    m_length->setSuffix(tr(" s"));
    m_length->setToolTip(tr("How long a movement lasts, from the playhead"));
    lengthRow->addWidget(m_length);
    card->addLayout(lengthRow);
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    for (int i = 0; i < kCameraMoveCount; ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("cameraMove%1").arg(i));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(cameraMoveIcon(i));
        b->setIconSize(QSize(44, 44));
        b->setText(QCoreApplication::translate(kContext, cameraMoveText(i)));
        b->setToolTip(QCoreApplication::translate(kContext, cameraMoveTip(i)));
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(b, &QToolButton::clicked, this, [this, i] { addMovement(i); });
        // Four buttons to a row: movement 5 goes to row 1, column 1.
        grid->addWidget(b, i / 4, i % 4);
        m_moves.append(b);
    }
    card->addLayout(grid);
    auto *stillRow = new QHBoxLayout;
    stillRow->addStretch();
    m_still =
        plainButton(tr("Still camera"), tr("Takes every movement off the camera; it stays as it is at the playhead"));
    connect(m_still, &QPushButton::clicked, this, &ThreeDPanel::stillCamera);
    stillRow->addWidget(m_still);
    card->addLayout(stillRow);

    card->addWidget(heading(tr("3D layers")));
    m_layersStatus = new QLabel;
    m_layersStatus->setObjectName(QStringLiteral("status"));
    m_layersStatus->setWordWrap(true);
    card->addWidget(m_layersStatus);
    auto *layers = new QHBoxLayout;
    QPushButton *selected =
        plainButton(tr("Make the selected clips 3D"),
                    tr("The selected picture clips become 3D layers: the camera sees them in depth"));
    QPushButton *every =
        plainButton(tr("Every picture clip 3D"), tr("Every picture clip of the sequence becomes a 3D layer"));
    connect(selected, &QPushButton::clicked, this, [this] { makeClips3D(false); });
    connect(every, &QPushButton::clicked, this, [this] { makeClips3D(true); });
    layers->addWidget(selected);
    layers->addWidget(every);
    card->addLayout(layers);
    // Comes last because refresh touches widgets from every section above.
    refresh();
}

ThreeDPanel::~ThreeDPanel()
{
    // A recording cut short leaves no camera override behind for the renderers.
    if (m_recording)
        giveOverride(nullptr);
}

// During a recording the old sink is cleared first, so it does not keep a stale pose, and the new
// one gets the current pose at once instead of at the next frame.
void ThreeDPanel::setCameraOverride(CameraOverride sink)
{
    if (m_recording && m_override)
        m_override(nullptr);
    m_override = std::move(sink);
    if (m_recording)
        giveOverride(&m_smoothed);
}

// The pose handed over is the member m_smoothed, which recordFrame changes in place on later
// frames. Null ends the override.
void ThreeDPanel::giveOverride(const CameraPose *pose)
{
    if (m_override)
        m_override(pose);
}

void ThreeDPanel::setState(const Project &project, const QSet<int32_t> &selection, qint64 playhead)
{
    m_project = project;
    m_selection = selection;
    m_playhead = playhead;
    // A project or playhead arriving during a recording must not pull the camera out of the user's
    // hand, so the poses are read from the project only when nothing is being recorded.
    if (!m_recording) {
        m_live = m_smoothed = poseAt(m_project, m_playhead);
        showPose();
    }
    refresh();
}

// Turns a project frame into a key frame of the clip. The frame is first held inside the clip:
// with start 100 and length 50, frame 200 counts as 149. A length of 0 is treated as 1, which
// keeps the clamp's bounds in order.
int64_t ThreeDPanel::keyFrameOf(const Clip &clip, qint64 frame)
{
    const qint64 f = std::clamp<qint64>(frame, clip.start, clip.start + std::max<int64_t>(clip.length, 1) - 1);
    return std::llround(clip.sourceFrameAt(double(f)));
}

// Reads the seven channels from the camera clip at the frame, whether it is enabled or not;
// without one the default pose comes back. Unlike keyFrameOf, it does not round the source frame,
// so values between keys stay exact.
CameraPose ThreeDPanel::poseAt(const Project &project, qint64 frame)
{
    CameraPose pose;
    const Clip *cam = cameraAt(project, frame);
    if (!cam)
        return pose;
    const qint64 f = std::clamp<qint64>(frame, cam->start, cam->start + std::max<int64_t>(cam->length, 1) - 1);
    const double s = cam->sourceFrameAt(double(f));
    for (int c = 0; c < 7; ++c)
        setPoseChannel(pose, c, cam->fx->params[kPoseParams[size_t(c)]].valueAt(s));
    return pose;
}

int ThreeDPanel::ensureCameraClip(Project &project) const
{
    if (Clip *cam = cameraIn(project, m_playhead)) {
        // Whoever steers, records or adds a movement also switches a disabled camera on, through
        // this line.
        cam->enabled = true;
        return cam->id;
    }
    // Takes the last camera media in the list if there is one, so that repeated calls do not fill
    // the project with camera media.
    int32_t media = 0;
    for (auto it = project.media.crbegin(); it != project.media.crend(); ++it)
        if (it->generator == QLatin1String("camera")) {
            media = it->id;
            break;
        }
    if (!media) {
        Media m;
        m.generator = QStringLiteral("camera");
        m.hasVideo = true;
        m.hasAudio = false;
        m.still = true;
        media = project.addMedia(m);
    }
    const int32_t track = project.addTrack(0);
    // At least ten seconds, so that an empty project gets a usable clip: at 25 fps that is 250
    // frames. A frame rate below 1 counts as 1.
    const int64_t length = std::max<int64_t>(project.endFrame(), int64_t(10) * std::max(project.fps, 1));
    const QList<int32_t> made = project.placeMedia(media, 0, length, 0, track, 0, false);
    return made.isEmpty() ? 0 : made.first();
}

// With keys at 0, 10, 20 and 30, a run 10..20 and new keys at 10, 15 and 15, the result is 0, 10,
// 15, 30, with the first of the two at 15.
void ThreeDPanel::replaceKeyRun(Param &param, int64_t lo, int64_t hi, const QList<Keyframe> &keys)
{
    QList<Keyframe> out;
    for (const Keyframe &k : param.keys)
        if (k.frame < lo || k.frame > hi)
            out.append(k);
    out.append(keys);
    // The sort must be stable: it leaves keys on one frame in the order they were added, so an old
    // key outside the run beats a new one on its frame.
    std::stable_sort(out.begin(), out.end(), [](const Keyframe &a, const Keyframe &b) { return a.frame < b.frame; });
    QList<Keyframe> unique;
    for (const Keyframe &k : out)
        if (unique.isEmpty() || unique.last().frame != k.frame)
            unique.append(k);
    param.keys = unique;
}

// Writes all seven channels at the playhead, not just the one that changed, adding or enabling a
// camera clip if need be.
void ThreeDPanel::applyPose(const CameraPose &pose, const QString &what)
{
    Project copy = m_project;
    const int id = ensureCameraClip(copy);
    Clip *cam = id ? copy.clip(id) : nullptr;
    if (!cam)
        return;
    const int64_t k = keyFrameOf(*cam, m_playhead);
    for (int c = 0; c < 7; ++c)
        cam->fx->params[kPoseParams[size_t(c)]].setValueAt(k, poseChannel(pose, c));
    // Taken over before the signal, so that the next steering step builds on this one even if no
    // setState has come in between.
    m_project = copy;
    emit edit(copy, what, QString::fromLatin1(kMergeKey));
}

void ThreeDPanel::applySteering(double turnY, double turnX, double moveX, double moveY, double forward, double zoom)
{
    // Pan is not wrapped at 360: a turn past 359 goes on to 361, so neither the smoothing nor the
    // keys swing back the long way round.
    m_live.pan += turnY;
    // Stops just short of straight up and straight down.
    m_live.tilt = std::clamp(m_live.tilt + turnX, -89.0, 89.0);
    // Movement follows the pan but not the tilt. At pan 0, forward adds to z and moveX to x; at
    // pan 90, forward adds to x and moveX takes away from z.
    const double t = m_live.pan * kDegrees;
    m_live.x += std::cos(t) * moveX + std::sin(t) * forward;
    m_live.y += moveY;
    m_live.z += std::cos(t) * forward - std::sin(t) * moveX;
    // The zoom step is a factor, so 1 leaves it alone. The limits are those of the zoom box, which
    // can therefore show any result.
    m_live.zoom = std::clamp(m_live.zoom * zoom, 10.0, 1000.0);
    m_pad->pose = m_live;
    m_pad->update();
    // setValue emits valueChanged, and the box holds whole percents. Without the flag,
    // setPoseValue would write the rounded number back over m_live.zoom and send a second edit.
    m_syncing = true;
    m_zoom->setValue(m_live.zoom);
    m_syncing = false;
    if (!m_recording)
        applyPose(m_live, tr("Virtual camera moved"));
}

// Channel 5 is roll and 6 is zoom. During a recording only m_live changes, and recordFrame takes
// it from there.
void ThreeDPanel::setPoseValue(int channel, double value)
{
    if (m_syncing)
        return;
    setPoseChannel(m_live, channel, value);
    m_pad->pose = m_live;
    m_pad->update();
    if (!m_recording)
        applyPose(m_live, channel == 5 ? tr("Camera roll") : tr("Camera zoom"));
}

void ThreeDPanel::setVirtualCamera(bool on)
{
    if (m_recording) {
        // Puts the button back to the real state, since nothing is switched during a recording.
        refresh();
        return;
    }
    Project copy = m_project;
    int count = 0;
    // Goes through every camera clip of the project, not just the one at the playhead. Only clips
    // that really change are counted, so a call that changes nothing sends no edit.
    for (Clip &c : copy.clips)
        if (isCamera(copy, c) && c.enabled != on) {
            c.enabled = on;
            ++count;
        }
    // With no camera at the playhead, ON adds one; OFF never does.
    if (on && !cameraAt(copy, m_playhead) && ensureCameraClip(copy))
        ++count;
    if (count > 0) {
        m_project = copy;
        emit edit(copy, on ? tr("Virtual camera on") : tr("Virtual camera off"), QString());
        emit message(on ? tr("The virtual camera is on: the 3D layers are seen through it")
                        : tr("The virtual camera is off: the 3D layers are seen from the front; ON brings its "
                             "movement back"));
    }
    refresh();
}

void ThreeDPanel::recordFrame(qint64 frame)
{
    m_lastFrame = frame;
    m_playhead = frame;
    if (!m_recording) {
        // Outside a recording the field and boxes just follow the camera's curve.
        m_live = m_smoothed = poseAt(m_project, frame);
        showPose();
        syncBoxes();
        return;
    }
    // The share of the remaining distance covered per frame. At slider 4 it is 0.2: a jump of 10
    // degrees moves the camera 2 on the first frame and 1.6 on the next. At 0 it is 1, and the
    // camera follows exactly.
    const double b = 1.0 / (m_smooth->value() + 1);
    for (int c = 0; c < 7; ++c) {
        const double s = poseChannel(m_smoothed, c);
        setPoseChannel(m_smoothed, c, s + (poseChannel(m_live, c) - s) * b);
    }
    // Keyed by frame: a frame that comes twice keeps its later pose, and the map stays in frame
    // order, which finishRecording relies on.
    m_recorded.insert(frame, m_smoothed);
    giveOverride(&m_smoothed);
    m_pad->pose = m_live;
    m_pad->update();
    m_recLabel->setText(QStringLiteral("● ") + tr("REC") + QStringLiteral("  ")
                        + formatTimecode(std::max<qint64>(frame - m_recStart, 0), std::max(m_project.fps, 1)));
}

// Only starts a recording; a call during one does nothing, and finishRecording is what ends it.
// With play false, playback is left to the caller.
void ThreeDPanel::toggleRecording(bool play)
{
    if (m_recording)
        return;
    Project copy = m_project;
    const qsizetype clips = copy.clips.size();
    if (!ensureCameraClip(copy)) {
        // The click has already pressed the button, so it is released when no camera could be
        // made.
        m_rec->setChecked(false);
        return;
    }
    // Only a newly added clip is sent here. One that was merely switched on stays as it was in
    // m_project, and finishRecording switches it on as part of the recording's own edit.
    if (copy.clips.size() > clips) {
        m_project = copy;
        emit edit(copy, tr("Virtual camera"), QString());
    }
    m_recording = true;
    m_recStart = m_playhead;
    m_recorded.clear();
    m_live = m_smoothed = poseAt(m_project, m_playhead);
    giveOverride(&m_smoothed);
    m_rec->setChecked(true);
    m_recLabel->setText(QStringLiteral("● ") + tr("REC"));
    m_recLabel->setStyleSheet(QStringLiteral("color: #e23636;"));
    emit message(tr("Recording the camera: steer it in the field; press REC again or stop playing to keep it"));
    if (play)
        emit playRequested(true);
    refresh();
}

void ThreeDPanel::setPlaying(bool playing)
{
    const bool was = m_playing;
    m_playing = playing;
    // Only the step from playing to stopped ends a recording. One started without playback
    // survives a setPlaying(false) that arrives before any playing.
    if (m_recording && was && !playing)
        finishRecording();
}

void ThreeDPanel::finishRecording()
{
    if (!m_recording)
        return;
    // Lowered before playRequested goes out: if that leads back to setPlaying(false),
    // finishRecording is not run a second time.
    m_recording = false;
    giveOverride(nullptr);
    m_rec->setChecked(false);
    m_recLabel->setStyleSheet(QString());
    if (m_playing)
        emit playRequested(false);
    Project copy = m_project;
    const int id = ensureCameraClip(copy);
    Clip *cam = id ? copy.clip(id) : nullptr;
    // A recording that got no frames changes nothing in the project.
    if (!cam || m_recorded.isEmpty()) {
        m_recLabel->clear();
        m_recorded.clear();
        refresh();
        return;
    }
    const qint64 first = m_recorded.firstKey(), last = m_recorded.lastKey();
    const int64_t a = keyFrameOf(*cam, first), b = keyFrameOf(*cam, last);
    // If the clip's source runs backwards, the later frame maps to the lower key frame, and
    // replaceKeyRun needs its bounds in order.
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    const QList<qint64> frames = m_recorded.keys();
    for (int c = 0; c < 7; ++c) {
        Param &P = cam->fx->params[kPoseParams[size_t(c)]];
        // A channel without keys has one value for the whole clip. A key with that value on the
        // frame before the recording marks where it ends: recording from 100 puts it at 99,
        // outside the run that is replaced.
        if (P.keys.isEmpty() && cam->start < first)
            P.keys.append(key(keyFrameOf(*cam, first - 1), P.value, EaseLinear));
        QList<Keyframe> keys;
        for (qsizetype i = 0; i < frames.size(); ++i)
            if (i % 2 == 0 || i == frames.size() - 1)
                keys.append(
                    key(keyFrameOf(*cam, frames.at(i)), poseChannel(m_recorded.value(frames.at(i)), c), EaseLinear));
        replaceKeyRun(P, lo, hi, keys);
    }
    // Both ends count: frames 100 to 199 make 100 frames.
    m_recLabel->setText(tr("Recorded %1").arg(formatTimecode(last - first + 1, std::max(m_project.fps, 1))));
    m_recorded.clear();
    m_project = copy;
    emit edit(copy, tr("Virtual camera recording"), QString());
    emit message(tr("The camera's movement is kept as keyframes of the camera clip; Undo takes it back"));
    refresh();
}

void ThreeDPanel::stillCamera()
{
    if (m_recording)
        return;
    Project copy = m_project;
    // Uses cameraIn rather than ensureCameraClip, so it neither adds a camera nor switches a
    // disabled one on.
    Clip *cam = cameraIn(copy, m_playhead);
    if (!cam)
        return;
    // Read before the loop, which clears the very keys this pose comes from.
    const CameraPose pose = poseAt(copy, m_playhead);
    bool keyed = false;
    for (int c = 0; c < 7; ++c) {
        Param &P = cam->fx->params[kPoseParams[size_t(c)]];
        keyed = keyed || !P.keys.isEmpty();
        P.keys.clear();
        P.value = poseChannel(pose, c);
    }
    // Without keys there was nothing to remove, and the copy is dropped unsent.
    if (!keyed) {
        emit message(tr("The camera has no movement to take off"));
        return;
    }
    m_project = copy;
    emit edit(copy, tr("Still camera"), QString());
    emit message(tr("The camera stands still now, as it was at the playhead; Undo brings the movement back"));
}

void ThreeDPanel::makeClips3D(bool all)
{
    Project copy = m_project;
    int count = 0;
    for (Clip &c : copy.clips) {
        if (!all && !m_selection.contains(c.id))
            continue;
        // Clips that are 3D already are passed over, so the count in the message covers only new
        // layers, and zero means there is nothing to send.
        if (isPicture(copy, c) && !c.fx->is3d) {
            c.fx->is3d = true;
            ++count;
        }
    }
    if (count == 0) {
        emit message(all ? tr("Every picture clip is a 3D layer already")
                         : tr("Select picture clips on the timeline first"));
        return;
    }
    m_project = copy;
    emit edit(copy, tr("3D layers"), QString());
    emit message(tr("%1 clips are 3D layers now: the camera sees them in depth").arg(count));
    refresh();
}

void ThreeDPanel::addMovement(int index, double seconds)
{
    // The length goes through the box, so its limits and its one decimal apply: 0.2 seconds
    // becomes 0.5. The box also keeps the new value.
    m_length->setValue(seconds);
    addMovement(index);
}

void ThreeDPanel::addMovement(int index)
{
    if (m_recording || index < 0 || index >= kCameraMoveCount)
        return;
    Project copy = m_project;
    const int id = ensureCameraClip(copy);
    Clip *cam = id ? copy.clip(id) : nullptr;
    if (!cam)
        return;
    const int fps = std::max(copy.fps, 1);
    const int64_t lastFrame = cam->start + std::max<int64_t>(cam->length, 1) - 1;
    const int64_t start = std::clamp<int64_t>(m_playhead, cam->start, lastFrame);
    // Three seconds at 25 fps from frame 100 end at 175, or on the clip's last frame if that comes
    // sooner. Only a start on the last frame leaves no room, and then the copy is dropped, with
    // any camera added to it.
    const int64_t end =
        std::min<int64_t>(start + std::max<int64_t>(std::llround(m_length->value() * fps), 1), lastFrame);
    if (end <= start) {
        emit message(tr("The camera clip ends at the playhead: move the playhead back or make the clip longer"));
        return;
    }
    // The movement sets out from the pose the camera has at this frame, so it joins on to whatever
    // comes before.
    const CameraPose p0 = poseAt(copy, start);
    const double D = cameraDistance(copy);
    const QList<int64_t> frames = cameraMoveFrames(index, start, end);
    QList<CameraPose> poses;
    for (int64_t f : frames)
        poses.append(cameraMovePose(index, p0, f, start, end, fps, D));
    // A stepped movement goes linearly from key to key; the others ease in and out.
    const int32_t ease = cameraMoveIsStepped(index) ? EaseLinear : EaseInOut;
    const int64_t a = keyFrameOf(*cam, start), b = keyFrameOf(*cam, end);
    for (int c = 0; c < 7; ++c) {
        // Channels the movement leaves alone keep the keys they have, so a pan can be laid over an
        // existing zoom.
        const bool moves = std::any_of(poses.cbegin(), poses.cend(), [&](const CameraPose &p) {
            return std::fabs(poseChannel(p, c) - poseChannel(p0, c)) > kSame;
        });
        if (!moves)
            continue;
        QList<Keyframe> keys;
        for (qsizetype i = 0; i < frames.size(); ++i)
            keys.append(key(keyFrameOf(*cam, frames.at(i)), poseChannel(poses.at(i), c), ease));
        replaceKeyRun(cam->fx->params[kPoseParams[size_t(c)]], std::min(a, b), std::max(a, b), keys);
    }
    const QString name = QCoreApplication::translate(kContext, cameraMoveText(index));
    m_project = copy;
    emit edit(copy, tr("Camera animation: %1").arg(name), QString());
    emit message(tr("%1 from the playhead, %2: kept as keyframes of the camera clip; Undo takes it back")
                     .arg(name, formatTimecode(end - start, fps)));
}

bool ThreeDPanel::cameraOn() const
{
    const Clip *cam = cameraAt(m_project, m_playhead);
    return cam && cam->enabled;
}

void ThreeDPanel::showPose()
{
    m_pad->pose = m_live;
    m_pad->update();
}

// Brings the boxes in line with m_live; the flag keeps their valueChanged from being taken for the
// user's input.
void ThreeDPanel::syncBoxes()
{
    m_syncing = true;
    m_roll->setValue(m_live.roll);
    m_zoom->setValue(m_live.zoom);
    m_syncing = false;
}

// Sets every control from m_project and the recording flag. It changes no project data and sends
// no edit, so it can follow any change.
void ThreeDPanel::refresh()
{
    const Clip *cam = cameraAt(m_project, m_playhead);
    const bool on = cam && cam->enabled;
    m_add->setVisible(!cam);
    m_on->setChecked(on);
    m_on->setText(on ? tr("ON") : tr("OFF"));
    m_on->setEnabled(!m_recording);
    m_still->setEnabled(cam && !m_recording);
    for (QToolButton *b : std::as_const(m_moves))
        b->setEnabled(!m_recording);
    if (!cam)
        m_cameraStatus->setText(tr("No camera at the playhead: steering or REC adds one over the whole sequence."));
    else if (on)
        m_cameraStatus->setText(tr("Steer the camera in the field below; REC records it while the sequence plays."));
    else
        m_cameraStatus->setText(
            tr("The camera is off: the 3D layers are seen from the front. Its movement is kept; ON brings it back."));
    int pictures = 0, layers = 0;
    if (!m_pictureCounts)
        m_pictureCounts = std::make_shared<threed::PictureCounts>();
    countPictures(m_project, pictures, layers, *m_pictureCounts);
    m_layersStatus->setText(tr("%1 of %2 picture clips are 3D layers. The camera sees only 3D layers; flat clips stay "
                               "as they are.")
                                .arg(layers)
                                .arg(pictures));
    // During a recording the boxes belong to the user, and m_live may be ahead of the project.
    if (!m_recording)
        syncBoxes();
}

} // namespace editor
