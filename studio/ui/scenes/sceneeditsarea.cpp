/*
 * Applies edits to the selected scene's layers, sound tracks and places, and deletes scenes,
 * keeping the scene list, the database, the engine and the panels in step. Deleting, reordering
 * and sound choices go to the database first, then the scenes are reloaded and the panels filled
 * again. Property edits and monitor drags change the scene list in place and reach the engine at
 * once, while the database follows at the end of the burst or drag. wire must run before the other
 * methods, because they use the widgets it stores. The monitors address layers and the places
 * inside multi-scene layers by one running index, which refreshMonitorItems lays out and
 * m_subItems decodes.
 */
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow_p.h"

#include "common/logevent.h"
#include "common/look.h"
#include "studio/app/database.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/virtualset.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/scenes/sourceseditstore.h"
#include "studio/ui/widgets/previewwidget.h"
#include "studio/ui/widgets/soundtracks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace mainwindow;

namespace {

// A look colour's name, or the dark look's before a look is applied.
QString look(const QColor &color, const char *dark)
{
    // An invalid QColor still returns a name, that of black, so validity has to be tested before
    // the name is used.
    return color.isValid() ? color.name() : QString::fromLatin1(dark);
}

} // namespace

SceneEditsArea::SceneEditsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    // The store gets a lookup by id instead of a copy, so it reads a layer as it stands in the
    // scene list at that moment. The search covers all scenes, so an edited layer is still found
    // after another scene is selected; a deleted one gives nullptr.
    m_sourceEdits = new SourcesEditStore(
        m_services.database,
        [this](qint64 id) -> const Source * {
            for (const Scene &scene : m_services.sceneState->scenes())
                for (const Source &s : scene.sources)
                    if (s.id == id)
                        return &s;
            return nullptr;
        },
        this);
}

void SceneEditsArea::wire(Widgets widgets)
{
    // Call this once: the connections are not marked unique, so a second call would make each slot
    // run twice per signal.
    m_widgets = widgets;
    SourcesWindow *sources = m_widgets.sourcesWindow;
    connect(sources, &SourcesWindow::sourceChanged, this, &SceneEditsArea::replaceSelectedSource);
    connect(sources, &SourcesWindow::deleteRequested, this, &SceneEditsArea::onSourceDeleteRequested);
    connect(sources, &SourcesWindow::sceneAudioChosen, this, &SceneEditsArea::onSceneAudioChosen);
    connect(sources, &SourcesWindow::weatherSettingsRequested, this, &SceneEditsArea::openLayerSettings);
    // A layer dragged to another place in the sources window's list.
    connect(sources, &SourcesWindow::moveRequested, this, &SceneEditsArea::moveSource);
    // Both monitors get the same items from refreshMonitorItems, so an index means the same layer
    // or place in either and they can share the slots.
    for (PreviewWidget *monitor : {m_widgets.previewMonitor, sources->monitor()}) {
        connect(monitor, &PreviewWidget::itemMoved, this, &SceneEditsArea::onPreviewItemMoved);
        connect(monitor, &PreviewWidget::itemSelected, this, &SceneEditsArea::onMonitorItemSelected);
    }
}

void SceneEditsArea::flushEdits()
{
    // Stores the layer edits that replaceSelectedSource has already shown on the engine but left
    // waiting for the database.
    m_sourceEdits->flush();
}

void SceneEditsArea::onSourceDeleteRequested(int index)
{
    const Scene *scene = m_services.sceneState->selectedScene();
    if (!scene || index < 0 || index >= scene->sources.size())
        return;
    // The id is read before the reload, and scene is not used after it. Passing -1 below leaves no
    // layer selected, as the old index now belongs to another layer or none.
    m_services.database->deleteSource(scene->sources[index].id);
    m_services.sceneState->reloadScenes();
    refreshScenePanels(-1);
}

