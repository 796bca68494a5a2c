/*
 * Moves one cut by buttons, keys or dragging, and plays a loop around it. All three ways end in
 * moveCut(), which fetches the project, edits that copy according to the mode, hands it to
 * m_applyEdit and redraws through refresh(). The clips are kept only as ids and looked up in each
 * fetched project, since either may be missing. While the timer runs, playTick() owns the two
 * pictures and refresh() returns at once. Key presses come to the dialog itself or, through the
 * event filter, from its buttons, and both lead to takeKey().
 */
#include "editor/ui/timeline/trimeditor.h"

#include "editor/render/renderer.h"
#include "editor/ui/widgets/timecode.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace editor {

namespace {

const QSize kPreview(400, 225);

} // namespace

TrimEditor::TrimEditor(std::function<Project()> getProject,
                       std::function<void(const Project &, const QString &)> applyEdit, int outgoingId, int incomingId,
                       QWidget *parent, std::shared_ptr<const EditorContext> context, const QString &mediaFolder)
    : QDialog(parent),
      m_getProject(std::move(getProject)),
      m_applyEdit(std::move(applyEdit)),
      m_outgoing(outgoingId),
      m_incoming(incomingId),
      m_renderer(std::make_unique<Renderer>(kPreview, std::move(context)))
{
    setObjectName(QStringLiteral("trimEditor"));
    setWindowTitle(tr("Trim editor"));
    // The dialog deletes itself on close, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    m_renderer->setMediaFolder(mediaFolder);

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Outgoing clip: last frame")), 0, 0);
    grid->addWidget(new QLabel(tr("Incoming clip: first frame")), 0, 1);
    auto picture = [this](const QString &name) {
        auto *label = new QLabel;
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumSize(kPreview);
        label->setStyleSheet(QStringLiteral("background:#0b0d10;border:1px solid #2a2f36;"));
        label->setCursor(Qt::SizeHorCursor);
        label->setToolTip(tr("Drag left or right to move the cut"));
        label->installEventFilter(this);
        return label;
    };
    m_outgoingLabel = picture(QStringLiteral("trimOutgoing"));
    m_incomingLabel = picture(QStringLiteral("trimIncoming"));
    grid->addWidget(m_outgoingLabel, 1, 0);
    grid->addWidget(m_incomingLabel, 1, 1);
    m_outgoingInfo = new QLabel;
    m_incomingInfo = new QLabel;
    grid->addWidget(m_outgoingInfo, 2, 0);
    grid->addWidget(m_incomingInfo, 2, 1);
    layout->addLayout(grid);

    auto *modeRow = new QHBoxLayout;
    m_modes = new QButtonGroup(this);
    const QString modeTexts[] = {tr("Roll: both clips change"), tr("Ripple the outgoing end"),
                                 tr("Ripple the incoming start")};
    // Button ids are the values of Mode: idClicked casts the id back, and setMode() finds the
    // button by it. The order of the texts must match the enum.
    for (int id = 0; id < 3; ++id) {
        auto *b = new QPushButton(modeTexts[id]);
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("trimMode%1").arg(id));
        m_modes->addButton(b, id);
        modeRow->addWidget(b);
    }
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) { setMode(Mode(id)); });
    layout->addLayout(modeRow);

    auto *nudgeRow = new QHBoxLayout;
    for (int n : {-5, -1, 1, 5}) {
        auto *b = new QPushButton(n < 0 ? QStringLiteral("◀ %1").arg(n) : QStringLiteral("+%1 ▶").arg(n));
        b->setObjectName(QStringLiteral("trimNudge%1").arg(n));
        b->setToolTip(n < 0 ? tr("Cut %1 frames earlier").arg(-n) : tr("Cut %1 frames later").arg(n));
        connect(b, &QPushButton::clicked, this, [this, n] { moveCut(n); });
        nudgeRow->addWidget(b);
    }
    m_play = new QPushButton(tr("Play around the cut"));
    m_play->setObjectName(QStringLiteral("trimPlay"));
    m_play->setCheckable(true);
    connect(m_play, &QPushButton::toggled, this, &TrimEditor::setPlaying);
    nudgeRow->addWidget(m_play);
    layout->addLayout(nudgeRow);

    m_hint = new QLabel(tr("Keys: , and . move one frame, with Shift five. Space plays around the cut."));
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TrimEditor::playTick);
    // The editor's keys work whatever key has the focus: a focused button
    // would take Space as a click and the arrows as a move between modes.
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        b->installEventFilter(this);

    // An id of 0 counts as no clip. The mode is also stored directly, since setMode() leaves
    // m_mode alone when the project lacks the clip. The call comes last because it reaches
    // refresh(), which uses the labels and the timer.
    const Mode first = m_outgoing && m_incoming ? Mode::Roll : m_outgoing ? Mode::RippleOutgoing : Mode::RippleIncoming;
    m_mode = first;
    setMode(first);
}

