/*
 * Judges a sound measurement against a loudness standard and turns the verdicts into coloured
 * rich-text lines. A target comes from the fixed table, by index, and goes with a meter into
 * judgeSound, which adds its lines through addStatusLine. That function also keeps the worst
 * severity so far, so the summary and the lines come from the same verdicts. The small text
 * helpers format figures for the lines.
 */
#include "studio/diagnostics/loudnesstarget.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "common/unittexts.h"
#include "studio/diagnostics/soundsignalmeter.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Looks texts up in the "AudioSignalsPage" translation context, so a text changed here needs its
// entry there changed too. A count n of 0 or more fills %n and picks the plural form; -1 means no
// count.
QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("AudioSignalsPage", text, nullptr, n);
}

// Null stands for a severity without a colour of its own, such as Information; addStatusLine then
// falls back to the muted colour.
const char *severityColor(SoundSeverity s)
{
    switch (s) {
    case SoundSeverity::Good:
        return "#14c85a";
    case SoundSeverity::Check:
        return "#f5a623";
    case SoundSeverity::Fault:
        return "#e8202e";
    default:
        return nullptr;
    }
}

} // namespace

QList<LoudnessTarget> loudnessTargets()
{
    return {
        {QStringLiteral("EBU R128 (−23 LUFS)"), -23, 1, -1},
        {QStringLiteral("ATSC A/85 (−24 LKFS)"), -24, 2, -2},
        {QStringLiteral("ARIB TR-B32 (−24 LKFS)"), -24, 1, -1},
        {QStringLiteral("Streaming (−14 LUFS)"), -14, 1, -1},
        {QStringLiteral("Podcast (−16 LUFS)"), -16, 1, -1},
    };
}

// The default target returned outside the list has an empty name and zeros for its limits.
LoudnessTarget loudnessTargetAt(int index)
{
    const QList<LoudnessTarget> all = loudnessTargets();
    return index >= 0 && index < all.size() ? all[index] : LoudnessTarget{};
}

QString levelText(double value, int decimals)
{
    return value <= -98 ? QStringLiteral("—") : figureText(value, decimals);
}

QString shortNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// The text is escaped before it enters the rich text, so callers pass plain text and a "<" in it
// shows as typed.
void addStatusLine(QStringList *lines, int *worst, SoundSeverity severity, const QString &text)
{
    const char *color = severityColor(severity);
    const QString name = color ? QString::fromLatin1(color) : LookColors::muted.name();
    lines->append(QStringLiteral("<span style='color:%1'>●</span> %2").arg(name, text.toHtmlEscaped()));
    // Information has the highest enum value, 3, so without this test it would outrank a Fault,
    // which is 2.
    if (severity != SoundSeverity::Information)
        *worst = std::max(*worst, int(severity));
}

SoundStatus judgeSound(const SoundSignalMeter &meter, const LoudnessTarget &target)
{
    SoundStatus s;
    const double integrated = meter.integratedLufs();
    const double truePeak = meter.ceilingPeakMaxDb();
    // Milliseconds of sound measured, counted from samples and not from a clock.
    const qint64 t = meter.samples() * 1000 / SoundSignalMeter::kRate;
    const auto line = [&s](SoundSeverity severity, const QString &text) { addStatusLine(&s.lines, &s.worst, severity, text); };
    // Exactly 10000 ms still counts as measuring, and so does an integrated value of -98 or less.
    // Until both are passed, loudnessMeasured stays false and offTargetLu stays 0.
    if (integrated <= -98 || t <= 10000) {
        line(SoundSeverity::Information, tr("Loudness: measuring (%1 s so far)").arg(t / 1000));
    } else {
        const double off = integrated - target.target;
        s.loudnessMeasured = true;
        s.offTargetLu = off;
        const QString offText = (off > 0 ? QStringLiteral("+") : QString()) + figureText(off, 1);
        // With target -23 and tolerance 1, a measured -22 is off by +1 and good, -20.5 is off by
        // +2.5 and to be checked, and -19 is off by +4 and a fault.
        line(std::abs(off) <= target.tolerance ? SoundSeverity::Good
                 : std::abs(off) <= 3           ? SoundSeverity::Check
                                                : SoundSeverity::Fault,
             tr("Loudness %1 LUFS, %2 LU from the target %3")
                 .arg(figureText(integrated, 1), offText, shortNumber(target.target)));
    }
    if (truePeak <= target.truePeakLimit) {
        line(SoundSeverity::Good,
             tr("True peak %1 dBTP (limit %2)").arg(levelText(truePeak, 1), shortNumber(target.truePeakLimit)));
    } else {
        const FigureAgainstLimit figures = figureAgainstLimit(truePeak, target.truePeakLimit, 1);
        line(SoundSeverity::Fault, tr("True peak %1 dBTP (limit %2)").arg(figures.value, figures.limit));
    }
    // The severity of a fault kind is chosen line by line below; the kind's enum value is its
    // index in the counts.
    const auto count = [&meter](SoundFaultKind k) { return meter.faultCounts()[size_t(k)]; };
    const int clips = count(SoundFaultKind::Clipping);
    line(clips > 0 ? SoundSeverity::Fault : SoundSeverity::Good,
         clips > 0 ? tr("Clipping: %n time(s)", clips) : tr("No clipping"));
    const int flat = count(SoundFaultKind::FlattenedPeaks);
    line(flat > 0 ? SoundSeverity::Check : SoundSeverity::Good,
         flat > 0 ? tr("Flattened peaks, distorted before the studio: %n time(s)", flat) : tr("No distortion found"));
    const int drops = count(SoundFaultKind::Dropout);
    line(drops > 0 ? SoundSeverity::Fault : SoundSeverity::Good, drops > 0 ? tr("Dropouts: %n", drops) : tr("No dropouts"));
    const int silences = count(SoundFaultKind::Silence);
    // A silence of 2000 ms or more replaces the line with the count of silences, so only one of
    // the two is shown.
    if (meter.silenceMs() >= 2000)
        line(SoundSeverity::Fault, tr("Silent for %1 s now").arg(meter.silenceMs() / 1000));
    else
        line(silences > 0 ? SoundSeverity::Check : SoundSeverity::Good,
             silences > 0 ? tr("Silences: %n", silences) : tr("No silence"));
    // Phase compares channels, so a single channel gets no line. A lowest value of exactly 0 is
    // already to be checked, and -0.3 is a fault.
    if (meter.layout().channels.size() > 1) {
        const double lowest = meter.phaseLowest();
        line(lowest > 0 ? SoundSeverity::Good : lowest > -0.3 ? SoundSeverity::Check : SoundSeverity::Fault,
             tr("Phase: lowest %1 (below 0 loses sound in mono)").arg(figureText(lowest, 2)));
    }
    const double dc = meter.dcOffsetDb();
    // The bounds belong to the worse side: -50 is to be checked and -40 is a fault.
    line(dc < -50 ? SoundSeverity::Good : dc < -40 ? SoundSeverity::Check : SoundSeverity::Fault,
         tr("DC offset %1 dBFS").arg(figureText(dc, 0)));
    const double range = meter.loudnessRange();
    line(range <= 15 ? SoundSeverity::Good : range <= 20 ? SoundSeverity::Check : SoundSeverity::Fault,
         tr("Loudness range %1 LU").arg(figureText(range, 1)));
    return s;
}
