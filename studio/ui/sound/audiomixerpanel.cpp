/*
 * Builds the mixer's strips in two scrolling rows with the master strip fixed beside them, and
 * turns the operator's actions into signals. setChannels compares keys and names and rebuilds the
 * strips only when these differ; other state arrives through the setters, which find a strip's
 * widgets by its channel key. Gains, cues, the headphones and the master level are also held
 * outside the widgets. While a setter moves a control, m_updating marks the change as the
 * program's own, so that it is not reported back as the operator's. The listen button is derived
 * from the headphones and cue states by refreshListen.
 */
#include "studio/ui/sound/audiomixerpanel.h"

#include "common/look.h"
#include "studio/ui/sound/consolemeter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFaderMin = StripGains::kFaderMin;
constexpr int kFaderMax = StripGains::kFaderMax;
const QString kMaster = QStringLiteral("master");
const QString kHeadphones = QStringLiteral("headphones");
const QColor kRed(0xe8, 0x20, 0x2e);
const QColor kAmber(0xf5, 0xa6, 0x23);
const QColor kGreen(0x14, 0xc8, 0x5a);
const QColor kInk(0x0d, 0x0d, 0x0f);
const QString kPlain = QStringLiteral("QToolButton { padding: 0; }");
// Keys in the channel strips may shrink from the first height to the second; the master's keys
// keep the first.
constexpr int kKeyHeight = 20;
constexpr int kShortKeyHeight = 16;

// The look of a lit key that is not checkable, such as FX or EQ. With kAmber the background and
// border become #f5a623 and the text #0d0d0f.
QString litStyle(const QColor &background)
{
    return QStringLiteral("QToolButton { padding: 0; background: %1; border-color: %1; color: %2; font-weight: bold; }")
        .arg(background.name(), kInk.name());
}

// The two colours matter only for a checkable key, whose style sheet then follows the checked
// state by itself. Other keys start plain and are lit by replacing their style sheet.
QToolButton *stripButton(const QString &text, const QString &toolTip, bool checkable = false,
                         const QColor &checked = QColor(), const QColor &checkedText = QColor())
{
    auto *b = new QToolButton;
    b->setText(text);
    b->setToolTip(toolTip);
    b->setFixedHeight(kKeyHeight);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setCheckable(checkable);
    if (checkable)
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 0; } QToolButton:checked { background: %1; "
                                        "border-color: %1; color: %2; font-weight: bold; }")
                             .arg(checked.name(), checkedText.name()));
    else
        b->setStyleSheet(kPlain);
    return b;
}

// Empties the layout but keeps it for refilling. A stretch has no widget, and deleting null does
// nothing. Widgets are deleted at once, not with deleteLater, so a rebuild must not be started
// from a strip's own signal handler.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

AudioMixerPanel::AudioMixerPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mixerPanel"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A second row of strips below a short panel's foot is scrolled to.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The reference to the pointer makes the loop store each new layout in m_rows; equal stretch
    // shares the height between both rows.
    for (QHBoxLayout *&row : m_rows) {
        row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        column->addLayout(row, 1);
    }
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    m_addMicrophone = new QToolButton;
    m_addMicrophone->setObjectName(QStringLiteral("addMicrophone"));
    m_addMicrophone->setText(tr("+\nMicrophone"));
    m_addMicrophone->setToolTip(tr("Add another microphone, as many as are connected"));
    m_addMicrophone->setFixedWidth(84);
    m_addMicrophone->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_addMicrophone->setPopupMode(QToolButton::InstantPopup);
    m_addMicrophone->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    outer->addWidget(m_addMicrophone);

    // Outside the scroll area, so the master strip stays in view however many channels there are.
    m_masterArea = new QHBoxLayout;
    m_masterArea->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_masterArea);
}

AudioMixerPanel::~AudioMixerPanel() = default;

// The button does not take ownership: the menu has to be kept alive by its owner.
void AudioMixerPanel::setMicrophoneMenu(QMenu *menu)
{
    m_addMicrophone->setMenu(menu);
}

// Keys from left to right; a row other than 0 or 1 gives an empty list. The stretch at a row's end
// has no widget and is skipped.
QStringList AudioMixerPanel::rowKeys(int row) const
{
    QStringList keys;
    if (row < 0 || row > 1)
        return keys;
    for (int i = 0; i < m_rows[row]->count(); ++i)
        if (QWidget *w = m_rows[row]->itemAt(i)->widget())
            keys.append(m_frames.key(w));
    return keys;
}

