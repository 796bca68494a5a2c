/*
 * Takes the newest seconds of the engine's program replay store as a clip, lets the user draw on
 * its frames and sends clip and drawings on air. The slider is the shared position: its value is a
 * frame index, and changing it shows that frame. Taking a clip starts decoding all its frames in
 * the background; once they are there, each drawing that follows the movement gets its own
 * background search for paths. Results come back through watchers on the window's thread, and a
 * generation number tells those of an earlier clip apart.
 */
#include "studio/ui/onair/telestratorwindow.h"
#include "common/unittexts.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/telestrationfollow.h"
#include "studio/model/studioclock.h"
#include "studio/ui/onair/telestratorcanvas.h"
#include "studio/ui/widgets/wholetextkey.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace {

// The stored colour setting is an index into this list, and the clamps to 0..4 rely on its five
// entries.
const QList<QColor> kPalette{QColor(0xFF, 0xD6, 0x00), QColor(0xFF, 0x3B, 0x30), QColor(0xFF, 0xFF, 0xFF),
                             QColor(0x22, 0xD3, 0xEE), QColor(0x4A, 0xDE, 0x80)};
// The position of a word becomes the mark's kind in addMarkFromText, so the order has to match
// TeleKind and the tool buttons.
const QStringList kToolWords{QStringLiteral("arrow"), QStringLiteral("ring"), QStringLiteral("line"),
                             QStringLiteral("pen"), QStringLiteral("spot")};
// Thirteen points make twelve steps, which is the divisor used where the stroke is built.
constexpr int kPenPoints = 13;

QPushButton *plainButton(const QString &text)
{
    auto *b = new QPushButton(text);
    // In a dialog, Enter would otherwise press an auto-default button, and one of these goes on
    // air.
    b->setAutoDefault(false);
    return b;
}

// Each button's id is its value, so the group's checked id can be read directly as seconds or
// percent. A stored value that is not among the choices leaves no button checked; readers then use
// their fallback.
QHBoxLayout *choiceButtons(QButtonGroup *group, const QList<int> &values, const QString &suffix, int stored)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(3);
    for (const int v : values) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setFixedSize(56, 34);
        b->setText(QStringLiteral("%1%2").arg(v).arg(suffix));
        b->setChecked(v == stored);
        group->addButton(b, v);
        row->addWidget(b);
    }
    return row;
}

QVBoxLayout *labelledColumn(const QString &caption, QLayout *controls)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(new QLabel(caption));
    column->addLayout(controls);
    return column;
}

} // namespace

