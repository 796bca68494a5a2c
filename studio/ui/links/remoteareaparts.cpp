// The web remote's "more" tab: one registered description per section of the
// studio, what its controls show and what a use of one of them does.
#include "studio/sources/sourceids.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/shell/mainwindow_p.h"

#include "studio/audio/audiofxsettings.h"
#include "studio/control/remoteparts.h"
#include "studio/engine/compositorticker.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxsections.h"
#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titles/tickerdesigns.h"
#include "studio/graphics/titles/titlelook.h"
#include "studio/graphics/titleswindow.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/sound/sounddeskarea.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>

using namespace mainwindow;

namespace {

// Longer texts are cut to these lengths, not refused. The limits count QString's UTF-16 units, so
// a character such as an emoji can take two.
constexpr int kGfxTextLength = 200;
constexpr int kPendingNameLength = 120;
constexpr int kPendingTitleLength = 160;
constexpr int kTickerTextLength = 2000;

// The GFX sections in the order the remote lists what is on air, with the names it shows.
struct GfxSectionName
{
    int section;
    const char *name;
};
// The numbers are the section numbers GfxWindow takes in isOnAir and takeOff, and they also end up
// in the key ids: section 10 gives "off10". The order of the rows is purely the order on the
// remote's screen. The names are marked for translation here and translated when shown.
constexpr GfxSectionName kGfxOnAirOrder[] = {
    {2, QT_TRANSLATE_NOOP("RemoteArea", "Title")},        {3, QT_TRANSLATE_NOOP("RemoteArea", "Ticker")},
    {4, QT_TRANSLATE_NOOP("RemoteArea", "Scoreboard")},   {8, QT_TRANSLATE_NOOP("RemoteArea", "Sport")},
    {5, QT_TRANSLATE_NOOP("RemoteArea", "Social media")}, {1, QT_TRANSLATE_NOOP("RemoteArea", "Sting")},
    {6, QT_TRANSLATE_NOOP("RemoteArea", "Text card")},    {7, QT_TRANSLATE_NOOP("RemoteArea", "Timer")},
    {0, QT_TRANSLATE_NOOP("RemoteArea", "Video effect")}, {9, QT_TRANSLATE_NOOP("RemoteArea", "Next video")},
    {10, QT_TRANSLATE_NOOP("RemoteArea", "Donations")},
};

// One slider of the sound processing: its id, label, range, unit and the
// settings' field it shows and sets.
struct FxSlider
{
    // Sliders are looked up before the other controls of fxPartAction, so an id here must differ
    // from "enabled", "preset", "highpass", "limiter" and "reset", or it would hide that control.
    const char *id;
    const char *label;
    int min;
    int max;
    const char *unit;
    // A pointer to member lets one row serve both directions: fxPartItems reads the field through
    // it and fxPartAction writes it. The same min and max bound the shown slider and the value
    // accepted.
    int32_t AudioFxSettings::*field;
    // When true, moving the slider also turns the channel's processing on. Input level, pan and
    // lip-sync delay leave that switch as it is.
    bool switchesOn;
};
const FxSlider kFxSliders[] = {
    {"trim", QT_TRANSLATE_NOOP("RemoteArea", "Input level"), -24, 24, "dB", &AudioFxSettings::trim, false},
    {"pan", QT_TRANSLATE_NOOP("RemoteArea", "Pan"), -100, 100, "", &AudioFxSettings::pan, false},
    {"low", QT_TRANSLATE_NOOP("RemoteArea", "Low"), -12, 12, "dB", &AudioFxSettings::low, true},
    {"mid", QT_TRANSLATE_NOOP("RemoteArea", "Middle"), -12, 12, "dB", &AudioFxSettings::mid, true},
    {"high", QT_TRANSLATE_NOOP("RemoteArea", "High"), -12, 12, "dB", &AudioFxSettings::high, true},
    {"comp", QT_TRANSLATE_NOOP("RemoteArea", "Compressor (0: off)"), -40, 0, "dB", &AudioFxSettings::comp, true},
    {"gate", QT_TRANSLATE_NOOP("RemoteArea", "Noise gate (-80: off)"), -80, -20, "dB", &AudioFxSettings::gate, true},
    {"delay", QT_TRANSLATE_NOOP("RemoteArea", "Lip-sync delay"), 0, 1000, "ms", &AudioFxSettings::syncDelay, false},
};

// A control's value as a number: whole part of a JSON number, else 0.
int number(const QJsonValue &value)
{
    // Clamping comes before the cast because converting a double outside int's range is undefined.
    // The cast drops the fraction towards zero, so 2.9 gives 2 and -1.5 gives -1. A string, a
    // boolean or a missing value gives 0, which for a select means its first row.
    return value.isDouble() ? int(std::clamp(value.toDouble(), -1e9, 1e9)) : 0;
}

// The headphones' choices: off, the system default and every output device.
QStringList headphoneIds()
{
    // The positions must match the options built in aoutPartItems: 0 is off, 1 the system default,
    // and devices follow from 2 in the order Qt lists them. A new fixed choice has to be added in
    // both places.
    QStringList ids{QString(), QStringLiteral("default")};
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        ids.append(QString::fromUtf8(device.id()));
    return ids;
}

} // namespace