// A change of gain, mute, cue or effects alone does not rebuild and is not applied here:
// setChannel, showCue and the other setters carry it. Only the on-air state is refreshed on every
// call.
void AudioMixerPanel::setChannels(const QList<MixerChannel> &channels)
{
    QStringList signature;
    signature.reserve(channels.size());
    for (const MixerChannel &c : channels)
        signature.append(c.key + QLatin1Char('\n') + c.name);
    if (signature != m_signature) {
        m_signature = signature;
        // The tables are emptied before the widgets are deleted, so no lookup can return a pointer
        // to a deleted strip.
        for (auto *map : {&m_mutes, &m_cues, &m_fxButtons, &m_eqButtons})
            map->clear();
        m_names.clear();
        m_meters.clear();
        m_faders.clear();
        m_gainLabels.clear();
        m_frames.clear();
        m_headphonesButton = m_listen = m_auto = nullptr;
        clearLayout(m_rows[0]);
        clearLayout(m_rows[1]);
        clearLayout(m_masterArea);

        const qsizetype others =
            std::count_if(channels.begin(), channels.end(), [](const MixerChannel &c) { return c.key != kMaster; });
        // Rounds up, so an odd strip goes to the first row: five channels besides the master give
        // three above and two below.
        const qsizetype half = (others + 1) / 2;
        qsizetype count = 0;
        for (const MixerChannel &c : channels) {
            QWidget *strip = buildStrip(c);
            if (c.key == kMaster)
                m_masterArea->addWidget(strip);
            else
                m_rows[count++ < half ? 0 : 1]->addWidget(strip);
        }
        m_rows[0]->addStretch();
        m_rows[1]->addStretch();
        // Once all strips exist, because the listen button depends on every cue button and the
        // master may be built before some of them.
        refreshListen();
    }
    for (const MixerChannel &c : channels)
        if (StripName *name = m_names.value(c.key))
            name->setOnAir(c.onAir);
}

