/*
 * Builds the subtitles page and keeps m_source, the one record that says which subtitle is on the
 * picture and in what look. Text from a file, a paste or a saved state goes through loadText(),
 * which fills m_cues and the list. After that select() moves m_current, called either by the
 * operator's keys or by tick(), which the timer runs to compare position() with the cue times.
 * Changes of text, look or air state end in updateOnAir(), the only writer of m_source after
 * construction. m_updating is raised while code sets the widgets, so that their handlers don't
 * take those values for edits by the operator.
 */
#include "studio/graphics/subtitlespanel.h"

#include "studio/captions/subtitlepainter.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kStepButtonHeight = 40;
constexpr int kOnAirButtonHeight = 44;
// Ten minutes either way.
constexpr int kMaxShiftMs = 600000;
constexpr int kShiftStepMs = 100;
// What the panel holds of a text, however it came (a file, a paste, a studio
// file): a film has a couple of thousand subtitles, and a list of a million
// took the studio a gigabyte. Past either bound the rest is left out, and the
// status says so.
constexpr qsizetype kMaxHeldChars = 2 * 1024 * 1024;
constexpr qsizetype kMaxHeldCues = 20000;
// Shared by the range of the edge box and by load(), which caps the value it puts into that box.
constexpr double kMaxEdgeShown = 40;
const QSize kPreviewSize(384, 108);
const QString kOnAirStyle = QStringLiteral("background-color: #c62828; color: white; font-weight: bold;");
const QString kGrey = QStringLiteral("color: #9aa0aa;");

// The order must match enum Mode, because mode() casts the index of the combo box straight to it.
// The names are only marked for translation here; the constructor passes them through tr().
const char *const kModeNames[] = {
    QT_TRANSLATE_NOOP("SubtitlesPanel", "By hand, with Next"),
    QT_TRANSLATE_NOOP("SubtitlesPanel", "Follow a video source"),
    QT_TRANSLATE_NOOP("SubtitlesPanel", "Clock from Start"),
};

// Qt makes push buttons inside a dialog auto-default, so Enter in the typed line could also press
// one of them. Turning both flags off keeps Enter for the field that has the focus.
QPushButton *plainButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

