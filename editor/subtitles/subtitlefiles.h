#pragma once

#include "editor/model/project.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace editor {

// Files larger than this are refused before they are read.
constexpr qint64 kMaxSubtitleFileBytes = 64 * 1024 * 1024;

// "h:mm:ss<sep>mmm"; hours left out when 0 unless forceHours.
QString formatSubtitleTime(qint64 ms, QChar separator, bool forceHours);
// Milliseconds of "[h:]m:s[.f]" ("," as "."), or -1.
qint64 parseSubtitleTime(const QString &text);

// Reads a .srt, .vtt or .stl file into cues at the rate; on failure the
// list is left as it was and why is set.
bool readSubtitleFile(const QString &path, double rate, QList<SubtitleCue> *cues, QString *why);
// The language a subtitle file says it is in, as a two-letter code where
// there is one ("ru"): a WebVTT "Language:" header or an EBU STL header's
// code, else a language suffix of its name ("film.ru.srt"); empty when it
// says none.
QString subtitleLanguageOfFile(const QString &path);
// Chooses the reader by suffix (and, for text, a leading "WEBVTT").
bool parseSubtitles(const QByteArray &bytes, const QString &suffix, double rate, QList<SubtitleCue> *cues,
                    QString *why);
bool parseSubtitleText(const QString &text, bool webVtt, double rate, QList<SubtitleCue> *cues, QString *why);
// Removes placement groups, markup tags and inline times (and, under WebVTT,
// entities); sets *top when the text asked for the top.
QString cleanCueText(const QString &text, bool webVtt, bool *top);

QString writeSrt(const QList<SubtitleCue> &cues, double rate);
QString writeWebVtt(const QList<SubtitleCue> &cues, double rate);

} // namespace editor
