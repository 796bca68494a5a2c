#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/ui/control/custompanels.h"
#include "studio/engine/liveengine.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace {

QJsonObject objectOf(const QVariant &stored)
{
    return QJsonDocument::fromJson(stored.toByteArray()).object();
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// What the channel settings are kept by is public ids (no stream key or
// passphrase in clear); the desk keys them by these capture ids.
QStringList captureIdsOf(const Database &db)
{
    QStringList captures;
    for (const Scene &scene : db.loadScenes())
        for (const Source &s : scene.sources)
            captures << sourceCaptureId(s);
    return captures;
}

// An older studio keyed them by a camera's full address, key and passphrase
// included: stored again by public id, as the saves store them.
void storeByPublicIds(Database &db, const QString &key)
{
    const QJsonObject stored = objectOf(db.setting(key));
    if (const QJsonObject shown = byPublicIds(stored); shown != stored)
        db.setSetting(key, compact(shown));
}

// The ISO recorder's choices, one a line, a camera as "input:<id>".
void storeIsoChoicesByPublicIds(Database &db)
{
    const QString key = QStringLiteral("iso/chosen");
    const QStringList stored = db.setting(key, QString()).toString().split(QLatin1Char('\n'));
    QStringList shown;
    for (const QString &line : stored)
        shown << publicCaptureId(line);
    if (shown != stored)
        db.setSetting(key, shown.join(QLatin1Char('\n')));
}

} // namespace

void MainWindow::addSettingsParts()
{
    // The parts load and give their values in this order: the keys of a save
    // and the side effects of the load keep it.
    m_settingsArea->addPart({.load = [this](Database &db) {
        const QStringList captures = captureIdsOf(db);
        m_soundDesk->loadChannelFx(byCaptureIds(objectOf(db.setting(QStringLiteral("audio/fx"))), captures));
        m_soundDesk->loadRoutes(byCaptureIds(objectOf(db.setting(QStringLiteral("audio/routes"))), captures));
        for (const char *key : {"audio/fx", "audio/routes", "audio/channels"})
            storeByPublicIds(db, QString::fromLatin1(key));
        storeIsoChoicesByPublicIds(db);
        m_soundDesk->loadBusDevices({db.setting(QStringLiteral("audio/busA"), QString()).toString(),
                                     db.setting(QStringLiteral("audio/busB"), QString()).toString()});
    }});
    m_settingsArea->addPart({.load = [this](Database &db) { m_overlays->load(db); }});
    m_settingsArea->addPart({.load = [this](Database &db) { m_videoLayouts->load(db); }});
    m_settingsArea->addPart({.load = [this](Database &db) { m_sceneState->load(db); }});
    m_settingsArea->addPart({.load = [this](Database &db) { m_transitions->load(db); },
                             .settings = [this](QList<QPair<QString, QVariant>> *values) {
                                 m_transitions->appendSettingsValues(values);
                             }});
    m_settingsArea->addPart(
        {.load =
             [this](Database &db) {
                 m_soundDesk->loadChannelGains(
                     byCaptureIds(objectOf(db.setting(QStringLiteral("audio/channels"))), captureIdsOf(db)));
             },
         .settings =
             [this](QList<QPair<QString, QVariant>> *values) {
                 values->append(
                     {QStringLiteral("audio/channels"), compact(byPublicIds(m_soundDesk->channelGainsJson()))});
             }});
    // The window state: splitters, sections, each scene's effects, the screens and the graphics.
    m_settingsArea->addPart({.state = [this](QList<QPair<QString, QVariant>> *values) {
        for (QSplitter *s : std::as_const(m_splitters))
            values->append(
                {QStringLiteral("layout/") + s->objectName(), QString::fromLatin1(s->saveState().toBase64())});
        values->append({QStringLiteral("layout/current"), compact(m_workspace->workspaceJson())});
    }});
    m_settingsArea->addPart({.state = [this](QList<QPair<QString, QVariant>> *values) {
        for (const Scene &scene : m_sceneState->scenes())
            values->append({QStringLiteral("effects/%1").arg(scene.id), compact(scene.effects.toJson())});
    }});
    m_settingsArea->addPart(
        {.state = [this](QList<QPair<QString, QVariant>> *values) { *values += m_workspace->screenStateValues(); }});
    m_settingsArea->addPart(
        {.state = [this](QList<QPair<QString, QVariant>> *values) { m_graphics->appendStateValues(values); }});
}

void MainWindow::restoreLayout()
{
    Database &db = *m_database;
    auto stateOf = [&db](const QString &name) {
        return QByteArray::fromBase64(db.setting(QStringLiteral("layout/") + name, QString()).toString().toLatin1());
    };
    if (stateOf(QStringLiteral("bottom4")).isEmpty()) {
        QTimer::singleShot(kStandardLayoutMs, m_workspace, &WorkspaceArea::applyStandardLayout);
    } else {
        // The sizes settle once the window is shown; restore these again then.
        QList<QPair<QSplitter *, QByteArray>> again;
        for (const char *name : {"bottom4", "work1", "monitors5", "sections5"})
            if (QSplitter *s = splitter(QString::fromLatin1(name)))
                again.append({s, stateOf(s->objectName())});
        QTimer::singleShot(kStandardLayoutMs, this, [again] {
            for (const auto &a : again)
                if (!a.second.isEmpty())
                    a.first->restoreState(a.second);
        });
    }
    for (QSplitter *s : std::as_const(m_splitters)) {
        const QByteArray state = stateOf(s->objectName());
        if (!state.isEmpty())
            s->restoreState(state);
    }
    const QJsonArray hidden =
        objectOf(db.setting(QStringLiteral("layout/current"))).value(QLatin1String("hidden")).toArray();
    for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer})
        section->setHidden(hidden.contains(section->objectName()));
    // Scene rows kept off: the rundown rises into their place, as when they are switched off.
    if (m_sceneKeys->sceneRowsPage() == 1)
        m_sceneKeys->showSceneRows(true);
}

void MainWindow::restoreWorkspaceWindows()
{
    if (CustomPanels *panels = m_macros->customPanels())
        panels->restore();
    m_workspace->restoreWindows();
}