SubtitlesPanel::SubtitlesPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("subtitlespanel"));
    // The fixed part of the record: it covers the whole picture, since the rectangle is in
    // fractions from 0 to 1. It starts invisible, and updateOnAir() alone changes the text, path
    // and visibility from here on.
    m_source.id = kOverlayId;
    m_source.kind = int(SourceKind::Subtitles);
    m_source.name = tr("Subtitles");
    m_source.rect = QRectF(0, 0, 1, 1);
    m_source.visible = false;
    m_source.color = Qt::white;
    m_source.path = m_look.key();
    m_source.fontPct = 8;

    auto *row = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    row->addLayout(left, 3);
    row->addSpacing(8);
    row->addLayout(right, 2);

    auto *fileRow = new QHBoxLayout;
    auto *open = plainButton(tr("Open file..."), this);
    open->setToolTip(tr("A subtitle file: SRT, WebVTT, or plain text"));
    connect(open, &QPushButton::clicked, this, &SubtitlesPanel::openFile);
    auto *paste = plainButton(tr("Paste text..."), this);
    paste->setToolTip(tr("Text of your own: one subtitle per paragraph, or per line"));
    connect(paste, &QPushButton::clicked, this, &SubtitlesPanel::pasteText);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("subtitlesStatus"));
    m_status->setStyleSheet(kGrey);
    fileRow->addWidget(open);
    fileRow->addWidget(paste);
    fileRow->addSpacing(8);
    fileRow->addWidget(m_status, 1);
    left->addLayout(fileRow);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("subtitlesList"));
    m_list->setWordWrap(true);
    m_list->setUniformItemSizes(false);
    // Lets eventFilter() see Space and Esc before the list uses them itself.
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { activateRow(m_list->row(item)); });
    left->addWidget(m_list, 1);

    auto *steps = new QHBoxLayout;
    auto *previousKey = plainButton(tr("Previous"), this);
    auto *nextKey = plainButton(tr("Next"), this);
    auto *clearKey = plainButton(tr("Clear"), this);
    for (QPushButton *b : {previousKey, nextKey, clearKey})
        b->setFixedHeight(kStepButtonHeight);
    nextKey->setStyleSheet(QStringLiteral("font-weight: bold;"));
    nextKey->setToolTip(tr("Shows the next subtitle (Space)"));
    clearKey->setToolTip(tr("No subtitle on the picture until the next one (Esc)"));
    connect(previousKey, &QPushButton::clicked, this, &SubtitlesPanel::previous);
    connect(nextKey, &QPushButton::clicked, this, &SubtitlesPanel::next);
    connect(clearKey, &QPushButton::clicked, this, &SubtitlesPanel::clear);
    steps->addWidget(previousKey, 1);
    steps->addWidget(nextKey, 2);
    steps->addWidget(clearKey, 1);
    left->addLayout(steps);

    m_typedLine = new QLineEdit(this);
    m_typedLine->setObjectName(QStringLiteral("subtitlesTyped"));
    m_typedLine->setPlaceholderText(tr("Type a subtitle and press Enter: it goes on the picture at once"));
    connect(m_typedLine, &QLineEdit::returnPressed, this, [this] {
        typeLine(m_typedLine->text());
        m_typedLine->clear();
    });
    left->addWidget(m_typedLine);

    m_onAirButton = plainButton(QString(), this);
    m_onAirButton->setObjectName(QStringLiteral("subtitlesOnAir"));
    m_onAirButton->setCheckable(true);
    m_onAirButton->setFixedHeight(kOnAirButtonHeight);
    // clicked, unlike toggled, is not emitted by setChecked(), so refreshOnAirButton() can set the
    // button without coming back here.
    connect(m_onAirButton, &QPushButton::clicked, this, [this](bool down) { setOnAir(down); });
    right->addWidget(m_onAirButton);

    auto *timing = new QGroupBox(tr("Timing"), this);
    auto *timingForm = new QFormLayout(timing);
    m_modeBox = new QComboBox(timing);
    // The items are added before the signal is connected; otherwise the first one would run
    // applyMode() while the widgets it uses are still null.
    for (const char *name : kModeNames)
        m_modeBox->addItem(tr(name));
    connect(m_modeBox, &QComboBox::currentIndexChanged, this, [this] { applyMode(); });
    timingForm->addRow(tr("Shown"), m_modeBox);
    m_videoBox = new QComboBox(timing);
    m_videoBox->setToolTip(tr("The subtitles keep time with this video while it plays"));
    connect(m_videoBox, &QComboBox::currentIndexChanged, this, [this] {
        // Only a choice by the operator may replace m_videoSource. refreshVideoList() empties and
        // refills this box, and without the guard that would overwrite the remembered video.
        if (!m_updating)
            m_videoSource = m_videoBox->currentData().toString();
        tick();
        if (!m_updating)
            emit changed();
    });
    timingForm->addRow(tr("Video"), m_videoBox);
    auto *clockRow = new QHBoxLayout;
    m_startButton = plainButton(tr("Start"), timing);
    connect(m_startButton, &QPushButton::clicked, this, &SubtitlesPanel::toggleClock);
    auto *beginning = plainButton(tr("From the beginning"), timing);
    connect(beginning, &QPushButton::clicked, this, &SubtitlesPanel::fromTheBeginning);
    m_clockLabel = new QLabel(QStringLiteral("00:00:00"), timing);
    m_clockLabel->setStyleSheet(QStringLiteral("font-family: Bahnschrift, Consolas, 'DejaVu Sans'; font-size: 16px;"));
    clockRow->addWidget(m_startButton);
    clockRow->addWidget(beginning);
    clockRow->addWidget(m_clockLabel);
    clockRow->addStretch(1);
    timingForm->addRow(clockRow);
    m_shiftBox = new QSpinBox(timing);
    m_shiftBox->setRange(-kMaxShiftMs, kMaxShiftMs);
    m_shiftBox->setSingleStep(kShiftStepMs);
    m_shiftBox->setSuffix(tr(" ms"));
    m_shiftBox->setToolTip(tr("Subtitles too early: lower it. Too late: raise it."));
    connect(m_shiftBox, &QSpinBox::valueChanged, this, [this] {
        tick();
        if (!m_updating)
            emit changed();
    });
    timingForm->addRow(tr("Shift"), m_shiftBox);
    right->addWidget(timing);

    auto *lookBox = new QGroupBox(tr("Look"), this);
    auto *lookForm = new QFormLayout(lookBox);
    m_designBox = new QComboBox(lookBox);
    // The item index is the design number that lookEdited() stores and load() sets. The temporary
    // byte array lives until the end of the statement, long enough for tr() to read it.
    for (int d = 0; d < SubtitleLook::kDesigns; ++d)
        m_designBox->addItem(tr(subtitleLookName(d).toLatin1().constData()));
    lookForm->addRow(tr("Design"), m_designBox);
    m_sizeBox = new QDoubleSpinBox(lookBox);
    m_sizeBox->setRange(SubtitleLook::kMinSize, SubtitleLook::kMaxSize);
    m_sizeBox->setSingleStep(0.5);
    m_sizeBox->setSuffix(tr(" %"));
    m_sizeBox->setToolTip(tr("Height of the letters, of the picture's height"));
    lookForm->addRow(tr("Text size"), m_sizeBox);
    m_placeBox = new QComboBox(lookBox);
    m_placeBox->addItems({tr("Bottom"), tr("Top")});
    lookForm->addRow(tr("Place"), m_placeBox);
    m_edgeBox = new QDoubleSpinBox(lookBox);
    m_edgeBox->setRange(0, kMaxEdgeShown);
    m_edgeBox->setSingleStep(0.5);
    m_edgeBox->setSuffix(tr(" %"));
    m_edgeBox->setToolTip(tr("Distance from the edge of the picture; raise it above a news strap"));
    lookForm->addRow(tr("From the edge"), m_edgeBox);
    m_colorButton = plainButton(QString(), lookBox);
    connect(m_colorButton, &QPushButton::clicked, this, [this] {
        // A cancelled dialog returns an invalid colour, and the old one then stays.
        const QColor chosen = QColorDialog::getColor(m_look.color, this, tr("Text colour"));
        if (!chosen.isValid())
            return;
        m_look.color = chosen;
        lookEdited();
    });
    lookForm->addRow(tr("Text colour"), m_colorButton);
    m_preview = new QLabel(lookBox);
    m_preview->setFixedSize(kPreviewSize);
    lookForm->addRow(m_preview);
    // Connected after the items and ranges are in place, so filling the boxes doesn't call
    // lookEdited() while later ones are still null.
    connect(m_designBox, &QComboBox::currentIndexChanged, this, &SubtitlesPanel::lookEdited);
    connect(m_sizeBox, &QDoubleSpinBox::valueChanged, this, &SubtitlesPanel::lookEdited);
    connect(m_placeBox, &QComboBox::currentIndexChanged, this, &SubtitlesPanel::lookEdited);
    connect(m_edgeBox, &QDoubleSpinBox::valueChanged, this, &SubtitlesPanel::lookEdited);
    right->addWidget(lookBox);
    right->addStretch(1);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &SubtitlesPanel::tick);
    // The timer is never stopped, so subtitles go on following the video or the clock while the
    // page is hidden.
    m_timer->start(kTickMs);

    // lookEdited() reads all the look boxes at once. Without the guard, setting the size would
    // copy the edge box's still unset value into m_look before the next line could fill it.
    m_updating = true;
    m_sizeBox->setValue(m_look.sizePercent);
    m_edgeBox->setValue(m_look.edgePercent);
    m_status->setText(tr("No subtitles yet"));
    applyMode();
    refreshOnAirButton();
    refreshPreview();
    m_updating = false;
}