// Creates one strip, enters its widgets in the tables and connects them. Initial values are set
// before the connections are made, so building a strip does not report them as the operator's
// changes. Headphones have no cue, FX or EQ key, and the master has listen and AUTO in place of a
// cue.
QWidget *AudioMixerPanel::buildStrip(const MixerChannel &c)
{
    const QString key = c.key;
    const bool master = key == kMaster;
    const bool headphones = key == kHeadphones;
    m_gains.store(key, c.gainDb, c.muted);
    if (c.cue)
        m_cued.insert(key);
    else
        m_cued.remove(key);

    auto *frame = new QFrame;
    frame->setObjectName(master ? QStringLiteral("masterStrip") : QStringLiteral("strip"));
    // The program names the headphones and master strips: each is as wide as its name in the language shown.
    frame->setFixedWidth(master || headphones ? std::max(master ? 96 : 92, StripName::wholeWidth(c.shownName()) + 2 * 2)
                                              : 92);
    frame->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frame, &QWidget::customContextMenuRequested, this,
            [this, key, frame](const QPoint &at) { emit stripMenuRequested(key, frame->mapToGlobal(at)); });
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(2);

    auto *name = new StripName(c.shownName(), c.name);
    auto *meter = new LevelMeter;
    auto *fader = new QSlider(Qt::Vertical);
    fader->setObjectName(QStringLiteral("fader:") + key);
    fader->setRange(kFaderMin, kFaderMax);
    fader->setSingleStep(1);
    fader->setPageStep(1);
    fader->setValue(StripGains::faderValue(c.gainDb));
    fader->setMinimumHeight(40);
    auto *label = new QLabel(StripGains::gainText(fader->value()));
    label->setAlignment(Qt::AlignCenter);
    label->setFont(uiFont(11, 400));
    label->setStyleSheet(fillLookTokens(QStringLiteral("color: @muted;")));
    label->setFixedHeight(13);
    auto *mute = stripButton(QStringLiteral("M"), tr("Mute"), true, kRed, Qt::white);
    mute->setChecked(c.muted);

    m_names.insert(key, name);
    m_meters.insert(key, meter);
    m_faders.insert(key, fader);
    m_gainLabels.insert(key, label);
    m_mutes.insert(key, mute);
    m_frames.insert(key, frame);

    QList<QToolButton *> column{mute};
    QToolButton *fx = nullptr;
    QToolButton *eq = nullptr;
    if (headphones) {
        m_headphonesButton = new QToolButton;
        m_headphonesButton->setObjectName(QStringLiteral("headphones"));
        m_headphonesButton->setFixedHeight(kKeyHeight);
        m_headphonesButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_headphonesButton->setPopupMode(QToolButton::InstantPopup);
        m_headphonesButton->setMenu(headphonesMenu);
        m_headphonesButton->setStyleSheet(kPlain);
        column.append(m_headphonesButton);
    } else if (master) {
        m_listen = stripButton(QStringLiteral("H"),
                               tr("Hear the broadcast in the headphones (lets go of the channels listened to alone)"),
                               true, kAmber, kInk);
        // Connected to clicked, which setChecked does not emit, so refreshListen can set the
        // button without letting go of the cues.
        connect(m_listen, &QToolButton::clicked, this, &AudioMixerPanel::listenToBroadcast);
        m_auto = stripButton(tr("AUTO"),
                             tr("Even level: loud and quiet scenes come out of Master at one level, the peaks held "
                                "under -1 dB"),
                             true, kGreen, kInk);
        // Taken from the stored member, so the state survives a rebuild of the strips.
        m_auto->setChecked(m_masterLevel);
        connect(m_auto, &QToolButton::toggled, this, [this](bool on) {
            if (m_updating)
                return;
            m_masterLevel = on;
            emit masterLevelChanged(on);
        });
    } else {
        auto *cue =
            stripButton(QStringLiteral("H"), tr("Listen to this channel alone in the headphones"), true, kAmber, kInk);
        cue->setObjectName(QStringLiteral("cue:") + key);
        cue->setChecked(c.cue);
        m_cues.insert(key, cue);
        // Runs for the operator's clicks, for showCue and for listenToBroadcast. The cue set and
        // the listen button follow in all cases, but the signal goes out only when m_updating is
        // off.
        connect(cue, &QToolButton::toggled, this, [this, key](bool on) {
            if (on)
                m_cued.insert(key);
            else
                m_cued.remove(key);
            if (!m_updating)
                emit cueChanged(key, on);
            refreshListen();
        });
        column.append(cue);
    }
    if (!headphones) {
        // The captured name cannot go stale, since a changed name makes setChannels rebuild the
        // strip.
        const QString channelName = c.name;
        fx = stripButton(QStringLiteral("FX"), tr("Audio effects of this channel"));
        eq = stripButton(QStringLiteral("EQ"), tr("Equalizer of this channel"));
        m_fxButtons.insert(key, fx);
        m_eqButtons.insert(key, eq);
        connect(fx, &QToolButton::clicked, this, [this, key, channelName] { emit fxRequested(key, channelName); });
        connect(eq, &QToolButton::clicked, this,
                [this, key, channelName] { emit equalizerRequested(key, channelName); });
        // Only after the buttons are in the tables, where both calls look them up by key.
        showFxActive(key, c.fxOn);
        showEqualizerActive(key, c.eqActive);
    }

    auto *meterRow = new QHBoxLayout;
    meterRow->setSpacing(4);
    meterRow->addStretch();
    meterRow->addWidget(meter);
    meterRow->addWidget(fader);
    meterRow->addStretch();

    if (master) {
        auto *top = new QHBoxLayout;
        top->setSpacing(2);
        top->addWidget(mute);
        top->addWidget(m_listen);
        top->addWidget(m_auto);
        auto *second = new QHBoxLayout;
        second->setSpacing(2);
        second->addWidget(fx);
        second->addWidget(eq);
        box->addLayout(top);
        box->addLayout(second);
        box->addLayout(meterRow, 1);
        box->addWidget(label);
        box->addWidget(name);
    } else {
        // The headphones strip has neither button, so fx and eq are still null there.
        if (fx)
            column << fx << eq;
        auto *buttons = new QVBoxLayout;
        buttons->setSpacing(1);
        for (QToolButton *b : column) {
            b->setFixedWidth(32);
            // On a short panel the keys give way first, so that both rows of strips
            // stand whole before the second has to be scrolled to.
            b->setMinimumHeight(kShortKeyHeight);
            b->setMaximumHeight(kKeyHeight);
            // Replaces the fixed height set when the key was created: between 16 and 20 pixels the
            // layout may now choose.
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            buttons->addWidget(b);
        }
        buttons->addStretch();
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        row->addLayout(buttons);
        row->addLayout(meterRow, 1);
        box->addWidget(name);
        box->addLayout(row, 1);
        box->addWidget(label);
    }

    // Wired after the fader and mute have their first values, so setting those does not reach the
    // callback. The address of m_updating is passed, not its value, because the flag changes long
    // after this call.
    m_gains.wire(this, key, fader, mute, label, &m_updating,
                 [this](const QString &k, double gain, bool muted) { emit channelChanged(k, gain, muted); });
    // Gives the new button its text, tooltip and colour from the state kept since the last
    // setHeadphones.
    if (headphones)
        setHeadphones(m_headphonesDevice, m_headphonesOn);
    return frame;
}

