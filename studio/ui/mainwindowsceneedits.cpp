// The scene edits area wired to the window, and the 3D studio's links
// between the scenes it made.
#include "studio/ui/mainwindow.h"
#include "studio/ui/mainwindow_p.h"
#include "studio/ui/overlaysarea.h"
#include "studio/ui/sceneeditsarea.h"

#include "studio/app/database.h"
#include "studio/ui/rundownarea.h"
#include "studio/ui/studio3darea.h"
#include "studio/ui/toolwindowsarea.h"

#include <QRegularExpression>

using namespace mainwindow;

SceneEditsArea *MainWindow::makeSceneEditsArea()
{
    SceneEditsArea::Host host;
    host.videoHeight = [this] { return m_settingsArea->settings().height; };
    host.overlaySources = [this] { return m_overlays->overlaySources(); };
    host.studio3DFamily = [this](QList<qint64> ids, qint64 excluded) { return studio3DFamily(ids, excluded); };
    host.forgetStudio3DLinks = [this](qint64 sceneId) { forgetStudio3DLinks(sceneId); };
    host.informScene = [this](const QString &title, const QString &text) { m_rundownArea->informScene(title, text); };
    host.askSceneQuestion = [this](const QString &title, const QString &question) {
        return m_rundownArea->askSceneQuestion(title, question);
    };
    host.saveDueSettings = [this] {
        if (m_settingsArea->savePending()) {
            m_settingsArea->cancelDelayedSave();
            m_settingsArea->saveState();
        }
    };
    host.openVirtualStudioSet = [this](const QString &studio) { openVirtualStudioSet(studio); };
    host.openStudio3DWindow = [this] { m_studio3DArea->openStudio3DWindow(); };
    host.openWeatherSettings = [this](qint64 sourceId) { m_toolWindows->openWeatherSettings(sourceId); };
    host.addDroppedFiles = [this](const QList<QUrl> &urls) { m_content->addDroppedFiles(urls); };
    return new SceneEditsArea({m_database, m_hub, m_engine, m_sceneState}, std::move(host), this);
}

QString safeFileName(const QString &text)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:/\\\\|?*\"\\x00-\\x1f]"));
    QString out = text;
    out.replace(forbidden, QStringLiteral("_"));
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString posText(double x, double y)
{
    return QStringLiteral("%1;%2").arg(x).arg(y);
}

namespace {

QString childrenKey(qint64 id)
{
    return QStringLiteral("studio3d/children/%1").arg(id);
}

QList<qint64> idsOf(const QString &text)
{
    QList<qint64> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const qint64 id = part.trimmed().toLongLong(); id > 0)
            ids.append(id);
    return ids;
}

} // namespace

QList<qint64> MainWindow::studio3DFamily(QList<qint64> ids, qint64 excluded) const
{
    // Walks the list while it grows, so grandchildren join too.
    for (int i = 0; i < ids.size(); ++i)
        for (qint64 child : idsOf(m_database->setting(childrenKey(ids[i]), QString()).toString()))
            if (child != excluded && !ids.contains(child) && findScene(m_sceneState->scenes(), child))
                ids.append(child);
    return ids;
}

void MainWindow::forgetStudio3DLinks(qint64 id)
{
    m_database->setSetting(childrenKey(id), QString());
    m_database->setSetting(QStringLiteral("studio3d/made/%1").arg(id), QString());
    for (const Scene &other : m_sceneState->scenes()) {
        if (other.id == id)
            continue;
        const QString key = childrenKey(other.id);
        QList<qint64> children = idsOf(m_database->setting(key, QString()).toString());
        if (!children.removeAll(id))
            continue;
        QStringList texts;
        for (qint64 child : std::as_const(children))
            texts.append(QString::number(child));
        m_database->setSetting(key, texts.join(QLatin1Char(',')));
    }
}
