// The processing section of the console's strips.
#include "studio/ui/sound/audioconsole.h"
#include "common/namelist.h"

#include "common/look.h"
#include "studio/audio/stripprocessing.h"
#include "studio/ui/sound/consoleknob.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

QToolButton *makeConsoleToggle(const QString &text, const QString &toolTip, const QColor &checked,
                               const QColor &checkedText);

namespace {

const QColor kRed(0xe8, 0x20, 0x2e);
const QColor kAmber(0xf5, 0xa6, 0x23);
const QColor kGreen(0x14, 0xc8, 0x5a);
const QColor kInk(0x0d, 0x0d, 0x0f);
constexpr int kPresetListWidth = 180;
constexpr int kPresetVisibleItems = 36;

// There is no default case, so a compiler can warn when a new KnobColor is not handled; Text
// leaves the switch for the common return.
QColor knobColor(KnobColor c)
{
    switch (c) {
    case KnobColor::Amber:
        return kAmber;
    case KnobColor::Green:
        return kGreen;
    case KnobColor::Text:
        break;
    }
    return LookColors::text;
}

// The line between two sections is the top border of this label, so the sections need no separator
// widget.
QLabel *makeSectionLabel(const QString &title)
{
    auto *l = new QLabel(title);
    l->setFont(uiFont(10, 600, 1.4));
    l->setStyleSheet(fillLookTokens(QStringLiteral("color: @muted; border-top: 1px solid @line; padding-top: 2px;")));
    return l;
}

// By default the cells touch, as the knobs bring their own margins; `spaced` keeps the spacing of
// the style instead.
QGridLayout *makeGrid(bool spaced = false)
{
    auto *g = new QGridLayout;
    g->setContentsMargins(0, 0, 0, 0);
    if (!spaced)
        g->setSpacing(0);
    return g;
}

} // namespace

