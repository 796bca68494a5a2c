/*
 * Turns subtitle files into cues placed on frames at a given rate, and cues back into SubRip or
 * WebVTT text. Reading runs from a size check through the choice of format to the EBU STL reader
 * or the block parser, which hands its list over once it is complete. Writing turns frames back
 * into milliseconds and takes out empty lines, which would split a cue when read again. The
 * functions keep no state between calls beyond their compiled patterns.
 */
#include "editor/subtitles/subtitlefiles.h"

#include "common/webvttreferences.h"
#include "editor/model/documentjson.h"
#include "editor/subtitles/ebustl.h"
#include "editor/subtitles/subtitlecues.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QtNumeric>

#include <algorithm>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::Subtitles", text);
}

double fitRate(double rate)
{
    // A rate of 0 would divide by zero in msOf and a negative one would turn times round, so
    // anything up to 1 counts as one frame per second.
    return rate <= 1 ? 1.0 : rate;
}

// Rounding to whole milliseconds costs at most half of one, so frames survive the way to a file
// and back at ordinary rates: frame 1 at 30 fps is written as 33 ms, from which frameOf gets 0.99,
// rounded to 1.
qint64 msOf(qint64 frame, double rate)
{
    return roundHalfAway(double(frame) * 1000.0 / fitRate(rate));
}

qint64 frameOf(qint64 ms, double rate)
{
    return roundHalfAway(double(ms) * fitRate(rate) / 1000.0);
}

// A time whose frame would not fit the project's frame positions is not a time.
bool fitsFrames(qint64 ms, double rate)
{
    // Compared as a double, before frameOf makes an integer of it, so a time with a huge number of
    // hours is turned away instead of overflowing.
    return double(ms) * fitRate(rate) / 1000.0 < double(docjson::FrameLimit);
}

// Inner empty lines would end a block early and lose what follows them.
QString cueBody(const QString &text)
{
    QStringList kept;
    for (const QString &line : text.trimmed().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

} // namespace

QString formatSubtitleTime(qint64 ms, QChar separator, bool forceHours)
{
    // A negative time is written as zero. 3723004 ms with a comma gives 01:02:03,004; the hours
    // take at least two digits and more from 100 on.
    ms = std::max<qint64>(ms, 0);
    const qint64 hours = ms / 3600000;
    QString out;
    if (hours > 0 || forceHours)
        out = QStringLiteral("%1:").arg(hours, 2, 10, QLatin1Char('0'));
    return out
        + QStringLiteral("%1:%2%3%4")
              .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
              .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
              .arg(separator)
              .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

qint64 parseSubtitleTime(const QString &text)
{
    // Minutes and seconds are not held below 60: "75:00" is read as 75 minutes, 4500000 ms.
    static const QRegularExpression form(QStringLiteral("^(?:(\\d+):)?(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,3}))?$"));
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const QRegularExpressionMatch m = form.match(t);
    if (!m.hasMatch())
        return -1;
    bool ok = true;
    const qint64 hours = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong(&ok);
    if (!ok)
        return -1;
    // Padded on the right, as the digits are a decimal fraction: ".5" becomes 500 ms, not 5, and a
    // missing fraction 0.
    const QString fraction = m.captured(4).leftJustified(3, QLatin1Char('0'));
    // Minutes, seconds and fraction have at most two or three digits; only the hours can overflow.
    const qint64 rest = m.captured(2).toLongLong() * 60000 + m.captured(3).toLongLong() * 1000 + fraction.toLongLong();
    qint64 ms = 0;
    if (qMulOverflow(hours, qint64(3600000), &ms) || qAddOverflow(ms, rest, &ms))
        return -1;
    return ms;
}

bool readSubtitleFile(const QString &path, double rate, QList<SubtitleCue> *cues, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = tr("The file could not be opened.");
        return false;
    }
    // A film chosen by mistake is not read whole into memory.
    if (f.size() > kMaxSubtitleFileBytes) {
        *why = tr("This file is too large for subtitles.");
        return false;
    }
    // One byte past the limit is asked for, so a file that has grown since its size was taken is
    // still refused rather than cut short.
    const QByteArray bytes = f.read(kMaxSubtitleFileBytes + 1);
    if (bytes.size() > kMaxSubtitleFileBytes) {
        *why = tr("This file is too large for subtitles.");
        return false;
    }
    return parseSubtitles(bytes, QFileInfo(path).suffix(), rate, cues, why);
}

namespace {

// The two letters of a language named by its two or three letters
// ("hye", "arm", "hy-AM"); empty for a word that only looks like a code of
// a language that has no two-letter one ("new" of "film.new.srt").
QString languageCode(const QString &text)
{
    const QString code = text.trimmed().section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (code.size() < 2 || code.size() > 3)
        return {};
    const QLocale::Language known = QLocale::codeToLanguage(code);
    if (known == QLocale::AnyLanguage || known == QLocale::C)
        return {};
    return QLocale::languageToCode(known, QLocale::ISO639Part1);
}

} // namespace

QString subtitleLanguageOfFile(const QString &path)
{
    // The WebVTT header ends at its first blank line, within the first lines;
    // EBU STL's is its first 1024 bytes.
    constexpr qint64 kHeaderBytes = 4096;
    QFile f(path);
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("stl"), Qt::CaseInsensitive) == 0 && f.open(QIODevice::ReadOnly))
        if (const QString code = ebuStlLanguage(f.read(kHeaderBytes)); !code.isEmpty())
            return code;
    if (suffix.compare(QLatin1String("vtt"), Qt::CaseInsensitive) == 0 && f.open(QIODevice::ReadOnly)) {
        const QStringList lines =
            QString::fromUtf8(f.read(kHeaderBytes)).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        for (qsizetype i = 1; i < lines.size() && !lines.at(i).trimmed().isEmpty(); ++i)
            if (lines.at(i).startsWith(QLatin1String("Language:"), Qt::CaseInsensitive))
                if (const QString code = languageCode(lines.at(i).mid(9)); !code.isEmpty())
                    return code;
    }
    const QString base = QFileInfo(path).completeBaseName();
    // "film.ru.srt" has the base "film.ru" and gives "ru"; "ru.srt" has a base without a dot, so a
    // film's whole name is not taken for a language.
    return base.contains(QLatin1Char('.')) ? languageCode(base.section(QLatin1Char('.'), -1)) : QString();
}

