/*
 * Builds the mixer's strips for audio tracks, buses and the master, and turns the user's actions
 * into changed copies of the project. setProject stores a project, rebuilds the strips if the
 * tracks or buses differ and lets refresh fill the widgets. Controls go the other way: editStrip
 * and editSlots alter one strip in a copy and emit changed, and the panel's own project stays as
 * it was until setProject is called again. While refresh runs, m_updating keeps widget signals
 * from passing for edits. A strip is named by a track id and a bus id, both zero for the master.
 */
#include "editor/ui/sound/mixerpanel.h"
#include "editor/ui/widgets/panelscroll.h"

#include "common/look.h"
#include "common/namelist.h"
#include "common/toolwindow.h"
#include "editor/audio/vst3host.h"
#include "editor/graphics/motion/cliplabels.h"
#include "editor/ui/sound/consoleknob.h"
#include "editor/ui/sound/eqcurve.h"
#include "editor/ui/sound/faderscale.h"
#include "editor/ui/sound/mixerpluginwindow.h"
#include "editor/ui/sound/panpad.h"
#include "editor/ui/sound/soundsettingseditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDial>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kNarrowWidth = 108;
constexpr int kWideWidth = 124;
constexpr int kConsoleWidth = 150;
constexpr double kSilentDb = -60.0;
const char kBrass[] = "#f5a623";

QLabel *mutedLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(lookTokenValue(QStringLiteral("@muted"))));
    return label;
}

const QString kNoValue = QStringLiteral("\u2014");

// Formats a level for the label under a fader: 3 reads "+3.0 dB", -4.5 reads "-4.5 dB", and -60 or
// lower, the fader's bottom, reads as minus infinity.
QString levelText(double volume)
{
    if (volume <= kSilentDb)
        return QStringLiteral("-\u221e dB");
    return QStringLiteral("%1%2 dB").arg(volume > 0 ? QStringLiteral("+") : QString(), QString::number(volume, 'f', 1));
}

QString panTip(int pan)
{
    if (pan == 0)
        return MixerPanel::tr("Pan: centre");
    return pan < 0 ? MixerPanel::tr("Pan: %1 left").arg(-pan) : MixerPanel::tr("Pan: %1 right").arg(pan);
}

} // namespace

// The scroll area has to exist before the first makeStrip call, since sizing a strip also sets
// that area's minimum width. The master strip is made here once and stands outside the scrolling
// row, so it stays in view.
MixerPanel::MixerPanel(QWidget *parent, bool wide)
    : QWidget(parent),
      m_wide(wide)
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(6);
    auto *top = new QHBoxLayout;
    QLabel *hint = mutedLabel(
        tr("Tracks go to their bus or straight to the master. Right-click a bus to rename or remove it."));
    hint->setWordWrap(true); // in one line it alone was wider than a laptop's screen in some languages
    top->addWidget(hint, 1);
    m_pageButton = new QPushButton(tr("Mixer page"));
    m_pageButton->setToolTip(
        tr("The mixer on a page of its own: big faders and every effect setting beside them (Ctrl+Alt+M)"));
    // Hidden until a function to open the page is known; setPageFunctions and refresh show it
    // then.
    m_pageButton->hide();
    connect(m_pageButton, &QPushButton::clicked, this, [this] {
        if (openPage)
            openPage();
    });
    auto *addBusButton = new QPushButton(tr("Bus +"));
    addBusButton->setToolTip(tr("Add a bus: a group of tracks (dialogue, music, effects) mixed together"));
    connect(addBusButton, &QPushButton::clicked, this, &MixerPanel::addBus);
    top->addWidget(addBusButton);
    top->addWidget(m_pageButton);
    v->addLayout(top);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    auto *scroll = m_stripScroll = new PanelScroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    // Layout requests of the holder reach eventFilter, which fits the row's height to the strips.
    holder->installEventFilter(this);
    m_stripRow = new QHBoxLayout(holder);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(4);
    scroll->setWidget(holder);
    row->addWidget(scroll, 1);
    auto *master = new QFrame;
    master->setObjectName(QStringLiteral("mixerMaster"));
    master->setFrameShape(QFrame::StyledPanel);
    m_masterRow = new QHBoxLayout(master);
    m_masterRow->setContentsMargins(4, 4, 4, 4);
    row->addWidget(master);
    v->addLayout(row, 1);

    m_strips.clear();
    // A strip with both ids zero is the master. It stays at index 0 of m_strips: showLoudness
    // finds the meter there and rebuildStrips spares that entry.
    const Strip built = makeStrip(Strip());
    m_masterRow->addWidget(built.frame);
    m_strips.append(built);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *heading = new QLabel(tr("LOUDNESS"));
    heading->setFont(uiFont(10, 600, 1.4));
    column->addWidget(heading);
    m_momentaryLabel = addReadout(column, QStringLiteral("M"), tr("Momentary loudness, the last 0.4 s (LUFS)"));
    m_shortTermLabel = addReadout(column, QStringLiteral("S"), tr("Short-term loudness, the last 3 s (LUFS)"));
    m_integratedLabel = addReadout(column, QStringLiteral("I"), tr("Integrated loudness since playing started (LUFS)"));
    m_truePeakLabel = addReadout(column, QStringLiteral("TP"), tr("True peak (dBTP)"));
    column->addSpacing(6);
    column->addWidget(mutedLabel(tr("Target")));
    // Each entry carries its loudness as data, so target() reads a number and does not depend on
    // the translated text.
    m_targetBox = new QComboBox;
    m_targetBox->addItem(tr("-14 LUFS \u00b7 streaming"), -14);
    m_targetBox->addItem(tr("-16 LUFS \u00b7 podcast"), -16);
    m_targetBox->addItem(tr("-23 LUFS \u00b7 broadcast (EBU R128)"), -23);
    m_targetBox->addItem(tr("-24 LUFS \u00b7 broadcast (ATSC A/85)"), -24);
    column->addWidget(m_targetBox);
    auto *measure = new QPushButton(tr("Measure film"));
    measure->setToolTip(tr("Play the whole film silently through the mix and measure its loudness"));
    // The two buttons send the same signal with the same target; the flag is false for measuring
    // alone and true for normalising.
    connect(measure, &QPushButton::clicked, this, [this] { emit measureRequested(false, target()); });
    column->addWidget(measure);
    auto *normalise = new QPushButton(tr("Normalise"));
    normalise->setObjectName(QStringLiteral("primary"));
    normalise->setToolTip(tr("Set the master level so the film reaches the target, with the true peak under -1 dBTP"));
    connect(normalise, &QPushButton::clicked, this, [this] { emit measureRequested(true, target()); });
    column->addWidget(normalise);
    m_filmLabel = mutedLabel(QString());
    m_filmLabel->setWordWrap(true);
    m_filmLabel->setObjectName(QStringLiteral("filmLoudness"));
    column->addWidget(m_filmLabel);
    column->addStretch();
    m_masterRow->addLayout(column);
}

