/*
 * Builds and updates a mixer window of channel strips, one for each channel it is given.
 * setChannels makes the strips through buildStrip and rebuilds them when the channel list changes;
 * between rebuilds the set and show methods move single controls. User actions leave as signals,
 * while values set from code raise m_updating so that the toggle handlers do not send them back
 * out. Routes, bus devices and the multitrack state are kept apart from the widgets, so they
 * outlive a rebuild and can be set before their strip exists. Strips are found by channel key in
 * m_strips, which holds pointers to widgets owned by the two rows.
 */
#include "studio/ui/sound/audioconsole.h"

#include "common/look.h"
#include "common/toolwindow.h"
#include "studio/ui/sound/consoleknob.h"
#include "studio/ui/sound/consolemeter.h"

#include <QAudioDevice>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFaderMin = StripGains::kFaderMin;
constexpr int kFaderMax = StripGains::kFaderMax;
// Pixels kept clear around a strip when openChannel scrolls it into view.
constexpr int kScrollMargin = 50;
const QString kMaster = QStringLiteral("master");
const QString kHeadphones = QStringLiteral("headphones");
const QColor kRed(0xe8, 0x20, 0x2e);
const QColor kAmber(0xf5, 0xa6, 0x23);
const QColor kGreen(0x14, 0xc8, 0x5a);
const QColor kInk(0x0d, 0x0d, 0x0f);

// Turns a strip key into its bus index, 0 or 1; -1 marks a strip that is not a bus, and buildStrip
// tests for it with bus >= 0.
int busIndexOf(const QString &key)
{
    for (int i = 0; i < 2; ++i)
        if (key == busId(i))
            return i;
    return -1;
}

// Removing a layout item does not delete its widget, so both are deleted here. A stretch item has
// no widget, and deleting that null pointer does nothing. Deleting a strip's frame takes its child
// controls with it, so pointers to them must be dropped as well.
void clearRow(QHBoxLayout *row)
{
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

// The button comes back without a parent; the layout it is added to gives it one. The checked
// colour fills both the background and the border, since %1 stands twice in the style.
QToolButton *makeConsoleToggle(const QString &text, const QString &toolTip, const QColor &checked,
                               const QColor &checkedText)
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setToolTip(toolTip);
    b->setCheckable(true);
    b->setFixedHeight(22);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setStyleSheet(QStringLiteral("QToolButton { padding: 0; } QToolButton:checked { background: %1; "
                                    "border-color: %1; color: %2; font-weight: bold; }")
                         .arg(checked.name(), checkedText.name()));
    return b;
}

AudioConsole::AudioConsole(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("audioconsole"));
    setWindowTitle(tr("Audio Console"));
    resize(1240, 760);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(10);
    // Two rows share the window: the scrolling one takes the spare width, and the fixed one to its
    // right stays in view however many channels there are.
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *rowWidget = new QWidget;
    m_scrollRow = new QHBoxLayout(rowWidget);
    m_scrollRow->setContentsMargins(0, 0, 0, 0);
    m_scrollRow->setSpacing(3);
    m_scroll->setWidget(rowWidget);
    outer->addWidget(m_scroll, 1);
    m_fixedRow = new QHBoxLayout;
    m_fixedRow->setContentsMargins(0, 0, 0, 0);
    m_fixedRow->setSpacing(3);
    outer->addLayout(m_fixedRow);
}

AudioConsole::~AudioConsole() = default;

// Returns nullptr for an unknown key. The pointer leads into m_strips, so it must not be kept
// across a setChannels call that rebuilds.
const AudioConsole::Strip *AudioConsole::strip(const QString &key) const
{
    auto it = m_strips.constFind(key);
    return it == m_strips.cend() ? nullptr : &it.value();
}

// Reads the keys in the order the strips stand on screen, which the hash cannot give, by matching
// each widget in the row to a strip's frame. The stretch at the end of the scrolling row has no
// widget and is skipped.
static QStringList keysOfRow(const QHBoxLayout *row, const QHash<QString, AudioConsole::Strip> &strips)
{
    QStringList keys;
    for (int i = 0; i < row->count(); ++i) {
        QWidget *w = row->itemAt(i)->widget();
        if (!w)
            continue;
        for (auto it = strips.cbegin(); it != strips.cend(); ++it)
            if (it->frame == w)
                keys.append(it.key());
    }
    return keys;
}

