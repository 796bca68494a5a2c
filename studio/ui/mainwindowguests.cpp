// New shots of a drawn set.
#include "studio/ui/mainwindow.h"

#include "studio/engine/virtualset.h"

#include <algorithm>

QString shotBaseName(const QList<Scene> &scenes, const VirtualSet &set, const QString &fallback)
{
    for (const Scene &scene : scenes) {
        const auto first = std::find_if(scene.sources.begin(), scene.sources.end(),
                                        [](const Source &s) { return s.kind == int(SourceKind::VirtualStudio); });
        if (first == scene.sources.end() || VirtualSet::fromJson(first->path).studio != set.studio)
            continue;
        const qsizetype cut = scene.name.lastIndexOf(QStringLiteral(" - "));
        return cut > 0 ? scene.name.left(cut) : scene.name;
    }
    return fallback;
}

qint64 MainWindow::onAddShotRequested(const VirtualSet &set, const QString &camera, const QString &key, int shot)
{
    const qint64 id =
        addVirtualStudioShot(shotBaseName(m_sceneState->scenes(), set, tr("Studio")), set, camera, key, shot);
    if (id > 0)
        m_sceneState->reloadScenes(id);
    return id;
}