// Adds one caption and value row and returns the value's label for showLoudness to write into. The
// widgets are made without a parent and get one when the column joins the master's layout.
QLabel *MixerPanel::addReadout(QBoxLayout *column, const QString &letter, const QString &tip)
{
    auto *row = new QHBoxLayout;
    QLabel *caption = mutedLabel(letter);
    caption->setToolTip(tip);
    row->addWidget(caption);
    auto *value = new QLabel(kNoValue);
    value->setFont(uiFont(13, 600, 0.5));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setMinimumWidth(52);
    row->addWidget(value, 1);
    column->addLayout(row);
    return value;
}

double MixerPanel::target() const
{
    return m_targetBox->currentData().toDouble();
}

// Levels of -70 LUFS and under show a dash instead of a number, so silence does not read as a
// measurement.
QString MixerPanel::loudnessText(double lufs)
{
    return lufs <= -70 ? kNoValue : QString::number(lufs, 'f', 1);
}

// The momentary value also drives the level bar on the master strip. True peak has its own limits:
// it shows a dash from -99 down and turns red above -1 dBTP, the ceiling the Normalise button
// names.
void MixerPanel::showLoudness(double momentary, double shortTerm, double integrated, double truePeak)
{
    m_loudness = {momentary, shortTerm, integrated, truePeak};
    if (!m_strips.isEmpty() && m_strips.first().scale)
        m_strips.first().scale->setLevel(momentary);
    m_momentaryLabel->setText(loudnessText(momentary));
    m_shortTermLabel->setText(loudnessText(shortTerm));
    m_integratedLabel->setText(loudnessText(integrated));
    m_truePeakLabel->setText(truePeak <= -99 ? kNoValue : QString::number(truePeak, 'f', 1));
    m_truePeakLabel->setStyleSheet(truePeak > -1.0 ? QStringLiteral("color: #e0675a;") : QString());
}

void MixerPanel::addBus()
{
    Project copy = m_project;
    Bus bus;
    // The id is taken from the copy, so the id counter moves on in the same project that receives
    // the bus. The name is only a count, with two buses "Bus 3"; the id is what tells buses apart.
    bus.id = copy.takeId();
    bus.name = tr("Bus %1").arg(copy.buses.size() + 1);
    copy.buses.append(bus);
    emit changed(copy, tr("Add bus"), QString());
}

void MixerPanel::busMenu(const Strip &strip, const QPoint &at)
{
    QMenu menu(this);
    QAction *rename = menu.addAction(tr("Rename..."));
    QAction *remove = menu.addAction(tr("Remove bus"));
    QAction *chosen = menu.exec(strip.nameLabel->mapToGlobal(at));
    // The menu runs its own event loop and the project may be replaced meanwhile, so the bus is
    // looked up after the menu closes. A bus that is gone by then ends it here.
    const Bus *bus = m_project.bus(strip.busId);
    if (!bus || !chosen)
        return;
    if (chosen == remove) {
        removeBus(strip.busId);
        return;
    }
    if (chosen == rename) {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, tr("Rename bus"), tr("Name"), QLineEdit::Normal, bus->name, &ok);
        // Passes the id, not the pointer from before the dialog, because the project may have
        // changed while the dialog was open; renameBus looks the bus up again.
        if (ok)
            renameBus(strip.busId, name);
    }
}

// A name is stored without the spaces around it. A blank one, or a bus that no longer exists,
// changes nothing and emits nothing.
void MixerPanel::renameBus(int busId, const QString &name)
{
    Project copy = m_project;
    Bus *bus = copy.bus(busId);
    const QString trimmed = name.trimmed();
    if (!bus || trimmed.isEmpty())
        return;
    bus->name = trimmed;
    emit changed(copy, tr("Rename bus"), QString());
}

void MixerPanel::removeBus(int busId)
{
    Project copy = m_project;
    if (!copy.bus(busId))
        return;
    // Tracks that fed this bus go to the master, whose number is 0, in the same copy. Otherwise
    // they would keep the id of a bus that is gone, and one step could not bring back the bus and
    // its tracks together.
    for (Track &t : copy.tracks)
        if (t.bus == busId)
            t.bus = 0;
    copy.buses.erase(std::remove_if(copy.buses.begin(), copy.buses.end(),
                                    [busId](const Bus &b) { return b.id == busId; }),
                     copy.buses.end());
    emit changed(copy, tr("Remove bus"), QString());
}

// The strip function changes more than clicks on names: while it is set, openFx calls it instead
// of showing a dialog. An empty page function hides the page button.
void MixerPanel::setPageFunctions(StripFunction strip, PageFunction page)
{
    stripClicked = std::move(strip);
    openPage = std::move(page);
    m_pageButton->setVisible(bool(openPage));
}