SubtitlesPanel::~SubtitlesPanel() = default;

// An index of -1, which a combo box gives when nothing is chosen, counts as ByHand.
SubtitlesPanel::Mode SubtitlesPanel::mode() const
{
    return Mode(std::clamp(m_modeBox->currentIndex(), 0, 2));
}

int SubtitlesPanel::shift() const
{
    return m_shiftBox->value();
}

// Decides what is on the picture. Clearing beats everything, then a typed line beats the current
// cue, and an m_current outside the list gives no text. The record is visible only when the switch
// is on and there is text, so going on air with nothing selected shows nothing until a subtitle
// arrives.
void SubtitlesPanel::updateOnAir()
{
    QString text;
    if (!m_cleared)
        text = !m_typed.isEmpty()
            ? m_typed
            : (m_current >= 0 && m_current < m_cues.size() ? m_cues.at(m_current).text : QString());
    m_source.text = text;
    m_source.path = m_look.key();
    m_source.visible = m_onAir && !text.isEmpty();
}

// The time in ms to compare with the cue times, or a negative value when there is none to use. The
// shift is added here, so raising it brings subtitles earlier: with the video at 4000 and a shift
// of 1000 the result is 5000, and a cue starting at 5000 shows a second ahead of its time. A
// negative shift can take the result below zero near the beginning, which tick() treats like no
// position.
qint64 SubtitlesPanel::position() const
{
    switch (mode()) {
    case Mode::FollowVideo: {
        const QString id = m_videoBox->currentData().toString();
        if (id.isEmpty() || !m_videoPosition)
            return -1;
        // A negative answer means the video has no position. It must be caught before the shift is
        // added, or -1 with a shift of 500 would pass for 499 ms.
        const qint64 p = m_videoPosition(id);
        return p < 0 ? -1 : p + shift();
    }
    case Mode::Clock:
        // m_clockBase holds the time reached before the last restart, without the shift. The
        // elapsed time counts only while the clock runs, so a stopped clock stands still.
        return m_clockBase + shift() + (m_clockRunning ? m_clock.elapsed() : 0);
    case Mode::ByHand:
        break;
    }
    return -1;
}