TelestratorWindow::TelestratorWindow(Database *database, LiveEngine *engine, QWidget *parent)
    : QDialog(parent),
      m_settings(database),
      m_engine(engine),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("telestratorwindow"));
    setWindowTitle(tr("Draw on the replay"));
    resize(1180, 780);
    const auto setting = [this](const QString &key, const QVariant &fallback) {
        return m_settings ? m_settings->setting(key, fallback) : fallback;
    };
    const auto store = [this](const QString &key, const QVariant &value) {
        if (m_settings)
            m_settings->setSetting(key, value);
    };

    m_canvas = new TeleCanvas;
    // The canvas reads the window's own list through this pointer, so a change to m_marks needs no
    // more than an update() to show.
    m_canvas->marks = &m_marks;

    auto *left = new QWidget;
    left->setFixedWidth(150);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setSpacing(4);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto *drawLabel = new QLabel(tr("Draw"));
    drawLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    leftColumn->addWidget(drawLabel);
    m_tools = new QButtonGroup(this);
    const int tool = setting(QStringLiteral("tele/tool"), 0).toInt();
    const QStringList toolNames{tr("Arrow"), tr("Player ring"), tr("Line"), tr("Pen"), tr("Spotlight")};
    for (int i = 0; i < toolNames.size(); ++i) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setText(toolNames[i]);
        b->setFixedHeight(40);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setChecked(i == tool);
        m_tools->addButton(b, i);
        leftColumn->addWidget(b);
    }
    m_canvas->tool = std::clamp(tool, 0, 4);
    leftColumn->addSpacing(8);
    leftColumn->addWidget(new QLabel(tr("Colour")));
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    m_swatches = new QButtonGroup(this);
    const int colour = std::clamp(setting(QStringLiteral("tele/color"), 0).toInt(), 0, 4);
    for (int i = 0; i < kPalette.size(); ++i) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setFixedSize(34, 34);
        b->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 2px solid #2a2f37; border-radius: "
                                        "3px; }QToolButton:checked { border: 3px solid #e8eaed; }")
                             .arg(kPalette[i].name()));
        b->setChecked(i == colour);
        m_swatches->addButton(b, i);
        grid->addWidget(b, i / 3, i % 3);
    }
    m_canvas->color = kPalette[colour];
    leftColumn->addLayout(grid);
    leftColumn->addSpacing(8);
    m_follow = new QCheckBox(tr("Follow the movement"));
    m_follow->setToolTip(tr("The drawing moves along with what it was drawn on"));
    m_follow->setChecked(setting(QStringLiteral("tele/follow"), true).toBool());
    leftColumn->addWidget(m_follow);
    auto *undoButton = m_undoButton = plainButton(tr("Undo"));
    undoButton->setFixedHeight(34);
    auto *clearButton = m_clearButton = plainButton(tr("Clear all"));
    clearButton->setFixedHeight(34);
    leftColumn->addWidget(undoButton);
    leftColumn->addWidget(clearButton);
    leftColumn->addStretch(1);
    // A longer translation widens the column rather than cutting its texts.
    left->setFixedWidth(std::max(150, leftColumn->sizeHint().width()));

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(m_canvas, 1);
    auto *playRow = new QHBoxLayout;
    playRow->setSpacing(10);
    m_playButton = plainButton(tr("Play"));
    // Wide enough for both words, so the row does not shift when the key changes between them.
    m_playButton->setFixedSize(std::max(86, wholeTextWidth(m_playButton, {tr("Play"), tr("Pause")})), 34);
    m_slider = new QSlider(Qt::Horizontal);
    // The range stays at 0..0 until a clip is taken; after that its maximum is the last frame
    // index.
    m_slider->setRange(0, 0);
    m_timeLabel = new QLabel;
    QFont timeFont = m_timeLabel->font();
    timeFont.setPointSize(11);
    timeFont.setWeight(QFont::Bold);
    m_timeLabel->setFont(timeFont);
    m_timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Measured for the usual widest figures, so the slider beside it keeps its length while the
    // time runs.
    m_timeLabel->setMinimumWidth(
        QFontMetrics(timeFont).horizontalAdvance(tr("%1 / %2 s").arg(QStringLiteral("00.0"), QStringLiteral("00.0")))
        + 8);
    playRow->addWidget(m_playButton);
    playRow->addWidget(m_slider, 1);
    playRow->addWidget(m_timeLabel);
    right->addLayout(playRow);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(left);
    top->addLayout(right, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(18);
    m_lengths = new QButtonGroup(this);
    QHBoxLayout *lengthRow =
        choiceButtons(m_lengths, {5, 10, 15}, tr(" s"), setting(QStringLiteral("tele/length"), 10).toInt());
    lengthRow->setSpacing(6);
    auto *takeButton = plainButton(tr("Take the last seconds"));
    takeButton->setFixedHeight(34);
    takeButton->setToolTip(tr("Takes the newest seconds of Program again. The drawings are cleared."));
    lengthRow->addWidget(takeButton);
    bottom->addLayout(labelledColumn(tr("Length"), lengthRow));
    m_speeds = new QButtonGroup(this);
    bottom->addLayout(labelledColumn(tr("Speed"),
                                     choiceButtons(m_speeds, {100, 75, 50, 25}, QStringLiteral(" %"),
                                                   setting(QStringLiteral("tele/speed"), 75).toInt())));
    m_hold = new QSpinBox;
    m_hold->setRange(0, 15);
    m_hold->setSuffix(tr(" s"));
    m_hold->setFixedHeight(34);
    m_hold->setValue(setting(QStringLiteral("tele/hold"), 3).toInt());
    m_hold->setToolTip(tr("How long the picture stops on the first drawing while it draws itself in"));
    auto *holdRow = new QHBoxLayout;
    holdRow->addWidget(m_hold);
    bottom->addLayout(labelledColumn(tr("Stop on the drawing"), holdRow));
    bottom->addStretch(1);
    m_liveButton = plainButton(tr("Back to live"));
    m_liveButton->setFixedHeight(52);
    m_liveButton->setMinimumWidth(
        std::max(150, m_liveButton->fontMetrics().horizontalAdvance(m_liveButton->text()) + 40));
    m_liveButton->setEnabled(false);
    auto *airButton = m_airButton = plainButton(tr("Show on air"));
    airButton->setFixedSize(210, 52);
    airButton->setStyleSheet(
        QStringLiteral("background-color: #c62828; color: white; font-weight: bold; font-size: 15px;"));
    bottom->addWidget(m_liveButton, 0, Qt::AlignBottom);
    bottom->addWidget(airButton, 0, Qt::AlignBottom);

    m_status = new QLabel;
    m_status->setStyleSheet(QStringLiteral("color: #9aa0a6;"));
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    outer->addLayout(top, 1);
    outer->addLayout(bottom);
    outer->addWidget(m_status);

    // The signals are connected after the controls have got their stored values, so opening the
    // window does not write the settings back.
    m_playTimer = new QTimer(this);
    m_playTimer->setInterval(kPlayTickMs);
    connect(m_playTimer, &QTimer::timeout, this, &TelestratorWindow::playTick);
    connect(m_tools, &QButtonGroup::idClicked, this, [this, store](int id) {
        m_canvas->tool = id;
        store(QStringLiteral("tele/tool"), id);
    });
    connect(m_swatches, &QButtonGroup::idClicked, this, [this, store](int id) {
        m_canvas->color = kPalette[std::clamp(id, 0, 4)];
        store(QStringLiteral("tele/color"), id);
    });
    connect(m_follow, &QCheckBox::toggled, this, [store](bool on) { store(QStringLiteral("tele/follow"), on); });
    connect(undoButton, &QPushButton::clicked, this, &TelestratorWindow::undo);
    auto *undoKey = new QShortcut(QKeySequence::Undo, this);
    undoKey->setContext(Qt::WindowShortcut);
    connect(undoKey, &QShortcut::activated, this, &TelestratorWindow::undo);
    connect(clearButton, &QPushButton::clicked, this, &TelestratorWindow::clearAll);
    connect(m_playButton, &QPushButton::clicked, this, &TelestratorWindow::togglePlay);
    // This is the one path from position to picture: dragging, playing and addMarkFromText all
    // move the slider and leave the rest to showFrame.
    connect(m_slider, &QSlider::valueChanged, this, &TelestratorWindow::showFrame);
    // idClicked comes from the user's clicks, not from setChecked, so a length chosen through
    // takeSeconds is not stored.
    connect(m_lengths, &QButtonGroup::idClicked, this, [store](int id) { store(QStringLiteral("tele/length"), id); });
    connect(takeButton, &QPushButton::clicked, this, [this] { take(-1); });
    connect(m_airButton, &QPushButton::clicked, this, &TelestratorWindow::showOnAir);
    connect(m_speeds, &QButtonGroup::idClicked, this, [store](int id) { store(QStringLiteral("tele/speed"), id); });
    // valueChanged also reports changes made by code, so a new hold given to showOnAirWith is
    // stored.
    connect(m_hold, &QSpinBox::valueChanged, this, [store](int v) { store(QStringLiteral("tele/hold"), v); });
    if (m_engine) {
        connect(m_liveButton, &QPushButton::clicked, m_engine, &LiveEngine::stopReplay);
        // A replay not on air yet is dropped at once and never reports going off.
        connect(m_liveButton, &QPushButton::clicked, this, [this] { m_liveButton->setEnabled(false); });
        // Queued, so the key changes from this window's event loop and not in the middle of the
        // engine's signal.
        connect(
            m_engine, &LiveEngine::replayStateChanged, this,
            [this](bool playing) { m_liveButton->setEnabled(playing); }, Qt::QueuedConnection);
    }
    connect(&m_decodeWatcher, &QFutureWatcher<QImage>::finished, this, &TelestratorWindow::clipDecoded);
    m_canvas->onMark = [this](const TeleMark &mark) { addMark(mark); };
    updateTimeLabel();
    showKeys();
}

