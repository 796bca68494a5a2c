#include "editor/render/unusableparts.h"

#include "editor/model/project.h"
#include "editor/render/lut.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <mutex>

namespace editor {

namespace {

QString text(const char *words)
{
    return QCoreApplication::translate("editor::UnusableParts", words);
}

// Why a look file is refused, read again only when its time or size moved:
// a refused file is not kept by the look cache, and a large one is slow to read.
QString lookProblem(const QString &path)
{
    struct Verdict
    {
        QDateTime modified;
        qint64 size = -1;
        QString why;
    };
    static std::mutex lock;
    static QHash<QString, Verdict> verdicts;
    const QFileInfo file(path);
    if (!file.isFile())
        return text("the file is not there");
    {
        std::lock_guard hold(lock);
        const auto it = verdicts.constFind(path);
        if (it != verdicts.constEnd() && it->modified == file.lastModified() && it->size == file.size())
            return it->why;
    }
    const QString why = cubeLutError(path);
    std::lock_guard hold(lock);
    verdicts.insert(path, {file.lastModified(), file.size(), why});
    return why;
}

} // namespace

QStringList unusableParts(const Project &project)
{
    QStringList parts;
    const auto add = [&parts](const QString &path, const QString &why) {
        parts.append(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), why));
    };
    // Each media file and look once, however many clips use it: this runs at every edit.
    QSet<int32_t> media;
    QSet<QString> looks;
    for (const Clip &c : project.clips) {
        if (!c.enabled)
            continue;
        if (!media.contains(c.media)) {
            media.insert(c.media);
            if (const Media *m = project.mediaById(c.media);
                m && m->generator.isEmpty() && QFileInfo(m->path).isAbsolute() && !QFileInfo::exists(m->path))
                add(m->path, text("the file is not there"));
        }
        if (!c.fx->lut.isEmpty() && !looks.contains(c.fx->lut)) {
            looks.insert(c.fx->lut);
            if (const QString why = lookProblem(c.fx->lut); !why.isEmpty())
                add(c.fx->lut, why);
        }
    }
    return parts;
}

} // namespace editor