// The way both the keys and tick() change the current cue. An index outside the list becomes -1,
// no cue. It ends an earlier clear() but leaves m_typed alone, so callers that want the cue to
// show must empty the typed line first.
void SubtitlesPanel::select(int index)
{
    if (index < 0 || index >= m_cues.size())
        index = -1;
    m_current = index;
    m_cleared = false;
    {
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(index);
        if (index >= 0)
            m_list->scrollToItem(m_list->item(index), QAbstractItemView::PositionAtCenter);
    }
    updateOnAir();
    emit changed();
}

// Sets the base and the zero of the elapsed time together; changing just one would make position()
// jump. Whether the clock runs is left as it was.
void SubtitlesPanel::restartClockAt(qint64 base)
{
    m_clockBase = base;
    m_clock.restart();
}

void SubtitlesPanel::setClockRunning(bool on)
{
    m_clockRunning = on;
    m_startButton->setText(on ? tr("Stop") : tr("Start"));
}

// After the last cue comes -1, a blank picture, and the next step after that starts again at the
// first cue. An empty list stays at -1.
void SubtitlesPanel::next()
{
    m_typed.clear();
    const int target = m_current + 1;
    // The clock has to move with the step, or the next tick() would select the cue of the old time
    // again. position() adds the shift back, so it is taken off here: for a cue at 12000 and a
    // shift of 500 the base becomes 11500 and position() gives 12000. Untimed cues have a negative
    // startMs and leave the clock alone.
    if (mode() == Mode::Clock && target < m_cues.size() && m_cues.at(target).startMs >= 0)
        restartClockAt(m_cues.at(target).startMs - shift());
    select(target < m_cues.size() ? target : -1);
}

// Stops at the first cue instead of going to blank, and goes to the first cue when none is
// selected. With an empty list the target stays -1.
void SubtitlesPanel::previous()
{
    m_typed.clear();
    int target = m_current;
    if (m_current > 0)
        target = m_current - 1;
    else if (m_current == -1 && !m_cues.isEmpty())
        target = 0;
    if (mode() == Mode::Clock && target >= 0 && target < m_cues.size() && m_cues.at(target).startMs >= 0)
        restartClockAt(m_cues.at(target).startMs - shift());
    select(target);
}

// Row numbers are cue indexes, as fillList() adds one row per cue in order. In Clock mode a timed
// row also starts the clock, while next() and previous() leave a stopped clock stopped.
void SubtitlesPanel::activateRow(int row)
{
    if (mode() == Mode::Clock && row >= 0 && row < m_cues.size() && m_cues.at(row).startMs >= 0) {
        restartClockAt(m_cues.at(row).startMs);
        setClockRunning(true);
    }
    m_typed.clear();
    select(row);
}

// m_current is kept, so next() carries on from the cue that was cleared. In the timed modes tick()
// calls select() only when the cue changes, so the picture stays empty until then.
void SubtitlesPanel::clear()
{
    m_typed.clear();
    m_cleared = true;
    updateOnAir();
    emit changed();
}