// Defined here because the header only declares Renderer, and the unique_ptr needs the full type
// to delete it.
TrimEditor::~TrimEditor() = default;

QString TrimEditor::hintText() const
{
    return m_hint->text();
}

int64_t TrimEditor::cutFrame() const
{
    // The cut is the first frame after the outgoing clip: start 100 and length 50 give 150.
    // Without that clip the incoming start serves, and with neither the cut is 0.
    const Project p = m_getProject();
    if (const Clip *out = p.clip(m_outgoing))
        return out->start + out->length;
    if (const Clip *in = p.clip(m_incoming))
        return in->start;
    return 0;
}

void TrimEditor::setMode(Mode mode)
{
    const Project p = m_getProject();
    const bool hasOut = p.clip(m_outgoing), hasIn = p.clip(m_incoming);
    // Roll needs both clips, each ripple only its own. A mode that is not possible changes
    // nothing.
    const bool possible = mode == Mode::Roll ? hasOut && hasIn : mode == Mode::RippleOutgoing ? hasOut : hasIn;
    if (!possible)
        return;
    m_mode = mode;
    const bool enabled[3] = {hasOut && hasIn, hasOut, hasIn};
    for (int id = 0; id < 3; ++id) {
        m_modes->button(id)->setChecked(id == int(mode));
        m_modes->button(id)->setEnabled(enabled[id]);
    }
    refresh();
}

bool TrimEditor::moveCut(int frames)
{
    if (frames == 0)
        return false;
    Project p = m_getProject();
    const Clip *out = p.clip(m_outgoing);
    const Clip *in = p.clip(m_incoming);
    // Looks the clips up by id on each call, because the edit may move them within the project and
    // leave earlier pointers stale.
    const auto state = [&] {
        const Clip *o = p.clip(m_outgoing);
        const Clip *i = p.clip(m_incoming);
        return std::array<int64_t, 4>{o ? o->start : 0, o ? o->length : 0, i ? i->in : 0, i ? i->length : 0};
    };
    const auto before = state();
    QString what;
    switch (m_mode) {
    case Mode::RippleOutgoing:
        if (!out)
            return false;
        p.rippleTrimEnd(m_outgoing, frames, true);
        what = tr("Ripple trim");
        break;
    case Mode::RippleIncoming:
        if (!in)
            return false;
        p.rippleTrimStart(m_incoming, frames, true);
        what = tr("Ripple trim");
        break;
    case Mode::Roll:
        if (!out || !in || !p.rollEdit(m_outgoing, frames))
            return false;
        what = tr("Roll the cut");
        break;
    }
    // A trim that changed none of the four values is not sent on, so no empty edit reaches the
    // caller.
    if (state() == before) {
        m_hint->setText(tr("The cut cannot go further this way: the file has no more frames there."));
        return false;
    }
    // From here on m_getProject has to return the edited project, as refresh() fetches it anew.
    m_applyEdit(p, what);
    refresh();
    return true;
}

void TrimEditor::refresh()
{
    if (m_timer->isActive())
        return;
    const Project p = m_getProject();
    m_renderer->setProject(p);
    const Clip *out = p.clip(m_outgoing);
    const Clip *in = p.clip(m_incoming);
    // A clip's end is exclusive: start 100 and length 50 cover frames 100 to 149, so the picture
    // is frame 149 while the text below gives the timecode of 150.
    m_outgoingPicture = out ? m_renderer->renderFrame(out->start + out->length - 1) : QImage();
    m_incomingPicture = in ? m_renderer->renderFrame(in->start) : QImage();
    auto show = [](QLabel *label, const QImage &picture) {
        if (picture.isNull()) {
            label->setPixmap(QPixmap());
            label->setText(tr("(gap)"));
        } else {
            label->setPixmap(QPixmap::fromImage(picture));
        }
    };
    show(m_outgoingLabel, m_outgoingPicture);
    show(m_incomingLabel, m_incomingPicture);
    m_outgoingInfo->setText(out ? tr("Ends at %1 · file frame %2")
                                      .arg(formatTimecode(out->start + out->length, p.fps))
                                      .arg(qint64(std::floor(out->sourceFrameAt(double(out->start + out->length - 1)))))
                                : QString());
    m_incomingInfo->setText(in ? tr("Starts at %1 · file frame %2").arg(formatTimecode(in->start, p.fps)).arg(in->in)
                               : QString());
}