// One section of the "more" tab: its controls (none: the part is left out)
// and what a use of one of them does. A section joins with one row below.
struct RemoteArea::RemotePartKind
{
    // The word the remote sends back as "section". Ids must differ, because remotePartAction stops
    // at the first match.
    const char *id;
    const char *owner;
    const char *title; // translated in the area's context
    // No value leaves the section out of the tab, while an empty array still shows it without
    // controls.
    std::optional<QJsonArray> (RemoteArea::*items)() const;
    // Gives an empty string when the use is accepted, else an error word.
    QString (RemoteArea::*act)(const QString &control, const QJsonValue &value);
};

const QList<RemoteArea::RemotePartKind> &RemoteArea::remotePartKinds()
{
    // Built once, on first use, inside a member function because the methods it points to are
    // private. The order of the rows is the order of the sections in the tab.
    static const QList<RemotePartKind> kinds = {
        {"gfx", "graphics", QT_TR_NOOP("GFX"), &RemoteArea::gfxPartItems, &RemoteArea::gfxPartAction},
        {"titles", "graphics", QT_TR_NOOP("Titles"), &RemoteArea::titlesPartItems, &RemoteArea::titlesPartAction},
        {"ticker", "graphics", QT_TR_NOOP("Ticker"), &RemoteArea::tickerPartItems, &RemoteArea::tickerPartAction},
        {"subs", "graphics", QT_TR_NOOP("Subtitles"), &RemoteArea::subsPartItems, &RemoteArea::subsPartAction},
        {"fx", "sound", QT_TR_NOOP("Sound FX"), &RemoteArea::fxPartItems, &RemoteArea::fxPartAction},
        {"aout", "sound", QT_TR_NOOP("Audio output"), &RemoteArea::aoutPartItems, &RemoteArea::aoutPartAction},
        {"output", "replay", QT_TR_NOOP("Output"), &RemoteArea::outputPartItems, &RemoteArea::outputPartAction},
        {"screens", "replay", QT_TR_NOOP("Screens"), &RemoteArea::screensPartItems, &RemoteArea::screensPartAction},
        {"replay", "replay", QT_TR_NOOP("Replay"), &RemoteArea::replayPartItems, &RemoteArea::replayPartAction},
        {"macros", "director", QT_TR_NOOP("Macros"), &RemoteArea::macrosPartItems, &RemoteArea::macrosPartAction},
    };
    return kinds;
}

QJsonArray RemoteArea::remoteParts() const
{
    QJsonArray parts;
    // The condition tests whether there is a value, not whether the array holds anything, so a
    // section with an empty list is still sent.
    for (const RemotePartKind &kind : remotePartKinds())
        if (const std::optional<QJsonArray> items = (this->*kind.items)())
            parts.append(remotePart(QLatin1String(kind.id), QLatin1String(kind.owner), tr(kind.title), *items));
    return parts;
}

QString RemoteArea::remotePartAction(const QJsonObject &request)
{
    // A request without a section reads as an empty string, which matches no row. A missing
    // "value" is passed on as undefined; number() then reads it as 0 and toString() as empty text.
    const QString section = request.value(QLatin1String("section")).toString();
    for (const RemotePartKind &kind : remotePartKinds())
        if (section == QLatin1String(kind.id))
            return (this->*kind.act)(request.value(QLatin1String("id")).toString(),
                                     request.value(QLatin1String("value")));
    return QStringLiteral("unknown-part");
}

// -- graphics --

