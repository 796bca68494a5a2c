// libFuzzer target for the design code reader. Build and run by hand:
//   cmake -S fuzz/designs -B /tmp/fuzz-designs -G Ninja && cmake --build /tmp/fuzz-designs
//   /tmp/fuzz-designs/fuzz_designcode -max_len=65536 -dict=fuzz/projectdocument/json.dict
#include "editor/library/designcode.h"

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