// A typed line stays on until a step, a row, clear() or a new text removes it, since tick()
// selects nothing while m_typed is set. A line of blanks trims to nothing, which brings the
// current cue back.
void SubtitlesPanel::typeLine(const QString &line)
{
    m_typed = line.trimmed();
    m_cleared = false;
    updateOnAir();
    emit changed();
}

void SubtitlesPanel::setOnAir(bool on)
{
    m_onAir = on;
    refreshOnAirButton();
    updateOnAir();
    emit changed();
}

// Called by the timer and directly after changes to the clock, shift, video or mode. By hand it
// does nothing, so the operator's cue stays.
void SubtitlesPanel::tick()
{
    if (mode() == Mode::ByHand)
        return;
    const qint64 p = position();
    // Done before the check for a typed line, so the clock display keeps moving while that line is
    // shown. Negative positions show as zero.
    m_clockLabel->setText(formatClock(std::max<qint64>(0, p)));
    if (!m_typed.isEmpty())
        return;
    // Without a position or without timed cues no cue is selected. Comparing with m_current keeps
    // select(), and with it changed(), to real changes of cue instead of every 80 ms.
    const int target = p >= 0 && cuesAreTimed(m_cues) ? cueIndexAt(m_cues, p) : -1;
    if (target != m_current)
        select(target);
}

void SubtitlesPanel::toggleClock()
{
    // The restart keeps the time spent stopped from being counted.
    if (!m_clockRunning) {
        m_clock.restart();
        setClockRunning(true);
        tick();
        return;
    }
    // Folds the elapsed time into the base, and must come before the clock is marked as stopped,
    // because position() then no longer adds it. With base 0, shift 500 and 3000 ms elapsed,
    // position() is 3500 and the new base 3000, so the stopped clock still reads 3500.
    m_clockBase = position() - shift();
    setClockRunning(false);
}

// Never stops the clock, unlike toggleClock(). Called while it runs, it goes back to m_clockBase
// and counts on from there.
void SubtitlesPanel::startClock()
{
    m_clock.restart();
    setClockRunning(true);
    tick();
}

void SubtitlesPanel::fromTheBeginning()
{
    m_clockBase = 0;
    // A stopped clock needs no restart, because position() ignores its elapsed time.
    if (m_clockRunning)
        m_clock.restart();
    tick();
}

// Brings the widgets and the clock into line with the chosen mode. The clock can run on only in
// Clock mode, and the tick at the end picks the cue for the new mode at once.
void SubtitlesPanel::applyMode()
{
    const Mode m = mode();
    m_videoBox->setEnabled(m == Mode::FollowVideo);
    m_startButton->setEnabled(m == Mode::Clock);
    m_shiftBox->setEnabled(m != Mode::ByHand);
    if (m != Mode::Clock && m_clockRunning)
        setClockRunning(false);
    tick();
    if (!m_updating)
        emit changed();
}

void SubtitlesPanel::refreshVideoList()
{
    if (!m_videoList)
        return;
    // load() calls this with the flag already raised, so the old value is put back rather than
    // false.
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_videoBox->clear();
    const QList<QPair<QString, QString>> videos = m_videoList();
    for (const QPair<QString, QString> &v : videos)
        m_videoBox->addItem(v.first, v.second);
    if (videos.isEmpty())
        m_videoBox->addItem(tr("No video source in the scenes"), QString());
    // When the remembered video is not in the list, the first entry is shown, but m_videoSource
    // keeps its id, so a later refresh finds the video again once it is back.
    const int found = m_videoBox->findData(m_videoSource);
    m_videoBox->setCurrentIndex(found >= 0 ? found : 0);
    m_updating = wasUpdating;
}

void SubtitlesPanel::setVideoProviders(VideoList videoList, VideoPosition videoPosition)
{
    m_videoList = std::move(videoList);
    m_videoPosition = std::move(videoPosition);
    refreshVideoList();
}

void SubtitlesPanel::setModeAndVideo(int mode, const QString &id)
{
    // The video comes before the mode: changing the mode runs tick(), which reads the position of
    // whatever the video box then holds.
    m_videoSource = id;
    refreshVideoList();
    m_modeBox->setCurrentIndex(std::clamp(mode, 0, 2));
}

// Goes through the box so that lookEdited() updates m_look, the preview and the record. Numbers
// outside the list are ignored.
void SubtitlesPanel::setDesign(int index)
{
    if (index >= 0 && index < m_designBox->count())
        m_designBox->setCurrentIndex(index);
}