std::optional<QJsonArray> RemoteArea::gfxPartItems() const
{
    // The position in this list is the graphic's type, so the row chosen on the remote can be
    // stored as gfxStyle as it stands.
    QStringList templates;
    for (int type = 0; type < kGfxBasicCount; ++type)
        templates.append(gfxTemplateName(type));
    QJsonArray items{remoteSelect(QStringLiteral("style"), tr("Graphic"), templates, m_parts.gfxStyle)};
    // An empty label means the chosen graphic has no such field, and the field is not shown. Its
    // text stays in m_parts, so it is there again when a graphic that uses the field is chosen.
    for (int field = 0; field < 3; ++field) {
        const QString label = gfxFieldLabel(m_parts.gfxStyle, field);
        if (!label.isEmpty())
            items.append(remoteText(QStringLiteral("t%1").arg(field), label, m_parts.gfxTexts[size_t(field)]));
    }
    items.append(remoteKey(QStringLiteral("take"), tr("ON AIR"), false, RemoteKeyColour::Red));
    items.append(remoteHeading(tr("On air now")));
    // The section is shown even without a window: the choice and the texts come from m_parts. Only
    // the keys for what is on air need the window, and gfxPartAction answers "unavailable" until
    // there is one.
    const GfxWindow *gfx = m_host.gfxWindow ? m_host.gfxWindow() : nullptr;
    if (gfx)
        for (const GfxSectionName &s : kGfxOnAirOrder)
            if (gfx->isOnAir(s.section))
                items.append(remoteKey(QStringLiteral("off%1").arg(s.section), tr("%1: take off").arg(tr(s.name)), true,
                                       RemoteKeyColour::Red));
    items.append(
        remoteKey(QStringLiteral("alloff"), tr("ALL GFX OFF"), gfx && gfx->anyOnAir(), RemoteKeyColour::Brass));
    return items;
}

// Choosing a graphic or typing a text merely changes m_parts; nothing reaches the window before
// "take". An id that matches no branch does nothing and still counts as carried out.
QString RemoteArea::gfxPartAction(const QString &id, const QJsonValue &value)
{
    GfxWindow *gfx = m_host.gfxWindow ? m_host.gfxWindow() : nullptr;
    if (!gfx)
        return QStringLiteral("unavailable");
    if (id == QLatin1String("style")) {
        // A row out of range lands on the nearest end, so gfxStyle remains a valid index for
        // gfxTemplateName and gfxFieldLabel.
        m_parts.gfxStyle = std::clamp(number(value), 0, kGfxBasicCount - 1);
    } else if (id.size() == 2 && id.at(0) == QLatin1Char('t')) {
        // The length test above keeps "take" out of this branch. "t1" gives field 1, while "tx"
        // gives 72 and is ignored. A value that is not a string empties the field.
        const int field = id.at(1).unicode() - '0';
        if (field >= 0 && field < 3)
            m_parts.gfxTexts[size_t(field)] = value.toString().left(kGfxTextLength);
    } else if (id == QLatin1String("take")) {
        // All three texts are handed over, including those whose field the present graphic does
        // not show.
        gfx->takeItemWithTexts(m_parts.gfxStyle, m_parts.gfxTexts[0], m_parts.gfxTexts[1], m_parts.gfxTexts[2]);
    } else if (id == QLatin1String("alloff")) {
        gfx->allOff();
    } else if (id.startsWith(QLatin1String("off"))) {
        // The section number follows the three letters, so "off7" means section 7. It is checked
        // against the section count because the id comes straight from the request.
        const int section = remoteIdNumber(id, 3);
        if (section >= 0 && section < kGfxSectionCount)
            gfx->takeOff(section);
    }
    return {};
}

std::optional<QJsonArray> RemoteArea::titlesPartItems() const
{
    const TitlesWindow *titles = m_host.titlesWindow ? m_host.titlesWindow() : nullptr;
    if (!titles)
        return std::nullopt;
    // People, current person and design are read from one snapshot, so the list and its lit row
    // belong together.
    const QJsonObject json = titles->toJson();
    const bool onAir = titles->titleSource().visible;
    // Without a current person this is -1, which equals no row, so no name is lit.
    const int current = json.value(QLatin1String("current")).toInt(-1);
    QJsonArray items{remoteHeading(tr("People: a tap puts the name on air"))};
    const QJsonArray people = json.value(QLatin1String("people")).toArray();
    // The id carries the person's place in the list, which takePerson receives back. A row is lit
    // only when it is the current one and the title is on air: with person 2 current but the title
    // off, no row is lit.
    for (qsizetype i = 0; i < people.size(); ++i) {
        const QJsonObject person = people.at(i).toObject();
        QString label = person.value(QLatin1String("name")).toString();
        const QString title = person.value(QLatin1String("title")).toString();
        if (!title.isEmpty())
            label += QStringLiteral(" — ") + title;
        items.append(remoteKey(QStringLiteral("p%1").arg(i), label, onAir && current == int(i), RemoteKeyColour::Red));
    }
    items.append(remoteKey(QStringLiteral("off"), tr("TITLE OFF"), onAir, RemoteKeyColour::Brass));
    items.append(remoteHeading(tr("A new name")));
    // The typed name and title live in m_parts and are shown back from there, so they survive the
    // page being reloaded and are the same for every device.
    items.append(remoteText(QStringLiteral("name"), tr("Name"), m_parts.pendingName));
    items.append(remoteText(QStringLiteral("title"), tr("Title or position"), m_parts.pendingTitle));
    items.append(remoteKey(QStringLiteral("cue"), tr("ADD AND PUT ON AIR"), false, RemoteKeyColour::Red));
    items.append(remoteHeading(tr("Settings")));
    QStringList styles;
    for (int i = 0; i < TitleLook::kStyleCount; ++i)
        styles.append(titleStyleName(i));
    items.append(
        remoteSelect(QStringLiteral("style"), tr("Design"), styles, json.value(QLatin1String("style")).toInt(0)));
    items.append(
        remoteKey(QStringLiteral("strap"), tr("NEWS STRAP"), titles->strapSource().visible, RemoteKeyColour::Red));
    return items;
}

