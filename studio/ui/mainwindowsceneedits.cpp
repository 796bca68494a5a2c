/*
 * Carries out changes to scenes and their sources and keeps the database, the scene list in memory
 * and the engine in step. Single edits go to the database first and come back through
 * reloadScenes; drags and replaced sources change the list in memory first, so the engine follows
 * at once and the database later. Scene pointers lead into that list and are not used after a
 * reload. refreshMonitorItems and onPreviewItemMoved share m_subItems, which ties the monitor
 * items after the sources to the places inside them.
 */
#include "studio/ui/mainwindow.h"
#include "studio/ui/overlaysarea.h"
#include "studio/ui/mainwindow_p.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/scenesender.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/effectsdialog.h"
#include "studio/ui/previewwidget.h"
#include "studio/ui/rundownarea.h"
#include "studio/ui/soundtracks.h"
#include "studio/ui/sourceseditstore.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/studio3darea.h"

#include <QJsonDocument>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using namespace mainwindow;

void MainWindow::onSourceDeleteRequested(int index)
{
    const Scene *scene = m_sceneState->selectedScene();
    if (!scene || index < 0 || index >= scene->sources.size())
        return;
    m_database->deleteSource(scene->sources[index].id);
    m_sceneState->reloadScenes();
    refreshScenePanels(-1);
}

// Moves a source in the scene's layer order, stopping at either end. With four sources, index 1
// and delta 1 give position 2, which is list row 4 - 1 - 2 = 1. A move that would change nothing
// returns before the database is touched.
void MainWindow::moveSource(int index, int delta)
{
    const Scene *scene = m_sceneState->selectedScene();
    if (!scene || index < 0 || index >= scene->sources.size())
        return;
    const int to = std::clamp(index + delta, 0, int(scene->sources.size()) - 1);
    if (to == index)
        return;
    QList<Source> order = scene->sources;
    order.move(index, to);
    m_database->setSourceOrder(order);
    m_sceneState->reloadScenes();
    refreshScenePanels(int(order.size()) - 1 - to); // its list row, topmost first: the moved layer stays selected
}

// Sets, replaces or clears the sound of one track. An empty path clears it; otherwise the source
// already on the track is updated, or a new one is added if there is none.
void MainWindow::onSceneAudioChosen(int track, int kind, const QString &path, const QString &name)
{
    const Scene *scene = m_sceneState->selectedScene();
    if (!scene)
        return;
    const QList<int> trackSlots = soundTrackSlots(scene->sources, kSceneSoundTracks);
    // The position of the track's source within the scene, or -1 when the track is out of range or
    // has no sound.
    const int on = (track >= 0 && track < trackSlots.size()) ? trackSlots[track] : -1;
    const QString trackText = QStringLiteral("track:%1").arg(track);
    if (!path.isEmpty() && on < 0) {
        Source s;
        s.kind = kind;
        s.path = path;
        s.name = name;
        s.visible = true;
        s.rect = QRectF(0, 0, 1, 1);
        s.text = trackText;
        m_database->addSource(scene->id, s);
    } else if (!path.isEmpty()) {
        // Working on a copy of the existing source keeps its id and the fields not set here, so
        // the same entry is updated.
        Source s = scene->sources[on];
        s.kind = kind;
        s.path = path;
        s.name = name;
        s.visible = true;
        s.text = trackText;
        m_database->updateSource(s);
    } else if (on >= 0) {
        m_database->deleteSource(scene->sources[on].id);
    }
    // Logged before the reload, while the scene pointer is still good. Tracks count from 0 in the
    // code and from 1 in the log.
    logEvent(LogLevel::Info, QStringLiteral("audio"),
             QStringLiteral("Scene %1: sound track %2 %3")
                 .arg(scene->name)
                 .arg(track + 1)
                 .arg(path.isEmpty() ? QStringLiteral("cleared") : name));
    m_sceneState->reloadScenes();
    refreshScenePanels(-1);
    m_sourcesWindow->showPage(6);
}

