#include "bench/editor/ui/editorbenchprojects.h"

#include "bench/support/benchmedia.h"
#include "editor/render/mediareader.h"

#include <QDir>

namespace editor::bench {

Project cutsProject(int clips, int files)
{
    Project p;
    QList<int32_t> media;
    for (int i = 0; i < files; ++i) {
        Media m;
        m.path = QStringLiteral("/media/clip%1.mp4").arg(i);
        m.hasVideo = m.hasAudio = true;
        m.durationUs = 600LL * 1000000;
        m.size = QSize(1920, 1080);
        m.fps = 25;
        media.append(p.addMedia(m));
    }
    const int32_t v1 = p.trackIds(0).first();
    const int32_t a1 = p.trackIds(1).first();
    for (int i = 0; i < clips / 2; ++i)
        p.placeMedia(media.at(i % files), i, 50, int64_t(i) * 50, v1, a1, false);
    return p;
}

bool twoTrackFilms(const QString &folder, Project *project)
{
    const QString a = QDir(folder).filePath(QStringLiteral("a.mp4"));
    const QString b = QDir(folder).filePath(QStringLiteral("b.mp4"));
    if (!benchsupport::makeTextureVideo(a, QSize(1920, 1080), 200, 8000000)
        || !benchsupport::makeTextureVideo(b, QSize(1920, 1080), 200, 8000000))
        return false;
    const auto entry = [](const QString &path) { return mediaFromInfo(path, openMediaFile(path)); };
    const int32_t ma = project->addMedia(entry(a));
    const int32_t mb = project->addMedia(entry(b));
    const QList<int32_t> video = project->trackIds(0);
    project->placeMedia(ma, 0, 200, 0, video.at(0), 0, false);
    project->placeMedia(mb, 0, 200, 0, video.at(1), 0, false);
    return true;
}

} // namespace editor::bench
