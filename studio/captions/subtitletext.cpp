/*
 * Turns the bytes of a subtitle file into a list of cues and finds the cue for a given time. Bytes
 * are decoded to text, line ends are made uniform, the text is cut at blank lines, and a block
 * with a readable time line becomes a timed cue. If no block has one, the same text is read again
 * as untimed cues. The lookup relies on the start order that the parser leaves behind.
 */
#include "studio/captions/subtitletext.h"

#include "common/boundedread.h"
#include "common/webvttreferences.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtNumeric>

#include <algorithm>

namespace {

// The arrow is looked for in the first three lines of a block, which leaves room for a number or
// name above the time line; an arrow further down does not make a block timed.
constexpr int kTimeLineSearch = 3;
constexpr int kCoverLookBack = 4;

// An item whose lines are all empty after cleaning gives no cue. The times of -1 are what
// cuesAreTimed recognises.
QList<SubtitleCue> plainCues(const QStringList &items)
{
    QList<SubtitleCue> cues;
    for (const QString &item : items) {
        QStringList lines;
        for (const QString &line : item.split(QLatin1Char('\n'))) {
            const QString clean = cleanSubtitleLine(line);
            if (!clean.isEmpty())
                lines.append(clean);
        }
        if (!lines.isEmpty())
            cues.append({-1, -1, lines.join(QLatin1Char('\n'))});
    }
    return cues;
}

} // namespace

QStringList splitSubtitleBlocks(const QString &text)
{
    // Expects "\n" line ends. A run of three newlines leaves one at the start of the next piece,
    // which the trim below takes off.
    static const QRegularExpression gap(QStringLiteral("\n[ \t]*\n"));
    QStringList blocks;
    for (const QString &piece : text.split(gap)) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            blocks.append(t);
    }
    return blocks;
}

QString cleanSubtitleLine(const QString &line)
{
    // Takes out "<i>" and "{\an8}" but leaves "{note}", since a brace needs a backslash after it.
    // Runs before references are decoded, so an escaped bracket is not mistaken for a tag.
    static const QRegularExpression markup(QStringLiteral("<[^>]*>|\\{\\\\[^}]*\\}"));
    QString s = line;
    s.remove(markup);
    // "&amp;" goes first, so "&amp;lt;" ends as "<" as files made for this reader expect.
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return decodeWebVttReferences(s).trimmed();
}

qint64 parseCueTime(const QString &time, bool *ok)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(?:(\\d+):)?(\\d{1,2}):(\\d{1,2})[,.](\\d{1,3})\\s*$"));
    const QRegularExpressionMatch m = form.match(time);
    if (!m.hasMatch()) {
        if (ok)
            *ok = false;
        return 0;
    }
    // An hour field of any length can overflow; minutes, seconds and the fraction cannot.
    bool fits = true;
    const qint64 hours = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong(&fits);
    // The fraction is padded on the right: ",5" is 500 ms and ",05" is 50 ms. Minutes may exceed
    // 59, so "75:00.000" gives 4500000.
    const qint64 rest = m.captured(2).toLongLong() * 60000 + m.captured(3).toLongLong() * 1000
        + m.captured(4).leftJustified(3, QLatin1Char('0')).toLongLong();
    qint64 ms = 0;
    if (!fits || qMulOverflow(hours, qint64(3600000), &ms) || qAddOverflow(ms, rest, &ms)) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return ms;
}

QList<SubtitleCue> parseSubtitleText(const QString &input)
{
    QString text = input;
    // The pair goes first; otherwise each "\r\n" would become two newlines and every line a block
    // of its own.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList blocks = splitSubtitleBlocks(text);

    QList<SubtitleCue> cues;
    bool timed = false;
    for (const QString &block : blocks) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        int timeLine = -1;
        for (int i = 0; i < std::min<int>(kTimeLineSearch, lines.size()); ++i)
            if (lines.at(i).contains(QLatin1String("-->"))) {
                timeLine = i;
                break;
            }
        if (timeLine < 0)
            continue;
        const QString &times = lines.at(timeLine);
        const int arrow = times.indexOf(QLatin1String("-->"));
        const QString endPart = times.mid(arrow + 3).trimmed();
        bool startOk = false;
        bool endOk = false;
        const qint64 start = parseCueTime(times.left(arrow), &startOk);
        // Only the part up to the first space is the time; WebVTT settings such as "align:start"
        // may follow it.
        const qint64 end = parseCueTime(endPart.section(QLatin1Char(' '), 0, 0), &endOk);
        if (!startOk || !endOk)
            continue;
        // Set before the text is looked at, so a file whose timed cues are all empty gives an
        // empty list and not its time lines as plain text.
        timed = true;
        QStringList kept;
        for (int i = timeLine + 1; i < lines.size(); ++i) {
            const QString clean = cleanSubtitleLine(lines.at(i));
            if (!clean.isEmpty())
                kept.append(clean);
        }
        // An end before the start is raised to it: 5000 to 4000 is kept as 5000 to 5000, which is
        // current at no time.
        if (!kept.isEmpty())
            cues.append({start, std::max(start, end), kept.join(QLatin1Char('\n'))});
    }
    if (timed) {
        // Cues with the same start keep their order in the file.
        std::stable_sort(cues.begin(), cues.end(),
                         [](const SubtitleCue &a, const SubtitleCue &b) { return a.startMs < b.startMs; });
        return cues;
    }
    const QString trimmed = text.trimmed();
    // A single block of several lines is taken as one subtitle per line.
    if (blocks.size() <= 1 && trimmed.contains(QLatin1Char('\n')))
        return plainCues(trimmed.split(QLatin1Char('\n')));
    return plainCues(blocks);
}

int cueIndexAt(const QList<SubtitleCue> &cues, qint64 t)
{
    const auto after = std::upper_bound(cues.begin(), cues.end(), t,
                                        [](qint64 time, const SubtitleCue &c) { return time < c.startMs; });
    const int last = int(after - cues.begin()) - 1;
    // Looking back finds a long cue behind a short one: with 0 to 10000 and 2000 to 3000, time
    // 5000 lands on the second, which is over, and then on the first.
    for (int i = last; i >= 0 && i > last - kCoverLookBack; --i)
        if (cues.at(i).startMs <= t && t < cues.at(i).endMs)
            return i;
    return -1;
}

bool cuesAreTimed(const QList<SubtitleCue> &cues)
{
    return !cues.isEmpty() && cues.constFirst().startMs >= 0;
}

QString formatClock(qint64 ms)
{
    if (ms < 0)
        return {};
    const QLatin1Char zero('0');
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000, 2, 10, zero)
        .arg((ms / 60000) % 60, 2, 10, zero)
        .arg((ms / 1000) % 60, 2, 10, zero);
}

QString decodeSubtitleBytes(const QByteArray &bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result becomes a QString, so hasError has a meaning only
    // after this line. Stateless makes a sequence cut off at the end count as an error.
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    for (const char *name : {"windows-1251", "windows-1252"}) {
        QStringDecoder other(name);
        if (other.isValid())
            return other.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

bool readSubtitleFile(const QString &path, QString *text)
{
    QByteArray bytes;
    if (!readRegularFile(path, kMaxSubtitleFileBytes, &bytes))
        return false;
    *text = decodeSubtitleBytes(bytes);
    return true;
}
