/*
 * Builds one monitor card and keeps its picture, scrub bar, timecode and keys in step with a
 * Player. setProject and showMedia hand the player a project; its frameShown signal feeds the view
 * and positionChanged feeds showPosition, while the scrub bar and the transport keys send seeks
 * back. m_empty gates both the picture and the media keys, so it is set before the player gets a
 * new project. Marks form a half-open range of frames, with -1 for an unset end. Measuring the
 * keys changes their style, so the wanted style has to be set again after each measurement.
 */
#include "editor/ui/monitors/monitorpanel.h"

#include "common/look.h"
#include "editor/catalog/namedicons.h"
#include "editor/render/player.h"
#include "editor/render/unusableparts.h"
#include "editor/ui/monitors/framestrip.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/monitors/scrubbar.h"
#include "editor/ui/monitors/videoview.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/widgets/timecode.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace editor {

namespace {

constexpr QSize kPlayerPicture(1280, 720);
// A still has no length of its own, so showMedia gives it this many seconds: 250 frames at 25
// frames a second.
constexpr int kStillSeconds = 10;
// The card's margins and frame around the rows of keys.
constexpr int kCardEdge = 16;
// Below these widths the labelled keys show their icons only.
constexpr int kWordsFromFewKeys = 560;
constexpr int kWordsFromManyKeys = 700;
constexpr int kLeastViewWidth = 160;
constexpr int kLeastViewHeight = 90;
// The guides value keeps its on/off flags 1, 2, 4 and 8 in the low bits and the aspect ratio's
// menu index in four bits from bit 8, with index 0 for none. So 0x205 means flags 1 and 4 together
// with the second ratio of the list. Four bits hold indexes up to 15; a longer list needs a wider
// mask.
constexpr int kAspectShift = 8;
constexpr int kBroadcastSafeGuide = 8;
constexpr int kAspectMask = 0xF << kAspectShift;

// The width a row's layout gives a key: its hint within its least and most.
int keyWidth(const QWidget *key)
{
    // A transport key has a fixed size, so its least and most are equal and the hint plays no
    // part. A tool key has only a least width, 32, and grows with its words.
    return std::clamp(key->sizeHint().width(), key->minimumWidth(), key->maximumWidth());
}

QToolButton *transportButton(const QString &icon, const QString &tip, int width)
{
    auto *b = new QToolButton;
    b->setIcon(namedIcon(icon));
    b->setIconSize(QSize(18, 18));
    b->setFixedSize(width, 28);
    b->setProperty("compact", true);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

// Builds the widgets from the top of the card to the bottom, then wires the player to them. Only
// the program monitor gets the picture editors, the frame strip and the Frames key; in the source
// monitor those pointers stay null, so shared methods must test them before use. arrangeKeys needs
// the three key groups and the rows to exist, so it runs near the end.
MonitorPanel::MonitorPanel(int kind, std::shared_ptr<const EditorContext> context, QWidget *parent)
    : QWidget(parent),
      m_kind(kind)
{
    setProperty("fitsItsDock", true);
    m_player = new Player(kPlayerPicture, std::move(context), this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QBoxLayout *card = nullptr;
    outer->addWidget(makeCard(kind == Program ? tr("Program") : tr("Source"), &card));

    m_view = new VideoView;
    m_view->setMinimumSize(kLeastViewWidth, kLeastViewHeight);
    m_view->setPlaceholder(kind == Program ? tr("Drag files onto the timeline to start the edit")
                                           : tr("Double-click a file in Media to view it here"));
    if (kind == Program) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(m_view, 1);
        m_frameStrip = new FrameStrip;
        m_frameStrip->setObjectName(QStringLiteral("frameStrip"));
        m_frameStrip->hide();
        row->addWidget(m_frameStrip);
        card->addLayout(row, 1);
        // The strip and the player follow each other: a click in the strip seeks, and every new
        // position moves the strip, whether or not it is visible.
        connect(m_frameStrip, &FrameStrip::seekRequested, m_player, &Player::seek);
        connect(m_player, &Player::positionChanged, m_frameStrip, &FrameStrip::setPosition);
        m_maskEditor = new MaskEditor(this);
        m_flexEditor = new FlexEditor(this);
        m_drawingEditor = new DrawingEditor(m_view);
        m_transformHandles = new TransformHandles(this);
        m_view->maskEditor = m_maskEditor;
        m_view->flexEditor = m_flexEditor;
        m_view->drawingEditor = m_drawingEditor;
        m_view->transformHandles = m_transformHandles;
        m_view->setMouseTracking(true);
        m_view->setFocusPolicy(Qt::StrongFocus);
        // The editors only change their own state; what they draw appears when the view paints
        // again, so each one's repaint signal schedules an update of the view.
        const auto repaint = [this] { m_view->update(); };
        connect(m_maskEditor, &MaskEditor::repaint, m_view, repaint);
        connect(m_flexEditor, &FlexEditor::repaint, m_view, repaint);
        connect(m_drawingEditor, &DrawingEditor::repaint, m_view, repaint);
        connect(m_transformHandles, &TransformHandles::repaint, m_view, repaint);
    } else {
        card->addWidget(m_view, 1);
    }

    // What the picture is drawn without (a refused look, a media file that is gone).
    m_unusable = new QLabel;
    m_unusable->setObjectName(QStringLiteral("unusableParts"));
    m_unusable->setWordWrap(true);
    m_unusable->setStyleSheet(QStringLiteral("color: #ff6b5e; padding: 2px 6px;"));
    m_unusable->hide();
    card->addWidget(m_unusable);

    m_scrubBar = new ScrubBar;
    card->addWidget(m_scrubBar);

    // The transport, the time and the tool keys stand in one row where the
    // monitor is wide enough, else on two (see arrangeKeys).
    for (QHBoxLayout *&line : m_rows) {
        line = new QHBoxLayout;
        line->setSpacing(0);
    }
    // Gives a holder widget a row layout without margins or gaps. Grouping the keys under one
    // holder lets arrangeKeys move a whole group between rows without touching the single keys.
    const auto group = [](QWidget *holder, const char *name) {
        holder->setObjectName(QLatin1String(name));
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        return layout;
    };
    m_transport = new QWidget;
    QHBoxLayout *row = group(m_transport, "monitorTransport");
    // Room between the transport and the time that follows it.
    row->setContentsMargins(0, 0, 6, 0);
    auto *start = transportButton(QStringLiteral("start"), tr("To the start (Home)"), 30);
    auto *back = transportButton(QStringLiteral("back"), tr("One frame back (Left)"), 30);
    m_playButton = transportButton(QStringLiteral("play"), tr("Play or stop (Space)"), 40);
    auto *forward = transportButton(QStringLiteral("forward"), tr("One frame on (Right)"), 30);
    auto *end = transportButton(QStringLiteral("end"), tr("To the end (End)"), 30);
    const QList<QToolButton *> transport{start, back, m_playButton, forward, end};
    for (QToolButton *b : transport)
        row->addWidget(b);
    setSegments(transport);
    // The keys that act on what the monitor shows, greyed while it shows nothing.
    m_mediaKeys = transport;
    connect(start, &QToolButton::clicked, this, &MonitorPanel::goToStart);
    connect(back, &QToolButton::clicked, this, [this] { step(-1); });
    connect(m_playButton, &QToolButton::clicked, this, [this] {
        if (m_player->isPlaying())
            m_player->stop();
        else
            m_player->play();
    });
    connect(forward, &QToolButton::clicked, this, [this] { step(1); });
    connect(end, &QToolButton::clicked, this, &MonitorPanel::goToEnd);

    m_time = new QWidget;
    row = group(m_time, "monitorTime");
    m_timecodeLabel = new QLabel(formatTimecode(0, 25));
    m_timecodeLabel->setFont(uiFont(17, 600));
    m_timecodeLabel->setStyleSheet(QStringLiteral("color: %1; padding: 0 6px;").arg(LookColors::text.name()));
    m_timecodeLabel->setCursor(Qt::PointingHandCursor);
    m_timecodeLabel->setToolTip(tr("Click to type a timecode to go to (Ctrl+Shift+G)"));
    // A QLabel has no clicked signal, so the panel watches its mouse presses in eventFilter.
    m_timecodeLabel->installEventFilter(this);
    row->addWidget(m_timecodeLabel);
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("status"));
    m_statusLabel->setFont(uiFont(12, 600));
    row->addWidget(m_statusLabel);
    // Spare width collects to the right of the status, so the timecode stays beside the transport.
    row->addStretch(1);

    m_tools = new QWidget;
    row = group(m_tools, "monitorKeys");
    // The leading stretch pushes the tool keys to the right end when their holder is wider than
    // they are.
    row->addStretch(1);

    if (kind == Program) {
        auto *cut =
            labelledButton(QStringLiteral("scissors"), tr("Cut"), tr("Cut every track at the playhead (Ctrl+K)"));
        auto *marker = labelledButton(QStringLiteral("marker"), tr("Marker"), tr("Add a marker at the playhead (M)"));
        auto *draw =
            labelledButton(QStringLiteral("brush"), tr("Draw"),
                           tr("Draw on the picture with the mouse: pen, marker, neon, arrows and shapes (Esc ends)"));
        draw->setCheckable(true);
        m_framesButton = labelledButton(QStringLiteral("frames"), QString(),
                                        tr("Frames: show the clip's frames one under the other beside the picture, "
                                           "to work frame by frame"));
        // labelledButton has put this key on the list whose style follows the panel's width. It
        // has no words to show, so it leaves that list and stays with its icon alone in both
        // styles.
        m_labelledButtons.removeOne(m_framesButton);
        m_framesButton->setObjectName(QStringLiteral("framesKey"));
        m_framesButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
        m_framesButton->setCheckable(true);
        const QList<QToolButton *> group{cut, marker, draw, m_framesButton};
        for (QToolButton *b : group)
            row->addWidget(b);
        setSegments(group);
        connect(cut, &QToolButton::clicked, this, &MonitorPanel::splitRequested);
        connect(marker, &QToolButton::clicked, this, &MonitorPanel::markerRequested);
        connect(draw, &QToolButton::toggled, m_drawingEditor, &DrawingEditor::setActive);
        // Drawing can also end without this key, so the key follows the editor's state. Its
        // signals are blocked meanwhile, else setChecked would send toggled back to setActive.
        connect(m_drawingEditor, &DrawingEditor::activeChanged, draw, [draw](bool on) {
            const QSignalBlocker block(draw);
            draw->setChecked(on);
        });
        // This handler is the one place that shows or hides the strip, so a click and
        // setFramesChecked both pass through it and both are reported by framesToggled.
        connect(m_framesButton, &QToolButton::toggled, this, [this](bool on) {
            m_frameStrip->setVisible(on);
            emit framesToggled(on);
        });
    } else {
        auto *in = labelledButton(QStringLiteral("markIn"), tr("IN"), tr("Mark the first frame to use (I)"));
        auto *out = labelledButton(QStringLiteral("markOut"), tr("OUT"), tr("Mark the last frame to use (O)"));
        auto *insert = labelledButton(QStringLiteral("insert"), tr("Insert"),
                                      tr("Put the marked part at the playhead, moving the rest later (,)"));
        auto *overwrite = labelledButton(QStringLiteral("overwrite"), tr("Overwrite"),
                                         tr("Put the marked part at the playhead over what is there (.)"));
        row->addWidget(in);
        row->addWidget(out);
        setSegments({in, out});
        row->addSpacing(4);
        row->addWidget(insert);
        row->addWidget(overwrite);
        setSegments({insert, overwrite});
        // Marking needs a loaded file, so these two keys are greyed together with the transport by
        // syncMediaKeys.
        m_mediaKeys << in << out;
        connect(in, &QToolButton::clicked, this, &MonitorPanel::markIn);
        connect(out, &QToolButton::clicked, this, &MonitorPanel::markOut);
        connect(insert, &QToolButton::clicked, this, &MonitorPanel::insertRequested);
        connect(overwrite, &QToolButton::clicked, this, &MonitorPanel::overwriteRequested);
    }
    row->addSpacing(4);
    auto *guidesButton = new QToolButton;
    guidesButton->setIcon(namedIcon(QStringLiteral("fit")));
    guidesButton->setIconSize(QSize(18, 18));
    guidesButton->setMinimumSize(32, 28);
    guidesButton->setToolTip(tr("Guides: safe areas, 4:3 centre cut, centre cross"));
    guidesButton->setFocusPolicy(Qt::TabFocus);
    guidesButton->setPopupMode(QToolButton::InstantPopup);
    buildGuidesMenu(guidesButton);
    row->addWidget(guidesButton);
    for (QHBoxLayout *line : m_rows)
        card->addLayout(line);

    connect(m_scrubBar, &ScrubBar::seekRequested, this, [this](qint64 frame) {
        emit activated();
        m_player->seek(frame);
    });
    // A frame can still arrive after the monitor has been emptied. It is replaced by a null
    // picture, so that old content does not come back over the placeholder.
    connect(m_player, &Player::frameShown, this,
            [this](qint64, const QImage &image) { m_view->setPicture(m_empty ? QImage() : image); });
    connect(m_player, &Player::positionChanged, this, &MonitorPanel::showPosition);
    connect(m_player, &Player::playingChanged, this, [this](bool playing) {
        m_playButton->setIcon(namedIcon(playing ? QStringLiteral("pause") : QStringLiteral("play")));
    });
    // An explicit least width takes the place of the one the layout would derive from the keys. It
    // comes to 160 + 16 = 176, so the panel can become narrower than its keys need.
    setMinimumWidth(kLeastViewWidth + kCardEdge);
    arrangeKeys();
    syncMediaKeys();
}

// Also enters the key in m_labelledButtons, from which toolsWidth and arrangeKeys switch between
// words and icons. A key that must keep one style has to be taken off that list again.
QToolButton *MonitorPanel::labelledButton(const QString &icon, const QString &text, const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(namedIcon(icon));
    b->setIconSize(QSize(18, 18));
    b->setText(text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::TabFocus);
    b->setFont(uiFont(12, 600));
    b->setMinimumSize(32, 28);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_labelledButtons.append(b);
    return b;
}

void MonitorPanel::buildGuidesMenu(QToolButton *button)
{
    m_guidesMenu = new QMenu(button);
    const struct
    {
        const char *text;
        int flag;
    } flags[] = {
        {QT_TR_NOOP("Safe areas (action 93%, title 90%)"), 1},
        {QT_TR_NOOP("4:3 centre cut"), 2},
        {QT_TR_NOOP("Centre cross"), 4},
        {QT_TR_NOOP("Mark what is not broadcast safe (composite gamut)"), kBroadcastSafeGuide},
    };
    for (const auto &f : flags) {
        QAction *a = m_guidesMenu->addAction(tr(f.text));
        a->setCheckable(true);
        a->setData(f.flag);
        const int flag = f.flag;
        // The handler reads the current guides when it runs and changes its own bit only, so the
        // other flags and the aspect index survive. With guides at 5, unticking flag 4 leaves 1.
        connect(a, &QAction::toggled, this,
                [this, flag](bool on) { changeGuides(on ? (guides() | flag) : (guides() & ~flag)); });
    }
    QMenu *aspect = m_guidesMenu->addMenu(tr("Aspect ratio guide"));
    auto *group = new QActionGroup(aspect);
    group->setExclusive(true);
    // Entry 0 is None, so entry i stands for ratio i - 1 of the list and the loop runs one past
    // the list's last index.
    for (int i = 0; i <= aspectGuides().size(); ++i) {
        const QString text =
            i == 0 ? tr("None") : QCoreApplication::translate("editor::Monitoring", aspectGuides().at(i - 1).name);
        QAction *a = aspect->addAction(text);
        a->setCheckable(true);
        a->setData(i);
        group->addAction(a);
        // Uses triggered, not toggled: setChecked in syncGuidesMenu does not emit triggered, and
        // the entry that the exclusive group unticks does not report either. Clearing the mask
        // first removes the old index; going from 3 to 4 without that would leave 7.
        connect(a, &QAction::triggered, this,
                [this, i] { changeGuides((guides() & ~kAspectMask) | (i << kAspectShift)); });
    }
    // The guides can change through setGuides while the menu is closed, so the ticks are read from
    // the view each time it opens.
    connect(m_guidesMenu, &QMenu::aboutToShow, this, &MonitorPanel::syncGuidesMenu);
    button->setMenu(m_guidesMenu);
}

void MonitorPanel::syncGuidesMenu()
{
    const int g = guides();
    for (QAction *a : m_guidesMenu->actions()) {
        if (a->menu()) {
            // The submenu's entries carry an index, not a flag, so they are compared with the
            // shifted aspect bits. With 0x205 the entry holding 2 is ticked.
            for (QAction *sub : a->menu()->actions())
                sub->setChecked(sub->data().toInt() == ((g & kAspectMask) >> kAspectShift));
            continue;
        }
        if (a->isSeparator())
            continue;
        // The tick only copies the view's state here, so it must not reach the toggled handler as
        // if the user had chosen it.
        const QSignalBlocker block(a);
        a->setChecked(g & a->data().toInt());
        // The broadcast-safe marks are drawn on the picture: with none there is nothing to mark.
        if (a->data().toInt() == kBroadcastSafeGuide)
            a->setEnabled(a->isChecked() || !m_view->picture().isNull());
    }
}

// The single way to alter the guides, for the menu and for setGuides alike. An equal value stops
// at once, so a listener that answers guidesChanged by calling setGuides with the same value
// starts no loop.
void MonitorPanel::changeGuides(int guides)
{
    if (guides == m_view->guides)
        return;
    m_view->guides = guides;
    m_view->update();
    emit guidesChanged(guides);
}

void MonitorPanel::setProject(const Project &project)
{
    if (m_frameStrip)
        m_frameStrip->setProject(project);
    // A rate below 1 would make no usable timecode, so 1 is the least that showPosition passes on.
    m_fps = std::max(1, int(project.fps));
    m_view->setFrameSize(project.size);
    // Set before the player gets the project, because the frameShown handler reads it for frames
    // that arrive from then on.
    m_empty = project.clips.isEmpty();
    m_player->setProject(project);
    m_scrubBar->length = project.endFrame();
    m_scrubBar->markers.clear();
    for (const Marker &m : project.markers)
        m_scrubBar->markers.append(m.frame);
    if (m_empty)
        m_view->setPicture(QImage());
    const QStringList without = unusableParts(project);
    m_unusable->setText(without.isEmpty() ? QString()
                                          : tr("Drawn without: %1").arg(without.join(QStringLiteral("; "))));
    m_unusable->setVisible(!without.isEmpty());
    // The total length and the rate may have changed while the position has not, so the time is
    // written again without waiting for positionChanged.
    showPosition(m_player->position());
    syncMediaKeys();
}

// Wraps the file in a project of its own with a single placed clip, so the same player can show
// it. The edited project is only read, for its size, rate and broadcast setting. A null media
// leaves the new project without clips and the monitor empty. Marks of the previous file are
// dropped.
void MonitorPanel::showMedia(const Media *media, const Project &edited, qint64 startFrame)
{
    m_player->stop();
    Project fresh;
    fresh.size = edited.size;
    fresh.fps = edited.fps;
    fresh.broadcastSafe = edited.broadcastSafe;
    // A file with a picture is shown at its own size; sound alone, or a file without a valid size,
    // keeps the size of the edited project.
    if (media && media->hasVideo && media->size.isValid())
        fresh.size = media->size;
    m_mediaId = 0;
    m_markIn = m_markOut = -1;
    m_empty = media == nullptr;
    if (media) {
        m_mediaId = media->id;
        const int32_t id = fresh.addMedia(*media);
        // The length is asked of the entry as the new project holds it, under the id that addMedia
        // returned, which is separate from the id kept in m_mediaId.
        const Media *added = fresh.mediaById(id);
        const int64_t length = media->still ? int64_t(fresh.fps) * kStillSeconds : fresh.mediaFrames(*added);
        const QList<int32_t> video = fresh.trackIds(0);
        const QList<int32_t> audio = fresh.trackIds(1);
        fresh.placeMedia(id, 0, length, 0, video.isEmpty() ? 0 : video.first(), audio.isEmpty() ? 0 : audio.first(),
                         false);
        m_view->setFrameSize(fresh.size);
        m_view->setPlaceholder(media->hasVideo ? QString() : media->displayName());
    } else {
        m_view->setPlaceholder(tr("Double-click a file in Media to view it here"));
    }
    // Takes the previous file's picture away at once, so it does not stand under the new file's
    // name until the first frame arrives.
    m_view->setPicture(QImage());
    m_fps = std::max(1, int(edited.fps));
    m_player->setProject(fresh);
    m_scrubBar->length = fresh.endFrame();
    // The seek has to follow setProject, since startFrame counts in the project just loaded.
    m_player->seek(startFrame);
    m_scrubBar->markIn = m_markIn;
    m_scrubBar->markOut = m_markOut;
    showPosition(m_player->position());
    syncMediaKeys();
}

void MonitorPanel::syncMediaKeys()
{
    for (QToolButton *key : std::as_const(m_mediaKeys))
        key->setEnabled(!m_empty);
}

void MonitorPanel::showPosition(qint64 frame)
{
    m_scrubBar->position = frame;
    m_scrubBar->update();
    m_timecodeLabel->setText(formatTimecode(frame, m_fps));
    QString status = QStringLiteral("/ ") + formatTimecode(m_player->length(), m_fps);
    // One mark is enough to show the marked length, as the missing end falls back to the start or
    // the end of the file. With only an in mark at 50 in a file of 250 frames, it shows the
    // timecode of 200 frames.
    if (m_kind == Source && (m_markIn >= 0 || m_markOut >= 0))
        status = tr("Marked %1").arg(formatTimecode(markOutOrEnd() - markInOrStart(), m_fps));
    m_statusLabel->setText(status);
}

// Sets the first frame of the part. An out mark at or before it would leave nothing marked, so
// that one is dropped: with out at 20, marking in at 19 keeps a part of one frame, while marking
// in at 20 clears the out mark.
void MonitorPanel::markIn()
{
    if (m_mediaId == 0)
        return;
    m_markIn = m_player->position();
    if (m_markOut >= 0 && m_markIn >= m_markOut)
        m_markOut = -1;
    m_scrubBar->markIn = m_markIn;
    m_scrubBar->markOut = m_markOut;
    showPosition(m_player->position());
}

void MonitorPanel::markOut()
{
    if (m_mediaId == 0)
        return;
    // The out mark is the frame after the last one used, so the frame on show belongs to the part.
    // In at 10 and out marked on frame 19 gives 20, a part of 10 frames. The cap keeps it within
    // the file's length.
    m_markOut = std::min(m_player->length(), m_player->position() + 1);
    // The newest mark wins here too: with in at 30, marking out on frame 10 gives 11 and clears
    // the in mark, so the part then starts at 0.
    if (m_markIn >= 0 && m_markIn >= m_markOut)
        m_markIn = -1;
    m_scrubBar->markIn = m_markIn;
    m_scrubBar->markOut = m_markOut;
    showPosition(m_player->position());
}

qint64 MonitorPanel::markInOrStart() const
{
    return m_markIn >= 0 ? m_markIn : 0;
}

qint64 MonitorPanel::markOutOrEnd() const
{
    return m_markOut >= 0 ? m_markOut : m_player->length();
}

void MonitorPanel::step(int frames)
{
    m_player->stop();
    m_player->seek(m_player->position() + frames);
}

void MonitorPanel::goToStart()
{
    m_player->stop();
    m_player->seek(0);
}

void MonitorPanel::goToEnd()
{
    m_player->stop();
    // Frames count from 0, so the last one is the length less 1; with nothing loaded the length is
    // 0 and the seek goes to 0, not -1.
    m_player->seek(std::max<qint64>(0, m_player->length() - 1));
}

int MonitorPanel::guides() const
{
    return m_view->guides;
}

void MonitorPanel::setGuides(int guides)
{
    changeGuides(guides);
}

// Acts as a click on the key: a change of state shows or hides the strip and emits framesToggled.
// The source monitor has no such key, so there the call does nothing.
void MonitorPanel::setFramesChecked(bool on)
{
    if (m_framesButton)
        m_framesButton->setChecked(on);
}

bool MonitorPanel::framesChecked() const
{
    return m_framesButton && m_framesButton->isChecked();
}

bool MonitorPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_timecodeLabel && event->type() == QEvent::MouseButtonPress) {
        // The press is consumed below and never reaches mousePressEvent, so activation has to be
        // reported here as well.
        emit activated();
        emit timecodeRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MonitorPanel::mousePressEvent(QMouseEvent *event)
{
    emit activated();
    QWidget::mousePressEvent(event);
}

// With the fixed keys this comes to 30 + 30 + 40 + 30 + 30 and the right margin of 6, so 166.
int MonitorPanel::transportWidth() const
{
    const QMargins m = m_transport->layout()->contentsMargins();
    int width = m.left() + m.right();
    for (const QToolButton *b : m_transport->findChildren<QToolButton *>())
        width += keyWidth(b);
    return width;
}

int MonitorPanel::timeWidth() const
{
    // The status at its longest, so that nothing moves as it changes.
    const QFontMetrics fm(m_statusLabel->font());
    const int total = fm.horizontalAdvance(QStringLiteral("/ ") + formatTimecode(0, 25));
    const int marked = m_kind == Source ? fm.horizontalAdvance(tr("Marked %1").arg(formatTimecode(0, 25))) : 0;
    // The label's present hint is counted too, in case its text is wider than both samples, as
    // with a timecode of more digits.
    return m_timecodeLabel->sizeHint().width() + std::max({total, marked, m_statusLabel->sizeHint().width()}) + 8;
}

// Sets the keys' style to measure them; arrangeKeys sets the one that stays.
int MonitorPanel::toolsWidth(Qt::ToolButtonStyle style) const
{
    for (QToolButton *b : m_labelledButtons)
        b->setToolButtonStyle(style);
    // Covers the fixed gaps between the tool keys: two of 4 in the source monitor, one in the
    // program monitor.
    int width = 8;
    for (const QToolButton *b : m_tools->findChildren<QToolButton *>())
        width += keyWidth(b);
    return width;
}

// Tries the arrangements from the fewest rows to the most and takes the first that fits. With a
// transport of 166, a time of 200 and tools of 150, the sum is 516: a room of 520 gives One, 400
// gives KeysBelow, 340 gives TimeAbove as 166 + 150 fits, and 300 gives Three. Leaves the labelled
// keys in the measured style.
MonitorPanel::Rows MonitorPanel::rowsFor(int room, Qt::ToolButtonStyle style) const
{
    const int transport = transportWidth();
    const int time = timeWidth();
    const int tools = toolsWidth(style);
    if (transport + time + tools <= room)
        return Rows::One;
    if (transport + time <= room && tools <= room)
        return Rows::KeysBelow;
    // The time and the total keep their line; the transport joins the tool
    // keys below, or stands on a row of its own above them.
    if (transport + tools <= room)
        return Rows::TimeAbove;
    return Rows::Three;
}

void MonitorPanel::arrangeKeys()
{
    const int room = width() - kCardEdge;
    const int wordsFrom = m_labelledButtons.size() < 3 ? kWordsFromFewKeys : kWordsFromManyKeys;
    // The threshold is compared with the whole panel, not with the room inside the card. Each
    // monitor has three or four labelled keys, so a panel 699 wide starts with icons and one 700
    // wide with words.
    Qt::ToolButtonStyle style = width() < wordsFrom ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    // A longer translation may not fit one row at that width: the keys go to
    // a row below, and to their icons only where they would need one more.
    Rows rows = rowsFor(room, style);
    if (style != Qt::ToolButtonIconOnly && rows != Rows::One && rows != Rows::KeysBelow) {
        style = Qt::ToolButtonIconOnly;
        rows = rowsFor(room, style);
    }
    // The width the panel asks of its dock is that of its keys with their
    // words on one row, whatever they show now, so that the words coming and
    // going with the width never pull a dock wider or let it go narrower.
    m_wordsWidth = transportWidth() + timeWidth() + toolsWidth(Qt::ToolButtonTextBesideIcon) + kCardEdge;
    // Must come after the last toolsWidth call, which has left the keys with their words, and
    // before the early return, else an unchanged arrangement would keep the style used for
    // measuring.
    for (QToolButton *b : m_labelledButtons)
        b->setToolButtonStyle(style);
    // Most resizes keep the arrangement, so the rows are rebuilt only when it changes. m_arranged
    // lets the first call through, as m_arrangement already starts at One while the rows are still
    // empty.
    if (m_arranged && rows == m_arrangement)
        return;
    m_arranged = true;
    m_arrangement = rows;
    // Takes each group out of whichever row holds it, so that every case below fills empty rows.
    // Removing a widget from a row that does not hold it changes nothing.
    for (QHBoxLayout *line : m_rows)
        for (QWidget *w : {m_transport, m_time, m_tools})
            line->removeWidget(w);
    switch (rows) {
    case Rows::One:
        m_rows[0]->addWidget(m_transport);
        m_rows[0]->addWidget(m_time, 1);
        m_rows[0]->addWidget(m_tools);
        break;
    case Rows::KeysBelow:
        m_rows[0]->addWidget(m_transport);
        m_rows[0]->addWidget(m_time, 1);
        m_rows[1]->addWidget(m_tools, 1);
        break;
    case Rows::TimeAbove:
        m_rows[0]->addWidget(m_time, 1);
        m_rows[1]->addWidget(m_transport);
        m_rows[1]->addWidget(m_tools, 1);
        break;
    case Rows::Three:
        m_rows[0]->addWidget(m_time, 1);
        // Alone on its row, the transport stays at the left.
        m_rows[1]->addWidget(m_transport, 1, Qt::AlignLeft);
        m_rows[2]->addWidget(m_tools, 1);
        break;
    }
}

QSize MonitorPanel::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // Until arrangeKeys has measured the keys there is no width to offer, and the layout's own
    // hint stands.
    if (m_wordsWidth > 0)
        hint.setWidth(m_wordsWidth);
    return hint;
}