// Keys with nothing to act on are greyed: no clip taken, nothing drawn.
// "Show on air" stays: without a clip it says what to do first.
void TelestratorWindow::showKeys()
{
    // Playing needs a span of time, hence two frames; take, togglePlay and showOnAir keep the same
    // limit.
    const bool clip = m_frames.size() >= 2;
    m_playButton->setEnabled(clip);
    m_undoButton->setEnabled(!m_marks.isEmpty());
    m_clearButton->setEnabled(!m_marks.isEmpty());
}

TelestratorWindow::~TelestratorWindow()
{
    // Cancelling drops the frames not yet begun, and waiting lets those being decoded finish
    // before the window's members go.
    m_decodeWatcher.cancel();
    m_decodeWatcher.waitForFinished();
}

void TelestratorWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    // A null clock means the system clock, so playing can use m_clock without a check.
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

QString TelestratorWindow::status() const
{
    return m_status->text();
}

QString TelestratorWindow::timeText() const
{
    return m_timeLabel->text();
}

bool TelestratorWindow::playing() const
{
    return m_playTimer->isActive();
}

void TelestratorWindow::setStatus(const QString &text)
{
    m_status->setText(text);
}

// A group with no button checked reports -1, which is replaced by the fallback here.
int TelestratorWindow::checkedId(QButtonGroup *group, int fallback) const
{
    const int id = group->checkedId();
    return id < 0 ? fallback : id;
}

