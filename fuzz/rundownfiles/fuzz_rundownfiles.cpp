// libFuzzer target for the rundown readers (MOS XML and delimited text).
// fuzz/run builds and runs it; by hand: ninja -C build-fuzz fuzz_rundownfiles,
// then build-fuzz/fuzz-bin/fuzz_rundownfiles fuzz/rundownfiles/corpus
#include "editor/graphics/broadcast/rundownfiles.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

// A reader that says it read something must have read at least one story,
// and a refusal must leave the rundown as it was.
void check(bool ok, const editor::Rundown &before, const editor::Rundown &after, const QString &error)
{
    if (ok && after.items.isEmpty()) {
        std::fprintf(stderr, "accepted without a story\n");
        std::abort();
    }
    if (!ok && (!(before == after) || error.isEmpty())) {
        std::fprintf(stderr, "refused but changed, or without a reason\n");
        std::abort();
    }
    for (const editor::RundownItem &s : after.items)
        if (s.planned < 0 || s.sequence != 0) {
            std::fprintf(stderr, "a story with a negative length or a sequence\n");
            std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    editor::Rundown before;
    before.title = QStringLiteral("Kept");
    for (int fps : {25, 1000}) {
        editor::Rundown mos = before;
        QString error;
        check(editor::readMosRunningOrder(bytes, fps, mos, error), before, mos, error);
        editor::Rundown text = before;
        error.clear();
        check(editor::readDelimitedRundown(QString::fromUtf8(bytes), fps, text, error), before, text, error);
    }
    return 0;
}