bool parseSubtitles(const QByteArray &bytes, const QString &suffix, double rate, QList<SubtitleCue> *cues, QString *why)
{
    const QString lowered = suffix.toLower();
    if (lowered == QLatin1String("stl") || (lowered.isEmpty() && bytes.mid(3, 3) == "STL"))
        return readEbuStl(bytes, rate, cues, why);
    const QString text = QString::fromUtf8(bytes);
    const bool webVtt = lowered == QLatin1String("vtt") || text.trimmed().startsWith(QLatin1String("WEBVTT"));
    return parseSubtitleText(text, webVtt, rate, cues, why);
}

QString cleanCueText(const QString &text, bool webVtt, bool *top)
{
    static const QRegularExpression group(QStringLiteral("\\{\\\\[^}]*\\}"));
    static const QRegularExpression tag(QStringLiteral("</?(?:i|b|u|s|font|c|v|lang|ruby|rt)(?:[.\\s][^>]*)?>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression stamp(QStringLiteral("<\\d+:\\d\\d(?::\\d\\d)?\\.\\d+>"));
    QString t = text;
    *top = t.contains(QLatin1String("{\\an8}")) || t.contains(QLatin1String("{\\an7}"))
        || t.contains(QLatin1String("{\\an9}"));
    t.remove(group);
    t.remove(tag);
    t.remove(stamp);
    // References are decoded after the tags are gone, so angle brackets written as references stay
    // visible text and are not removed as markup.
    if (webVtt)
        t = decodeWebVttReferences(t);
    return t.trimmed();
}

bool parseSubtitleText(const QString &source, bool webVtt, double rate, QList<SubtitleCue> *cues, QString *why)
{
    static const QRegularExpression blockBreak(QStringLiteral("\n\\s*\n"));
    static const QRegularExpression spaces(QStringLiteral(" +"));
    static const QRegularExpression lineSetting(QStringLiteral("line:(-?\\d+)(%?)"));
    QString text = source;
    // Pairs go first: were lone returns replaced before them, a CRLF would become two line feeds,
    // and the blank line would part a cue's timing from its text.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<SubtitleCue> read;
    for (const QString &block : text.split(blockBreak, Qt::SkipEmptyParts)) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        int timing = -1;
        // The timing line may follow a number or a name, so the first three lines are searched; an
        // arrow further down is text. Blocks without one, like the WebVTT header or a note, are
        // passed over.
        for (int i = 0; i < std::min<int>(3, int(lines.size())); ++i) {
            if (lines.at(i).contains(QLatin1String("-->"))) {
                timing = i;
                break;
            }
        }
        if (timing < 0)
            continue;
        const QString &line = lines.at(timing);
        const int arrow = int(line.indexOf(QLatin1String("-->")));
        const QStringList rest = line.mid(arrow + 3).trimmed().split(spaces, Qt::SkipEmptyParts);
        const qint64 startMs = parseSubtitleTime(line.left(arrow));
        const qint64 endMs = rest.isEmpty() ? -1 : parseSubtitleTime(rest.constFirst());
        if (startMs < 0 || endMs < 0 || !fitsFrames(startMs, rate) || !fitsFrames(endMs, rate))
            continue;
        SubtitleCue cue;
        cue.start = frameOf(startMs, rate);
        // A cue lasts at least one frame, even when its end rounds to its start or lies before it:
        // 1000 to 1010 ms at 25 fps gives 25 to 25, made 25 to 26.
        cue.end = std::max<qint64>(frameOf(endMs, rate), cue.start + 1);
        cue.position = -1;
        if (webVtt) {
            const QRegularExpressionMatch m = lineSetting.match(rest.mid(1).join(QLatin1Char(' ')));
            if (m.hasMatch()) {
                // Without a percent sign the value counts rows: 0 to 4 mean the top (1), while
                // later rows and negative ones, which count from the bottom, mean 0. As a
                // percentage, below 35 is 1, 65 and up is 0, and between them is 2.
                const qint64 v = m.captured(1).toLongLong();
                if (m.captured(2).isEmpty())
                    cue.position = v >= 0 && v <= 4 ? 1 : 0;
                else
                    cue.position = v < 35 ? 1 : (v >= 65 ? 0 : 2);
            }
        }
        bool top = false;
        cue.text = cleanCueText(lines.mid(timing + 1).join(QLatin1Char('\n')), webVtt, &top);
        // A placement group in the text outranks the line setting.
        if (top)
            cue.position = 1;
        if (!cue.text.isEmpty())
            read.append(cue);
    }
    if (read.isEmpty()) {
        *why = tr("No subtitles were found in this file.");
        return false;
    }
    sortCues(read);
    *cues = read;
    return true;
}

QString writeSrt(const QList<SubtitleCue> &cues, double rate)
{
    QString out;
    int n = 0;
    for (const SubtitleCue &c : cues) {
        const QString body = cueBody(c.text);
        // Skipped before the number is raised, so the numbering has no gaps.
        if (body.isEmpty())
            continue;
        // The texts go in with one arg call, which fills their places in a single pass, so a "%1"
        // inside a cue is not taken for a place. Position 2 has no mark here and comes back as -1.
        out += QStringLiteral("%1\n%2 --> %3\n%4%5\n\n")
                   .arg(++n)
                   .arg(formatSubtitleTime(msOf(c.start, rate), QLatin1Char(','), true),
                        formatSubtitleTime(msOf(c.end, rate), QLatin1Char(','), true),
                        c.position == 1 ? QStringLiteral("{\\an8}") : QString(), body);
    }
    return out;
}

QString writeWebVtt(const QList<SubtitleCue> &cues, double rate)
{
    QString out = QStringLiteral("WEBVTT\n\n");
    for (const SubtitleCue &c : cues) {
        QString body = cueBody(c.text);
        if (body.isEmpty())
            continue;
        // The ampersand goes first, or those of the new references would be escaped again.
        // Escaping also breaks up an arrow in the text, which could pass for a timing line.
        body.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"))
            .replace(QLatin1Char('>'), QLatin1String("&gt;"));
        // 10% and 50% lie in the ranges parseSubtitleText reads as 1 and 2, so both positions
        // survive a round trip; 0 is written without a setting and comes back as -1.
        const QString settings = c.position == 1 ? QStringLiteral(" line:10%")
            : c.position == 2                    ? QStringLiteral(" line:50%")
                                                 : QString();
        out += QStringLiteral("%1 --> %2%3\n%4\n\n")
                   .arg(formatSubtitleTime(msOf(c.start, rate), QLatin1Char('.'), true),
                        formatSubtitleTime(msOf(c.end, rate), QLatin1Char('.'), true), settings, body);
    }
    return out;
}

} // namespace editor