void TelestratorWindow::stopPlay()
{
    m_playTimer->stop();
    m_playButton->setText(tr("Play"));
}

// Takes the clip that ends at the given time on the store's clock; a negative end means the newest
// frame. Everything that belongs to the old clip is replaced together, as marks and paths refer to
// frame indexes that mean nothing in another clip.
void TelestratorWindow::take(qint64 end)
{
    stopPlay();
    ReplayBuffer &store = m_engine->programReplayStore();
    const ReplayBuffer::Range range = store.range();
    QList<ReplayBuffer::Frame> taken;
    if (!range.empty) {
        if (end < 0)
            end = range.last;
        const qint64 length = std::max(1, checkedId(m_lengths, 1));
        // With 10 s chosen and an end of 60000 the clip begins at 50000, or at the oldest frame if
        // the store does not reach back that far.
        taken = store.frames(std::max(range.first, end - length * 1000), end);
    }
    // Leaves before anything is replaced, so a failed take keeps the previous clip and its
    // drawings.
    if (taken.size() < 2) {
        setStatus(tr("Nothing has been kept for this moment. Turn on keeping in the Replay window."));
        return;
    }
    // The new number makes searches still running for the old clip stale. Their results return
    // without counting down, so the count has to start again from zero here.
    ++m_generation;
    m_followingRunning = 0;
    m_frames = taken;
    m_marks.clear();
    showKeys();
    m_analysisFrames.clear();
    // The new clip may open on the same index as the old one; -1 makes showFrame load the picture
    // all the same.
    m_shownFrame = -1;
    // The old decoding has ended before the watcher is given the new one, and clipDecoded ignores
    // a cancelled run.
    m_decodeWatcher.cancel();
    m_decodeWatcher.waitForFinished();
    QList<QByteArray> jpegs;
    jpegs.reserve(m_frames.size());
    for (const ReplayBuffer::Frame &f : std::as_const(m_frames))
        jpegs.append(f.jpeg);
    // mapped keeps the order of its input, so a decoded image has the same index as its frame and
    // a mark's start is valid for both.
    m_decodeWatcher.setFuture(QtConcurrent::mapped(jpegs, replayFrameImage));
    // Setting range and value could each trigger showFrame, or neither if the value stays the
    // same. With signals blocked, the one call below does it. A clip of 250 frames gets the range
    // 0..249 and opens on 249.
    const QSignalBlocker quiet(m_slider);
    m_slider->setRange(0, int(m_frames.size()) - 1);
    m_slider->setValue(int(m_frames.size()) - 1);
    showFrame(m_slider->value());
    setStatus(tr("Opening the clip..."));
}

void TelestratorWindow::takeSeconds(int seconds)
{
    // A length without a button leaves the present choice in force.
    if (QAbstractButton *b = m_lengths->button(seconds))
        b->setChecked(true);
    take(-1);
}

// Drawings made while the clip was still being decoded have no paths yet; their search starts
// here.
void TelestratorWindow::clipDecoded()
{
    if (m_decodeWatcher.isCanceled())
        return;
    m_analysisFrames = m_decodeWatcher.future().results();
    for (const TeleMark &mark : QList<TeleMark>(m_marks))
        if (mark.follow && mark.paths.isEmpty())
            startFollowing(mark.id);
    // Searches just started have set their own message, which stays until the last of them is
    // done.
    if (m_followingRunning == 0)
        setStatus(tr("Ready. Find the moment and draw on it."));
}