void SceneEditsArea::moveSource(int index, int delta)
{
    const Scene *scene = m_services.sceneState->selectedScene();
    if (!scene || index < 0 || index >= scene->sources.size())
        return;
    // A move past either end stops there: with 4 layers, index 1 and delta 5 give 3. If the layer
    // is already at that end, nothing is written or reloaded.
    const int to = std::clamp(index + delta, 0, int(scene->sources.size()) - 1);
    if (to == index)
        return;
    // A copy, because the scene list is const here and the size is needed again after the reload.
    // In the example above the list row is 4 - 1 - 3 = 0, the top.
    QList<Source> order = scene->sources;
    order.move(index, to);
    m_services.database->setSourceOrder(order);
    m_services.sceneState->reloadScenes();
    refreshScenePanels(int(order.size()) - 1 - to); // its list row, topmost first: the moved layer stays selected
}

// Puts a sound on one of the scene's tracks, replaces the one there, or clears the track when path
// is empty. Clearing a track that is already empty changes no source, but the log line, the reload
// and the page change still follow.
void SceneEditsArea::onSceneAudioChosen(int track, int kind, const QString &path, const QString &name)
{
    const Scene *scene = m_services.sceneState->selectedScene();
    if (!scene)
        return;
    Database *database = m_services.database;
    // Maps each track to the index of the source that plays on it. A negative value means the
    // track has none, and a track outside the list is treated the same way.
    const QList<int> trackSlots = soundTrackSlots(scene->sources, kSceneSoundTracks);
    const int on = (track >= 0 && track < trackSlots.size()) ? trackSlots[track] : -1;
    // The stored mark counts from 0 and the log from 1: track 2 is saved as "track:2" and logged
    // as sound track 3.
    const QString trackText = QStringLiteral("track:%1").arg(track);
    if (!path.isEmpty() && on < 0) {
        Source s;
        s.kind = kind;
        s.path = path;
        s.name = name;
        s.visible = true;
        s.rect = QRectF(0, 0, 1, 1);
        s.text = trackText;
        database->addSource(scene->id, s);
    } else if (!path.isEmpty()) {
        // Starts from the existing source, so its id and the fields not set here survive, and
        // updateSource changes that source instead of adding a second one.
        Source s = scene->sources[on];
        s.kind = kind;
        s.path = path;
        s.name = name;
        s.visible = true;
        s.text = trackText;
        database->updateSource(s);
    } else if (on >= 0) {
        database->deleteSource(scene->sources[on].id);
    }
    logEvent(LogLevel::Info, QStringLiteral("audio"),
             QStringLiteral("Scene %1: sound track %2 %3")
                 .arg(scene->name)
                 .arg(track + 1)
                 .arg(path.isEmpty() ? QStringLiteral("cleared") : name));
    m_services.sceneState->reloadScenes();
    refreshScenePanels(-1);
    m_widgets.sourcesWindow->showPage(6);
}

void SceneEditsArea::replaceSelectedSource(int index, const Source &source)
{
    SceneStateArea *state = m_services.sceneState;
    // Works on the current row and not on selectedScene(), because the layer has to be changed
    // through editScenes(), which is indexed by row. Both indexes are checked first.
    const int row = m_widgets.rundown->currentRow();
    if (row < 0 || row >= state->scenes().size() || index < 0 || index >= state->scenes()[row].sources.size())
        return;
    Source copy = source;
    // An image's path is replaced by the one importMedia returns, so the scene list, the engine
    // and the database all work with that path.
    if (isKind(copy, SourceKind::Image) && !copy.path.isEmpty())
        copy.path = m_services.database->importMedia(copy.path);
    // The layer must be in the scene list before edited() is told its id, since the store looks
    // the layer up there.
    state->editScenes()[row].sources[index] = copy;
    // The engine gets each step now; the database the burst's end.
    m_sourceEdits->edited(copy.id);
    state->syncEngineScenes();
}