QStringList AudioConsole::scrollingKeys() const
{
    return keysOfRow(m_scrollRow, m_strips);
}

QStringList AudioConsole::fixedKeys() const
{
    return keysOfRow(m_fixedRow, m_strips);
}

// Only a change in the keys, names or order of the channels rebuilds the strips. With the same
// list, new gain, mute, cue or effect values passed here are not applied; setChannel, showCue and
// setFx carry those. The on-air mark is the exception and is refreshed on each call.
void AudioConsole::setChannels(const QList<MixerChannel> &channels, const QHash<QString, AudioFxSettings> &fxTable)
{
    QStringList signature;
    signature.reserve(channels.size());
    // The line break keeps key and name apart: without it, key "a" with name "bc" and key "ab"
    // with name "c" would both read "abc" and a change between them would go unnoticed.
    for (const MixerChannel &c : channels)
        signature.append(c.key + QLatin1Char('\n') + c.name);
    if (signature != m_channelSignature) {
        m_channelSignature = signature;
        // The strips and the REC pointer are dropped along with the widgets they point to, so that
        // no later lookup reaches a deleted control. The master strip sets m_multitrack again when
        // it is built.
        m_strips.clear();
        m_multitrack = nullptr;
        clearRow(m_scrollRow);
        clearRow(m_fixedRow);
        // This list sets the order of the fixed strips, whatever order the channels arrive in. A
        // key with no channel gets no strip.
        const QStringList fixed = {kHeadphones, busId(0), busId(1), kMaster};
        for (const MixerChannel &c : channels)
            if (!fixed.contains(c.key))
                buildStrip(c, fxTable.value(c.key), m_scrollRow);
        // The stretch takes up the spare width, so a few strips stand together at the left instead
        // of spreading out.
        m_scrollRow->addStretch(1);
        for (const QString &key : fixed)
            for (const MixerChannel &c : channels)
                if (c.key == key) {
                    buildStrip(c, fxTable.value(c.key), m_fixedRow);
                    break;
                }
    }
    for (const MixerChannel &c : channels)
        if (const Strip *s = strip(c.key))
            s->name->setOnAir(c.onAir);
}

