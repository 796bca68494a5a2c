// libFuzzer target for the project document reader. fuzz/run builds and
// runs it; by hand: ninja -C build-fuzz fuzz_projectdocument, then
//   build-fuzz/fuzz-bin/fuzz_projectdocument -dict=fuzz/projectdocument/json.dict fuzz/projectdocument/corpus
#include "editor/model/document.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    editor::Project project;
    QString error;
    editor::DocumentReport report;
    if (!editor::readProjectDocument(bytes, project, error, &report))
        return 0;
    // Whatever was accepted must write, read back and write the same bytes.
    const QByteArray written = project.writeDocument();
    editor::Project again;
    if (!editor::readProjectDocument(written, again, error)) {
        std::fprintf(stderr, "written document refused: %s\n", qPrintable(error));
        std::abort();
    }
    if (again.writeDocument() != written) {
        std::fprintf(stderr, "second write differs\n");
        std::abort();
    }
    // A damaged file may read as a project that does not hold together (two
    // clips sharing frames, say); one that does must still do so once
    // written and read back.
    QString why;
    if (project.checkConsistency(&why)) {
        if (!again.checkConsistency(&why)) {
            std::fprintf(stderr, "read back inconsistent: %s\n", qPrintable(why));
            std::abort();
        }
    }
    return 0;
}