// Takes a strip with just its ids set, fills in the widgets and connects them. The connections
// keep ids rather than pointers into the project, because the project is replaced as a whole and
// each edit must find its record anew. Output, dialogue, duck and solo widgets are made for tracks
// alone, so code that goes over the strips has to test for them.
MixerPanel::Strip MixerPanel::makeStrip(Strip s)
{
    const bool isTrack = s.trackId != 0;
    const int track = s.trackId, bus = s.busId;
    s.frame = new QFrame;
    s.frame->setObjectName(QStringLiteral("mixerStrip"));
    auto *v = new QVBoxLayout(s.frame);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(3);

    s.nameLabel = new QLabel;
    s.nameLabel->setAlignment(Qt::AlignCenter);
    s.nameLabel->setFont(uiFont(11, 600, 1));
    v->addWidget(s.nameLabel);
    v->addWidget(makeConsole(s));

    s.fxButton = new QToolButton;
    s.fxButton->setText(tr("FX"));
    s.fxButton->setCheckable(true);
    const QString whole = isTrack ? tr("track") : bus != 0 ? tr("bus") : tr("mix (mastering)");
    s.fxButton->setToolTip(
        tr("Effects of the whole %1: equaliser, compressor, limiter, noise reduction, reverb...").arg(whole));
    s.fxButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    s.buttonColumn = new QBoxLayout(QBoxLayout::TopToBottom);
    s.buttonColumn->setSpacing(3);
    s.buttonColumn->addWidget(s.fxButton);
    s.vstButton = new QToolButton;
    s.vstButton->setText(QStringLiteral("VST"));
    s.vstButton->setCheckable(true);
    s.vstButton->setToolTip(tr("Plug-in effects of this strip, after its own effects"));
    s.vstButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    s.vstButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(s.vstButton);
    s.vstButton->setMenu(menu);
    // Filled each time it opens, so it shows the chain and the scan result of that moment.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, track, bus] { fillPluginMenu(menu, track, bus); });
    s.buttonColumn->addWidget(s.vstButton);
    v->addLayout(s.buttonColumn);

    if (isTrack) {
        s.outputBox = new QComboBox;
        s.outputBox->setToolTip(tr("Where this track goes"));
        v->addWidget(s.outputBox);
        s.dialogueBox = new QCheckBox(tr("Dialogue"));
        s.dialogueBox->setToolTip(tr("Speech: tracks that duck go quieter while it speaks"));
        s.speechColumn = new QBoxLayout(QBoxLayout::TopToBottom);
        s.speechColumn->setSpacing(3);
        s.speechColumn->addWidget(s.dialogueBox);
        auto *duckRow = new QHBoxLayout;
        s.duckLabel = mutedLabel(tr("Duck"));
        s.duckSpin = new QSpinBox;
        s.duckSpin->setRange(0, 30);
        s.duckSpin->setSuffix(QStringLiteral(" dB"));
        s.duckSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        s.duckSpin->setToolTip(tr("How much quieter this track goes while a dialogue track speaks (0: never)"));
        duckRow->addWidget(s.duckLabel);
        duckRow->addWidget(s.duckSpin, 1);
        s.speechColumn->addLayout(duckRow);
        v->addLayout(s.speechColumn);
    }

    s.panDial = new QDial;
    s.panDial->setRange(-100, 100);
    s.panDial->setNotchesVisible(true);
    s.panDial->setFixedSize(m_wide ? QSize(52, 52) : QSize(40, 40));
    s.panDial->setToolTip(tr("Pan: left or right"));
    v->addWidget(s.panDial, 0, Qt::AlignHCenter);

    auto *faderRow = new QHBoxLayout;
    faderRow->setSpacing(2);
    faderRow->addStretch();
    s.fader = new QSlider(Qt::Vertical);
    // The slider counts tenths of a dB: -600..120 stands for -60..+12 dB, and a page step of 30 is
    // 3 dB.
    s.fader->setRange(-600, 120);
    s.fader->setPageStep(30);
    s.fader->setMinimumHeight(m_wide ? 260 : 60);
    s.fader->setToolTip(tr("Level in dB"));
    faderRow->addWidget(s.fader);
    // Only the master, which has neither a track nor a bus id, gets the level bar.
    s.scale = new FaderScale(!isTrack && bus == 0);
    s.scale->setVisible(m_consoleLook);
    faderRow->addWidget(s.scale);
    faderRow->addStretch();
    v->addLayout(faderRow, 1);

    s.levelLabel = new QLabel;
    s.levelLabel->setAlignment(Qt::AlignCenter);
    v->addWidget(s.levelLabel);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    s.muteButton = new QToolButton;
    s.muteButton->setText(QStringLiteral("M"));
    s.muteButton->setCheckable(true);
    s.muteButton->setToolTip(tr("Mute"));
    buttons->addWidget(s.muteButton);
    if (isTrack) {
        s.soloButton = new QToolButton;
        s.soloButton->setText(QStringLiteral("S"));
        s.soloButton->setCheckable(true);
        s.soloButton->setToolTip(tr("Solo: only solo tracks are heard"));
        buttons->addWidget(s.soloButton);
    }
    v->addLayout(buttons);

    // Part of the merge keys, so that a run on one control folds while strips stay apart: track 3
    // gives "mixvol:3:0" and bus 3 gives "mixvol:0:3".
    const QString ids = QStringLiteral("%1:%2").arg(track).arg(bus);
    connect(s.fader, &QSlider::valueChanged, this, [this, track, bus, ids](int value) {
        // refresh sets this slider too, and setValue emits valueChanged. Without the test, showing
        // a project would send it back as an edit.
        if (m_updating)
            return;
        const double db = value <= -600 ? kSilentDb : value / 10.0;
        editStrip(
            track, bus, [db](Target &t) { *t.volume = db; }, tr("Level"), QStringLiteral("mixvol:") + ids);
    });
    connect(s.panDial, &QDial::valueChanged, this, [this, track, bus, ids](int value) {
        if (m_updating)
            return;
        editStrip(
            track, bus, [value](Target &t) { *t.pan = value; }, tr("Pan"), QStringLiteral("mixpan:") + ids);
    });
    // The merge key is empty here, as for the other switches: a toggle is a single change with no
    // run of values to fold.
    connect(s.muteButton, &QToolButton::toggled, this, [this, track, bus](bool on) {
        if (m_updating)
            return;
        editStrip(
            track, bus, [on](Target &t) { *t.muted = on; }, tr("Mute"), QString());
    });
    if (isTrack) {
        connect(s.soloButton, &QToolButton::toggled, this, [this, track](bool on) {
            if (m_updating)
                return;
            editStrip(
                track, 0, [on](Target &t) { t.track->solo = on; }, tr("Solo"), QString());
        });
        QComboBox *output = s.outputBox;
        // activated comes from the user's choice and not from code that fills the box, so the
        // refilling in refresh needs no m_updating test here.
        connect(output, qOverload<int>(&QComboBox::activated), this, [this, track, output](int index) {
            const int target = output->itemData(index).toInt();
            editStrip(
                track, 0, [target](Target &t) { t.track->bus = target; }, tr("Track output"), QString());
        });
        connect(s.dialogueBox, &QCheckBox::toggled, this, [this, track](bool on) {
            if (m_updating)
                return;
            editStrip(
                track, 0, [on](Target &t) { t.track->dialogue = on; }, tr("Dialogue"), QString());
        });
        connect(s.duckSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this, track](int value) {
            if (m_updating)
                return;
            editStrip(
                track, 0, [value](Target &t) { t.track->duck = value; }, tr("Ducking"),
                QStringLiteral("mixduck:%1").arg(track));
        });
    }
    // Captures a copy of the strip, since m_strips is emptied and filled again on a rebuild and a
    // reference into it would dangle.
    connect(s.fxButton, &QToolButton::clicked, this, [this, s] { openFx(s); });

    if (bus != 0) {
        s.nameLabel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(s.nameLabel, &QLabel::customContextMenuRequested, this,
                [this, s](const QPoint &at) { busMenu(s, at); });
    }
    // The filter and the two properties make the name clickable: eventFilter reads the strip's ids
    // from the label. Narrow panels leave them out, and their names do not react to a click.
    if (m_wide) {
        s.nameLabel->setCursor(Qt::PointingHandCursor);
        s.nameLabel->installEventFilter(this);
        s.nameLabel->setProperty("stripTrack", track);
        s.nameLabel->setProperty("stripBus", bus);
    }
    // Comes last because the width depends on the finished output box and the frame's margins.
    applyStripWidth(s);
    return s;
}

namespace {

QString dbText(int v)
{
    return v == 0 ? QStringLiteral("0 dB")
                  : QStringLiteral("%1%2 dB").arg(v > 0 ? QStringLiteral("+") : QString()).arg(v);
}

// The knob's lowest position, -80, reads as off; -79 is the first that shows a threshold.
QString gateText(int v)
{
    return v < -79 ? MixerPanel::tr("off") : QStringLiteral("%1 dB").arg(v);
}

// Off is at the top of this range, the reverse of the gate: 0 reads as off and -1 is the first
// threshold.
QString compText(int v)
{
    return v >= 0 ? MixerPanel::tr("off") : QStringLiteral("%1 dB").arg(v);
}

QString percentText(int v)
{
    return v == 0 ? MixerPanel::tr("off") : QStringLiteral("%1 %").arg(v);
}

QToolButton *consoleToggle(const QString &text, const QString &tip)
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setCheckable(true);
    b->setToolTip(tip);
    b->setObjectName(QStringLiteral("consoleToggle"));
    b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    // As wide as its word, at the least the width of the short English ones.
    b->setFixedSize(std::max(52, b->fontMetrics().horizontalAdvance(text) + 6), 20);
    return b;
}