QString RemoteArea::titlesPartAction(const QString &id, const QJsonValue &value)
{
    TitlesWindow *titles = m_host.titlesWindow ? m_host.titlesWindow() : nullptr;
    if (!titles)
        return QStringLiteral("unavailable");
    // Any id starting with "p" is taken as a person key, "p3" being the person at index 3. A new
    // control in this section must therefore not begin with that letter.
    if (id.startsWith(QLatin1Char('p'))) {
        titles->takePerson(remoteIdNumber(id, 1));
    } else if (id == QLatin1String("off")) {
        titles->setTitleOnAir(false);
    } else if (id == QLatin1String("name")) {
        m_parts.pendingName = value.toString().left(kPendingNameLength);
    } else if (id == QLatin1String("title")) {
        m_parts.pendingTitle = value.toString().left(kPendingTitleLength);
    } else if (id == QLatin1String("cue")) {
        // Spaces alone do not count as a name. The trimming serves this test only; the text is
        // passed on as it was typed.
        if (m_parts.pendingName.trimmed().isEmpty())
            return QStringLiteral("no-name");
        // The person is set before the title goes on air, so it does not come up with the previous
        // name. The typed texts are kept afterwards.
        titles->setPerson(m_parts.pendingName, m_parts.pendingTitle);
        titles->setTitleOnAir(true);
    } else if (id == QLatin1String("style")) {
        titles->setStyle(std::clamp(number(value), 0, TitleLook::kStyleCount - 1));
    } else if (id == QLatin1String("strap")) {
        // The key toggles what the window shows now, not what the remote last displayed.
        titles->setStrapOnAir(!titles->strapSource().visible);
    }
    return {};
}

std::optional<QJsonArray> RemoteArea::tickerPartItems() const
{
    const TickerWindow *ticker = m_host.tickerWindow ? m_host.tickerWindow() : nullptr;
    if (!ticker)
        return std::nullopt;
    const bool onAir = ticker->source().visible;
    QStringList designs;
    for (const TickerDesign &design : tickerDesigns())
        designs.append(QCoreApplication::translate("TickerWindow", design.name));
    // The source's path holds the ticker's look as JSON. A design below zero, meaning none of the
    // list, is shown as the first row because a select needs a valid position.
    return QJsonArray{
        remoteKey(QStringLiteral("onair"), onAir ? tr("TICKER OFF") : tr("TICKER ON AIR"), onAir, RemoteKeyColour::Red),
        remoteText(QStringLiteral("text"), tr("Text of the ticker"), ticker->source().text),
        remoteSelect(QStringLiteral("design"), tr("Design"), designs,
                     std::max(0, TickerLook::fromJson(ticker->source().path).design)),
    };
}

QString RemoteArea::tickerPartAction(const QString &id, const QJsonValue &value)
{
    TickerWindow *ticker = m_host.tickerWindow ? m_host.tickerWindow() : nullptr;
    if (!ticker)
        return QStringLiteral("unavailable");
    // The key flips the ticker's present state. A text is cut to its limit, and one that is not a
    // string clears the ticker. The design is clamped to the list, which has to hold at least one
    // row for the bounds to be valid.
    if (id == QLatin1String("onair"))
        ticker->setOnAir(!ticker->source().visible);
    else if (id == QLatin1String("text"))
        ticker->setText(value.toString().left(kTickerTextLength));
    else if (id == QLatin1String("design"))
        ticker->applyDesign(std::clamp(number(value), 0, int(tickerDesigns().size()) - 1));
    return {};
}

