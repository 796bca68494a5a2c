// libFuzzer target for the design code reader. fuzz/run builds and runs it;
// by hand: ninja -C build-fuzz fuzz_designcode, then
//   build-fuzz/fuzz-bin/fuzz_designcode -dict=fuzz/projectdocument/json.dict fuzz/designs/corpus/designcode
#include "editor/graphics/designs/designcode.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    editor::DesignCode code;
    QString error;
    if (!editor::DesignCode::parse(bytes, &code, &error))
        return 0;
    // Checking reports and never fails; whatever parses writes, parses back and writes the same bytes.
    (void)editor::DesignCode::check(code);
    (void)code.isAnimated();
    const QByteArray written = editor::DesignCode::toBytes(code);
    editor::DesignCode again;
    if (!editor::DesignCode::parse(written, &again, &error)) {
        std::fprintf(stderr, "written design refused: %s\n", qPrintable(error));
        std::abort();
    }
    if (editor::DesignCode::toBytes(again) != written) {
        std::fprintf(stderr, "second write differs\n");
        std::abort();
    }
    return 0;
}