// Creates the controls, records them in the strip and connects them. Changes by the operator go to
// updateFx or applyPreset, which both store the settings, bring the controls in line through
// refreshProcessing and emit fxChanged. The compact form creates no trim, gate, denoise, deess,
// auto, duck or pan knob and no mono or voice button, so code that uses these must test for them
// first.
void AudioConsole::buildProcessing(Strip &strip, const QString &key, const QString &name, QVBoxLayout *layout,
                                   bool compact)
{
    // The table is built once and holds the untranslated texts: QT_TR_NOOP only marks them for the
    // translation tools. The translation happens at each call, so a strip built after a change of
    // language gets the new words.
    auto tip = [](const char *knobKey) -> QString {
        static const QHash<QString, const char *> tips = {
            {QStringLiteral("trim"), QT_TR_NOOP("Input level, before everything else")},
            {QStringLiteral("gate"), QT_TR_NOOP("Noise gate")},
            {QStringLiteral("denoise"), QT_TR_NOOP("Noise reduction: lowers steady hiss and hum between words")},
            {QStringLiteral("deess"), QT_TR_NOOP("De-esser: softens sharp \"s\" and \"sh\" sounds")},
            {QStringLiteral("sync"),
             QT_TR_NOOP("Delays the sound so it matches a late picture (lip sync), in milliseconds")},
            {QStringLiteral("auto"), QT_TR_NOOP("Automatic volume: slowly brings quiet and loud speech to one level")},
            {QStringLiteral("duck"),
             QT_TR_NOOP("Ducking: this channel goes this much quieter while a VOICE channel speaks")},
            {QStringLiteral("high"), QT_TR_NOOP("EQ high")},
            {QStringLiteral("mid"), QT_TR_NOOP("EQ mid")},
            {QStringLiteral("low"), QT_TR_NOOP("EQ low")},
            {QStringLiteral("comp"), QT_TR_NOOP("Compressor")},
            {QStringLiteral("ratio"), QT_TR_NOOP("Ratio")},
            {QStringLiteral("makeup"), QT_TR_NOOP("Make-up gain")},
            {QStringLiteral("pan"), QT_TR_NOOP("Left and right balance")},
            {QStringLiteral("amount"), QT_TR_NOOP("How much of the effect is heard")},
        };
        return tr(tips.value(QLatin1String(knobKey)));
    };
    // The knobs' short names, each within its knob in every language.
    auto label = [](const char *knobKey) -> QString {
        static const QHash<QString, const char *> labels = {
            {QStringLiteral("trim"), QT_TR_NOOP("TRIM")},   {QStringLiteral("gate"), QT_TR_NOOP("GATE")},
            {QStringLiteral("denoise"), QT_TR_NOOP("NR")},  {QStringLiteral("deess"), QT_TR_NOOP("DE-S")},
            {QStringLiteral("sync"), QT_TR_NOOP("DELAY")},  {QStringLiteral("auto"), QT_TR_NOOP("AUTO")},
            {QStringLiteral("duck"), QT_TR_NOOP("DUCK")},   {QStringLiteral("high"), QT_TR_NOOP("HI")},
            {QStringLiteral("mid"), QT_TR_NOOP("MID")},     {QStringLiteral("low"), QT_TR_NOOP("LO")},
            {QStringLiteral("comp"), QT_TR_NOOP("COMP")},   {QStringLiteral("ratio"), QT_TR_NOOP("RATIO")},
            {QStringLiteral("makeup"), QT_TR_NOOP("GAIN")}, {QStringLiteral("pan"), QT_TR_NOOP("PAN")},
        };
        const char *word = labels.value(QLatin1String(knobKey));
        // The "amount" key has no entry in the table and gets FX from here; "knob" tells
        // translators which FX is meant.
        return word ? tr(word) : tr("FX", "knob");
    };
    // Makes one knob from its entry in the engine's table. The key must be one that stripKnob
    // finds, since range, home, step and colour are all read from the result.
    auto knob = [&](const char *knobKey) {
        const StripKnob *k = stripKnob(QLatin1String(knobKey));
        auto *w = new ConsoleKnob(label(knobKey), tip(knobKey), k->minimum, k->maximum, k->home, knobColor(k->color));
        const QString kk = QLatin1String(knobKey);
        // The formatter outlives this function, so it holds its own copy of the key; a captured
        // reference to a local would be left dangling.
        w->setFormatter([kk](int v) {
            // The engine's words for a value, in the interface's language.
            if (kk == QLatin1String("sync"))
                return tr("%1 ms").arg(v);
            const QString text = stripKnobText(kk, v);
            return text == QLatin1String("off") ? tr("off", "short") : text;
        });
        w->setStep(k->step);
        // updateFx and refreshProcessing find the knob again under this key, which must therefore
        // equal the key in stripKnobs().
        strip.knobs.insert(kk, w);
        // Copied for the connection below: moving a knob with this flag also turns the strip's
        // processing on, while the others leave it as it is.
        const bool switchOn = k->switchesOn;
        connect(w, &ConsoleKnob::valueChanged, this, [this, key, switchOn] { updateFx(key, switchOn); });
        return w;
    };
    auto place = [](QGridLayout *g, QWidget *w, int column) { g->addWidget(w, 0, column, Qt::AlignCenter); };

    // 1. ON and the preset box.
    auto *top = new QHBoxLayout;
    top->setSpacing(2);
    // The controls are created without a parent; the layouts they are put in hand them to the
    // widget that owns those layouts.
    strip.processingOn = makeConsoleToggle(tr("ON"), tr("Processing on"), kAmber, kInk);
    top->addWidget(strip.processingOn, 1);
    strip.preset = new QComboBox;
    strip.preset->setToolTip(tr("Preset"));
    // Each entry carries its index in voicePresets() as data, and Custom carries -1. Row numbers
    // would not do, because separators take up rows as well.
    strip.preset->addItem(tr("Custom"), -1);
    // No group being -1, the first preset also gets a separator, below Custom. Groups 0, 0, 1 give
    // Custom, separator, two presets, separator, preset: the third preset, index 2, stands in row
    // 5.
    int group = -1;
    const QList<VoicePreset> &presets = voicePresets();
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].group != group)
            strip.preset->insertSeparator(strip.preset->count());
        group = presets[i].group;
        // The temporary UTF-8 bytes live until the end of this statement, long enough for tr() to
        // read them.
        strip.preset->addItem(tr(presets[i].name.toUtf8().constData()), int(i));
    }
    strip.preset->view()->setMinimumWidth(kPresetListWidth);
    strip.preset->setMaxVisibleItems(kPresetVisibleItems);
    // A strip is narrow: the box has a line of its own, the strip's width, and
    // a preset longer than that is told whole in the box's tip. The two a
    // strip starts with, its own settings and none, read whole.
    keepNamesShort(strip.preset, 1);
    // findData gives -1 when no entry matches, and the maximum turns that into row 0, Custom.
    const int start = std::max(0, strip.preset->findData(matchingVoicePreset(AudioFxSettings{})));
    strip.preset->setMinimumWidth(
        wholeEntryWidth(strip.preset, {strip.preset->itemText(0), strip.preset->itemText(start)}));
    layout->addLayout(top);
    layout->addWidget(strip.preset);

    // Created ahead of the sections because the place of the high-pass button depends on the form:
    // under INPUT in the full strip, under OUTPUT in the compact one.
    strip.highPass = makeConsoleToggle(tr("HPF"), tr("Cut rumble below 80 Hz"), kGreen, kInk);
    strip.limiter = makeConsoleToggle(tr("LIMIT"), tr("Hold peaks under -1 dB"), kRed, Qt::white);

    // 2. INPUT.
    if (!compact) {
        layout->addWidget(makeSectionLabel(tr("INPUT")));
        auto *g = makeGrid();
        place(g, knob("trim"), 0);
        place(g, knob("gate"), 1);
        auto *col = new QVBoxLayout;
        col->setSpacing(2);
        strip.mono = makeConsoleToggle(tr("MONO"),
                                       tr("Left and right summed: for a microphone heard on one side only"),
                                       LookColors::text, kInk);
        // The object name includes the channel key, so the button of one particular strip can be
        // found among the children.
        strip.mono->setObjectName(QStringLiteral("mono:") + key);
        col->addWidget(strip.highPass);
        col->addWidget(strip.mono);
        g->addLayout(col, 0, 2, Qt::AlignVCenter);
        layout->addLayout(g);
    }
    // 3. CLEAN or SYNC.
    layout->addWidget(makeSectionLabel(compact ? tr("SYNC") : tr("CLEAN")));
    {
        auto *g = makeGrid();
        if (compact) {
            place(g, knob("sync"), 0);
        } else {
            place(g, knob("denoise"), 0);
            place(g, knob("deess"), 1);
            place(g, knob("sync"), 2);
        }
        layout->addLayout(g);
    }
    // 4. MIX.
    if (!compact) {
        layout->addWidget(makeSectionLabel(tr("MIX")));
        auto *g = makeGrid();
        place(g, knob("auto"), 0);
        place(g, knob("duck"), 1);
        strip.voice =
            makeConsoleToggle(tr("VOICE"),
                              tr("A voice: while it speaks, the channels with DUCK go quieter"), kAmber, kInk);
        strip.voice->setObjectName(QStringLiteral("voice:") + key);
        g->addWidget(strip.voice, 0, 2, Qt::AlignVCenter);
        layout->addLayout(g);
    }
    // 5. EQ.
    layout->addWidget(makeSectionLabel(tr("EQ")));
    {
        auto *g = makeGrid();
        place(g, knob("high"), 0);
        place(g, knob("mid"), 1);
        place(g, knob("low"), 2);
        layout->addLayout(g);
        strip.equalizer = new QToolButton;
        strip.equalizer->setText(tr("Equalizer"));
        strip.equalizer->setToolTip(tr("Ten-band graphic equalizer of this channel"));
        strip.equalizer->setFixedHeight(22);
        strip.equalizer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(strip.equalizer);
    }
    // 6. DYNAMICS.
    layout->addWidget(makeSectionLabel(tr("DYNAMICS")));
    {
        auto *g = makeGrid();
        place(g, knob("comp"), 0);
        place(g, knob("ratio"), 1);
        place(g, knob("makeup"), 2);
        layout->addLayout(g);
    }
    // 7. OUTPUT.
    layout->addWidget(makeSectionLabel(tr("OUTPUT")));
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        // The amount knob stays in column 1 in both forms; the compact one has no pan knob and
        // leaves column 0 empty.
        auto *g = makeGrid(true);
        if (compact) {
            row->addWidget(strip.highPass);
            place(g, knob("amount"), 1);
        } else {
            place(g, knob("pan"), 0);
            place(g, knob("amount"), 1);
        }
        row->addLayout(g);
        row->addWidget(strip.limiter, 1, Qt::AlignVCenter);
        layout->addLayout(row);
    }

    // Passes false, because true would force processing on again the moment the operator switches
    // it off.
    connect(strip.processingOn, &QToolButton::toggled, this, [this, key] { updateFx(key, false); });
    // Choosing the filter, or the limiter below, passes true: a strip whose processing is off is
    // switched on, so that the choice is heard. This holds for unchecking them as well.
    connect(strip.highPass, &QToolButton::toggled, this, [this, key] { updateFx(key, true); });
    connect(strip.limiter, &QToolButton::toggled, this, [this, key] { updateFx(key, true); });
    if (strip.mono)
        connect(strip.mono, &QToolButton::toggled, this, [this, key] { updateFx(key, false); });
    if (strip.voice)
        connect(strip.voice, &QToolButton::toggled, this, [this, key] { updateFx(key, false); });
    // Only asks for the equalizer to be opened. The name is the one given when the strip was
    // built.
    connect(strip.equalizer, &QToolButton::clicked, this, [this, key, name] { emit equalizerRequested(key, name); });
    QComboBox *box = strip.preset;
    // activated comes from a choice by the user and not from setCurrentIndex, so refreshProcessing
    // can select a row without applying that preset.
    connect(box, &QComboBox::activated, this,
            [this, key, box](int row) { applyPreset(key, box->itemData(row).toInt()); });
}

