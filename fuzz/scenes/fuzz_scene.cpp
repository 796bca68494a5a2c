// libFuzzer target for the scene reader. fuzz/run builds and runs it; by
// hand: ninja -C build-fuzz fuzz_scene, then
//   build-fuzz/fuzz-bin/fuzz_scene -detect_leaks=0 -dict=fuzz/projectdocument/json.dict fuzz/scenes/corpus/scene
// (fontconfig keeps the fallback patterns Qt asks for, which LeakSanitizer reports.)
#include "editor/graphics/scenes/scenedesign.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    editor::SceneDesign scene;
    QString error;
    if (!editor::SceneDesign::parse(bytes, &scene, &error))
        return 0;
    // Whatever parses writes, parses back equal and writes the same bytes.
    const QByteArray written = QJsonDocument(scene.toJson()).toJson(QJsonDocument::Indented);
    editor::SceneDesign again;
    if (!editor::SceneDesign::parse(written, &again, &error)) {
        std::fprintf(stderr, "written scene refused: %s\n", qPrintable(error));
        std::abort();
    }
    if (QJsonDocument(again.toJson()).toJson(QJsonDocument::Indented) != written) {
        std::fprintf(stderr, "second write differs\n");
        std::abort();
    }
    (void)scene.readElements();
    QImage picture(64, 36, QImage::Format_ARGB32_Premultiplied);
    for (const double t : {0.0, 1.3, 4.0, 7.9}) {
        picture.fill(Qt::transparent);
        editor::SceneDesign::paint(picture, scene, t, 0);
    }
    return 0;
}