std::optional<QJsonArray> RemoteArea::subsPartItems() const
{
    // The subtitles panel belongs to the titles window, so both must exist before the section is
    // shown. subsPartAction makes the same two checks and answers "unavailable".
    const TitlesWindow *titles = m_host.titlesWindow ? m_host.titlesWindow() : nullptr;
    const SubtitlesPanel *subs = titles ? titles->subtitlesPanel() : nullptr;
    if (!subs)
        return std::nullopt;
    const bool onAir = subs->isOnAir();
    return QJsonArray{
        remoteKey(QStringLiteral("onair"), onAir ? tr("SUBTITLES OFF") : tr("SUBTITLES ON AIR"), onAir,
                  RemoteKeyColour::Red),
        remoteKey(QStringLiteral("prev"), tr("◀ PREVIOUS"), false, RemoteKeyColour::Red),
        remoteKey(QStringLiteral("next"), tr("NEXT ▶"), false, RemoteKeyColour::Red),
        remoteKey(QStringLiteral("clear"), tr("CLEAR THE LINE"), false, RemoteKeyColour::Red),
    };
}

QString RemoteArea::subsPartAction(const QString &id, const QJsonValue &)
{
    TitlesWindow *titles = m_host.titlesWindow ? m_host.titlesWindow() : nullptr;
    SubtitlesPanel *subs = titles ? titles->subtitlesPanel() : nullptr;
    if (!subs)
        return QStringLiteral("unavailable");
    // On air is a toggle on the panel's present state; the other three are single steps handed
    // straight to the panel.
    if (id == QLatin1String("onair"))
        subs->setOnAir(!subs->isOnAir());
    else if (id == QLatin1String("next"))
        subs->next();
    else if (id == QLatin1String("prev"))
        subs->previous();
    else if (id == QLatin1String("clear"))
        subs->clear();
    return {};
}

// -- sound --

QList<QPair<QString, QString>> RemoteArea::fxChannels() const
{
    QList<QPair<QString, QString>> channels;
    // An empty list stands for a missing sound desk. fxPartItems and fxPartAction stop on it
    // before they use the desk, so this check guards them as well. With a desk there is at least
    // the master.
    if (!m_services.soundDesk)
        return channels;
    QHash<QString, QString> names;
    const QList<QPair<QString, QString>> recording = m_services.soundDesk->recordingChannels();
    for (const auto &[key, name] : recording)
        names.insert(key, name);
    for (const QString &key : mixerChannelKeys(recording))
        channels.append({key, key == QLatin1String("master") ? tr("Master") : names.value(key, publicCaptureId(key))});
    return channels;
}

// The choice is kept as a key, not a position, so it follows its channel when the list changes.
// With master, mic, cam and "cam" chosen this gives 2; once mic is gone it gives 1. If cam goes
// too, or nothing was chosen yet, it gives 0, the master.
int RemoteArea::fxChannelIndex(const QList<QPair<QString, QString>> &channels) const
{
    for (qsizetype i = 0; i < channels.size(); ++i)
        if (channels[i].first == m_parts.fxChannel)
            return int(i);
    return 0;
}

std::optional<QJsonArray> RemoteArea::fxPartItems() const
{
    const QList<QPair<QString, QString>> channels = fxChannels();
    QJsonArray items;
    // Returns an empty array, not an absent one, so the section stays in the tab without controls.
    if (channels.isEmpty())
        return items;
    const int chosen = fxChannelIndex(channels);
    // A channel that has no stored processing gives default settings, so its controls still have
    // something to show.
    const AudioFxSettings fx = m_services.soundDesk->channelFx().value(channels[chosen].first);
    QStringList names;
    for (const auto &[key, name] : channels)
        names.append(name);
    items.append(remoteSelect(QStringLiteral("channel"), tr("Channel"), names, chosen));
    items.append(remoteKey(QStringLiteral("enabled"), fx.on ? tr("PROCESSING ON") : tr("PROCESSING OFF"), fx.on,
                           RemoteKeyColour::Green));
    // The prompt takes row 0, so preset number n of the list stands at row n + 1. The select is
    // sent with row 0 chosen each time: which preset was applied is not remembered, as its values
    // may have been changed since.
    QStringList presets{tr("Choose a sound...")};
    for (const VoicePreset &preset : voicePresets())
        presets.append(preset.name);
    items.append(remoteSelect(QStringLiteral("preset"), tr("Sound effect"), presets, 0));
    for (const FxSlider &s : kFxSliders)
        items.append(remoteSlider(QLatin1String(s.id), tr(s.label), s.min, s.max, fx.*s.field, QLatin1String(s.unit)));
    items.append(remoteKey(QStringLiteral("highpass"), tr("LOW CUT"), fx.highPass, RemoteKeyColour::Green));
    items.append(remoteKey(QStringLiteral("limiter"), tr("LIMITER"), fx.limiter, RemoteKeyColour::Green));
    items.append(remoteKey(QStringLiteral("reset"), tr("RESET THE CHANNEL"), false, RemoteKeyColour::Red));
    return items;
}