// One console knob as data: where its pointer lives in a strip, its range and texts, and how its
// value is written into the effect settings. The key serves both the merge key and the lookup in
// consoleKnob, so it has to be unique in the table. The texts are stored untranslated and pass
// through trMixer when used.
struct KnobRow
{
    ConsoleKnob *MixerPanel::Strip::*member;
    const char *key;
    const char *label;
    int minimum, maximum, defaultValue;
    QColor accent;
    const char *undo;
    QString (*format)(int);
    const char *tip;
    void (*set)(AudioFxSettings &, int);
};

// Marks the texts for the translation tools without translating them: the table is static and is
// filled before a translator can be relied on.
#define T(text) QT_TRANSLATE_NOOP("editor::MixerPanel", text)
// makeConsole creates and connects the knobs from this table, but their place and their display
// are written out by hand. A new knob also needs a member in Strip, a place in one of
// makeConsole's rows and a showValue call in refresh.
const KnobRow kKnobs[] = {
    {&MixerPanel::Strip::trimKnob, "trim", T("Gain"), -24, 24, 0, QColor(245, 166, 35), T("Input gain"), dbText,
     T("Input gain, before everything else"), [](AudioFxSettings &s, int v) { s.trim = v; }},
    {&MixerPanel::Strip::highKnob, "high", T("High"), -12, 12, 0, QColor(72, 168, 255), T("Treble"), dbText,
     T("Treble: a shelf from 8 kHz"), [](AudioFxSettings &s, int v) { s.high = v; }},
    {&MixerPanel::Strip::midKnob, "mid", T("Mid"), -12, 12, 0, QColor(40, 200, 170), T("Middle"), dbText,
     T("Middle: a bell at 1 kHz"), [](AudioFxSettings &s, int v) { s.mid = v; }},
    {&MixerPanel::Strip::lowKnob, "low", T("Low"), -12, 12, 0, QColor(160, 120, 255), T("Bass"), dbText,
     T("Bass: a shelf under 120 Hz"), [](AudioFxSettings &s, int v) { s.low = v; }},
    {&MixerPanel::Strip::gateKnob, "gate", T("Gate"), -80, 0, -80, QColor(240, 104, 80), T("Noise gate"), gateText,
     T("Noise gate: quieter than this is shut"), [](AudioFxSettings &s, int v) { s.gate = v; }},
    {&MixerPanel::Strip::compKnob, "comp", T("Comp"), -40, 0, 0, QColor(240, 104, 80), T("Compressor threshold"),
     compText, T("Compressor: louder than this is held down"), [](AudioFxSettings &s, int v) { s.comp = v; }},
    {&MixerPanel::Strip::driveKnob, "drive", T("Drive"), 0, 100, 0, QColor(255, 196, 80), T("Drive"), percentText,
     T("Drive: warm saturation"), [](AudioFxSettings &s, int v) { s.drive = v; }},
    {&MixerPanel::Strip::roomKnob, "room", T("Room"), 0, 100, 0, QColor(90, 210, 230), T("Reverb level"), percentText,
     T("Room: how much reverb is heard"),
     [](AudioFxSettings &s, int v) {
         s.roomMix = v;
         // A reverb level with a room size of zero gets a starting size of 45. A size that is
         // already set is kept, also when the knob goes back to 0.
         if (v > 0 && s.roomSize == 0)
             s.roomSize = 45;
     }},
    {&MixerPanel::Strip::echoKnob, "echo", T("Echo"), 0, 100, 0, QColor(90, 210, 230), T("Echo level"), percentText,
     T("Echo: how much of the echo is heard"),
     [](AudioFxSettings &s, int v) {
         s.delayMix = v;
         // The same for the echo: without a delay it starts at 320 with a feedback of 30, and a
         // feedback set earlier is replaced then. With a delay set, only the level changes.
         if (v > 0 && s.delay == 0) {
             s.delay = 320;
             s.feedback = 30;
         }
     }},
};
#undef T

// The context has to be the same string as in the T macro, or the lookup finds no translation and
// gives the English text back.
QString trMixer(const char *text)
{
    return QCoreApplication::translate("editor::MixerPanel", text);
}

} // namespace

// Builds the console part of a strip and stores its widgets in s, so that refresh can fill them.
// The knobs are created from the table first, since the rows below place them through the strip's
// members. The section exists even while the console look is off; it is only hidden, and
// setConsoleLook can switch without a rebuild.
QWidget *MixerPanel::makeConsole(Strip &s)
{
    auto *console = new QWidget;
    console->setObjectName(QStringLiteral("consoleSection"));
    auto *v = new QVBoxLayout(console);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    const auto title = [v](const QString &text) {
        auto *label = new QLabel(text);
        label->setFont(uiFont(7, 600, 1.4));
        label->setFixedHeight(11);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1; border-top: 1px solid %2;")
                                 .arg(LookColors::muted.name(), LookColors::line.name()));
        v->addWidget(label);
    };
    for (const KnobRow &k : kKnobs) {
        auto *knob = new ConsoleKnob(trMixer(k.label), k.minimum, k.maximum, k.defaultValue, k.accent);
        knob->format = k.format;
        knob->setToolTip(trMixer(k.tip));
        s.*k.member = knob;
    }
    const auto row = [v](std::initializer_list<QWidget *> widgets) {
        auto *h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        for (QWidget *w : widgets)
            h->addWidget(w, 0, Qt::AlignCenter);
        v->addLayout(h);
    };
    s.lowCutButton = consoleToggle(tr("Lo cut"), tr("Low cut: takes away rumble under 80 Hz"));
    s.limiterButton = consoleToggle(tr("Limit"), tr("Limiter: holds the peaks under -1 dB"));
    s.panPad = new PanPad;
    s.panPad->setToolTip(tr("Pan: drag the dot left or right; a double-click puts it in the middle"));
    s.eqCurve = new EqCurve;
    s.eqCurve->setToolTip(tr("What the equaliser does, from deep (left) to high (right)"));
    title(tr("INPUT"));
    row({s.trimKnob, s.lowCutButton});
    v->addWidget(s.panPad);
    title(tr("EQUALISER"));
    v->addWidget(s.eqCurve);
    row({s.highKnob, s.midKnob, s.lowKnob});
    title(tr("DYNAMICS"));
    row({s.gateKnob, s.compKnob, s.limiterButton});
    title(tr("COLOUR AND SPACE"));
    row({s.driveKnob, s.roomKnob, s.echoKnob});
    console->setVisible(m_consoleLook);
    s.console = console;

    const int track = s.trackId, bus = s.busId;
    connect(s.lowCutButton, &QToolButton::toggled, this, [this, track, bus](bool on) {
        if (m_updating)
            return;
        editStrip(
            track, bus,
            [on](Target &t) {
                t.fx->highPass = on;
                // Touching a console control switches the strip's effects on as well, even when
                // the toggle itself goes off, so the curve is drawn as active after the edit. The
                // limiter and the knobs do the same.
                t.fx->on = true;
            },
            tr("Low cut (80 Hz)"), QString());
    });
    connect(s.limiterButton, &QToolButton::toggled, this, [this, track, bus](bool on) {
        if (m_updating)
            return;
        editStrip(
            track, bus,
            [on](Target &t) {
                t.fx->limiter = on;
                t.fx->on = true;
            },
            tr("Limiter (-1 dB)"), QString());
    });
    connect(s.panPad, &PanPad::changed, this, [this, track, bus](int pan) {
        if (m_updating)
            return;
        // The same merge key as the pan dial's, so both controls count as one for folding.
        editStrip(
            track, bus, [pan](Target &t) { *t.pan = pan; }, tr("Pan"),
            QStringLiteral("mixpan:%1:%2").arg(track).arg(bus));
    });
    for (const KnobRow &k : kKnobs) {
        // Capturing k by reference is fine because it names a row of the static table, which
        // outlives the connections.
        connect(s.*k.member, &ConsoleKnob::changed, this, [this, track, bus, &k](int value) {
            if (m_updating)
                return;
            editStrip(
                track, bus,
                [&k, value](Target &t) {
                    k.set(*t.fx, value);
                    t.fx->on = true;
                },
                trMixer(k.undo), QStringLiteral("console:%1:%2:%3").arg(QLatin1String(k.key)).arg(track).arg(bus));
        });
    }
    return console;
}