// Makes one strip in one of three shapes: master has processing and REC; headphones and buses are
// narrow, with no processing, cue or routes; ordinary channels have processing, cue and routes.
// Initial values are set before the cue, REC and route handlers are connected, so building a strip
// sends none of those signals.
void AudioConsole::buildStrip(const MixerChannel &channel, const AudioFxSettings &fx, QHBoxLayout *row)
{
    const QString key = channel.key;
    const bool master = key == kMaster;
    const int bus = busIndexOf(key);
    const bool narrow = key == kHeadphones || bus >= 0;
    const bool ordinary = !master && !narrow;

    Strip strip;
    strip.fx = fx;
    strip.frame = new QFrame;
    strip.frame->setObjectName(master ? QStringLiteral("masterStrip") : QStringLiteral("strip"));
    auto *box = new QVBoxLayout(strip.frame);
    box->setContentsMargins(4, 4, 4, 4);
    // The program names the headphones, bus and master strips: each is as wide as its name in the language shown.
    const int width = master ? 156 : narrow ? 78 : 136;
    // The 2 * 4 is the left and right margin of the box. A bus name 90 pixels wide needs 98, which
    // beats the minimum of 78; a name of 60 needs 68 and the strip stays at 78. Ordinary strips
    // keep 136 whatever their name.
    strip.frame->setFixedWidth(ordinary ? width : std::max(width, StripName::wholeWidth(channel.shownName()) + 2 * 4));
    box->setSpacing(3);

    strip.name = new StripName(channel.shownName(), channel.name);
    box->addWidget(strip.name);

    if (bus >= 0) {
        strip.busOutput = new QToolButton;
        strip.busOutput->setObjectName(QStringLiteral("busOutput:") + key);
        strip.busOutput->setFixedHeight(22);
        strip.busOutput->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        strip.busOutput->setPopupMode(QToolButton::InstantPopup);
        strip.busOutput->setStyleSheet(
            QStringLiteral("QToolButton { padding: 0; } QToolButton::menu-indicator { image: none; }"));
        auto *menu = new QMenu(strip.busOutput);
        strip.busOutput->setMenu(menu);
        // The menu is filled each time it opens, so it lists the sound devices present at that
        // moment.
        connect(menu, &QMenu::aboutToShow, this, [this, bus, menu] { fillBusMenu(bus, menu); });
        box->addWidget(strip.busOutput);
    }

    m_gains.store(key, channel.gainDb, channel.muted);
    if (channel.cue)
        m_cued.insert(key);
    else
        m_cued.remove(key);
    m_fx.insert(key, fx);
    // The strip goes into the hash before its processing is built, so that buildProcessing works
    // on the stored strip. The local one is only a copy from here on, and later controls must be
    // set through s. Nothing may be inserted into m_strips while s is in use, as that can move the
    // entries.
    m_strips.insert(key, strip);
    if (!narrow)
        buildProcessing(m_strips[key], key, channel.name, box, master);
    Strip &s = m_strips[key];

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    s.mute = makeConsoleToggle(QStringLiteral("M"), tr("Mute"), kRed, Qt::white);
    s.mute->setChecked(channel.muted);
    buttons->addWidget(s.mute);
    QToolButton *rec = nullptr;
    if (master) {
        rec = makeConsoleToggle(QStringLiteral("REC"),
                                tr("Record every channel and the master to WAV files of their own, to mix "
                                   "again after the show"),
                                kRed, Qt::white);
        rec->setObjectName(QStringLiteral("multitrack"));
        // The recording state comes from the console and not from the channel, so REC stays lit
        // when the strips are rebuilt.
        rec->setChecked(m_multitrackOn);
        m_multitrack = rec;
        buttons->addWidget(rec);
    } else if (ordinary) {
        s.cue =
            makeConsoleToggle(QStringLiteral("H"), tr("Listen to this channel alone in the headphones"), kAmber, kInk);
        s.cue->setChecked(channel.cue);
        buttons->addWidget(s.cue);
    }
    box->addLayout(buttons);

    QList<QToolButton *> routeButtons;
    if (ordinary) {
        auto *routeRow = new QHBoxLayout;
        routeRow->setSpacing(2);
        // Routes are a sum of bits: PGM 1, A 2, B 4. A channel sent to PGM and B has 1 + 4 = 5. A
        // channel with no stored route starts at 1, the broadcast alone.
        const int bits = routes.value(key, 1);
        struct RouteButton
        {
            const char *letter;
            int bit;
        };
        for (const RouteButton &r : {RouteButton{"PGM", 1}, RouteButton{"A", 2}, RouteButton{"B", 4}}) {
            const QString letter = QLatin1String(r.letter);
            QToolButton *b = r.bit == 1
                ? makeConsoleToggle(letter, tr("Send this channel to the broadcast"), kRed, Qt::white)
                : makeConsoleToggle(letter, tr("Send this channel to bus %1").arg(letter), kGreen, kInk);
            b->setObjectName(QStringLiteral("route:%1:%2").arg(key, letter));
            // This property is what tells the route buttons from the strip's other tool buttons
            // when emitRoute and showRoutes search the frame.
            b->setProperty("routeBit", r.bit);
            b->setChecked(bits & r.bit);
            routeRow->addWidget(b);
            routeButtons.append(b);
        }
        box->addLayout(routeRow);
    }

    auto *meterRow = new QHBoxLayout;
    meterRow->setSpacing(6);
    s.meter = new LevelMeter;
    s.fader = new QSlider(Qt::Vertical);
    s.fader->setRange(kFaderMin, kFaderMax);
    s.fader->setSingleStep(1);
    s.fader->setPageStep(1);
    s.fader->setValue(StripGains::faderValue(channel.gainDb));
    s.fader->setMinimumHeight(150);
    meterRow->addStretch();
    meterRow->addWidget(s.meter);
    meterRow->addWidget(s.fader);
    meterRow->addStretch();
    box->addLayout(meterRow, 1);

    s.gainLabel = new QLabel(StripGains::gainText(s.fader->value()));
    s.gainLabel->setAlignment(Qt::AlignCenter);
    s.gainLabel->setFont(uiFont(11, 400));
    s.gainLabel->setStyleSheet(fillLookTokens(QStringLiteral("color: @muted;")));
    box->addWidget(s.gainLabel);

    // The shared m_updating flag is handed over by address, so the wiring sees its value at the
    // moment a control moves and not the one at build time.
    m_gains.wire(this, key, s.fader, s.mute, s.gainLabel, &m_updating,
                 [this](const QString &k, double gain, bool muted) { emit channelChanged(k, gain, muted); });
    if (s.cue)
        connect(s.cue, &QToolButton::toggled, this, [this, key](bool on) {
            if (m_updating)
                return;
            if (on)
                m_cued.insert(key);
            else
                m_cued.remove(key);
            // m_cued is already up to date when the signal goes out, so a receiver that asks the
            // console back finds the new state.
            emit cueChanged(key, on);
        });
    if (rec)
        connect(rec, &QToolButton::toggled, this, [this](bool on) {
            if (m_updating)
                return;
            m_multitrackOn = on;
            emit multitrackToggled(on);
        });
    // Connected only after all three buttons have their first state, because emitRoute reads them
    // together and would otherwise store a partial sum.
    for (QToolButton *b : routeButtons)
        connect(b, &QToolButton::toggled, this, [this, key] { emitRoute(key); });

    row->addWidget(s.frame);
    // Narrow strips skip this, as they got no processing controls above.
    if (!narrow)
        refreshProcessing(key);
    // Shows a device that was reported before this strip existed, or before the last rebuild.
    if (bus >= 0)
        refreshBusOutput(bus);
}