// Stores the gain even when the channel has no strip, then moves the controls under m_updating.
// The fader works in whole steps, so the exact gain is kept in m_gains and not read back from the
// slider.
void AudioMixerPanel::setChannel(const QString &key, double gainDb, bool muted)
{
    m_gains.store(key, gainDb, muted);
    QSlider *fader = m_faders.value(key);
    if (!fader)
        return;
    m_updating = true;
    fader->setValue(StripGains::faderValue(gainDb));
    m_mutes.value(key)->setChecked(muted);
    m_updating = false;
}

// Shows a cue set elsewhere without emitting cueChanged. The set is updated first, so a channel
// with no cue button is still remembered.
void AudioMixerPanel::showCue(const QString &key, bool on)
{
    if (on)
        m_cued.insert(key);
    else
        m_cued.remove(key);
    if (QToolButton *cue = m_cues.value(key)) {
        m_updating = true;
        cue->setChecked(on);
        m_updating = false;
    }
    refreshListen();
}

// Levels for a key without a strip are dropped.
void AudioMixerPanel::showLevel(const QString &key, float left, float right)
{
    if (LevelMeter *meter = m_meters.value(key))
        meter->setLevels(left, right);
}

void AudioMixerPanel::showFxActive(const QString &key, bool on)
{
    if (QToolButton *b = m_fxButtons.value(key))
        b->setStyleSheet(on ? litStyle(kAmber) : kPlain);
}

void AudioMixerPanel::showEqualizerActive(const QString &key, bool on)
{
    if (QToolButton *b = m_eqButtons.value(key))
        b->setStyleSheet(on ? litStyle(kGreen) : kPlain);
}

// Remembered even before a master strip exists; buildStrip then applies it to the new button.
void AudioMixerPanel::setMasterLevel(bool on)
{
    m_masterLevel = on;
    if (!m_auto)
        return;
    m_updating = true;
    m_auto->setChecked(on);
    m_updating = false;
}

// The state is stored first, for a strip built later. The listen button is refreshed before the
// early return because it sits on the master strip and may exist without a headphones strip.
void AudioMixerPanel::setHeadphones(const QString &deviceName, bool on)
{
    m_headphonesDevice = deviceName;
    m_headphonesOn = on;
    refreshListen();
    if (!m_headphonesButton)
        return;
    m_headphonesButton->setText(on ? tr("ON") : tr("Off"));
    m_headphonesButton->setToolTip(on ? tr("Headphones: %1").arg(deviceName)
                                      : tr("Choose where the headphones are connected"));
    m_headphonesButton->setStyleSheet(on ? litStyle(kAmber) : kPlain);
}

// The listen button shows a result and holds no state of its own. Headphones on and no cue
// pressed: lit. Headphones on and one cue pressed: dark. Headphones off: dark, whatever the cues
// are.
void AudioMixerPanel::refreshListen()
{
    if (!m_listen)
        return;
    bool anyCue = false;
    for (QToolButton *cue : std::as_const(m_cues))
        anyCue = anyCue || cue->isChecked();
    // Keeps toggled from being emitted for a change the operator did not make.
    const QSignalBlocker block(m_listen);
    m_listen->setChecked(m_headphonesOn && !anyCue);
}

// Releases each pressed cue through its button, so the toggled handler updates m_cued and emits
// cueChanged for each, as if the operator had released it.
void AudioMixerPanel::listenToBroadcast()
{
    for (QToolButton *cue : std::as_const(m_cues))
        if (cue->isChecked())
            cue->setChecked(false);
    // The click has already flipped the checkable button. This puts it right even when no cue was
    // pressed: it stays lit if the broadcast was being heard, and goes dark again if the
    // headphones are off.
    refreshListen();
}