PanPad *MixerPanel::panPadOf(int track, int bus) const
{
    for (const Strip &s : m_strips)
        if (s.trackId == track && s.busId == bus)
            return s.panPad;
    return nullptr;
}

// Finds a knob by the key of its table row, such as "trim" or "room". An unknown key or a strip
// that is not shown gives null.
ConsoleKnob *MixerPanel::consoleKnob(int track, int bus, const QString &key) const
{
    for (const Strip &s : m_strips) {
        if (s.trackId != track || s.busId != bus)
            continue;
        for (const KnobRow &k : kKnobs)
            if (key == QLatin1String(k.key))
                return s.*k.member;
    }
    return nullptr;
}

void MixerPanel::applyStripWidth(const Strip &s)
{
    // The console look decides before the wide setting: 150 pixels with it, otherwise 124 or 108.
    // A long translation can widen a track's strip: an entry of 110 pixels with margins of 3 on
    // both sides and no frame line needs 116, more than the narrow 108.
    int width = m_consoleLook ? kConsoleWidth : m_wide ? kWideWidth : kNarrowWidth;
    // A track's output box reads the master, where a track goes at first, whole in the language.
    if (s.outputBox) {
        const QMargins margins = s.frame->layout()->contentsMargins();
        width = std::max(width, wholeEntryWidth(s.outputBox, {tr("Master")}) + margins.left() + margins.right()
                                    + 2 * s.frame->frameWidth());
    }
    s.frame->setFixedWidth(width);
    // The row scrolls, but is never so narrow that the master hides part of a strip.
    m_stripScroll->setMinimumWidth(width);
}

void MixerPanel::fitStripRowHeight()
{
    // The row scrolls sideways only: it is as tall as its strips and the bar
    // under them, so that a short dock scrolls the whole panel to their
    // lower keys rather than cutting them off.
    const int bar = m_stripScroll->horizontalScrollBar()->sizeHint().height();
    m_stripScroll->setMinimumHeight(m_stripScroll->widget()->minimumSizeHint().height() + bar
                                    + 2 * m_stripScroll->frameWidth());
}

// The way from a control to the project for all but the plug-in chain. It copies the project,
// points a Target at one strip's fields in the copy, lets the change write through it and emits
// the copy. A strip that is gone makes it return without a signal. The pointers last for this call
// only, so a change must not keep them.
void MixerPanel::editStrip(int track, int bus, const std::function<void(Target &)> &change, const QString &what,
                           const QString &mergeKey)
{
    Project copy = m_project;
    Target t{};
    if (track != 0) {
        Track *record = copy.track(track);
        if (!record)
            return;
        t = {&record->volume, &record->pan, &record->muted, &record->fx, &record->fxLook, &record->plugins, record};
    } else {
        // Bus 0 stands for the master, which is kept as a member of the project and not in its
        // list of buses.
        Bus *record = bus != 0 ? copy.bus(bus) : &copy.master;
        if (!record)
            return;
        // There is no track record here, so changes that use t.track (solo, output, dialogue,
        // ducking) must be sent with a track id.
        t = {&record->volume, &record->pan, &record->muted, &record->fx, &record->fxLook, &record->plugins, nullptr};
    }
    if (!t.track && track != 0)
        return;
    change(t);
    emit changed(copy, what, mergeKey);
}

// Settings and look are written in one edit, so an undo cannot separate them. The references are
// good because editStrip calls the change before it returns.
void MixerPanel::setStripFx(int track, int bus, const AudioFxSettings &fx, const QString &look)
{
    editStrip(
        track, bus,
        [&fx, &look](Target &t) {
            *t.fx = fx;
            *t.look = look;
        },
        tr("Mixer effects"), QStringLiteral("mixfx:%1:%2").arg(track).arg(bus));
}

// Returns false and leaves the results untouched when the strip does not exist or the track is not
// of kind 1, the kind the strips are built from. MixerPage uses the answer to tell whether its
// selection is still there. The three pointers must not be null.
bool MixerPanel::stripSettings(int track, int bus, AudioFxSettings *fx, QString *look, QString *name) const
{
    if (track != 0) {
        const Track *t = m_project.track(track);
        if (!t || t->kind != 1)
            return false;
        *fx = t->fx;
        *look = t->fxLook;
        *name = m_project.trackLabel(track);
        return true;
    }
    const Bus *b = bus != 0 ? m_project.bus(bus) : &m_project.master;
    if (!b)
        return false;
    *fx = b->fx;
    *look = b->fxLook;
    *name = bus != 0 ? b->name : tr("Master");
    return true;
}

// Gives "t3" for track 3, "b3" for bus 3 and "m" for the master; the letter keeps equal ids apart
// in the keys of the plug-in windows.
QString MixerPanel::stripCode(int track, int bus)
{
    if (track != 0)
        return QStringLiteral("t%1").arg(track);
    if (bus != 0)
        return QStringLiteral("b%1").arg(bus);
    return QStringLiteral("m");
}

void MixerPanel::openFx(const Strip &strip)
{
    // The page shows the strip's effects card beside its strips.
    if (stripClicked) {
        stripClicked(strip.trackId, strip.busId);
        // The click has just toggled the checkable button. refresh sets it back to what it stands
        // for: whether the strip's effects differ from neutral.
        refresh();
        return;
    }
    AudioFxSettings fx;
    QString look, name;
    if (!stripSettings(strip.trackId, strip.busId, &fx, &look, &name))
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Effects \u00b7 %1").arg(name));
    auto *v = new QVBoxLayout(&dialog);
    auto *card = new SoundSettingsEditor;
    card->setSettings(name, fx, look);
    const int track = strip.trackId, bus = strip.busId;
    card->onChanged = [this, track, bus](const AudioFxSettings &settings, const QString &chosen) {
        setStripFx(track, bus, settings, chosen);
    };
    v->addWidget(card);
    dialog.resize(700, 720);
    // The dialog lives on the stack, so the pointer is good only while exec runs and is cleared
    // right after. Edits go out while the dialog is open, through onChanged.
    m_fxDialog = &dialog;
    dialog.exec();
    m_fxDialog = nullptr;
    refresh();
}