// Fills the effects dialog, the sources window and the monitors from the selected scene. sourceRow
// counts the layer list from the top, while sources are stored the other way round; -1 selects no
// layer.
void SceneEditsArea::refreshScenePanels(int sourceRow)
{
    const Scene *scene = m_services.sceneState->selectedScene();
    if (!scene) {
        m_widgets.sourcesWindow->setScene(QString(), {}, -1);
        return;
    }
    m_widgets.effectsDialog->setScene(scene->name, scene->effects);
    // With 4 layers, list row 0 is source 3 and list row 3 is source 0.
    const int row = sourceRow >= 0 ? int(scene->sources.size()) - sourceRow - 1 : -1;
    m_widgets.sourcesWindow->setScene(scene->name, scene->sources, row);
    // The selection is dropped before the items are replaced, because its index could stand for a
    // different layer or place in the new list.
    m_widgets.previewMonitor->setSelected(-1);
    refreshMonitorItems();
}

// Builds the rectangles the monitors show and can drag. Items 0 to n - 1 are the scene's n layers
// in order, followed by the places inside multi-scene layers; m_subItems[k] holds the layer and
// place of item n + k. onMonitorItemSelected and onPreviewItemMoved rely on this layout, so change
// the three together.
void SceneEditsArea::refreshMonitorItems()
{
    m_subItems.clear();
    QList<QRectF> items;
    QList<QRectF> sub;
    if (const Scene *scene = m_services.sceneState->selectedScene()) {
        // A hidden layer adds an empty rectangle instead of being skipped, so that item index and
        // source index stay equal.
        for (const Source &s : scene->sources)
            items.append(s.visible ? s.rect : QRectF());
        const int h = m_host.videoHeight();
        // The picture's width over its height: 1080 lines give 1920 / 1080, about 1.78. The max
        // keeps a height of 0 from dividing by zero.
        const double d = double(h * 16 / 9) / std::max(h, 1);
        for (int i = 0; i < scene->sources.size(); ++i) {
            const Source &s = scene->sources[i];
            if (!isKind(s, SourceKind::SceneInScene) || !s.visible || !s.path.contains(QLatin1Char(',')))
                continue;
            const QRectF r = s.rect;
            // The second argument is the layer's own shape on screen: half the width at full
            // height gives 0.5 * 1.78 / 1, about 0.89.
            const QList<ScenePlace> places = parsePlaces(s.path, r.width() * d / std::max(r.height(), 0.000001), d);
            for (int j = 0; j < places.size(); ++j) {
                const QRectF p = places[j].rect;
                // Places are stored as fractions of their layer and are turned into fractions of
                // the picture here. In a layer at x 0.2 with width 0.4, a place at x 0.5 lands at
                // 0.2 + 0.5 * 0.4 = 0.4.
                sub.append(QRectF(r.x() + p.x() * r.width(), r.y() + p.y() * r.height(), p.width() * r.width(),
                                  p.height() * r.height()));
                m_subItems.append({i, j});
            }
        }
    }
    // The monitors are told where the places begin, or -1 when there are none.
    const int first = sub.isEmpty() ? -1 : int(items.size());
    items += sub;
    m_widgets.previewMonitor->setItems(items, first);
    m_widgets.sourcesWindow->monitor()->setItems(items, first);
    // Overlays do not belong to the selected scene, so the Program monitor gets them even when no
    // scene is selected.
    QList<QRectF> overlays;
    for (const Source &s : m_host.overlaySources())
        overlays.append(s.visible ? s.rect : QRectF());
    m_widgets.programMonitor->setItems(overlays, -1);
}

void SceneEditsArea::onMonitorItemSelected(int index)
{
    const Scene *scene = m_services.sceneState->selectedScene();
    if (!scene || index < 0)
        return;
    // Items after the scene's own sources are the places of multi-scene
    // sources: they select the layer they belong to.
    const int own = int(scene->sources.size());
    int layer = index;
    // With 3 layers, item 4 is m_subItems[1]. An index beyond that table is ignored.
    if (index >= own) {
        if (index - own >= m_subItems.size())
            return;
        layer = m_subItems[index - own].first;
    }
    m_widgets.sourcesWindow->selectLayer(layer);
    // The monitors mark the item itself, which may be a place, while the layer list marks the
    // layer around it. Setting both keeps them alike, whichever was clicked.
    m_widgets.previewMonitor->setSelected(index);
    m_widgets.sourcesWindow->monitor()->setSelected(index);
}