int MonitorPanel::keysWidth() const
{
    // Remembers the style on show, since toolsWidth below switches the keys to icons. The first
    // key speaks for them all, as they are always switched together. Without putting it back,
    // reading this property would strip the words from the keys.
    const Qt::ToolButtonStyle shown =
        m_labelledButtons.isEmpty() ? Qt::ToolButtonIconOnly : m_labelledButtons.first()->toolButtonStyle();
    // The time and the total on their row, the transport and the tool keys' icons each on one below.
    const int width = std::max({timeWidth(), transportWidth(), toolsWidth(Qt::ToolButtonIconOnly)}) + kCardEdge;
    for (QToolButton *b : m_labelledButtons)
        b->setToolButtonStyle(shown);
    return width;
}

void MonitorPanel::changeEvent(QEvent *event)
{
    // Either change can alter the size hints of the keys and labels, so the arrangement is worked
    // out again even though the panel's width is the same.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        arrangeKeys();
    QWidget::changeEvent(event);
}

void MonitorPanel::showEvent(QShowEvent *event)
{
    // Measures again just before the panel appears, as fonts and styles may have settled since the
    // constructor's call.
    arrangeKeys();
    QWidget::showEvent(event);
}

void MonitorPanel::resizeEvent(QResizeEvent *event)
{
    arrangeKeys();
    QWidget::resizeEvent(event);
}

} // namespace editor