QString RemoteArea::fxPartAction(const QString &id, const QJsonValue &value)
{
    const QList<QPair<QString, QString>> channels = fxChannels();
    const int v = number(value);
    // Choosing a channel changes just the remote's own view and no sound settings, so it returns
    // before anything is stored. A row outside the list leaves the choice as it was.
    if (id == QLatin1String("channel")) {
        if (v >= 0 && v < channels.size())
            m_parts.fxChannel = channels[v].first;
        return {};
    }
    if (channels.isEmpty())
        return QStringLiteral("unknown-channel");
    const QString key = channels[fxChannelIndex(channels)].first;
    // Works on a copy of the channel's settings. The branches below change it, and it is stored
    // once at the end.
    AudioFxSettings fx = m_services.soundDesk->channelFx().value(key);
    const auto slider = std::find_if(std::begin(kFxSliders), std::end(kFxSliders),
                                     [&id](const FxSlider &s) { return id == QLatin1String(s.id); });
    if (slider != std::end(kFxSliders)) {
        // Clamped to the slider's own range: a compressor value of -60 becomes -40 and turns
        // processing on, while a delay of 1500 becomes 1000 and leaves the switch alone. Moving a
        // slider back to its neutral value does not turn processing off again.
        fx.*slider->field = std::clamp(v, slider->min, slider->max);
        fx.on = fx.on || slider->switchesOn;
    } else if (id == QLatin1String("enabled")) {
        fx.on = !fx.on;
    } else if (id == QLatin1String("preset")) {
        const QList<VoicePreset> &presets = voicePresets();
        // Row 0 is the prompt and changes nothing, so row 1 is the first preset, at index 0.
        if (v < 1 || v > presets.size())
            return {};
        AudioFxSettings chosen = presets[v - 1].settings;
        // Input level, pan and delay are carried over from the channel, so trying out a sound does
        // not disturb its level, its place or its lip-sync.
        chosen.trim = fx.trim;
        chosen.pan = fx.pan;
        chosen.syncDelay = fx.syncDelay;
        chosen.on = true;
        fx = chosen;
    } else if (id == QLatin1String("highpass")) {
        fx.highPass = !fx.highPass;
        // Processing is turned on even when the filter was just switched off, so the other
        // settings of the channel stay in force. The limiter does the same.
        fx.on = true;
    } else if (id == QLatin1String("limiter")) {
        fx.limiter = !fx.limiter;
        fx.on = true;
    } else if (id == QLatin1String("reset")) {
        fx = AudioFxSettings{};
    } else {
        // Leaves before the settings are stored, so an unknown id changes nothing.
        return QStringLiteral("unknown-control");
    }
    // The desk's settings are set first, then the console, if there is one, is given the same
    // values so that its controls agree with a change made on the remote.
    m_services.soundDesk->setChannelFx(key, fx);
    if (AudioConsole *console = m_services.soundDesk->console())
        console->setFx(key, fx);
    return {};
}

std::optional<QJsonArray> RemoteArea::aoutPartItems() const
{
    QStringList options{tr("Off"), tr("System default")};
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        options.append(device.description());
    const QString current = m_host.headphones ? m_host.headphones() : QString();
    // An id not found in the list, such as that of a device no longer connected, gives -1 and is
    // shown as row 0, "Off". "default" is row 1.
    return QJsonArray{remoteSelect(QStringLiteral("headphones"), tr("Headphones on the studio computer"), options,
                                   std::max(0, int(headphoneIds().indexOf(current))))};
}

QString RemoteArea::aoutPartAction(const QString &id, const QJsonValue &value)
{
    if (id != QLatin1String("headphones"))
        return {};
    // The list is built anew in the order the options were shown, so the row number picks the id.
    // With two devices there are four ids, and row 4 is answered with "unknown-device".
    const QStringList ids = headphoneIds();
    const int v = number(value);
    if (v < 0 || v >= ids.size())
        return QStringLiteral("unknown-device");
    if (m_host.setHeadphones)
        m_host.setHeadphones(ids[v]);
    return {};
}

// -- output, replay and screens --