// Decodes the one frame it needs from its JPEG data, so browsing works before the background
// decoding is done. The time label is renewed even when the frame is already on show, as a new
// clip may have other times.
void TelestratorWindow::showFrame(int i)
{
    if (i < 0 || i >= m_frames.size())
        return;
    if (i != m_shownFrame) {
        m_shownFrame = i;
        m_canvas->image = QImage::fromData(m_frames[i].jpeg, "JPG");
        m_canvas->position = i;
        m_canvas->update();
    }
    updateTimeLabel();
}

void TelestratorWindow::updateTimeLabel()
{
    if (m_frames.isEmpty()) {
        m_timeLabel->setText(tr("%1 / %2 s").arg(figureText(0, 1), figureText(0, 1)));
        return;
    }
    const int i = std::clamp(m_slider->value(), 0, int(m_frames.size()) - 1);
    // Times count from the clip's first frame: with frames from 5000 to 15000, the one at 7500
    // reads 2.5 of 10.0 s.
    const qint64 t0 = m_frames.first().ms;
    m_timeLabel->setText(tr("%1 / %2 s")
                             .arg(figureText((m_frames[i].ms - t0) / 1000.0, 1),
                                  figureText((m_frames.last().ms - t0) / 1000.0, 1)));
}

void TelestratorWindow::togglePlay()
{
    if (!m_playTimer->isActive() && m_frames.size() >= 2) {
        // At the end of the clip, playing starts over from the first frame.
        if (m_slider->value() == m_slider->maximum())
            m_slider->setValue(0);
        // The clip time and the clock reading are taken as a pair; playTick works out each
        // position from them.
        m_playStartClip = m_frames[m_slider->value()].ms;
        m_playStartSteady = m_clock->steadyMillis();
        m_playButton->setText(tr("Pause"));
        m_playTimer->start();
    } else {
        stopPlay();
    }
}

// The position comes from the time passed since the start, not from counting ticks, so a late tick
// skips frames instead of slowing the clip. At 75 %, 1000 ms after starting at 20000, it is 20750.
void TelestratorWindow::playTick()
{
    const double s = std::max(1, checkedId(m_speeds, 1)) / 100.0;
    const qint64 t = std::llround(double(m_clock->steadyMillis() - m_playStartSteady) * s) + m_playStartClip;
    // Finds the first frame later than t, so the one before it is the frame to show. This needs
    // the frames in time order.
    const auto after = std::upper_bound(m_frames.cbegin(), m_frames.cend(), t,
                                        [](qint64 v, const ReplayBuffer::Frame &f) { return v < f.ms; });
    const int k = int(after - m_frames.cbegin());
    m_slider->setValue(std::max(0, k - 1));
    // No frame is later than t, so the last one is on show and playing ends.
    if (k == m_frames.size())
        stopPlay();
}

// Replaces the id, start, follow and paths that came with the mark by the window's own. The start
// is the slider's frame, so the slider has to stand on the right frame before the call.
void TelestratorWindow::addMark(TeleMark mark)
{
    // The counter goes on across undo and new clips, so a late search result cannot land on a
    // newer drawing.
    mark.id = m_nextMarkId++;
    mark.start = m_slider->value();
    mark.follow = m_follow->isChecked();
    mark.paths.clear();
    m_marks.append(mark);
    showKeys();
    m_canvas->update();
    if (mark.follow) {
        // Without decoded frames there is nothing to search yet; clipDecoded picks the mark up
        // later.
        if (!m_analysisFrames.isEmpty())
            startFollowing(mark.id);
        else
            setStatus(tr("Following the movement..."));
    }
}

// A search still running for the removed drawing is left to finish; its id then matches no mark
// and the paths are dropped.
void TelestratorWindow::undo()
{
    if (m_marks.isEmpty())
        return;
    m_marks.removeLast();
    showKeys();
    m_canvas->update();
}

// The clip and its generation stay, so searches under way still count down m_followingRunning as
// they finish.
void TelestratorWindow::clearAll()
{
    m_marks.clear();
    showKeys();
    m_canvas->update();
}

