// libFuzzer target for the .jvbps opener behind the pack container. The
// input is the JSON document a sealed file would hold: it is sealed first,
// so the reader behind the seal is what gets exercised. Built and run as
// fuzz_designcode.cpp says.
#include "common/effectpackcontainer.h"
#include "editor/graphics/designs/textdesign.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    editor::TextDesign design;
    // The bytes themselves as a file: refused or opened, never a crash.
    (void)editor::TextDesign::open(raw, &design, nullptr);
    const QJsonObject object = QJsonDocument::fromJson(raw).object();
    if (!editor::TextDesign::open(sealPack(object), &design, nullptr))
        return 0;
    // Read once, a design stays the same through its own file.
    editor::TextDesign again;
    if (!editor::TextDesign::open(editor::TextDesign::toBytes(design), &again, nullptr)
        || !(again.layers == design.layers)) {
        std::fprintf(stderr, "a design changed through its own file\n");
        std::abort();
    }
    (void)design.isAnimated();
    return 0;
}