// Handles a drag of a layer or of a place inside one. Each step changes the scene list and goes to
// the engine; the database write and the full engine sync wait until finished is true.
void SceneEditsArea::onPreviewItemMoved(int index, const QRectF &rect, bool finished)
{
    SceneStateArea *state = m_services.sceneState;
    const int row = m_widgets.rundown->currentRow();
    if (row < 0 || row >= state->scenes().size() || index < 0)
        return;
    Scene &scene = state->editScenes()[row];
    const int count = int(scene.sources.size());
    if (index < count) {
        scene.sources[index].rect = rect;
        m_widgets.sourcesWindow->setSourceRect(index, rect);
        state->handToEngineDuringDrag(scene);
        if (finished) {
            m_services.database->updateSource(scene.sources[index]);
            state->syncEngineScenes();
        }
        return;
    }
    if (index - count >= m_subItems.size())
        return;
    const auto [i, j] = m_subItems[index - count];
    if (i >= count)
        return;
    Source &source = scene.sources[i];
    const int h = m_host.videoHeight();
    const double d = double(h * 16 / 9) / std::max(h, 1);
    const QRectF sr = source.rect;
    // Uses the same shape arguments as refreshMonitorItems, so that j picks the place the user
    // sees under the pointer.
    QList<ScenePlace> places = parsePlaces(source.path, sr.width() * d / std::max(sr.height(), 0.000001), d);
    // The path may hold fewer places than when the items were built, and a layer without width or
    // height would make the divisions below fail.
    if (j >= places.size() || sr.width() <= 0 || sr.height() <= 0)
        return;
    // The reverse of the sum in refreshMonitorItems: a place dragged to x 0.4 in a layer at 0.2
    // with width 0.4 is stored as (0.4 - 0.2) / 0.4 = 0.5.
    places[j].rect = QRectF((rect.x() - sr.x()) / sr.width(), (rect.y() - sr.y()) / sr.height(),
                            rect.width() / sr.width(), rect.height() / sr.height());
    places[j].hasRect = true;
    source.path = placesToString(places);
    state->handToEngineDuringDrag(scene);
    if (finished) {
        m_services.database->updateSource(source);
        // source refers into the scene list, so its text is copied before the sync and the copy is
        // used after it.
        const QString text = source.path;
        state->syncEngineScenes();
        m_widgets.sourcesWindow->setPlacesText(i, text);
    }
}

void SceneEditsArea::onWeatherSourceChanged(qint64 sourceId, const QString &path)
{
    SceneStateArea *state = m_services.sceneState;
    // Looks through all scenes, because the changed layer need not be in the selected one. The
    // kind must match as well as the id, and the search ends at the first hit; an unknown id
    // changes nothing.
    for (int row = 0; row < state->scenes().size(); ++row) {
        for (Source &s : state->editScenes()[row].sources) {
            if (s.id != sourceId || !isKind(s, SourceKind::Weather))
                continue;
            s.path = path;
            m_services.database->updateSource(s);
            state->syncEngineScenes();
            // The panels show the current row's scene, so a change in another scene leaves them
            // and the layer selection alone.
            if (row == m_widgets.rundown->currentRow())
                refreshScenePanels(-1);
            return;
        }
    }
}

// Rewinds and plays the scene's visible video and sound files, then brings the scene to Program if
// it is not there yet. The rewind comes first, so the files are already at their start when the
// take begins.
void SceneEditsArea::restartSceneMedia(qint64 sceneId, bool withTransition)
{
    SceneStateArea *state = m_services.sceneState;
    int row = -1;
    for (int i = 0; i < state->scenes().size(); ++i)
        if (state->scenes()[i].id == sceneId)
            row = i; // the last scene with that id
    if (row < 0)
        return;
    CaptureHub *hub = m_services.hub;
    for (const Source &s : state->scenes()[row].sources) {
        if (!s.visible || !(isKind(s, SourceKind::VideoFile) || isKind(s, SourceKind::SoundFile)))
            continue;
        const QString id = sourceCaptureId(s);
        // A file the hub does not report as present is left alone.
        if (hub->videoState(id).present) {
            hub->seekVideo(id, 0);
            hub->playVideo(id);
        }
    }
    if (sceneId == state->programSceneId())
        return;
    // The scene has to be the current row first, because cutToProgram is not told which scene to
    // take. If a fade is asked for but canTake refuses it, the scene stays selected and no take
    // follows.
    m_widgets.rundown->setCurrentRow(row);
    if (withTransition && state->canTake(QStringLiteral("fade")))
        m_services.engine->startTransition(0, 1000, state->scenes()[row], QString(), 0);
    else if (!withTransition)
        state->cutToProgram(); // logs the cut, so the as-run log shows what went to air
}

