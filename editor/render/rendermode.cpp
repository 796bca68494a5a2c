/*
 * Renders a single frame of a project file, draws its open subtitles on top and saves the result,
 * reporting the outcome as a printed line and an exit code.
 */
#include "editor/render/rendermode.h"

#include "editor/model/project.h"
#include "editor/render/batchline.h"
#include "editor/render/jpegwriter.h"
#include "editor/render/renderer.h"
#include "editor/subtitles/subtitledrawing.h"

#include <QFileInfo>
#include <QSaveFile>

namespace editor {

int renderMode(const std::shared_ptr<const EditorContext> &context, const QString &projectPath,
               const QString &picturePath, const QString &atText)
{
    Project project;
    QString why;
    if (!readBatchProject(projectPath, &project, &why)) {
        printBatchLine(QStringLiteral("FAIL open: ") + why);
        return 2;
    }
    bool ok = false;
    // Text that is not a whole number selects frame 0 and is not treated as an error.
    qint64 frame = atText.trimmed().toLongLong(&ok);
    if (!ok)
        frame = 0;
    Renderer renderer(project.size, context);
    renderer.setSingleFrame(true);
    // Media is looked up relative to the folder that holds the project file.
    renderer.setMediaFolder(QFileInfo(projectPath).absolutePath());
    renderer.setProject(project);
    QImage picture = renderer.renderFrame(frame);
    burnOpenSubtitles(picture, project, frame);
    // Written aside and moved into place, so a failed save leaves an
    // existing file under that name as it was.
    const QByteArray format = QFileInfo(picturePath).suffix().toLower().toLatin1();
    const bool jpeg = format == "jpg" || format == "jpeg";
    QSaveFile out(picturePath);
    // The steps run left to right and stop at the first failure. A null picture fails before the
    // file is opened, and commit, which replaces the target file, is reached after a complete
    // write.
    if (picture.isNull() || !out.open(QIODevice::WriteOnly)
        || !(jpeg ? writeJpeg(picture, kJpegQuality, &out, nullptr)
                  : picture.save(&out, format.isEmpty() ? nullptr : format.constData()))
        || !out.commit()) {
        printBatchLine(QStringLiteral("FAIL render"));
        return 3;
    }
    printBatchLine(QStringLiteral("OK render"));
    return 0;
}

} // namespace editor