bool TrimEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractButton *>(watched))
        return takeKey(static_cast<QKeyEvent *>(event));
    if (watched != m_outgoingLabel && watched != m_incomingLabel)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        m_dragX = int(std::lround(static_cast<QMouseEvent *>(event)->position().x()));
        // In a ripple mode the picture pressed picks the side; Roll stays as it is.
        if (m_mode != Mode::Roll)
            setMode(watched == m_outgoingLabel ? Mode::RippleOutgoing : Mode::RippleIncoming);
        return true;
    }
    case QEvent::MouseMove: {
        if (m_dragX < 0)
            return true;
        const int x = int(std::lround(static_cast<QMouseEvent *>(event)->position().x()));
        // Whole steps only, with the rest carried over: 20 pixels make 20 / 6 = 3 frames and
        // m_dragX moves by 18, leaving 2 for the next move. It moves even when moveCut() refuses,
        // so at a limit turning back works after 6 pixels, without retracing the way.
        const int steps = (x - m_dragX) / kDragStep;
        if (steps != 0) {
            moveCut(steps);
            m_dragX += kDragStep * steps;
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragX = -1;
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

bool TrimEditor::takeKey(QKeyEvent *event)
{
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 5 : 1;
    const int key = event->key();
    // The typed text is checked besides the key code, since on some keyboard layouts the code does
    // not name the character. A shifted comma may arrive as <, which therefore counts as the same
    // key.
    const QString text = event->text();
    if (key == Qt::Key_Space) {
        m_play->toggle();
    } else if (key == Qt::Key_Comma || key == Qt::Key_Less || key == Qt::Key_Left || text == QLatin1String(",")
               || text == QLatin1String("<")) {
        moveCut(-step);
    } else if (key == Qt::Key_Period || key == Qt::Key_Greater || key == Qt::Key_Right || text == QLatin1String(".")
               || text == QLatin1String(">")) {
        moveCut(step);
    } else {
        return false;
    }
    // The key counts as taken even when the cut could not move.
    return true;
}

void TrimEditor::keyPressEvent(QKeyEvent *event)
{
    if (!takeKey(event))
        QDialog::keyPressEvent(event);
}

void TrimEditor::setPlaying(bool on)
{
    if (on) {
        const int fps = m_getProject().fps;
        // Two seconds before the cut: cut 100 at 25 fps starts at 50, with a tick every 40 ms. The
        // start may be negative, which playTick() allows for.
        m_playFrame = cutFrame() - 2 * fps;
        m_timer->start(1000 / std::max(fps, 1));
    } else {
        // Stopped first, because refresh() does nothing while the timer is active.
        m_timer->stop();
        refresh();
    }
}

void TrimEditor::playTick()
{
    const Project p = m_getProject();
    const int64_t cut = cutFrame();
    // The loop includes both ends: cut 100 at 25 fps plays 50 to 150, then starts over.
    if (m_playFrame > cut + 2 * p.fps)
        m_playFrame = cut - 2 * p.fps;
    m_renderer->setProject(p);
    // Frames before 0 are drawn as frame 0: a cut at frame 30 with 25 fps starts at -20 and holds
    // the first picture until the count passes 0.
    const QImage picture = m_renderer->renderFrame(std::max<int64_t>(m_playFrame, 0));
    // The frame at the cut already belongs to the incoming side. The other label keeps its last
    // picture.
    QLabel *label = m_playFrame < cut ? m_outgoingLabel : m_incomingLabel;
    (m_playFrame < cut ? m_outgoingPicture : m_incomingPicture) = picture;
    label->setPixmap(QPixmap::fromImage(picture));
    ++m_playFrame;
}

} // namespace editor
