// libFuzzer targets for the editor's subtitle readers: SRT, WebVTT and EBU
// STL. fuzz/run configures build-fuzz (the product's libraries under clang
// and libFuzzer), builds and runs them; by hand afterwards:
//   ninja -C build-fuzz fuzz_srt && build-fuzz/fuzz-bin/fuzz_srt fuzz/subtitles/corpus/srt
// Whatever a reader accepts holds timed cues a project can keep, and writes.
#include "editor/model/documentjson.h"
#include "editor/subtitles/ebustl.h"
#include "editor/subtitles/subtitlefiles.h"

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

void check(const QList<editor::SubtitleCue> &cues, double rate)
{
    qint64 last = 0;
    for (const editor::SubtitleCue &c : cues) {
        if (c.start < 0 || c.end <= c.start || c.end > editor::docjson::FrameLimit)
            fail("a cue outside the project's frames");
        if (c.start < last)
            fail("cues out of order");
        if (c.text.isEmpty())
            fail("a cue without words");
        last = c.start;
    }
    (void)editor::writeSrt(cues, rate);
    (void)editor::writeWebVtt(cues, rate);
    int replaced = 0;
    (void)editor::writeEbuStl(cues, rate, QStringLiteral("t"), QStringLiteral("en"), false, &replaced);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (double rate : {25.0, 1000.0}) {
        QList<editor::SubtitleCue> cues;
        QString why;
#if defined(JORV_FUZZ_EBU_STL)
        const bool ok = editor::readEbuStl(bytes, rate, &cues, &why);
#else
        const bool ok = editor::parseSubtitleText(QString::fromUtf8(bytes), JORV_FUZZ_WEBVTT, rate, &cues, &why);
#endif
        if (ok)
            check(cues, rate);
        else if (why.isEmpty() || !cues.isEmpty())
            fail("refused without a reason, or with cues");
    }
    return 0;
}