std::optional<QJsonArray> RemoteArea::outputPartItems() const
{
    const bool on = m_host.outputRunning && m_host.outputRunning();
    QJsonArray items{
        remoteKey(QStringLiteral("onoff"), on ? tr("OUTPUT OFF") : tr("OUTPUT ON"), on, RemoteKeyColour::Red)};
    const OutputWindow *output = m_host.outputWindow ? m_host.outputWindow() : nullptr;
    // Without the window the on and off key is still offered, since it works through the shortcut
    // and does not need the window.
    if (!output)
        return items;
    const QList<Scene> &scenes = m_host.scenes();
    // The two fixed rows put the scene at index k on row k + 2. outputPartAction undoes the same
    // shift, so a further fixed row means changing both.
    QStringList options{tr("Program"), tr("Preview")};
    for (const Scene &scene : scenes)
        options.append(scene.name);
    const QList<NetworkOutput> places = output->outputs().network;
    for (qsizetype r = 0; r < places.size(); ++r) {
        const QString &source = places[r].source;
        // Row 0, Program, is also what remains for a source this code does not recognise and for a
        // scene that is no longer in the list.
        int value = 0;
        if (source == QLatin1String("preview")) {
            value = 1;
        } else if (source.startsWith(QLatin1String("scene:"))) {
            // Six is the length of "scene:". The scene is found by its id, so the right row is
            // shown after scenes are moved or renamed: "scene:42" with that scene at index 3 gives
            // row 5.
            const qint64 sceneId = source.mid(6).toLongLong();
            for (qsizetype k = 0; k < scenes.size(); ++k)
                if (scenes[k].id == sceneId)
                    value = int(k) + 2;
        }
        // People count places from 1, while the control's id keeps the index from 0: an unnamed
        // "src0" is labelled as place 1.
        const QString label = places[r].name.isEmpty() ? tr("Place %1").arg(r + 1) : places[r].name;
        items.append(remoteSelect(QStringLiteral("src%1").arg(r), label, options, value));
    }
    return items;
}

QString RemoteArea::outputPartAction(const QString &id, const QJsonValue &value)
{
    if (id == QLatin1String("onoff")) {
        // As if the studio's output key were pressed.
        if (QShortcut *shortcut = m_host.commandShortcuts().value(QStringLiteral("output")))
            emit shortcut->activated();
        return {};
    }
    OutputWindow *output = m_host.outputWindow ? m_host.outputWindow() : nullptr;
    if (!output || !id.startsWith(QLatin1String("src")))
        return {};
    const int v = number(value);
    const QList<Scene> &scenes = m_host.scenes();
    // Program is the fallback for row 0 and for any row out of range. Row 5 picks the scene at
    // index 3 and stores its id, not its position, so the place keeps that scene when the order
    // changes.
    QString source = QStringLiteral("program");
    if (v == 1)
        source = QStringLiteral("preview");
    else if (v >= 2 && v - 2 < scenes.size())
        source = QStringLiteral("scene:%1").arg(scenes[v - 2].id);
    // The number after "src" is the place's index as outputPartItems wrote it: "src2" is the third
    // place.
    const int place = remoteIdNumber(id, 3);
    if (place >= 0) // a negative row would be the screen output, which is no place
        output->setRowSource(place, source);
    return {};
}

std::optional<QJsonArray> RemoteArea::replayPartItems() const
{
    // The function may be unset or may give null; in both cases the section is left out.
    if (!m_host.replayWindow || !m_host.replayWindow())
        return std::nullopt;
    QJsonArray items{
        remoteKey(QStringLiteral("last5"), tr("LAST 5 s"), false, RemoteKeyColour::Red),
        remoteKey(QStringLiteral("last10"), tr("LAST 10 s"), false, RemoteKeyColour::Red),
        remoteKey(QStringLiteral("last20"), tr("LAST 20 s"), false, RemoteKeyColour::Red),
        remoteKey(QStringLiteral("stop"), tr("STOP THE REPLAY"), false, RemoteKeyColour::Brass),
        remoteSelect(QStringLiteral("speed"), tr("Speed"),
                     {QStringLiteral("25 %"), QStringLiteral("50 %"), QStringLiteral("75 %"), QStringLiteral("100 %")},
                     remoteReplaySpeedIndex(m_parts.replayPercent)),
        remoteHeading(tr("Moment by moment")),
    };
    // The last five ids are passed to the replay window word for word as commands, while "in" and
    // "out" are translated first. Renaming one here also means changing replayPartAction.
    const std::pair<const char *, const char *> moments[] = {
        {"in", QT_TRANSLATE_NOOP("RemoteArea", "IN")},
        {"out", QT_TRANSLATE_NOOP("RemoteArea", "OUT")},
        {"preview", QT_TRANSLATE_NOOP("RemoteArea", "LOOK FIRST")},
        {"onair", QT_TRANSLATE_NOOP("RemoteArea", "SELECTION ON AIR")},
        {"mark", QT_TRANSLATE_NOOP("RemoteArea", "MARK THE MOMENT")},
        {"highlight", QT_TRANSLATE_NOOP("RemoteArea", "ADD TO HIGHLIGHTS")},
        {"reel", QT_TRANSLATE_NOOP("RemoteArea", "PLAY THE HIGHLIGHTS")},
    };
    for (const auto &[id, label] : moments)
        items.append(remoteKey(QLatin1String(id), tr(label), false, RemoteKeyColour::Red));
    return items;
}

