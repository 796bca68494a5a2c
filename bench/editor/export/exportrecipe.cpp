// Writes the finished edit as a user makes it in the editor, for timing the
// program's own export against libx264 alone (scripts/bench-export-as-user):
// the clips imported as the media area imports them (picture and sound, a
// linked sound clip under each piece), twelve 5 s pieces taken in turn from
// the three clips at in points 0, 125, 250 and 375, the 17-point power look
// on each through the "lut3d" grading tool at 100, a 25-frame dissolve at
// every cut and a translucent band picture over the whole film on a second
// track.
//
// Usage: exportrecipe <folder> <clip1> <clip2> <clip3>
// Writes <folder>/power.cube, <folder>/band.png and <folder>/finished.jorvedit.
#include "bench/support/benchmedia.h"
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/tools.h"
#include "editor/model/project.h"
#include "editor/render/mediareader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

constexpr int kPieces = 12;
constexpr int64_t kPieceFrames = 125;
constexpr int64_t kPieceStep = 125;
constexpr int64_t kDissolveFrames = 25;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int fail(const char *why)
{
    std::fprintf(stderr, "exportrecipe: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4)
        return fail("usage: exportrecipe <folder> <clip1> <clip2> <clip3>");
    const QDir folder(args.at(0));
    const QString look = folder.absoluteFilePath(QStringLiteral("power.cube"));
    const QString band = folder.absoluteFilePath(QStringLiteral("band.png"));
    if (!writeFile(look, benchsupport::powerLookText(17, 0.8, 0.9, 1.1)))
        return fail("cannot write the look");
    if (!benchsupport::bandPicture(QRect(QPoint(100, 850), QPoint(1000, 970)), QColor(32, 80, 160, 217)).save(band))
        return fail("cannot write the band picture");

    editor::Project project;
    project.size = QSize(1920, 1080);
    project.fps = 25;
    QList<int32_t> media;
    for (const QString &clip : args.mid(1)) {
        const QString path = QFileInfo(clip).absoluteFilePath();
        const editor::MediaInfo info = editor::openMediaFile(path);
        if (!info.ok)
            return fail("a clip cannot be read");
        media.append(project.addMedia(editor::mediaFromInfo(path, info)));
    }
    const int32_t v1 = project.trackIds(0).value(0);
    const int32_t v2 = project.trackIds(0).value(1);
    const int32_t a1 = project.trackIds(1).value(0);
    editor::FxTool grade = editor::afx::defaultTool(editor::afx::toolIndex(QStringLiteral("lut3d")));
    grade.v[0] = 100;
    grade.file = look;
    for (int k = 0; k < kPieces; ++k) {
        const QList<int32_t> placed = project.placeMedia(media.at(k % media.size()), (k / media.size()) * kPieceStep,
                                                         kPieceFrames, k * kPieceFrames, v1, a1, false);
        for (editor::Clip &c : project.clips) {
            if (!placed.contains(c.id) || c.track != v1)
                continue;
            c.fx->tools = {grade};
            if (k > 0) {
                c.transition.kind = QStringLiteral("dissolve");
                c.transition.length = kDissolveFrames;
            }
        }
    }
    const editor::MediaInfo stillInfo = editor::openMediaFile(band);
    if (!stillInfo.ok)
        return fail("the band picture cannot be read");
    project.placeMedia(project.addMedia(editor::mediaFromInfo(band, stillInfo)), 0, project.endFrame(), 0, v2, 0,
                       false);
    const QString document = folder.absoluteFilePath(QStringLiteral("finished.jorvedit"));
    if (!writeFile(document, project.writeDocument()))
        return fail("cannot write the project");
    std::printf("%s\n", qPrintable(document));
    return 0;
}