void MixerPanel::setProject(const Project &project)
{
    m_project = project;
    // The key lists the strips in order, for example "t1,t4,b7,". The widgets are rebuilt only
    // when it changes, so a fader being dragged survives the return of its own edit, while an
    // added, removed or reordered track or bus gives new strips.
    QString key;
    for (int32_t id : m_project.trackIds(1))
        key += QStringLiteral("t%1,").arg(id);
    for (const Bus &b : m_project.buses)
        key += QStringLiteral("b%1,").arg(b.id);
    if (key != m_layoutKey) {
        m_layoutKey = key;
        rebuildStrips();
    }
    refresh();
}

void MixerPanel::rebuildStrips()
{
    // Leaves the master at index 0 and drops the other entries before their widgets are deleted
    // below.
    while (m_strips.size() > 1)
        m_strips.removeLast();
    // Deleting a layout item does not delete its widget, so the frame goes first and takes its
    // child widgets along. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_stripRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto add = [this](int track, int bus) {
        Strip s;
        s.trackId = track;
        s.busId = bus;
        s = makeStrip(s);
        m_stripRow->addWidget(s.frame);
        m_strips.append(s);
    };
    // Tracks first, then buses, in the order used for the layout key. A track's strip carries bus
    // 0 even when the track feeds a bus: the bus id names the strip, not its output.
    for (int32_t id : m_project.trackIds(1))
        add(id, 0);
    for (const Bus &b : m_project.buses)
        add(0, b.id);
    m_stripRow->addStretch();
    // New strips start with the plain layout, and setConsoleLook returns at once when nothing
    // changes. Switching off and on again makes it arrange them for the console.
    if (m_consoleLook) {
        setConsoleLook(false);
        setConsoleLook(true);
    }
}

// Copies the stored project into the widgets of each strip. The flag has to cover the whole loop,
// because sliders, dials and check boxes emit when set from code, and those signals would become
// edits of a project that is just being shown.
void MixerPanel::refresh()
{
    m_updating = true;
    for (qsizetype i = 0; i < m_strips.size(); ++i) {
        const Strip &s = m_strips.at(i);
        const Track *t = s.trackId ? m_project.track(s.trackId) : nullptr;
        // A strip has either a track or a bus behind it, with bus id 0 meaning the master. When
        // neither is found the strip is skipped and keeps what it showed.
        const Bus *b = s.trackId ? nullptr : s.busId ? m_project.bus(s.busId) : &m_project.master;
        if (!t && !b)
            continue;
        QString name;
        double volume = 0;
        int pan = 0;
        bool muted = false;
        const AudioFxSettings *fx = nullptr;
        const QList<PluginSlot> *chain = nullptr;
        if (t) {
            name = m_project.trackLabel(t->id);
            volume = t->volume;
            pan = t->pan;
            muted = t->muted;
            fx = &t->fx;
            chain = &t->plugins;
            s.soloButton->setChecked(t->solo);
            s.dialogueBox->setChecked(t->dialogue);
            // A value being typed is left alone, since writing into the focused box would
            // overwrite the digits.
            if (!s.duckSpin->hasFocus())
                s.duckSpin->setValue(t->duck);
            // A dialogue track is what the others duck under, so its own amount cannot be set.
            s.duckSpin->setEnabled(!t->dialogue);
            // Filled anew each time, so renamed, added and removed buses show. If the track's bus
            // is not among them, the box shows the master.
            s.outputBox->clear();
            s.outputBox->addItem(tr("Master"), 0);
            for (const Bus &bus : m_project.buses)
                s.outputBox->addItem(bus.name, bus.id);
            const int index = s.outputBox->findData(t->bus);
            s.outputBox->setCurrentIndex(index < 0 ? 0 : index);
        } else {
            name = s.busId ? b->name : tr("MASTER");
            volume = b->volume;
            pan = b->pan;
            muted = b->muted;
            fx = &b->fx;
            chain = &b->plugins;
        }
        // The knobs are set with showValue, which emits nothing; the two toggles emit when they
        // change and rely on m_updating.
        if (s.console) {
            s.trimKnob->showValue(fx->trim);
            s.highKnob->showValue(fx->high);
            s.midKnob->showValue(fx->mid);
            s.lowKnob->showValue(fx->low);
            s.gateKnob->showValue(fx->gate);
            s.compKnob->showValue(fx->comp);
            s.driveKnob->showValue(fx->drive);
            s.roomKnob->showValue(fx->roomMix);
            s.echoKnob->showValue(fx->delayMix);
            s.lowCutButton->setChecked(fx->highPass);
            s.limiterButton->setChecked(fx->limiter);
            s.panPad->showPan(pan);
            s.panPad->setLevel(volume);
            s.eqCurve->setBands(fx->low, fx->mid, fx->high, fx->highPass, fx->on);
        }
        // The master holds index 0, so the first track, at index 1, takes colour (1 - 1) % count +
        // 1 = 1, and the colours start again after labelCount() tracks. Buses are grey and the
        // master is orange.
        if (m_consoleLook) {
            // Track strips walk through the clip label colours so neighbours stay apart.
            const QColor tint = t ? labelColour(int((i - 1) % labelCount()) + 1)
                : s.busId         ? QColor(120, 128, 140)
                                  : QColor(245, 166, 35);
            s.nameLabel->setStyleSheet(
                QStringLiteral("background: %1; color: #111; border-radius: 3px; padding: 1px 2px;").arg(tint.name()));
        }
        s.nameLabel->setText(name);
        // Rounds to the nearest tenth, the slider's unit: -4.5 dB becomes -45. A finer or
        // out-of-range level is merely shown that way; with m_updating set it is not written back.
        s.fader->setValue(int(std::lround(volume * 10)));
        s.panDial->setValue(pan);
        s.muteButton->setChecked(muted);
        // The button's checked state reports that the strip's effects differ from neutral; it is
        // not a switch for them.
        s.fxButton->setChecked(!fx->isNeutral());
        s.vstButton->setChecked(!chain->isEmpty());
        s.vstButton->setText(chain->isEmpty() ? QStringLiteral("VST") : QStringLiteral("VST %1").arg(chain->size()));
        s.levelLabel->setText(levelText(volume));
        s.panDial->setToolTip(panTip(pan));
    }
    m_updating = false;
    m_pageButton->setVisible(bool(openPage));
    // Frames made by a rebuild have no border yet, so the last highlight is put on again. A
    // negative track means that no strip is highlighted.
    if (m_selectedTrack >= 0)
        highlightStrip(m_selectedTrack, m_selectedBus);
}