void SceneEditsArea::openLayerSettings(int index)
{
    const Scene *scene = m_services.sceneState->selectedScene();
    if (!scene || index < 0 || index >= scene->sources.size())
        return;
    const Source &s = scene->sources.at(index);
    if (s.kind == int(SourceKind::VirtualStudio))
        m_host.openVirtualStudioSet(VirtualSet::fromJson(s.path).studio);
    else if (s.kind == int(SourceKind::Studio3D))
        m_host.openStudio3DWindow();
    else
        m_host.openWeatherSettings(s.id);
}

// Deletes the selected scenes, or the current one when fewer than two visible rows are selected.
// It refuses during a take, keeps the scene on air and leaves at least one scene. With ask false
// the question is skipped, but the refusals are still shown.
void SceneEditsArea::deleteScenes(bool ask)
{
    SceneStateArea *state = m_services.sceneState;
    QListWidget *rundown = m_widgets.rundown;
    const Scene *selected = state->selectedScene();
    if (!selected || state->takeRunning())
        return;
    const QList<Scene> &scenes = state->scenes();
    const qint64 programId = state->programSceneId();
    const QString title = tr("Delete scene");
    const QString onAir = tr("This scene is on air. Take another scene first.");
    QList<int> rows;
    // Rows hidden from the rundown stay out even if they are selected, so scenes the user cannot
    // see there are not picked.
    for (const QModelIndex &index : rundown->selectionModel()->selectedIndexes())
        if (index.row() >= 0 && index.row() < scenes.size() && !rundown->isRowHidden(index.row())
            && !rows.contains(index.row()))
            rows.append(index.row());
    // The selection comes in no fixed order; sorting makes the ids follow the rundown.
    std::sort(rows.begin(), rows.end());

    QList<qint64> ids;
    QString question;
    bool single = false;
    if (rows.size() >= 2) {
        bool programAmong = false;
        for (int row : std::as_const(rows)) {
            if (scenes[row].id == programId)
                programAmong = true;
            else
                ids.append(scenes[row].id);
        }
        ids = m_host.studio3DFamily(ids, programId);
        // If the ids would cover the whole list, the last is dropped: 3 ids for 3 scenes leave 2
        // to delete.
        if (ids.size() >= scenes.size())
            ids.removeLast();
        if (ids.isEmpty()) {
            m_host.informScene(title, onAir);
            return;
        }
        question = tr("Delete %n scene(s) and their sources?", nullptr, int(ids.size()));
        if (programAmong)
            question += QLatin1Char('\n') + tr("The scene on air stays.");
    } else {
        single = true;
        if (scenes.size() == 1) {
            m_host.informScene(title, tr("At least one scene is required."));
            return;
        }
        if (selected->id == programId) {
            m_host.informScene(title, onAir);
            return;
        }
        ids = m_host.studio3DFamily({selected->id}, programId);
        if (ids.size() >= scenes.size())
            ids.removeLast();
        // Counts the scenes added to the chosen one: 3 ids ask about the named scene and 2 made
        // from it.
        question = ids.size() < 2 ? tr("Delete \"%1\" and its sources?").arg(selected->name)
                                  : tr("Delete \"%1\" and the %n scene(s) made from it in the 3D studio?", nullptr,
                                       int(ids.size()) - 1)
                                        .arg(selected->name);
    }
    if (ask && !m_host.askSceneQuestion(title, question))
        return;

    // Comes before the loop, so that a save still due does not land after the empty effects
    // written for a deleted scene.
    m_host.saveDueSettings();
    for (qint64 id : std::as_const(ids)) {
        m_services.database->setSetting(QStringLiteral("effects/%1").arg(id), QStringLiteral("{}"));
        m_host.forgetStudio3DLinks(id);
        m_services.database->deleteScene(id);
    }
    if (!single)
        logEvent(LogLevel::Info, QStringLiteral("rundown"),
                 QStringLiteral("%1 scenes deleted together").arg(ids.size()));
    else if (ids.size() > 1)
        logEvent(LogLevel::Info, QStringLiteral("rundown"),
                 QStringLiteral("A 3D studio scene deleted with %1 scenes made from it").arg(ids.size() - 1));
    {
        // The row numbers still belong to the old list. Clearing the current row silently keeps
        // listeners from acting on it, and the block ends before the reload so that the new rows
        // are announced.
        const QSignalBlocker block(rundown);
        rundown->setCurrentRow(-1);
    }
    state->reloadScenes(0);
}