// Replaces the whole text; an empty name marks it as pasted. No cue is current afterwards unless
// the mode switch below leads tick() to select one.
void SubtitlesPanel::loadText(const QString &text, const QString &name)
{
    m_text = text;
    m_cut = m_text.size() > kMaxHeldChars;
    if (m_cut) {
        // At the end of the last whole subtitle that fits.
        const qsizetype end = m_text.lastIndexOf(QLatin1String("\n\n"), kMaxHeldChars);
        // With no empty line to cut at, the text is cut at the bound itself. squeeze() then gives
        // back the memory, which truncate() alone may keep.
        m_text.truncate(end > 0 ? end : kMaxHeldChars);
        m_text.squeeze();
    }
    m_fileName = name;
    m_cues = parseSubtitleText(m_text);
    if (m_cues.size() > kMaxHeldCues) {
        m_cues.resize(kMaxHeldCues);
        m_cut = true;
    }
    m_cues.squeeze();
    m_current = -1;
    m_typed.clear();
    // Must come before the mode is changed, since that can reach select(), which takes its row
    // from the list.
    fillList();
    // Timed text moves ByHand to FollowVideo and leaves Clock as it is; untimed text can only be
    // stepped by hand. While load() runs this is skipped, because the saved mode is set there.
    if (!m_updating) {
        if (cuesAreTimed(m_cues) && mode() == Mode::ByHand)
            m_modeBox->setCurrentIndex(int(Mode::FollowVideo));
        else if (!cuesAreTimed(m_cues))
            m_modeBox->setCurrentIndex(int(Mode::ByHand));
    }
    updateOnAir();
    if (!m_updating)
        emit changed();
}

QString SubtitlesPanel::statusText() const
{
    return m_status->text();
}

void SubtitlesPanel::fillList()
{
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (int i = 0; i < m_cues.size(); ++i) {
        const SubtitleCue &c = m_cues.at(i);
        // Untimed cues are numbered from 1 instead of showing a time.
        const QString label = c.startMs >= 0 ? formatClock(c.startMs) : QStringLiteral("%1.").arg(i + 1);
        QString text = c.text;
        text.replace(QLatin1Char('\n'), QStringLiteral("  /  "));
        m_list->addItem(label + QStringLiteral("   ") + text);
    }
    if (m_cues.isEmpty()) {
        m_status->setText(tr("No subtitles yet"));
        return;
    }
    const QString name = m_fileName.isEmpty() ? tr("Pasted text") : m_fileName;
    QString status = name + QStringLiteral("  \u00B7  ") + tr("%n subtitle(s)", nullptr, int(m_cues.size()));
    if (m_cut)
        status += QStringLiteral("  \u00B7  ") + tr("only the first %1 are kept").arg(m_cues.size());
    m_status->setText(status);
}

// Copies all the look boxes into m_look, whichever one changed. The colour has no box and is set
// by its button before this is called.
void SubtitlesPanel::lookEdited()
{
    if (m_updating)
        return;
    m_look.design = m_designBox->currentIndex();
    m_look.sizePercent = m_sizeBox->value();
    m_look.top = m_placeBox->currentIndex() == 1;
    m_look.edgePercent = m_edgeBox->value();
    refreshPreview();
    updateOnAir();
    emit changed();
}