// Switches the strips in place between the plain and the console look. The pan dial gives way to
// the console's pan pad and the button columns turn into rows. The final refresh colours the
// names, which it does in the console look alone.
void MixerPanel::setConsoleLook(bool on)
{
    if (on == m_consoleLook)
        return;
    m_consoleLook = on;
    for (const Strip &s : std::as_const(m_strips)) {
        if (s.console)
            s.console->setVisible(on);
        if (s.scale)
            s.scale->setVisible(on);
        s.panDial->setVisible(!on);
        applyStripWidth(s);
        // Removes the coloured name plate when leaving the console look, since refresh sets that
        // style but does not clear it.
        s.nameLabel->setStyleSheet(QString());
        const QBoxLayout::Direction d = on ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        s.buttonColumn->setDirection(d);
        if (s.speechColumn)
            s.speechColumn->setDirection(d);
        if (s.duckLabel)
            s.duckLabel->setVisible(!on);
    }
    refresh();
}

// Remembers the strip so that refresh can mark it again, then gives its frame a border and clears
// the others. The style names the frame's object, so the border does not spread to the widgets
// inside. Ids that match no strip leave all of them unmarked.
void MixerPanel::highlightStrip(int track, int bus)
{
    m_selectedTrack = track;
    m_selectedBus = bus;
    for (const Strip &s : std::as_const(m_strips))
        if (s.frame)
            s.frame->setStyleSheet(
                s.trackId == track && s.busId == bus
                    ? QStringLiteral("QFrame#mixerStrip { border: 2px solid %1; border-radius: 6px; }")
                          .arg(QLatin1String(kBrass))
                    : QString());
}

bool MixerPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Sent when a child's size needs change, for example after a switch of look or a rebuild.
    if (event->type() == QEvent::LayoutRequest && watched == m_stripScroll->widget())
        fitStripRowHeight();
    // Only name labels of a wide panel carry the property. Testing whether it is valid, and not
    // its value, lets the master through, whose ids are both 0.
    if (event->type() == QEvent::MouseButtonPress && stripClicked && watched->property("stripTrack").isValid()) {
        stripClicked(watched->property("stripTrack").toInt(), watched->property("stripBus").toInt());
        // Not consumed, so the label still handles the press itself and a bus keeps its context
        // menu.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// Shows the result for the whole film, apart from the running readouts. An integrated level of -70
// or lower is reported as silence instead of as numbers.
void MixerPanel::showFilmLoudness(double integrated, double truePeak)
{
    m_filmLoudness = integrated <= -70
        ? tr("The film is silent.")
        : tr("Film: %1 LUFS, true peak %2 dBTP")
              .arg(QString::number(integrated, 'f', 1), QString::number(truePeak, 'f', 1));
    m_filmLabel->setText(m_filmLoudness);
}

// Returns the strip's chain as a list of its own, so a caller can go on using it when an edit
// replaces the project. A missing track or bus gives an empty list.
QList<PluginSlot> MixerPanel::pluginSlots(int track, int bus) const
{
    if (track != 0) {
        const Track *t = m_project.track(track);
        return t ? t->plugins : QList<PluginSlot>();
    }
    if (bus != 0) {
        const Bus *b = m_project.bus(bus);
        return b ? b->plugins : QList<PluginSlot>();
    }
    return m_project.master.plugins;
}

// The counterpart of editStrip for the plug-in chain. The changes passed in test index and id
// themselves and may do nothing, so the list is compared before and after, and an edit without
// effect emits nothing and makes no undo step.
void MixerPanel::editSlots(int track, int bus, const std::function<void(QList<PluginSlot> &)> &change,
                           const QString &what, const QString &mergeKey)
{
    Project copy = m_project;
    QList<PluginSlot> *chain = nullptr;
    if (track != 0) {
        Track *t = copy.track(track);
        if (!t)
            return;
        chain = &t->plugins;
    } else if (bus != 0) {
        Bus *b = copy.bus(bus);
        if (!b)
            return;
        chain = &b->plugins;
    } else {
        chain = &copy.master.plugins;
    }
    const QList<PluginSlot> before = *chain;
    change(*chain);
    if (*chain == before)
        return;
    emit changed(copy, what, mergeKey);
}

// Scans the plug-in folders on the first call and when asked again; other calls return the kept
// list. The result refers to that list, which the next scan replaces, so callers that outlast the
// call copy what they need.
const QList<Vst3Info> &MixerPanel::findPlugins(bool again)
{
    if (!m_scanned || again) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_foundPlugins = scanVst3(vst3Folders(extraFolders ? extraFolders() : QStringList()), nullptr);
        QApplication::restoreOverrideCursor();
        m_scanned = true;
    }
    return m_foundPlugins;
}

namespace {

// A slot whose library is not among the scanned effects is never loaded.
bool installed(const QList<Vst3Info> &found, const PluginSlot &slot)
{
    // Both the class id and the library path must match, so the same effect at another path does
    // not count. The slot's path is cleaned first, as "a//b" and "a/b" name the same file.
    return std::any_of(found.begin(), found.end(), [&slot](const Vst3Info &i) {
        return i.cid == slot.cid && i.path == QDir::cleanPath(slot.path);
    });
}

} // namespace

