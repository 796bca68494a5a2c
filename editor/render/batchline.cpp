#include "editor/render/batchline.h"

#include "editor/model/document.h"

#include <QFile>

#include <cstdio>

namespace editor {

void printBatchLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool readBatchProject(const QString &path, Project *project, QString *why)
{
    if (why)
        why->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The reader refuses larger documents anyway; never read more than that.
    const QByteArray bytes = file.read(MaxProjectDocumentBytes + 1);
    QString error;
    if (!readProjectDocument(bytes, *project, error)) {
        if (why)
            *why = error;
        return false;
    }
    return true;
}

} // namespace editor
