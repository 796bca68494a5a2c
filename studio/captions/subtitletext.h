#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One subtitle: timed (start and end in ms, current while start <= t < end)
// or untimed (-1 and -1). The text is its cleaned lines joined by "\n".
struct SubtitleCue
{
    qint64 startMs = -1;
    qint64 endMs = -1;
    QString text;

    bool operator==(const SubtitleCue &o) const = default;
};

// SRT, WebVTT or plain text (one subtitle per paragraph, or per line) into
// cues; a list is all timed, sorted by start, or all untimed. Never fails.
QList<SubtitleCue> parseSubtitleText(const QString &text);
QStringList splitSubtitleBlocks(const QString &text);
// Markup tags, override blocks and the four entities out, trimmed.
QString cleanSubtitleLine(const QString &line);
// "[h:]mm:ss,fff" or with a dot; 0 and false for anything else.
qint64 parseCueTime(const QString &time, bool *ok);
// The cue current at t in a timed list, looking at most four cues back; -1 for none.
int cueIndexAt(const QList<SubtitleCue> &cues, qint64 t);
bool cuesAreTimed(const QList<SubtitleCue> &cues);
// "hh:mm:ss", hours not wrapped; empty for a negative time.
QString formatClock(qint64 ms);

// The largest subtitle file that is read.
inline constexpr qint64 kMaxSubtitleFileBytes = 8 * 1024 * 1024;
// A subtitle file's text: UTF-8 without its byte-order mark, else the first
// of windows-1251 and windows-1252 the platform converts, else Latin-1.
// False for a file that cannot be opened or is larger than the limit.
bool readSubtitleFile(const QString &path, QString *text);
// Bytes that are not UTF-8 in the first of those encodings.
QString decodeSubtitleBytes(const QByteArray &bytes);