// Rebuilds the strip's plug-in menu: a submenu for each slot of the chain, one for adding an
// effect, and the two entries that search again. The actions remember the slot's index, and those
// for on, off and removal also its id, because the chain may have changed by the time they run.
void MixerPanel::fillPluginMenu(QMenu *menu, int track, int bus)
{
    menu->clear();
    const QList<PluginSlot> chain = pluginSlots(track, bus);
    const QList<Vst3Info> &found = findPlugins(false);
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const PluginSlot &slot = chain.at(i);
        const QString cid = slot.cid;
        const bool here = installed(found, slot);
        QString title = slot.on ? slot.name : tr("%1 (off)").arg(slot.name);
        if (!here)
            title = tr("%1 (not installed)").arg(slot.name);
        QMenu *sub = menu->addMenu(title);
        QAction *open = sub->addAction(tr("Open..."));
        open->setEnabled(here);
        connect(open, &QAction::triggered, this, [this, track, bus, i] { openPlugin(track, bus, int(i)); });
        QAction *on = sub->addAction(tr("On"));
        on->setCheckable(true);
        on->setChecked(slot.on);
        connect(on, &QAction::toggled, this, [this, track, bus, i, cid](bool checked) {
            editSlots(
                track, bus,
                [i, cid, checked](QList<PluginSlot> &list) {
                    // If another plug-in has moved into this place, the id differs and nothing is
                    // changed. Removal makes the same test.
                    if (i < list.size() && list[i].cid == cid)
                        list[i].on = checked;
                },
                tr("Plug-in effect on or off"), QString());
        });
        // The first slot has nothing above it to change places with.
        if (i >= 1) {
            connect(sub->addAction(tr("Move up")), &QAction::triggered, this, [this, track, bus, i] {
                editSlots(
                    track, bus,
                    [i](QList<PluginSlot> &list) {
                        if (i < list.size())
                            list.swapItemsAt(i, i - 1);
                    },
                    tr("Move plug-in effect"), QString());
            });
        }
        sub->addSeparator();
        connect(sub->addAction(tr("Remove")), &QAction::triggered, this, [this, track, bus, i, cid] {
            editSlots(
                track, bus,
                [i, cid](QList<PluginSlot> &list) {
                    if (i < list.size() && list[i].cid == cid)
                        list.removeAt(i);
                },
                tr("Remove plug-in effect"), QString());
        });
    }
    if (!chain.isEmpty())
        menu->addSeparator();
    QMenu *add = menu->addMenu(tr("Add a plug-in effect (%1)").arg(pluginFormatNames()));
    // Filled on opening, so a scan made in the meantime is seen.
    connect(add, &QMenu::aboutToShow, this, [this, add, track, bus] {
        add->clear();
        const QList<Vst3Info> &effects = findPlugins(false);
        if (effects.isEmpty()) {
            add->addAction(tr("No %1 plug-in effects were found").arg(pluginFormatNames()))->setEnabled(false);
            return;
        }
        QMap<QString, QMenu *> groups;
        for (const Vst3Info &info : effects) {
            const QString vendor = info.vendor.isEmpty() ? tr("Other") : info.vendor;
            // A reference into the map: a new vendor starts with null, and the menu made for it is
            // stored right there for the vendor's next effects.
            QMenu *&group = groups[vendor];
            if (!group)
                group = add->addMenu(vendor);
            QAction *item = group->addAction(info.name);
            item->setToolTip(info.subCategories);
            // info is captured by value, since a new scan replaces the list it comes from.
            connect(item, &QAction::triggered, this, [this, info, track, bus] {
                // Stays -1 when editSlots finds no strip and never runs the change; then nothing
                // is opened.
                int index = -1;
                editSlots(
                    track, bus,
                    [&info, &index](QList<PluginSlot> &list) {
                        PluginSlot slot;
                        slot.path = info.path;
                        slot.cid = info.cid;
                        slot.name = info.name;
                        index = int(list.size());
                        list.append(slot);
                    },
                    tr("Add plug-in effect"), QString());
                // openPlugin reads the panel's stored project, so the window opens only if the
                // edit has already come back through setProject. Otherwise the index lies past the
                // end of the chain and openPlugin returns null.
                if (index >= 0)
                    openPlugin(track, bus, index);
            });
        }
    });
    connect(menu->addAction(tr("Look for plug-in effects again")), &QAction::triggered, this, [this] {
        const int n = int(findPlugins(true).size());
        QMessageBox::information(this, tr("Plug-in effects"), tr("Plug-in effects found: %1").arg(n));
    });
    connect(menu->addAction(tr("Add a folder with plug-in effects...")), &QAction::triggered, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("A folder with plug-in effects"));
        if (folder.isEmpty())
            return;
        if (addFolder)
            addFolder(folder);
        // The scan asks extraFolders for its folders, so the new one has to be handed to addFolder
        // before this.
        findPlugins(true);
    });
}

// Opens the window of one slot, or raises the one already open. The order matters: the index is
// checked, an open window is reused, the slot must be among the scanned effects, and only then is
// the library loaded. Returns null if a check or the loading fails; a failed load also shows a
// message.
QWidget *MixerPanel::openPlugin(int track, int bus, int index)
{
    const QList<PluginSlot> chain = pluginSlots(track, bus);
    if (index < 0 || index >= chain.size())
        return nullptr;
    const PluginSlot slot = chain.at(index);
    // Strip, place and class id, as in "t3/0/" followed by the id, so the same effect twice in one
    // chain has two windows.
    const QString key = QStringLiteral("%1/%2/%3").arg(stripCode(track, bus)).arg(index).arg(slot.cid);
    if (QWidget *open = m_pluginWindows.value(key)) {
        showToolWindow(open);
        return open;
    }
    // Code a project names is loaded only from the plug-in folders; the
    // menu already reads "(not installed)" and offers no Open.
    if (!installed(findPlugins(false), slot))
        return nullptr;
    QString why;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<Vst3Instance> instance = Vst3Instance::load(slot.path, slot.cid, true, &why);
    QApplication::restoreOverrideCursor();
    if (!instance) {
        QMessageBox::warning(this, slot.name, why);
        return nullptr;
    }
    // The saved state goes in first and the single values after it, so that they win where both
    // set a parameter. The callbacks are set later still, so restoring sends no edits.
    instance->setState(slot.state, slot.controllerState);
    for (auto it = slot.params.constBegin(); it != slot.params.constEnd(); ++it)
        instance->setControllerValue(it.key(), it.value());
    const QString cid = slot.cid;
    const QString mergeKey = QStringLiteral("vst:") + key;
    // The instance is handed to the window below. The callback is kept by the instance itself, so
    // the plain pointer is good whenever the callback runs.
    Vst3Instance *raw = instance.get();
    instance->onParameterEdited = [this, track, bus, index, cid, mergeKey](uint32_t id, double value) {
        editSlots(
            track, bus,
            [index, cid, id, value](QList<PluginSlot> &list) {
                // Index and id are tested again because the chain can change while the window is
                // open; a removed or moved slot then takes no values from it.
                if (index < list.size() && list[index].cid == cid)
                    list[index].params[id] = value;
            },
            tr("Plug-in effect"), mergeKey);
    };
    // Handles a change of many parameters at once by reading back the ones that can be written.
    // They are stored in one edit under the same merge key as single turns, so both kinds fold
    // together.
    instance->onParametersChanged = [this, raw, track, bus, index, cid, mergeKey] {
        QMap<uint32_t, double> values;
        for (const Vst3Param &p : raw->parameters())
            if (!p.readOnly)
                values[p.id] = raw->controllerValue(p.id);
        editSlots(
            track, bus,
            [index, cid, values](QList<PluginSlot> &list) {
                if (index < list.size() && list[index].cid == cid)
                    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
                        list[index].params[it.key()] = it.value();
            },
            tr("Plug-in effect"), mergeKey);
    };
    AudioFxSettings fx;
    QString look, name;
    // Called for the strip's name alone, which goes into the window's title.
    stripSettings(track, bus, &fx, &look, &name);
    auto *window = new PluginWindow(std::move(instance), QStringLiteral("%1 \u00b7 %2").arg(name, slot.name), this);
    m_pluginWindows.insert(key, window);
    window->show();
    return window;
}

// Opens a plain window naming the first plug-in in the master's chain, or returns null when the
// chain is empty. A slot without a name is shown by its class id. A window that is still open is
// reused and gets a new title.
QWidget *MixerPanel::openMasterPlugin()
{
    const QList<PluginSlot> &plugins = m_project.master.plugins;
    if (plugins.isEmpty())
        return nullptr;
    const PluginSlot &slot = plugins.constFirst();
    const QString name = slot.name.isEmpty() ? slot.cid : slot.name;
    if (!m_pluginWindow) {
        // Until the plug-in host shows the plug-in's own editor, its window
        // names what sits in the slot.
        auto *w = new QWidget(this, Qt::Window);
        w->setObjectName(QStringLiteral("pluginWindow"));
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto *v = new QVBoxLayout(w);
        v->addWidget(new QLabel(name));
        w->resize(360, 200);
        m_pluginWindow = w;
    }
    m_pluginWindow->setWindowTitle(QStringLiteral("%1 \u00b7 %2").arg(name, tr("Master")));
    showToolWindow(m_pluginWindow);
    return m_pluginWindow;
}

} // namespace editor