// Collects the whole state of the strip's controls rather than the one that changed, which lets
// every control share this slot.
void AudioConsole::updateFx(const QString &key, bool switchOn)
{
    // While refreshProcessing sets the controls one after another, their signals arrive here;
    // reading them then would mix new values with old ones and overwrite the settings being shown.
    if (m_updating)
        return;
    auto it = m_strips.find(key);
    // A strip without a processing section has no such button and nothing to read.
    if (it == m_strips.end() || !it->processingOn)
        return;
    Strip &s = *it;
    // With ON unchecked, a click on the limiter gives false || true, so processing goes on, and
    // refreshProcessing then checks the ON button to match.
    s.fx.on = s.processingOn->isChecked() || switchOn;
    s.fx.highPass = s.highPass->isChecked();
    s.fx.limiter = s.limiter->isChecked();
    // A control the strip lacks leaves its field as stored: the compact
    // master form must not reset the master's trim, gate or pan.
    for (const StripKnob &k : stripKnobs())
        if (ConsoleKnob *knob = s.knobs.value(QLatin1String(k.key)))
            s.fx.*k.field = knob->value();
    if (s.mono)
        s.fx.mono = s.mono->isChecked() ? 1 : 0;
    if (s.voice)
        s.fx.voice = s.voice->isChecked() ? 1 : 0;
    m_fx.insert(key, s.fx);
    // The signal gets a copy, since a slot may change m_strips and with it the entry that `s`
    // refers to.
    const AudioFxSettings settings = s.fx;
    refreshProcessing(key);
    emit fxChanged(key, settings);
}

