// The scene edits area wired to the window, and the 3D studio's links
// between the scenes it made.
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/shell/mainwindow_p.h"

#include "studio/app/database.h"
#include "studio/ui/cameras/virtualstudioarea.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/sourceseditstore.h"
#include "studio/ui/widgets/soundtracks.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QRegularExpression>

using namespace mainwindow;

// Gives the scene edits their links to the settings, the overlays, the 3D studio and the tool
// windows. The lambdas look these up when called; questions and notices to the user go through the
// rundown area, which must exist before the first one is asked.
SceneEditsArea *MainWindow::makeSceneEditsArea()
{
    SceneEditsArea::Host host;
    host.videoHeight = [this] { return m_settingsArea->settings().height; };
    host.overlaySources = [this] { return m_overlays->overlaySources(); };
    host.studio3DFamily = [this](QList<qint64> ids, qint64 excluded) { return m_studio3DArea->studio3DFamily(ids, excluded); };
    host.forgetStudio3DLinks = [this](qint64 sceneId) { m_studio3DArea->forgetStudio3DLinks(sceneId); };
    host.informScene = [this](const QString &title, const QString &text) { m_rundownArea->informScene(title, text); };
    host.askSceneQuestion = [this](const QString &title, const QString &question) {
        return m_rundownArea->askSceneQuestion(title, question);
    };
    host.saveDueSettings = [this] {
        // Does nothing unless a save is waiting. The delayed save is cancelled before the state is
        // written here, so that the same save does not run again later.
        if (m_settingsArea->savePending()) {
            m_settingsArea->cancelDelayedSave();
            m_settingsArea->saveState();
        }
    };
    host.openVirtualStudioSet = [this](const QString &studio) { m_virtualStudio->openVirtualStudioSet(studio); };
    host.openStudio3DWindow = [this] { m_studio3DArea->openStudio3DWindow(); };
    host.openWeatherSettings = [this](qint64 sourceId) { m_toolWindows->openWeatherSettings(sourceId); };
    host.addDroppedFiles = [this](const QList<QUrl> &urls) { m_content->addDroppedFiles(urls); };
    return new SceneEditsArea({m_database, m_hub, m_engine, m_sceneState}, std::move(host), this);
}

// Turns a text into a file name: "News: 10/12" becomes "News_ 10_12". Different texts can give the
// same name, as "a/b" and "a:b" both give "a_b".
QString safeFileName(const QString &text)
{
    // Static, so the pattern is built once. Its last range covers the control characters, tabs and
    // line breaks included.
    static const QRegularExpression forbidden(QStringLiteral("[<>:/\\\\|?*\"\\x00-\\x1f]"));
    QString out = text;
    out.replace(forbidden, QStringLiteral("_"));
    out = out.trimmed();
    // An empty text, or one of spaces only, still gives a name.
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// Joins two numbers with a semicolon: 0.5 and 1 give "0.5;1". The decimal sign is a dot in every
// locale, and at most six significant digits are kept.
QString posText(double x, double y)
{
    return QStringLiteral("%1;%2").arg(x).arg(y);
}