void TelestratorWindow::startFollowing(int id)
{
    const auto it = std::find_if(m_marks.cbegin(), m_marks.cend(), [id](const TeleMark &m) { return m.id == id; });
    if (it == m_marks.cend() || m_analysisFrames.isEmpty())
        return;
    const int generation = m_generation;
    ++m_followingRunning;
    setStatus(tr("Following the movement..."));
    // Each search has its own watcher, so several drawings can be worked on at once. The mark's id
    // and the generation travel with the callback, as the list may have changed by then.
    auto *watcher = new QFutureWatcher<QList<QList<QPointF>>>(this);
    connect(watcher, &QFutureWatcher<QList<QList<QPointF>>>::finished, this,
            [this, watcher, id, generation] { followingFinished(watcher, id, generation); });
    // run copies its arguments, so the worker does not touch m_marks or m_analysisFrames while the
    // window goes on changing them.
    watcher->setFuture(QtConcurrent::run(followAnchors, m_analysisFrames, it->start, it->anchors()));
}

void TelestratorWindow::followingFinished(QFutureWatcher<QList<QList<QPointF>>> *watcher, int id, int generation)
{
    // Released before the generation check, so stale results free their watcher too.
    watcher->deleteLater();
    if (generation != m_generation)
        return;
    --m_followingRunning;
    const QList<QList<QPointF>> paths = watcher->result();
    for (TeleMark &mark : m_marks)
        if (mark.id == id)
            mark.paths = paths;
    m_canvas->update();
    if (m_followingRunning == 0)
        setStatus(tr("Ready. The drawings follow the movement."));
}

// Hands the engine the clip with a copy of the drawings as they are now. Later drawing, undoing or
// path results in this window do not change that copy.
void TelestratorWindow::showOnAir()
{
    if (m_frames.size() < 2) {
        setStatus(tr("Take a clip of the replay first."));
        return;
    }
    stopPlay();
    auto snapshot = std::make_shared<Telestration>();
    snapshot->marks = m_marks;
    // The picture holds on the earliest drawing: with starts at frames 40 and 12 it is the time of
    // frame 12. Without drawings it stays -1.
    qint64 holdAt = -1;
    if (!m_marks.isEmpty()) {
        int earliest = m_marks.first().start;
        for (const TeleMark &m : std::as_const(m_marks))
            earliest = std::min(earliest, m.start);
        holdAt = m_frames[std::clamp(earliest, 0, int(m_frames.size()) - 1)].ms;
    }
    const qint64 holdMs = qint64(m_hold->value()) * 1000;
    const double speed = std::max(1, checkedId(m_speeds, 1)) / 100.0;
    // On air from the engine's next tick: "Back to live" is on from now, not from its report.
    if (m_engine->startReplayClip(m_frames, speed, snapshot, holdAt, holdMs))
        m_liveButton->setEnabled(true);
    if (m_followingRunning > 0)
        setStatus(tr("On air. Drawings still working out the movement stay where they were drawn."));
}

void TelestratorWindow::showOnAirWith(int speed, int hold)
{
    if (QAbstractButton *b = m_speeds->button(speed))
        b->setChecked(true);
    m_hold->setValue(hold);
    showOnAir();
}

// Reads a word, a position in the clip from 0 to 1, then x1, y1, x2 and y2 as fractions of the
// picture. Fewer than six parts, or no clip, does nothing. An unknown word gives index -1, raised
// to 0, the arrow; a part that is not a number counts as 0.
void TelestratorWindow::addMarkFromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 6 || m_frames.isEmpty())
        return;
    const int kind = std::max<int>(0, int(kToolWords.indexOf(parts[0])));
    const double x1 = parts[2].toDouble(), y1 = parts[3].toDouble(), x2 = parts[4].toDouble(), y2 = parts[5].toDouble();
    TeleMark mark;
    mark.kind = kind;
    mark.color = m_canvas->color;
    if (kind == int(TeleKind::Pen)) {
        // Builds a stroke from the first point to the second with a slight wave in height, as two
        // points alone would make a straight pen line. From x 0.2 to 0.8, step 6 lies at 0.5.
        for (int i = 0; i < kPenPoints; ++i)
            mark.points.append(
                QPointF(x1 + (x2 - x1) * i / 12.0, y1 + (y2 - y1) * i / 12.0 + 0.03 * std::sin(0.5 * i)));
    } else {
        mark.points = {QPointF(x1, y1), QPointF(x2, y2)};
    }
    // Moved before addMark, which takes the start from the slider. A position of 0.5 with a
    // maximum of 249 gives 124.5, rounded to frame 125.
    m_slider->setValue(int(std::lround(parts[1].toDouble() * m_slider->maximum())));
    addMark(mark);
}
