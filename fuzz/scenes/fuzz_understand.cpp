// libFuzzer target for the reader of typed words. fuzz/run builds and runs
// it; by hand: ninja -C build-fuzz fuzz_understand, then
//   build-fuzz/fuzz-bin/fuzz_understand -max_len=2048 fuzz/scenes/corpus/understand
#include "editor/graphics/composer/designbrain.h"

#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const editor::DesignRequest r = editor::DesignBrain::understand(text);
    if (r.colours.size() != r.colourNames.size())
        std::abort();
    // The title and the sub are made of the input's own words.
    const QString input = text.left(400);
    for (const QString &part : {r.title, r.sub}) {
        for (const QString &word : part.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
            if (!input.contains(word)) {
                std::fprintf(stderr, "word not in the input: %s\n", qPrintable(word));
                std::abort();
            }
        }
    }
    return 0;
}