// Makes a text usable as a file name: each character Windows forbids, and each control character,
// becomes an underscore, then spaces at the ends go. " Show 1/2 " gives "Show 1_2". Nothing left
// gives a single underscore, so the result is never empty.
QString safeFileName(const QString &text)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:/\\\\|?*\"\\x00-\\x1f]"));
    QString out = text;
    out.replace(forbidden, QStringLiteral("_"));
    out = out.trimmed();
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// The semicolon keeps the two numbers apart: 0.5 and 0.25 give "0.5;0.25".
QString posText(double x, double y)
{
    return QStringLiteral("%1;%2").arg(x).arg(y);
}

void MainWindow::replaceSelectedSource(int index, const Source &source)
{
    const int row = m_rundown->currentRow();
    if (row < 0 || row >= m_sceneState->scenes().size() || index < 0
        || index >= m_sceneState->scenes()[row].sources.size())
        return;
    Source copy = source;
    // An image is passed through importMedia, and the scene keeps the path that returns, not the
    // one chosen.
    if (isKind(copy, SourceKind::Image) && !copy.path.isEmpty())
        copy.path = m_database->importMedia(copy.path);
    m_sceneState->editScenes()[row].sources[index] = copy;
    // The engine gets each step now; the database the burst's end.
    m_sourceEdits->edited(copy.id);
    m_sceneState->syncEngineScenes();
}

// Gives the monitors the frames that can be dragged. The scene's sources come first, then the
// places inside its scene-in-scene sources; the Program monitor gets the overlays.
void MainWindow::refreshMonitorItems()
{
    m_subItems.clear();
    QList<QRectF> items;
    QList<QRectF> sub;
    if (const Scene *scene = m_sceneState->selectedScene()) {
        // A hidden source still takes its turn with an empty rectangle, so that item numbers stay
        // equal to source indexes.
        for (const Source &s : scene->sources)
            items.append(s.visible ? s.rect : QRectF());
        const int h = m_settingsArea->settings().height;
        // Width over height of a 16:9 picture of this height: 1080 gives 1920 / 1080, about 1.78.
        // The max avoids a division by zero.
        const double d = double(h * 16 / 9) / std::max(h, 1);
        for (int i = 0; i < scene->sources.size(); ++i) {
            const Source &s = scene->sources[i];
            if (!isKind(s, SourceKind::SceneInScene) || !s.visible || !s.path.contains(QLatin1Char(',')))
                continue;
            const QRectF r = s.rect;
            const QList<ScenePlace> places = parsePlaces(s.path, r.width() * d / std::max(r.height(), 0.000001), d);
            for (int j = 0; j < places.size(); ++j) {
                const QRectF p = places[j].rect;
                // Places are stored relative to their source and shown relative to the whole
                // picture. A source at x 0.5 with width 0.5 and a place at x 0.5 with width 0.5
                // give x 0.75 and width 0.25.
                sub.append(QRectF(r.x() + p.x() * r.width(), r.y() + p.y() * r.height(), p.width() * r.width(),
                                  p.height() * r.height()));
                // Appended together with the rectangle, so entry k belongs to item sources.size()
                // + k. onPreviewItemMoved relies on this.
                m_subItems.append({i, j});
            }
        }
    }
    const int first = sub.isEmpty() ? -1 : int(items.size());
    items += sub;
    m_previewMonitor->setItems(items, first);
    m_sourcesWindow->monitor()->setItems(items, first);
    QList<QRectF> overlays;
    for (const Source &s : m_overlays->overlaySources())
        overlays.append(s.visible ? s.rect : QRectF());
    m_programMonitor->setItems(overlays, -1);
}

