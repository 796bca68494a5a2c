// The scene bank's thumbnails, their recording marks, the rundown's tiles
// and its filter tabs.
#include "studio/ui/rundownarea.h"
#include "studio/ui/clocktext.h"

#include "studio/app/database.h"
#include "studio/engine/liveengine.h"
#include "studio/model/scene.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/meetingstreamwindow.h"
#include "studio/ui/rundowndelegate.h"
#include "studio/ui/scenethumbnail.h"
#include "studio/ui/thumbnailstrip.h"

#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

namespace {

// The least time between two stored pictures of the same scene.
constexpr int kTileIntervalMs = 1000;
constexpr QSize kTileSize{192, 108};
constexpr int kRecordingClockMs = 1000;
// The tab count; the tips, names and counts lists below each need this many entries.
constexpr int kRundownPages = 6;

} // namespace

RundownArea::RundownArea(Services services, Host host, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_host(std::move(host))
{
}

// Creates the strip without a parent and returns it for the caller to place. Each thumbnail
// captures its row number, not a scene id, so a click acts on whatever scene is in that row at the
// time. count must not exceed the engine's number of thumbnailBusy flags, because the painted
// handler indexes them by row.
ThumbnailStrip *RundownArea::buildSceneBank(int count)
{
    m_bank = new ThumbnailStrip;
    m_bank->setObjectName(QStringLiteral("bank"));
    for (int i = 0; i < count; ++i) {
        auto *thumbnail = new SceneThumbnail(i + 1);
        thumbnail->setToolTip(tr("Click: into Preview. CUT: straight on air. REC: this scene alone into a file of its own"));
        m_sceneThumbnails.append(thumbnail);
        m_bank->addThumbnail(thumbnail);
        connect(thumbnail, &SceneThumbnail::clicked, this, [this, i] { m_host.previewRow(i); });
        connect(thumbnail, &SceneThumbnail::cutClicked, this, [this, i] { m_host.cutToRow(i); });
        // REC starts the scene's own file; a second press stops and saves it.
        connect(thumbnail, &SceneThumbnail::recordClicked, this, [this, i] {
            m_host.startSceneRecording(i);
            // Updates the button at once instead of at the next one-second tick.
            refreshRecordingClocks();
        });
        // The busy flag is cleared only after the picture has been painted, with an atomic
        // exchange.
        connect(thumbnail, &SceneThumbnail::painted, this,
                [this, i] { m_services.engine->thumbnailBusy[size_t(i)].exchange(false); });
    }
    m_bank->setVisibleCount(count);
    // The REC buttons' elapsed times move on while a scene records by itself.
    auto *clocks = new QTimer(m_bank);
    clocks->setInterval(kRecordingClockMs);
    connect(clocks, &QTimer::timeout, this, [this] {
        // The second condition allows one more refresh after the last recording ends, which drops
        // its start time and resets its button.
        if (m_host.anySceneRecording() || !m_sceneRecordingStart.isEmpty())
            refreshRecordingClocks();
    });
    clocks->start();
    connect(m_services.engine, &LiveEngine::thumbnailReady, this, [this](int index, const QImage &frame) {
        // The row is checked against the thumbnails first and the scenes after, since there can be
        // more thumbnails than scenes.
        if (index < 0 || index >= m_sceneThumbnails.size())
            return;
        m_sceneThumbnails[index]->setPicture(frame);
        if (index < m_host.scenes().size())
            updateSceneTile(m_host.scenes()[index].id, frame);
    });
    // Program and Preview frames feed the same tiles as the thumbnails; whichever arrives first
    // after the interval is the one stored.
    connect(m_services.engine, &LiveEngine::programFrameReady, this,
            [this](const QImage &frame) { updateSceneTile(m_host.programSceneId(), frame); });
    connect(m_services.engine, &LiveEngine::previewFrameReady, this, [this](const QImage &frame) {
        if (const Scene *preview = m_host.selectedScene())
            updateSceneTile(preview->id, frame);
    });
    return m_bank;
}

// Needs buildSceneBank() to have run. A row number that matches no scene, such as -1, simply
// leaves that tally unlit, and thumbnails beyond the last scene are cleared.
void RundownArea::showSceneTallies(int programRow, int previewRow)
{
    const QList<Scene> &scenes = m_host.scenes();
    m_bank->setVisibleCount(int(scenes.size()));
    for (int i = 0; i < m_sceneThumbnails.size(); ++i) {
        if (i < scenes.size())
            m_sceneThumbnails[i]->setScene(scenes[i].name, i == programRow, i == previewRow);
        else
            m_sceneThumbnails[i]->clear();
    }
    refreshRecordingClocks();
}

// Keeps a small, recent picture for each scene and hands it to the rundown. Frames arrive far more
// often than tiles need them, so the interval is checked before the costly scaling.
void RundownArea::updateSceneTile(qint64 sceneId, const QImage &picture)
{
    if (sceneId == 0 || picture.isNull())
        return;
    const qint64 now = m_services.context->clock().steadyMillis();
    const auto it = m_sceneTiles.constFind(sceneId);
    // With a tile stored at 5000 ms, a frame at 5900 is dropped and one at 6000 is taken. The
    // steady clock keeps this independent of changes to the wall clock.
    if (it != m_sceneTiles.constEnd() && now - it->atMs < kTileIntervalMs)
        return;
    SceneTile tile;
    tile.atMs = now;
    // The picture is stretched to fill 192x108 exactly, so one of another shape than 16:9 is
    // distorted.
    tile.picture = QPixmap::fromImage(picture.scaled(kTileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_sceneTiles.insert(sceneId, tile);
    // Gets the full-size picture, but at the same limited rate as the tile.
    m_host.showCameraPicture(sceneId, picture);
    if (!m_rundown)
        return;
    // Rundown row i stands for scene i. Both limits are checked because the list and the scenes
    // may differ in length for a while.
    for (int i = 0; i < m_rundown->count() && i < m_host.scenes().size(); ++i)
        if (m_host.scenes()[i].id == sceneId)
            m_rundown->item(i)->setData(RundownDelegate::kPictureRole, tile.picture);
}

QPixmap RundownArea::sceneTile(qint64 sceneId) const
{
    // A scene without a tile yet gives a null pixmap, and asking for it adds no entry.
    return m_sceneTiles.value(sceneId).picture;
}

// Times are kept by scene id, so moving a scene to another row does not restart its clock. A
// recording counts from the first refresh that sees it running: first seen at 10000 ms, it shows
// 65 seconds at 75000.
void RundownArea::refreshRecordingClocks()
{
    const qint64 now = m_services.context->clock().steadyMillis();
    // Finished recordings are dropped first, so that a new recording of the same scene starts
    // again from zero. erase() returns the next entry, which keeps the loop valid.
    for (auto it = m_sceneRecordingStart.begin(); it != m_sceneRecordingStart.end();)
        it = m_host.sceneRecording(it.key()) ? std::next(it) : m_sceneRecordingStart.erase(it);
    for (int i = 0; i < m_sceneThumbnails.size(); ++i) {
        const qint64 id = i < m_host.scenes().size() ? m_host.scenes()[i].id : 0;
        if (id && m_host.sceneRecording(id)) {
            if (!m_sceneRecordingStart.contains(id))
                m_sceneRecordingStart.insert(id, now);
            const qint64 start = m_sceneRecordingStart.value(id);
            m_sceneThumbnails[i]->setRecording(true, elapsedClockText(now - start));
        } else {
            m_sceneThumbnails[i]->setRecording(false, QString());
        }
    }
}

QTabBar *RundownArea::buildRundownPages(QWidget *card)
{
    m_rundownPages = new QTabBar(card);
    m_rundownPages->setObjectName(QStringLiteral("rundownPages"));
    m_rundownPages->setDrawBase(false);
    m_rundownPages->setExpanding(true);
    m_rundownPages->setUsesScrollButtons(false);
    m_rundownPages->setElideMode(Qt::ElideRight);
    const QStringList tips{tr("Every scene of the rundown"),
                           tr("Scenes made with New"),
                           tr("Weather forecast scenes"),
                           tr("Virtual studio scenes"),
                           tr("Zoom meeting scenes"),
                           tr("Only the scenes of the 3D studio: the studio and its cameras")};
    for (int i = 0; i < kRundownPages; ++i) {
        m_rundownPages->addTab(QString());
        m_rundownPages->setTabToolTip(i, tips[i]);
    }
    // A stored page outside the tabs is pulled in: 9 becomes 5, and -1 becomes 0.
    m_rundownPages->setCurrentIndex(
        std::clamp(m_services.database->setting(QStringLiteral("layout/rundownPage"), 0).toInt(), 0, kRundownPages - 1));
    // Connected last on purpose: adding the first tab already makes it current, and an earlier
    // connection would save 0 over the stored page before it is read.
    connect(m_rundownPages, &QTabBar::currentChanged, this, [this](int index) {
        m_services.database->setSetting(QStringLiteral("layout/rundownPage"), index);
        filterRundown();
    });
    return m_rundownPages;
}

// Puts a scene into exactly one category, and the first match wins: a scene with both a weather
// source and a Zoom window counts as weather. The results are used as tab numbers by
// filterRundown(), so the category constants must follow the order of the tabs.
int RundownArea::sceneCategory(const Scene &scene) const
{
    // Finds the first source of a kind, or null; later sources of that kind are not looked at.
    auto first = [&scene](SourceKind kind) -> const Source * {
        for (const Source &s : scene.sources)
            if (s.kind == int(kind))
                return &s;
        return nullptr;
    };
    if (const Source *weather = first(SourceKind::Weather); weather && weather->id != 0)
        return kCategoryWeather;
    if (const Source *studio = first(SourceKind::VirtualStudio)) {
        // Text that is not valid JSON gives an empty object, so the scene falls through to the
        // checks below.
        const QJsonObject set = QJsonDocument::fromJson(studio->path.toUtf8()).object();
        if (!set.value(QLatin1String("studio")).toString().isEmpty())
            return kCategoryVirtualStudio;
    }
    // A 3D source alone is not enough; the scene must also be marked in the settings under its id.
    if (first(SourceKind::Studio3D)
        && m_services.database->setting(QStringLiteral("studio3d/made/%1").arg(scene.id), false).toBool())
        return kCategory3D;
    for (const Source &s : scene.sources) {
        if (s.kind == int(SourceKind::ProgramWindow) && s.path.contains(QLatin1String("zoom"), Qt::CaseInsensitive))
            return kCategoryVideoCall;
        if (s.kind == int(SourceKind::Network) && isMeetingStreamAddress(s.path))
            return kCategoryVideoCall;
    }
    return kCategoryScenes;
}

// Sorts all scenes anew, then updates the tab labels and hides the rows that do not belong to the
// current page. Once the tabs exist, m_rundown must be set before this runs.
void RundownArea::filterRundown()
{
    if (!m_rundownPages)
        return;
    const QStringList names{tr("All"), tr("Scenes"), tr("Weather"), tr("Studio"), tr("Zoom"), tr("3D")};
    QList<int> counts(kRundownPages, 0);
    QList<int> categories;
    counts[0] = int(m_host.scenes().size());
    for (const Scene &scene : m_host.scenes()) {
        categories.append(sceneCategory(scene));
        ++counts[categories.last()];
    }
    // With 7 scenes, 3 of them weather, the labels read "All 7" and "Weather 3"; a page with no
    // scenes shows its name alone.
    for (int i = 0; i < kRundownPages; ++i)
        m_rundownPages->setTabText(i, counts[i] ? QStringLiteral("%1 %2").arg(names[i]).arg(counts[i]) : names[i]);
    const int page = m_rundownPages->currentIndex();
    // Page 0 hides nothing. Rows are hidden rather than removed, so row numbers still match the
    // scene list.
    for (int row = 0; row < m_rundown->count() && row < categories.size(); ++row)
        m_rundown->setRowHidden(row, page != 0 && categories[row] != page);
}

// Replaces the built-in dialogs with the given functions; an empty function brings the built-in
// one back for that case.
void RundownArea::setSceneDialogs(std::function<bool(const QString &, const QString &)> ask,
                                 std::function<void(const QString &, const QString &)> inform,
                                 std::function<bool(const QString &, QString *)> name)
{
    m_askScene = std::move(ask);
    m_informScene = std::move(inform);
    m_askSceneName = std::move(name);
}

bool RundownArea::askSceneQuestion(const QString &title, const QString &question)
{
    return m_askScene ? m_askScene(title, question) : m_host.confirmDelete(title, question);
}

void RundownArea::informScene(const QString &title, const QString &text)
{
    if (m_informScene)
        m_informScene(title, text);
    else
        QMessageBox::information(m_services.window, title, text);
}

// text carries the suggested name in and the answer out. Cancelling the built-in dialog leaves it
// empty, so callers must check the result before using it.
bool RundownArea::askSceneName(const QString &title, QString *text)
{
    if (m_askSceneName)
        return m_askSceneName(title, text);
    bool ok = false;
    *text = QInputDialog::getText(m_services.window, title, tr("Name"), QLineEdit::Normal, *text, &ok);
    return ok;
}

void RundownArea::newScene()
{
    QString name;
    if (!askSceneName(tr("New scene"), &name))
        return;
    // A name of spaces only counts as empty, and no scene is made.
    name = name.trimmed();
    if (name.isEmpty())
        return;
    m_host.reloadScenes(m_services.database->addScene(name));
}

void RundownArea::renameScene()
{
    const Scene *scene = m_host.selectedScene();
    if (!scene)
        return;
    // Id and name are copied before the dialog opens: its event loop can let the scene list
    // change, and the pointer might then no longer be valid.
    const qint64 id = scene->id;
    QString name = scene->name;
    if (!askSceneName(tr("Rename scene"), &name))
        return;
    name = name.trimmed();
    if (name.isEmpty())
        return;
    m_services.database->renameScene(id, name);
    m_host.reloadScenes(id);
}
