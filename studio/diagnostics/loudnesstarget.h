#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SoundSignalMeter;

// A loudness standard the sound page judges against.
struct LoudnessTarget
{
    QString name;
    double target = 0;        // LUFS
    double tolerance = 0;     // LU
    double truePeakLimit = 0; // dBTP
};
// EBU R128, ATSC A/85, ARIB TR-B32, streaming and podcast, in that order.
QList<LoudnessTarget> loudnessTargets();
// The standard at an index; an empty one outside the list.
LoudnessTarget loudnessTargetAt(int index);

enum class SoundSeverity { Good, Check, Fault, Information };

// The coloured status lines of a measurement and the worst severity among
// them; information lines never count.
struct SoundStatus
{
    QStringList lines; // rich text, one "●" line each
    int worst = 0;
    bool loudnessMeasured = false; // past its first ten seconds
    double offTargetLu = 0;        // integrated less the target, when measured
};
SoundStatus judgeSound(const SoundSignalMeter &meter, const LoudnessTarget &target);
void addStatusLine(QStringList *lines, int *worst, SoundSeverity severity, const QString &text);

// "—" for -98 or less, else the number with the decimals.
QString levelText(double value, int decimals);
// A number in its shortest form: -23 reads "-23", 1.5 reads "1.5".
QString shortNumber(double value);
