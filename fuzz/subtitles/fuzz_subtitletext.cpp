// libFuzzer target for the studio's subtitle text reader (SRT, WebVTT or
// plain text). Built as in fuzz_subtitlefiles.cpp.
// The list is all timed, with starts of 0 or more in order, or all untimed.
#include "studio/captions/subtitletext.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<SubtitleCue> cues = parseSubtitleText(text);
    const bool timed = cuesAreTimed(cues);
    qint64 last = 0;
    for (const SubtitleCue &c : cues) {
        if (c.text.isEmpty())
            fail("a cue without words");
        if (!timed) {
            if (c.startMs != -1 || c.endMs != -1)
                fail("a time in an untimed list");
            continue;
        }
        if (c.startMs < 0 || c.endMs < c.startMs || c.startMs < last)
            fail("a negative, reversed or unordered time");
        last = c.startMs;
        if (formatClock(c.startMs).isEmpty())
            fail("no clock for a start");
        const int at = cueIndexAt(cues, c.startMs);
        if (at >= 0 && !(cues.at(at).startMs <= c.startMs && c.startMs < cues.at(at).endMs))
            fail("the cue found does not cover the time");
    }
    return 0;
}