// Writes the stored settings into the controls, the reverse of updateFx, without emitting
// fxChanged or changing the settings.
void AudioConsole::refreshProcessing(const QString &key)
{
    auto it = m_strips.find(key);
    if (it == m_strips.end() || !it->processingOn)
        return;
    const Strip &s = *it;
    // The earlier state is put back at the end instead of false, so a caller that has already set
    // the flag stays protected after this returns.
    const bool wasUpdating = m_updating;
    m_updating = true;
    s.processingOn->setChecked(s.fx.on);
    s.highPass->setChecked(s.fx.highPass);
    s.limiter->setChecked(s.fx.limiter);
    if (s.mono)
        s.mono->setChecked(s.fx.mono != 0);
    if (s.voice)
        s.voice->setChecked(s.fx.voice != 0);
    // Walks the engine's table, where `field` is a pointer to the member of the settings that the
    // knob shows. A key without a knob in this strip gives null and is passed over.
    for (const StripKnob &k : stripKnobs())
        if (ConsoleKnob *knob = s.knobs.value(QLatin1String(k.key)))
            knob->setValue(s.fx.*k.field);
    // Moving any control by hand ends up here too, so the box follows the settings: it names the
    // preset they match, or falls back to Custom when none is found.
    s.preset->setCurrentIndex(std::max(0, s.preset->findData(matchingVoicePreset(s.fx))));
    // A style sheet replaces the previous one whole, so both branches must state the padding.
    if (eqActive(s.fx))
        s.equalizer->setStyleSheet(QStringLiteral("QToolButton { padding: 0; background: %1; border-color: %1; "
                                                  "color: %2; font-weight: bold; }")
                                       .arg(kGreen.name(), kInk.name()));
    else
        s.equalizer->setStyleSheet(QStringLiteral("QToolButton { padding: 0; }"));
    m_updating = wasUpdating;
}

void AudioConsole::applyPreset(const QString &key, int index)
{
    auto it = m_strips.find(key);
    // Custom arrives as -1 and ends here, leaving the settings as they are.
    if (index < 0 || index >= voicePresets().size() || it == m_strips.end())
        return;
    it->fx = withVoicePreset(it->fx, voicePresets()[index].settings);
    m_fx.insert(key, it->fx);
    const AudioFxSettings settings = it->fx;
    // The controls change under the guard of refreshProcessing, so a preset that moves many knobs
    // still emits fxChanged only once, below.
    refreshProcessing(key);
    emit fxChanged(key, settings);
}
