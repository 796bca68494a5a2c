/*
 * Turns typed time text into a frame number. The entry function strips spaces and a leading sign,
 * the value reader picks a notation by the last character, and the sign then decides whether the
 * value is returned as it is or applied to the current frame. Failure travels through all steps as
 * the same negative number, which a valid count cannot be.
 */
#include "editor/model/parsetimecode.h"

#include "editor/model/project.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr qint64 kUnreadable = -1;
constexpr int kBareDigits = 8;
constexpr int kMaxGroups = 4;

bool allDigits(const QString &s)
{
    for (QChar ch : s) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A non-negative decimal integer within the frame range; -1 otherwise.
qint64 readCount(const QString &s)
{
    // An empty group counts as zero, which serves both the groups padded in front and gaps in the
    // text: "1::" is one minute.
    if (s.isEmpty())
        return 0;
    // Nineteen decimal digits fit an unsigned 64-bit integer, so the range check below sees the
    // true value.
    if (!allDigits(s) || s.size() > 19)
        return kUnreadable;
    bool ok = false;
    const qulonglong v = s.toULongLong(&ok);
    if (!ok || v > qulonglong(UnboundedFrames))
        return kUnreadable;
    return qint64(v);
}

// Frames of the absolute part, -1 when unreadable or out of range.
qint64 readValue(QString t, int rate)
{
    // Needs non-empty text; the caller has returned before this for an empty string or a lone
    // sign.
    const QChar last = t.back().toLower();
    if (last == QLatin1Char('f')) {
        t.chop(1);
        return t.isEmpty() ? kUnreadable : readCount(t);
    }
    if (last == QLatin1Char('s')) {
        t.chop(1);
        if (t.isEmpty())
            return kUnreadable;
        for (QChar ch : t) {
            // isDigit also accepts digits of other scripts, which the limit of 127 keeps out.
            if (!(ch.isDigit() || ch == QLatin1Char('.')) || ch.unicode() > 127)
                return kUnreadable;
        }
        bool ok = false;
        const double seconds = t.toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0)
            return kUnreadable;
        // Rounds to the nearest frame, halves up: 1.5 seconds at 25 fps is 37.5 and gives 38.
        const double frames = std::floor(seconds * rate + 0.5);
        return frames > double(UnboundedFrames) ? kUnreadable : qint64(frames);
    }
    // Runs after the suffix cases, so the point in "1.5s" stays a decimal point while "1.5" means
    // one second and five frames.
    for (QChar sep : {QLatin1Char(';'), QLatin1Char('.'), QLatin1Char(',')})
        t.replace(sep, QLatin1Char(':'));
    QStringList groups = t.split(QLatin1Char(':'));
    if (groups.size() == 1) {
        const QString digits = groups.constFirst();
        if (digits.size() > kBareDigits || !allDigits(digits))
            return kUnreadable;
        // "1234" becomes "00001234", that is 12 seconds and 34 frames. Groups have no upper limit
        // of their own, so at 25 fps this is 12 * 25 + 34 = 334.
        const QString padded = digits.rightJustified(kBareDigits, QLatin1Char('0'));
        groups = {padded.mid(0, 2), padded.mid(2, 2), padded.mid(4, 2), padded.mid(6, 2)};
    }
    if (groups.size() > kMaxGroups)
        return kUnreadable;
    while (groups.size() < kMaxGroups)
        groups.prepend(QString());
    qint64 v[kMaxGroups];
    for (int i = 0; i < kMaxGroups; ++i) {
        v[i] = readCount(groups.at(i));
        if (v[i] < 0)
            return kUnreadable;
    }
    // Any step past the frame range is reported, never wrapped.
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    qint64 total = 0;
    if (__builtin_mul_overflow(v[0], qint64(3600), &hours) || __builtin_mul_overflow(v[1], qint64(60), &minutes)
        || __builtin_add_overflow(hours, minutes, &seconds) || __builtin_add_overflow(seconds, v[2], &seconds)
        || __builtin_mul_overflow(seconds, qint64(rate), &total) || __builtin_add_overflow(total, v[3], &total)
        || total > UnboundedFrames)
        return kUnreadable;
    return total;
}

} // namespace

qint64 parseTimecode(const QString &text, int rate, qint64 current)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    if (rate <= 0 || t.isEmpty())
        return kUnreadable;
    int sign = 0;
    if (t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-')) {
        sign = t.front() == QLatin1Char('+') ? 1 : -1;
        t.remove(0, 1);
        if (t.isEmpty())
            return kUnreadable;
    }
    const qint64 value = readValue(t, rate);
    if (value < 0 || sign == 0)
        return value;
    // The start is brought into the frame range first; from frame 10, "-25f" then gives 0.
    const qint64 from = std::clamp<qint64>(current, 0, UnboundedFrames);
    if (sign < 0)
        return std::max<qint64>(0, from - value);
    return from + value > UnboundedFrames ? kUnreadable : from + value;
}

} // namespace editor