QString RemoteArea::replayPartAction(const QString &id, const QJsonValue &value)
{
    ReplayWindow *replay = m_host.replayWindow ? m_host.replayWindow() : nullptr;
    if (!replay)
        return QStringLiteral("unavailable");
    // The speed is just stored, and playLast reads it when the next replay is started from here.
    // Commands go through a fixed list of words, so a request cannot hand runCommand a text of its
    // own. An unknown id does nothing.
    if (id.startsWith(QLatin1String("last")))
        replay->playLast(remoteReplaySeconds(id), m_parts.replayPercent);
    else if (id == QLatin1String("stop"))
        replay->stopReplay();
    else if (id == QLatin1String("speed"))
        m_parts.replayPercent = remoteReplayPercent(number(value));
    else if (id == QLatin1String("in"))
        replay->runCommand(QStringLiteral("in=0"));
    else if (id == QLatin1String("out"))
        replay->runCommand(QStringLiteral("out=0"));
    else if (QStringList{"preview", "onair", "mark", "highlight", "reel"}.contains(id))
        replay->runCommand(id);
    return {};
}
std::optional<QJsonArray> RemoteArea::screensPartItems() const
{
    QJsonArray items;
    // Both keys are needed because the code reads positions 0 and 1. Their checked state lights
    // the remote's keys, so a screen switched on in the studio shows as on here too.
    if (m_host.screenKeys().size() >= 2) {
        items.append(remoteKey(QStringLiteral("screen2"), tr("SCREEN 2 (MULTIVIEW)"),
                               m_host.screenKeys()[0]->isChecked(), RemoteKeyColour::Green));
        items.append(remoteKey(QStringLiteral("screen3"), tr("SCREEN 3"), m_host.screenKeys()[1]->isChecked(),
                               RemoteKeyColour::Green));
    }
    // The host may have no workspace window; its key is then left out.
    if (m_host.workspaceWindow())
        items.append(remoteKey(QStringLiteral("workspace"), tr("WORKSPACE"), m_host.workspaceWindow()->isVisible(),
                               RemoteKeyColour::Green));
    return items; // shown even without keys
}

QString RemoteArea::screensPartAction(const QString &id, const QJsonValue &)
{
    // The number of keys is tested again here, because a request can arrive without the key ever
    // having been shown.
    if ((id == QLatin1String("screen2") || id == QLatin1String("screen3")) && m_host.screenKeys().size() >= 2) {
        // A click goes through the button itself, so the studio's key and the remote stay in step,
        // and Qt ignores it while the button is disabled.
        m_host.screenKeys()[id == QLatin1String("screen2") ? 0 : 1]->click(); // switches that screen on or off
    } else if (id == QLatin1String("workspace") && m_host.workspaceWindow()) {
        // One key both opens and closes. Opening goes through the host, as for the other tool
        // windows, and not through a plain show().
        if (m_host.workspaceWindow()->isVisible())
            m_host.workspaceWindow()->hide();
        else
            m_host.openToolWindow(m_host.workspaceWindow());
    }
    return {};
}

std::optional<QJsonArray> RemoteArea::macrosPartItems() const
{
    const QList<Macro> all = m_host.macros();
    // With no macros the whole section is left out, the stop key included.
    if (all.isEmpty())
        return std::nullopt;
    QJsonArray items;
    // The id holds the macro's position, so "m0" is the first. macroRunning takes the same
    // position, which lights the keys of macros now running.
    for (qsizetype j = 0; j < all.size(); ++j)
        items.append(remoteKey(QStringLiteral("m%1").arg(j), all[j].name.toUpper(), m_host.macroRunning(int(j)),
                               RemoteKeyColour::Red));
    items.append(remoteKey(QStringLiteral("stop"), tr("STOP ALL MACROS"), false, RemoteKeyColour::Brass));
    return items;
}

QString RemoteArea::macrosPartAction(const QString &id, const QJsonValue &)
{
    // "stop" ends all macros. Otherwise the digits after "m" are the position given out in
    // macrosPartItems, so "m3" runs the fourth macro. Other ids are ignored.
    if (id == QLatin1String("stop"))
        m_host.stopMacros();
    else if (id.startsWith(QLatin1Char('m')))
        m_host.runMacro(id.mid(1).toInt()); // not a number reads as 0
    return {};
}