// Takes each step of a drag on the monitor. An index below the number of sources moves that
// source, a higher one a place inside a source. Every step goes to the engine, but only the
// finished one to the database.
void MainWindow::onPreviewItemMoved(int index, const QRectF &rect, bool finished)
{
    const int row = m_rundown->currentRow();
    if (row < 0 || row >= m_sceneState->scenes().size() || index < 0)
        return;
    Scene &scene = m_sceneState->editScenes()[row];
    const int count = int(scene.sources.size());
    if (index < count) {
        scene.sources[index].rect = rect;
        m_sourcesWindow->setSourceRect(index, rect);
        m_sceneState->handToEngineDuringDrag(scene);
        if (finished) {
            m_database->updateSource(scene.sources[index]);
            m_sceneState->syncEngineScenes();
        }
        return;
    }
    // The items may be older than the scene, so the entry, its source and its place are each
    // checked before use.
    if (index - count >= m_subItems.size())
        return;
    const auto [i, j] = m_subItems[index - count];
    if (i >= count)
        return;
    Source &source = scene.sources[i];
    const int h = m_settingsArea->settings().height;
    const double d = double(h * 16 / 9) / std::max(h, 1);
    const QRectF sr = source.rect;
    QList<ScenePlace> places = parsePlaces(source.path, sr.width() * d / std::max(sr.height(), 0.000001), d);
    if (j >= places.size() || sr.width() <= 0 || sr.height() <= 0)
        return;
    // Turns the picture's coordinates back into the source's own, the reverse of
    // refreshMonitorItems: x 0.75 in a source at 0.5 with width 0.5 gives 0.5. A source without
    // width or height was turned away above, as it would divide by zero.
    places[j].rect = QRectF((rect.x() - sr.x()) / sr.width(), (rect.y() - sr.y()) / sr.height(),
                            rect.width() / sr.width(), rect.height() / sr.height());
    places[j].hasRect = true;
    source.path = placesToString(places);
    m_sceneState->handToEngineDuringDrag(scene);
    if (finished) {
        m_database->updateSource(source);
        const QString text = source.path;
        m_sceneState->syncEngineScenes();
        m_sourcesWindow->setPlacesText(i, text);
    }
}

// Looks through all scenes for the source's id, as it need not be in the selected one. The first
// weather source with the id ends the search, and the panels are refreshed only if its scene is
// the one shown.
void MainWindow::onWeatherSourceChanged(qint64 sourceId, const QString &path)
{
    for (int row = 0; row < m_sceneState->scenes().size(); ++row) {
        for (Source &s : m_sceneState->editScenes()[row].sources) {
            if (s.id != sourceId || !isKind(s, SourceKind::Weather))
                continue;
            s.path = path;
            m_database->updateSource(s);
            m_sceneState->syncEngineScenes();
            if (row == m_rundown->currentRow())
                refreshScenePanels(-1);
            return;
        }
    }
}

// Starts a scene's visible video and sound files from the beginning, then puts the scene on air
// unless it is there already. An unknown id does nothing.
void MainWindow::restartSceneMedia(qint64 sceneId, bool withTransition)
{
    int row = -1;
    for (int i = 0; i < m_sceneState->scenes().size(); ++i)
        if (m_sceneState->scenes()[i].id == sceneId)
            row = i; // the last scene with that id
    if (row < 0)
        return;
    for (const Source &s : m_sceneState->scenes()[row].sources) {
        if (!s.visible || !(isKind(s, SourceKind::VideoFile) || isKind(s, SourceKind::SoundFile)))
            continue;
        const QString id = sourceCaptureId(s);
        // Only media the capture hub reports as present are rewound and played.
        if (m_hub->videoState(id).present) {
            m_hub->seekVideo(id, 0);
            m_hub->playVideo(id);
        }
    }
    if (sceneId == m_sceneState->programSceneId())
        return;
    m_rundown->setCurrentRow(row);
    // If a transition was asked for but cannot be taken now, neither branch runs: the scene waits
    // in Preview and no cut replaces the fade.
    if (withTransition && m_sceneState->canTake(QStringLiteral("fade")))
        m_engine->startTransition(0, 1000, m_sceneState->scenes()[row], QString(), 0);
    else if (!withTransition)
        m_sceneState->cutToProgram(); // logs the cut, so the as-run log shows what went to air
}