void SubtitlesPanel::refreshPreview()
{
    const QString name = m_look.color.name(QColor::HexRgb);
    m_colorButton->setText(name.toUpper());
    // The lettering is chosen to stand out from the button's own colour: white has a lightness of
    // 255, so its name is written in black.
    m_colorButton->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2;")
            .arg(name, m_look.color.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
    QImage picture(m_preview->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, picture.height());
    sky.setColorAt(0, QColor(70, 96, 128));
    sky.setColorAt(1, QColor(150, 128, 96));
    p.fillRect(picture.rect(), sky);
    SubtitleLook shown = m_look;
    // The preview is only 108 pixels high, so the letters are drawn larger than their true share:
    // a size of 5 % would be 5.4 pixels and becomes 9.5 %, about 10, as long as kMaxSize allows
    // it. The edge distance is fixed, so the preview doesn't follow that setting.
    shown.sizePercent = std::min(1.9 * m_look.sizePercent, SubtitleLook::kMaxSize);
    shown.edgePercent = 8;
    paintSubtitle(p, QRectF(picture.rect()), tr("Subtitles look like this"), shown);
    // The painter has to finish before the image is turned into a pixmap.
    p.end();
    m_preview->setPixmap(QPixmap::fromImage(picture));
}

void SubtitlesPanel::refreshOnAirButton()
{
    m_onAirButton->setChecked(m_onAir);
    m_onAirButton->setText(m_onAir ? tr("Take off air") : tr("Put on air"));
    m_onAirButton->setStyleSheet(m_onAir ? kOnAirStyle : QString());
}

// The on-air switch, the typed line and the clock's time are not saved, and load() leaves the
// switch as it is.
QJsonObject SubtitlesPanel::toJson() const
{
    return {{QStringLiteral("text"), m_text},      {QStringLiteral("file"), m_fileName},
            {QStringLiteral("mode"), int(mode())}, {QStringLiteral("video"), m_videoSource},
            {QStringLiteral("shift"), shift()},    {QStringLiteral("style"), m_look.key()},
            {QStringLiteral("current"), m_current}};
}

// An empty document changes nothing. The text has to be loaded before the mode and the current
// cue, because loadText() resets m_current and the cue index is checked against the new list.
void SubtitlesPanel::load(const QJsonObject &state)
{
    if (state.isEmpty())
        return;
    m_updating = true;
    m_look = SubtitleLook::parse(state.value(QStringLiteral("style")).toString());
    m_designBox->setCurrentIndex(m_look.design);
    m_sizeBox->setValue(m_look.sizePercent);
    m_placeBox->setCurrentIndex(m_look.top ? 1 : 0);
    // Only the box is capped: a larger edge stays in m_look until the operator next edits the
    // look.
    m_edgeBox->setValue(std::min(m_look.edgePercent, kMaxEdgeShown));
    m_videoSource = state.value(QStringLiteral("video")).toString();
    loadText(state.value(QStringLiteral("text")).toString(), state.value(QStringLiteral("file")).toString());
    m_modeBox->setCurrentIndex(std::clamp(state.value(QStringLiteral("mode")).toInt(0), 0, 2));
    m_shiftBox->setValue(state.value(QStringLiteral("shift")).toInt(0));
    refreshVideoList();
    if (mode() == Mode::ByHand) {
        // Restored only by hand, since tick() works out the cue in the other modes. With no cues
        // both bounds are -1, so none is selected.
        m_current = std::clamp(state.value(QStringLiteral("current")).toInt(-1), -1, int(m_cues.size()) - 1);
        const QSignalBlocker block(m_list);
        m_list->setCurrentRow(m_current);
    }
    m_updating = false;
    applyMode();
    refreshPreview();
    updateOnAir();
}

void SubtitlesPanel::openFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open subtitles"), QString(),
                                                      tr("Subtitles (*.srt *.vtt *.txt);;All files (*)"));
    if (!path.isEmpty())
        openPath(path);
}

// When the file cannot be read, the subtitles already loaded stay; only the status line changes.
bool SubtitlesPanel::openPath(const QString &path)
{
    QString text;
    if (!readSubtitleFile(path, &text)) {
        m_status->setText(tr("This file cannot be read"));
        return false;
    }
    loadText(text, QFileInfo(path).fileName());
    return true;
}

void SubtitlesPanel::pasteText()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("subtitlesPaste"));
    dialog.setWindowTitle(tr("Paste text"));
    dialog.resize(640, 460);
    auto *layout = new QVBoxLayout(&dialog);
    auto *editor = new QPlainTextEdit(&dialog);
    editor->setPlaceholderText(tr("One subtitle per paragraph (an empty line between them), or one per line.\nSRT "
                                  "text with times works too."));
    // Earlier pasted text comes back for editing, but the text of a file does not, as accepting
    // the dialog stores the result without a file name.
    if (m_fileName.isEmpty())
        editor->setPlainText(m_text);
    layout->addWidget(editor);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() == QDialog::Accepted)
        loadText(editor->toPlainText(), QString());
}

void SubtitlesPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The scenes may have gained or lost videos while the page was hidden.
    refreshVideoList();
}

// Only the list is watched, so a space in the typed line is still a space. Returning true keeps
// the list from handling the key as well.
bool SubtitlesPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space) {
            next();
            return true;
        }
        if (key == Qt::Key_Escape) {
            clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
