#pragma once

// A generated clip over a red still, rendered by the real program: the
// fixture of the tests that check what a generator leaves of the footage.

#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDebug>
#include <QFile>
#include <QImage>

namespace testsupport {

// At 25 fps: a red 160 x 90 still on the first picture track and a clip of
// the generator on the second showing the kind with the text, both `length`
// frames. The still is written into the data folder once.
inline editor::Project generatedOverRedStill(const TempDataDir &home, QSize size, const QString &generator, int kind,
                                             const QString &text, qint64 length)
{
    using namespace editor;
    Project p;
    p.size = size;
    p.fps = 25;
    const int32_t v1 = p.trackIds(0).at(0), v2 = p.trackIds(0).at(1);
    const QString path = home.filePath(QStringLiteral("red.png"));
    if (!QFile::exists(path)) {
        QImage picture(160, 90, QImage::Format_RGB32);
        picture.fill(Qt::red);
        makePicture(path, picture);
    }
    Media still;
    still.path = path;
    still.hasVideo = true;
    still.still = true;
    still.size = QSize(160, 90);
    const int32_t red = p.addMedia(still);
    Media generated;
    generated.generator = generator;
    generated.hasVideo = true;
    const int32_t graphic = p.addMedia(generated);
    Clip under;
    under.id = p.takeId();
    under.media = red;
    under.track = v1;
    under.length = length;
    p.clips.append(under);
    Clip over;
    over.id = p.takeId();
    over.media = graphic;
    over.track = v2;
    over.length = length;
    over.fx->overlay = kind;
    over.fx->text = text;
    p.clips.append(over);
    p.sortClips();
    return p;
}

// The frame as `JorvEditor --render` writes it, run in the data folder, in RGB32;
// null when the project cannot be written or nothing was rendered.
inline QImage renderedByProgram(const TempDataDir &home, const editor::Project &project, qint64 frame,
                                const QString &projectName = QStringLiteral("motion.jorvedit"))
{
    const QString projectPath = home.filePath(projectName);
    QFile f(projectPath);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(project.writeDocument());
    f.close();
    const QString out = home.filePath(QStringLiteral("out.png"));
    QFile::remove(out);
    const ProgramRun run =
        runProgram(QStringLiteral("JorvEditor"),
                   {QStringLiteral("--render"), out, QStringLiteral("--at"), QString::number(frame), projectPath},
                   home);
    if (run.out != QStringLiteral("OK render\n"))
        qWarning() << run.out << run.err;
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

} // namespace testsupport