// Works out the whole route afresh from the buttons instead of flipping one bit, so the stored sum
// matches what is shown. With A and B pressed it sends 2 | 4 = 6; with none pressed it sends 0,
// which is a valid route.
void AudioConsole::emitRoute(const QString &key)
{
    if (m_updating || !m_strips.contains(key))
        return;
    int bits = 0;
    // The search goes through the whole frame and so also meets mute, cue and processing buttons;
    // those without a routeBit are left out.
    for (QToolButton *b : m_strips[key].frame->findChildren<QToolButton *>())
        if (b->property("routeBit").isValid() && b->isChecked())
            bits |= b->property("routeBit").toInt();
    routes.insert(key, bits);
    emit routeChanged(key, bits);
}

// The route is stored even when the channel has no strip yet; buildStrip reads it from there
// later.
void AudioConsole::showRoutes(const QString &key, int bits)
{
    routes.insert(key, bits);
    auto it = m_strips.find(key);
    if (it == m_strips.end() || !it->frame)
        return;
    // Without the flag each button would report a half-changed route. Going from 1 to 6, releasing
    // PGM first would store and send 0 before A and B were pressed.
    m_updating = true;
    for (QToolButton *b : it->frame->findChildren<QToolButton *>())
        if (b->property("routeBit").isValid())
            b->setChecked(bits & b->property("routeBit").toInt());
    m_updating = false;
}

// The gain and mute are stored first, so they are kept for a key without a strip. The flag then
// covers both controls, since moving them here is not a user's change.
void AudioConsole::setChannel(const QString &key, double gainDb, bool muted)
{
    m_gains.store(key, gainDb, muted);
    auto it = m_strips.find(key);
    if (it == m_strips.end() || !it->fader)
        return;
    m_updating = true;
    it->fader->setValue(StripGains::faderValue(gainDb));
    it->mute->setChecked(muted);
    m_updating = false;
}

// Remembers the cue for any key, but only ordinary strips have a button to show it on.
void AudioConsole::showCue(const QString &key, bool on)
{
    if (on)
        m_cued.insert(key);
    else
        m_cued.remove(key);
    auto it = m_strips.find(key);
    if (it == m_strips.end() || !it->cue)
        return;
    m_updating = true;
    it->cue->setChecked(on);
    m_updating = false;
}

// The settings are stored for any key; a strip without processing controls has nothing more to
// refresh. The strip's own copy must be set before refreshProcessing runs.
void AudioConsole::setFx(const QString &key, const AudioFxSettings &fx)
{
    m_fx.insert(key, fx);
    auto it = m_strips.find(key);
    if (it == m_strips.end() || !it->processingOn)
        return;
    it->fx = fx;
    refreshProcessing(key);
}

void AudioConsole::showMultitrack(bool on)
{
    m_multitrackOn = on;
    if (!m_multitrack)
        return;
    m_updating = true;
    m_multitrack->setChecked(on);
    m_updating = false;
}

