#include "editor/render/rendermode.h"

#include "editor/app/batchmodes.h"
#include "editor/model/document.h"
#include "editor/render/renderer.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace editor {

int renderMode(const QString &projectPath, const QString &picturePath, const QString &atText)
{
    Project project;
    QFile file(projectPath);
    if (!file.open(QIODevice::ReadOnly)) {
        printLine(QStringLiteral("FAIL open: "));
        return 2;
    }
    // The reader refuses larger documents anyway; never read more than that.
    const QByteArray bytes = file.read(MaxProjectDocumentBytes + 1);
    QString error;
    if (!readProjectDocument(bytes, project, error)) {
        printLine(QStringLiteral("FAIL open: ") + error);
        return 2;
    }
    bool ok = false;
    qint64 frame = atText.trimmed().toLongLong(&ok);
    if (!ok)
        frame = 0;
    Renderer renderer(project.size);
    renderer.setMediaFolder(QFileInfo(projectPath).absolutePath());
    renderer.setProject(project);
    const QImage picture = renderer.renderFrame(frame);
    // Written aside and moved into place, so a failed save leaves an
    // existing file under that name as it was.
    const QByteArray format = QFileInfo(picturePath).suffix().toLower().toLatin1();
    QSaveFile out(picturePath);
    if (picture.isNull() || !out.open(QIODevice::WriteOnly)
        || !picture.save(&out, format.isEmpty() ? nullptr : format.constData()) || !out.commit()) {
        printLine(QStringLiteral("FAIL render"));
        return 3;
    }
    printLine(QStringLiteral("OK render"));
    return 0;
}

} // namespace editor