// Shows a modal question and waits for the answer; closing it with Escape counts as Cancel and
// returns false. The window has no system frame, so the title is a label. The object names tie the
// widgets to the style rules and must match them.
bool SceneEditsArea::confirmDelete(QWidget *parent, const QString &title, const QString &question)
{
    QDialog dialog(parent, Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setObjectName(QStringLiteral("deleteQuestion"));
    dialog.setModal(true);
    const QColor red(0xe8, 0x20, 0x2e);
    dialog.setStyleSheet(
        QStringLiteral("QDialog#deleteQuestion { background: %1; border: 1px solid %2; border-top: 3px solid %3; }"
                       "QLabel#deleteTitle { color: %3; }QLabel#deleteText { color: %4; }"
                       "QPushButton { min-width: 110px; min-height: 32px; border-radius: 4px; padding: 0 14px; }"
                       "QPushButton#deleteYes { background: %3; color: white; border: none; font-weight: 600; }"
                       "QPushButton#deleteYes:hover { background: %5; }"
                       "QPushButton#deleteNo { background: %6; color: %4; border: 1px solid %2; }"
                       "QPushButton#deleteNo:hover { border-color: %7; }")
            .arg(QColor(0x0d, 0x0d, 0x0f).name(), look(LookColors::line, "#46464c"), red.name(),
                 look(LookColors::text, "#eeece7"), red.lighter(120).name(), look(LookColors::raised, "#28282c"),
                 look(LookColors::muted, "#929298")));
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(22, 16, 22, 18);
    layout->setSpacing(12);
    auto *titleLabel = new QLabel(title.toUpper(), &dialog);
    titleLabel->setObjectName(QStringLiteral("deleteTitle"));
    titleLabel->setFont(uiFont(12, 700, 1.5));
    auto *text = new QLabel(question, &dialog);
    text->setObjectName(QStringLiteral("deleteText"));
    text->setWordWrap(true);
    text->setFont(uiFont(15, 500));
    text->setMinimumWidth(380);
    auto *no = new QPushButton(QCoreApplication::translate("MainWindow", "Cancel"), &dialog);
    no->setObjectName(QStringLiteral("deleteNo"));
    // Keeps Cancel from becoming the default button when it gets the focus, so Enter goes to
    // Delete.
    no->setAutoDefault(false);
    auto *yes = new QPushButton(QCoreApplication::translate("MainWindow", "Delete"), &dialog);
    yes->setObjectName(QStringLiteral("deleteYes"));
    yes->setDefault(true);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(no);
    row->addWidget(yes);
    layout->addWidget(titleLabel);
    layout->addWidget(text);
    layout->addSpacing(4);
    layout->addLayout(row);
    return dialog.exec() == QDialog::Accepted;
}

QPixmap SceneEditsArea::grabSourcesPage(int page)
{
    return m_widgets.sourcesWindow->grabPage(page);
}

void SceneEditsArea::dragEnter(QDragEnterEvent *event)
{
    // A drop is delivered only after the drag was accepted here, so drop can take the URLs without
    // checking for them again.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void SceneEditsArea::drop(QDropEvent *event)
{
    m_host.addDroppedFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}
