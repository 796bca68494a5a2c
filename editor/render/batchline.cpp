#include "editor/render/batchline.h"

#include "editor/model/document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // The line names the file and the reason, so a script's log says what went wrong.
    const QString name = path.isEmpty() ? QStringLiteral("(no project named)") : QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (why)
            *why = name + QStringLiteral(": ")
                + (QFileInfo::exists(path) ? file.errorString() : QStringLiteral("no such file"));
        return false;
    }
    // The reader refuses larger documents anyway; never read more than that.
    const QByteArray bytes = readDocumentBytes(file);
    QString error;
    if (!readProjectDocument(bytes, *project, error)) {
        if (why)
            *why = name + QStringLiteral(": ") + error;
        return false;
    }
    return true;
}

} // namespace editor