// Only buses 0 and 1 exist, and the check must come before the index is used on m_busDevices. This
// is also how a device picked in the menu comes to be shown, as the menu itself only sends a
// signal.
void AudioConsole::showBusDevice(int bus, const QString &deviceId, const QString &deviceName, bool working)
{
    if (bus < 0 || bus > 1)
        return;
    m_busDevices[size_t(bus)] = {deviceId, deviceName, working};
    refreshBusOutput(bus);
}

// Levels are not stored: one that arrives for a key without a strip is dropped.
void AudioConsole::showLevel(const QString &key, float left, float right)
{
    auto it = m_strips.find(key);
    if (it != m_strips.end() && it->meter)
        it->meter->setLevels(left, right);
}

void AudioConsole::setKnob(const QString &key, const QString &knobKey, int value)
{
    auto it = m_strips.find(key);
    if (it == m_strips.end())
        return;
    // A strip without a knob of this name yields a null pointer, and the value is ignored.
    if (ConsoleKnob *knob = it->knobs.value(knobKey))
        knob->setValue(value);
}

void AudioConsole::openChannel(const QString &key)
{
    m_channel = key;
    showToolWindow(this);
    auto it = m_strips.constFind(key);
    // Only strips in the scrolling row need to be brought into view; the fixed ones are outside
    // m_scroll.
    if (it == m_strips.cend() || !scrollingKeys().contains(key))
        return;
    // The scroll waits for the next turn of the event loop, so that a window just shown can lay
    // out its strips first. A rebuild may delete the frame in that time, which is why it is held
    // by a QPointer and tested again.
    QPointer<QFrame> frame = it->frame;
    QTimer::singleShot(0, this, [this, frame] {
        if (frame)
            m_scroll->ensureWidgetVisible(frame, kScrollMargin, kScrollMargin);
    });
}

void AudioConsole::fillBusMenu(int bus, QMenu *menu)
{
    menu->clear();
    // Clearing the menu removes its actions but not the groups, which are children of the menu;
    // left alone, one more would pile up at each opening.
    qDeleteAll(menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    // One device at a time: the one it plays on now stands chosen.
    auto *group = new QActionGroup(menu);
    group->setExclusive(true);
    const QString current = m_busDevices[size_t(bus)].deviceId;
    // Marking the current device sends nothing, because triggered answers to a choice and not to
    // setChecked. When the current device is no longer among the outputs, no entry is marked.
    auto add = [&](const QString &text, const QString &id) {
        QAction *a = menu->addAction(text);
        a->setCheckable(true);
        group->addAction(a);
        a->setChecked(id == current);
        connect(a, &QAction::triggered, this, [this, bus, id] { emit busDeviceChosen(bus, id); });
    };
    add(tr("Off"), QString());
    add(tr("System default"), QStringLiteral("default"));
    menu->addSeparator();
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        add(d.description(), QString::fromUtf8(d.id()));
}

void AudioConsole::refreshBusOutput(int bus)
{
    auto it = m_strips.find(busId(bus));
    if (it == m_strips.end() || !it->busOutput)
        return;
    // Off is tested before the working flag, so a bus with no device shows as off and never as an
    // error.
    const BusDevice &d = m_busDevices[size_t(bus)];
    QString colours;
    if (d.deviceId.isEmpty()) {
        it->busOutput->setText(tr("OUT: off"));
        it->busOutput->setToolTip(tr("Choose the sound device this bus plays on"));
    } else if (!d.working) {
        it->busOutput->setText(tr("OUT: error"));
        it->busOutput->setToolTip(tr("This bus could not open %1").arg(d.deviceName));
        colours = QStringLiteral("color: %1;").arg(kRed.name());
    } else {
        it->busOutput->setText(tr("OUT"));
        it->busOutput->setToolTip(tr("This bus plays on %1").arg(d.deviceName));
        colours = QStringLiteral("background: %1; border-color: %1; color: %2; font-weight: bold;")
                      .arg(kGreen.name(), kInk.name());
    }
    // Setting a style sheet replaces the old one whole, so the padding and the hidden menu arrow
    // are repeated here beside the colours.
    it->busOutput->setStyleSheet(
        QStringLiteral("QToolButton { padding: 0; %1 } QToolButton::menu-indicator { image: none; }").arg(colours));
}
