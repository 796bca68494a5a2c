// The sound desk's switches of an unattended run. Each moves the control an
// operator would use, so the run changes no more than that control does.
#include "studio/ui/sound/sounddeskarea.h"

#include "studio/app/unattendedrun.h"

#include <QWidget>

#include <optional>

namespace {

// After the mixer's first rebuild; the console knob waits a little longer, as
// its strips are built from that rebuild.
constexpr int kDeskSetterMs = 500;
constexpr int kConsoleKnobMs = 600;

SoundDeskArea *soundDesk(UnattendedRun &run)
{
    return run.window() ? run.window()->findChild<SoundDeskArea *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// "key|name|number": the last two parts are the name and the number, so a key
// may itself hold "|".
struct KeyNameNumber
{
    QString key;
    QString name;
    int number = 0;
};

std::optional<KeyNameNumber> splitThree(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 3)
        return std::nullopt;
    bool isNumber = false;
    const int number = parts.last().trimmed().toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return KeyNameNumber{parts.mid(0, parts.size() - 2).join(QLatin1Char('|')), parts[parts.size() - 2].trimmed(),
                         number};
}

// "key=value" split at the last "=": a key that holds "=" keeps it.
std::optional<QPair<QString, QString>> splitLastEquals(const QString &text)
{
    const qsizetype at = text.lastIndexOf(QLatin1Char('='));
    if (at <= 0)
        return std::nullopt;
    return QPair<QString, QString>{text.left(at), text.mid(at + 1)};
}

bool cue(UnattendedRun &run, QString *)
{
    if (SoundDeskArea *w = soundDesk(run))
        w->cueChannel(run.value(QStringLiteral("mixer-cue")));
    return true;
}

bool fader(UnattendedRun &run, QString *why)
{
    SoundDeskArea *w = soundDesk(run);
    if (!w)
        return true;
    const auto split = splitLastEquals(run.value(QStringLiteral("mixer-fader")));
    bool isNumber = false;
    const int value = split ? split->second.trimmed().toInt(&isNumber) : 0;
    if (!isNumber) {
        if (why)
            *why = QStringLiteral("A mixer fader is written as key=dB.");
        return false;
    }
    w->setFaderByName(split->first, value);
    return true;
}

bool voicePreset(UnattendedRun &run, QString *why)
{
    SoundDeskArea *w = soundDesk(run);
    if (!w)
        return true;
    const auto split = splitLastEquals(run.value(QStringLiteral("audio-fx")));
    if (!split) {
        if (why)
            *why = QStringLiteral("A sound processing is written as key=preset.");
        return false;
    }
    w->applyVoicePresetByName(split->first, split->second);
    return true;
}

bool equalizerBand(UnattendedRun &run, QString *why)
{
    SoundDeskArea *w = soundDesk(run);
    if (!w)
        return true;
    const auto split = splitThree(run.value(QStringLiteral("equalizer")));
    bool isBand = false;
    const int band = split ? split->name.toInt(&isBand) : 0;
    if (!isBand) {
        if (why)
            *why = QStringLiteral("An equaliser band is written as key|band|dB.");
        return false;
    }
    w->showEqualizerBand(split->key, band, split->number);
    return true;
}

bool consoleKnob(UnattendedRun &run, QString *why)
{
    SoundDeskArea *w = soundDesk(run);
    if (!w)
        return true;
    const auto split = splitThree(run.value(QStringLiteral("console-knob")));
    if (!split) {
        if (why)
            *why = QStringLiteral("A console knob is written as key|knob|value.");
        return false;
    }
    w->turnConsoleKnob(split->key, split->name, split->number);
    return true;
}

} // namespace

void SoundDeskArea::addCommands(UnattendedCommands &commands)
{
    commands.add({.option = QStringLiteral("mixer-cue"), .atMs = kDeskSetterMs, .act = cue});
    commands.add({.option = QStringLiteral("mixer-fader"), .atMs = kDeskSetterMs, .act = fader});
    commands.add({.option = QStringLiteral("audio-fx"), .atMs = kDeskSetterMs, .act = voicePreset});
    commands.add({.option = QStringLiteral("equalizer"), .atMs = kDeskSetterMs, .act = equalizerBand});
    commands.add({.option = QStringLiteral("console-knob"), .atMs = kConsoleKnobMs, .act = consoleKnob});
}
