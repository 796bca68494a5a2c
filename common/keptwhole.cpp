/*
 * Copies the text character by character: "6 Mbit/s" gets U+00A0 for its space and U+2060 after
 * the slash, growing from 8 characters to 9.
 */
#include "common/keptwhole.h"

QString keptWhole(const QString &words)
{
    constexpr QChar kNoBreakSpace(0x00A0);
    constexpr QChar kWordJoiner(0x2060);
    QString out;
    out.reserve(words.size() + 4);
    for (const QChar c : words) {
        out += c == u' ' ? kNoBreakSpace : c;
        if (c == u'/' || c == u'-')
            out += kWordJoiner;
    }
    return out;
}