// Deletes the selected scenes, with or without a question. The scene on air is kept, at least one
// scene remains, and nothing is deleted while a take is running.
void MainWindow::deleteScenes(bool ask)
{
    const Scene *selected = m_sceneState->selectedScene();
    if (!selected || m_sceneState->takeRunning())
        return;
    const QString title = tr("Delete scene");
    const QString onAir = tr("This scene is on air. Take another scene first.");
    QList<int> rows;
    // Rows hidden in the list are skipped even if selected, so no scene goes that the user cannot
    // see. Sorting puts the ids in list order.
    for (const QModelIndex &index : m_rundown->selectionModel()->selectedIndexes())
        if (index.row() >= 0 && index.row() < m_sceneState->scenes().size() && !m_rundown->isRowHidden(index.row())
            && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());

    QList<qint64> ids;
    QString question;
    bool single = false;
    if (rows.size() >= 2) {
        bool programAmong = false;
        for (int row : std::as_const(rows)) {
            if (m_sceneState->scenes()[row].id == m_sceneState->programSceneId())
                programAmong = true;
            else
                ids.append(m_sceneState->scenes()[row].id);
        }
        // The 3D studio may widen the selection to related scenes, so the number is checked again
        // afterwards. If all scenes would go, the last id is dropped: three of three becomes two.
        ids = m_studio3DArea->studio3DFamily(ids, m_sceneState->programSceneId());
        if (ids.size() >= m_sceneState->scenes().size())
            ids.removeLast();
        if (ids.isEmpty()) {
            m_rundownArea->informScene(title, onAir);
            return;
        }
        question = tr("Delete %1 scenes and their sources?").arg(ids.size());
        if (programAmong)
            question += QLatin1Char('\n') + tr("The scene on air stays.");
    } else {
        single = true;
        if (m_sceneState->scenes().size() == 1) {
            m_rundownArea->informScene(title, tr("At least one scene is required."));
            return;
        }
        if (selected->id == m_sceneState->programSceneId()) {
            m_rundownArea->informScene(title, onAir);
            return;
        }
        ids = m_studio3DArea->studio3DFamily({selected->id}, m_sceneState->programSceneId());
        if (ids.size() >= m_sceneState->scenes().size())
            ids.removeLast();
        // The count leaves out the scene itself: four ids read as the scene and the 3 scenes made
        // from it.
        question = ids.size() < 2 ? tr("Delete \"%1\" and its sources?").arg(selected->name)
                                  : tr("Delete \"%1\" and the %2 scenes made from it in the 3D studio?")
                                        .arg(selected->name)
                                        .arg(ids.size() - 1);
    }
    if (ask && !m_rundownArea->askSceneQuestion(title, question))
        return;

    // A save still waiting is done now, so that it does not run after the scenes are gone.
    if (m_settingsArea->savePending()) {
        m_settingsArea->cancelDelayedSave();
        m_settingsArea->saveState();
    }
    for (qint64 id : std::as_const(ids)) {
        m_database->setSetting(QStringLiteral("effects/%1").arg(id), QStringLiteral("{}"));
        m_studio3DArea->forgetStudio3DLinks(id);
        m_database->deleteScene(id);
    }
    if (!single)
        logEvent(LogLevel::Info, QStringLiteral("rundown"), QStringLiteral("%1 scenes deleted together").arg(ids.size()));
    else if (ids.size() > 1)
        logEvent(LogLevel::Info, QStringLiteral("rundown"),
                 QStringLiteral("A 3D studio scene deleted with %1 scenes made from it").arg(ids.size() - 1));
    {
        // The scene list still holds the deleted scenes at this point. Blocking the signals keeps
        // the row change from refreshing the panels and the engine with them before reloadScenes
        // has read the new list.
        const QSignalBlocker block(m_rundown);
        m_rundown->setCurrentRow(-1);
    }
    m_sceneState->reloadScenes(0);
}
