// libFuzzer target for the 3D studio's glTF/GLB reader. fuzz/run builds and
// runs it over fuzz/gltfreader/corpus; for a longer run by hand, with the
// damaged files of the fixture script beside the seeds:
//   ninja -C build-fuzz fuzz_gltfreader
//   python3 scripts/studio3d-fixtures.py --corpus /tmp/gltf-corpus
//   build-fuzz/fuzz-bin/fuzz_gltfreader -rss_limit_mb=2048 /tmp/gltf-corpus fuzz/gltfreader/corpus
// Every input must end in a model or a message: never a crash, a read past
// the data or an allocation the data does not justify.
#include "studio/graphics/studio3d/gltfreader.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// The reader takes files (it resolves buffers beside them), so each input is
// written to the same file of a private folder.
const QString &inputPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("input.glb"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // textures decode through Qt's image readers
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(inputPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    QString why;
    const auto model = Studio3D::read(inputPath(), &why);
    if (!model && why.isEmpty()) {
        std::fprintf(stderr, "refused without a message\n");
        std::abort();
    }
    return 0;
}
