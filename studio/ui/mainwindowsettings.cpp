/*
 * Carries the window's settings between the database and the members and areas that use them.
 * loadSettings migrates old values, fills everything from stored keys and then has the writer
 * learn the result, so it has to run before the first save. settingsValues and stateValues turn
 * the live state back into key and value pairs, and the save methods hand those lists to the same
 * writer. The key names are the contract between the two directions: a key spelled differently on
 * one side is lost at the next start. restoreLayout reads back the splitter sizes and hidden
 * sections that stateValues stored.
 */
#include "studio/ui/mainwindow.h"
#include "studio/ui/overlaysarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/audiocapture.h"
#include "studio/control/custompanels.h"
#include "studio/engine/liveengine.h"
#include "studio/ui/audiomixerpanel.h"
#include "studio/ui/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSplitter>
#include <QSqlDatabase>
#include <QTimer>

#include <algorithm>

namespace {

// Missing or malformed text yields an empty object rather than an error, because a failed parse
// gives a null document; callers then simply find no entries in it.
QJsonObject objectOf(const QVariant &stored)
{
    return QJsonDocument::fromJson(stored.toByteArray()).object();
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Four different places 0..3, else the identity.
VideoLayout::Places placesFromText(const QString &text)
{
    // Empty parts are dropped before counting, so "2,0,,1,3" still counts as four places.
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return VideoLayout::kIdentityPlaces;
    VideoLayout::Places p{};
    for (int i = 0; i < 4; ++i)
        p[size_t(i)] = std::clamp(parts[i].trimmed().toInt(), 0, 3);
    // The check runs after the clamp, so an out-of-range number can turn into a duplicate:
    // "0,1,2,7" becomes 0,1,2,3 and is accepted, while "0,1,3,7" becomes 0,1,3,3 and falls back to
    // the identity. Text that is no number reads as 0.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (p[size_t(i)] == p[size_t(j)])
                return VideoLayout::kIdentityPlaces;
    return p;
}

} // namespace

// Each step is guarded by its own version marker, so it runs once and a choice the operator makes
// afterwards is not overwritten at the next start. A further step needs a higher marker value or a
// marker of its own.
void MainWindow::migrateSettings()
{
    Database &db = *m_database;
    // The marker and the values it stands for are written together.
    QSqlDatabase connection = db.connection();
    // When no transaction can be started the writes still go through one by one, and the commit
    // below is skipped. When a commit fails, the rollback takes the markers back too, so the steps
    // run again next time.
    const bool transaction = connection.transaction();
    if (db.setting(QStringLiteral("record/whatVersion"), 0).toInt() < 1) {
        db.setSetting(QStringLiteral("record/program"), true);
        db.setSetting(QStringLiteral("record/preview"), false);
        db.setSetting(QStringLiteral("record/whatVersion"), 1);
        logEvent(LogLevel::Info, QStringLiteral("record"),
                 QStringLiteral("Record now records Program, what is on air."));
    }
    // A stored 0 or 1 both end at 2 in this one step.
    if (db.setting(QStringLiteral("record/soundVersion"), 0).toInt() < 2) {
        db.setSetting(QStringLiteral("record/sceneSound"), 1);
        db.setSetting(QStringLiteral("sceneRec/sound"), 1);
        db.setSetting(QStringLiteral("record/previewSound"), 1);
        db.setSetting(QStringLiteral("record/soundVersion"), 2);
    }
    if (transaction && !connection.commit())
        connection.rollback();
}

// The destinations and saved sets as the operator sees them: their
// protected keys get a new nonce on every write, so they compare in clear.
static QString plainDestinationsText(const QVariant &stored)
{
    const QJsonArray plain = unprotectDestinationArray(QJsonDocument::fromJson(stored.toByteArray()).array());
    return QString::fromUtf8(QJsonDocument(plain).toJson(QJsonDocument::Compact));
}

// A profile keeps its other fields as they are; only the destinations array nested inside it is
// replaced by its unprotected form, so an edit to any field still shows as a difference.
static QString plainProfilesText(const QVariant &stored)
{
    QJsonArray out;
    for (const QJsonValue &v : QJsonDocument::fromJson(stored.toByteArray()).array()) {
        QJsonObject o = v.toObject();
        o.insert(QLatin1String("destinations"),
                 unprotectDestinationArray(o.value(QLatin1String("destinations")).toArray()));
        out.append(o);
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

void MainWindow::loadSettings()
{
    Database &db = *m_database;
    // Both comparisons are registered before the writer learns or writes anything. Without them
    // the fresh nonces would make unchanged destinations look changed at each save.
    m_writer.setComparison(QStringLiteral("output/destinations"), plainDestinationsText);
    m_writer.setComparison(QStringLiteral("output/profiles"), plainProfilesText);
    // Migration comes before the first value is read, so what is loaded below is already in the
    // migrated form.
    migrateSettings();
    // The record: destinations (with the older single destination), recording,
    // broadcast, clock, interface and shortcut keys.
    loadBroadcastSettings(db, m_settings);

    m_soundDesk->loadChannelFx(objectOf(db.setting(QStringLiteral("audio/fx"))));
    m_soundDesk->loadRoutes(objectOf(db.setting(QStringLiteral("audio/routes"))));
    m_soundDesk->loadBusDevices({db.setting(QStringLiteral("audio/busA"), QString()).toString(),
                                 db.setting(QStringLiteral("audio/busB"), QString()).toString()});

    m_overlays->load(db);

    m_layoutAnimationMs = db.setting(QStringLiteral("layout/animationMs"), 700).toInt();
    m_layoutBackground =
        QColor(db.setting(QStringLiteral("layout/backgroundColor"), QStringLiteral("#000000")).toString());
    m_layoutBackgroundFile = db.setting(QStringLiteral("layout/backgroundFile"), QString()).toString();
    m_layoutBackgroundVideo = db.setting(QStringLiteral("layout/backgroundVideo"), QString()).toString();
    const QColor videoColor(db.setting(QStringLiteral("layout/backgroundVideoColor"), QString()).toString());
    // An absent or unreadable colour makes an invalid QColor, and the member then keeps the value
    // it already had.
    if (videoColor.isValid())
        m_layoutBackgroundVideoColor = videoColor;
    m_sceneState->load(db);
    // Each layout has its own key, counted from zero: layout/places0, layout/places1 and so on.
    // Text that fails the check in placesFromText leaves that layout in identity order.
    for (int k = 0; k < kLayouts; ++k)
        m_layoutPlaces[size_t(k)] =
            placesFromText(db.setting(QStringLiteral("layout/places%1").arg(k), QString()).toString());
    const QJsonObject shapes = objectOf(db.setting(QStringLiteral("layout/shapes")));
    // The keys of this object are layout numbers written as text. Layout 0 takes no stored shape,
    // and an entry is skipped when its key is no number, is out of range or its frame does not
    // parse, so one bad entry does not cost the others.
    for (auto it = shapes.begin(); it != shapes.end(); ++it) {
        bool number = false;
        const int layout = it.key().toInt(&number);
        VideoLayout::Frame frame;
        if (number && layout >= 1 && layout < kLayouts && VideoLayout::shapesFromJson(it.value().toObject(), frame))
            m_layoutShapes.set(layout, &frame);
    }
    // The clamp keeps the number usable as a layout index whatever was stored: -3 becomes 0, and
    // anything too high becomes the last layout.
    m_videoLayout = std::clamp(db.setting(QStringLiteral("layout/video"), 0).toInt(), 0, kLayouts - 1);
    m_engine->setVideoLayout(m_videoLayout, 0, VideoLayout::kIdentityPlaces);

    m_fadeMs = db.setting(QStringLiteral("transition/fadeMs"), 1000).toInt();
    m_moveMs = db.setting(QStringLiteral("transition/moveMs"), 1000).toInt();
    QList<int> earlierStyles;
    for (int slot = 0; slot < 3; ++slot) {
        // The first slot's keys have no number, so the names run transition/libraryMs,
        // transition/libraryMs2, transition/libraryMs3. settingsValues builds the same suffix, and
        // the two must stay in step.
        const QString suffix = slot == 0 ? QString() : QString::number(slot + 1);
        m_libraryMs[size_t(slot)] = db.setting(QStringLiteral("transition/libraryMs") + suffix, 1000).toInt();
        // The styles of the lower slots are passed along, so the slots have to be read in
        // ascending order.
        m_libraryStyle[size_t(slot)] =
            storedLibraryStyle(db.setting(QStringLiteral("transition/style") + suffix), earlierStyles);
        earlierStyles.append(m_libraryStyle[size_t(slot)]);
        refreshLibrarySlotButton(slot);
    }
    m_playFromStartOnAir = db.setting(QStringLiteral("video/fromStartOnAir"), true).toBool();
    const QString stingerDefaults[2] = {QStringLiteral("builtin:0"), QStringLiteral("builtin:2")};
    for (int slot = 0; slot < 2; ++slot) {
        const QString v =
            db.setting(QStringLiteral("transition/stinger%1").arg(slot + 1), stingerDefaults[slot]).toString();
        // Only a value that begins with "builtin:" is taken over; anything else falls back to that
        // slot's own default, such as builtin:2 for the second slot.
        m_stingers[size_t(slot)] = v.startsWith(QLatin1String("builtin:")) ? v : stingerDefaults[slot];
    }

    // The gains must be in the desk before the writer learns, because settingsValues reads them
    // back from the desk; learned earlier, they would count as a change at the first save.
    m_soundDesk->loadChannelGains(objectOf(db.setting(QStringLiteral("audio/channels"))));
    // What is stored now, so the first save writes only what changed since.
    m_writer.learn(db, settingsValues());
}

// One list serves both learning and saving, so a setting added here also needs its read in
// loadSettings, under the same key and before the learn call.
QList<QPair<QString, QVariant>> MainWindow::settingsValues() const
{
    QList<QPair<QString, QVariant>> values;
    broadcastSettingsValues(m_settings, &values);
    values.append({QStringLiteral("transition/fadeMs"), m_fadeMs});
    values.append({QStringLiteral("transition/moveMs"), m_moveMs});
    for (int slot = 0; slot < 3; ++slot) {
        const QString suffix = slot == 0 ? QString() : QString::number(slot + 1);
        values.append({QStringLiteral("transition/libraryMs") + suffix, m_libraryMs[size_t(slot)]});
        values.append({QStringLiteral("transition/style") + suffix, m_libraryStyle[size_t(slot)]});
    }
    values.append({QStringLiteral("transition/stinger1"), m_stingers[0]});
    values.append({QStringLiteral("transition/stinger2"), m_stingers[1]});
    values.append({QStringLiteral("audio/channels"), compact(m_soundDesk->channelGainsJson())});
    return values;
}

void MainWindow::saveSettings()
{
    m_lastSave = m_writer.write(*m_database, settingsValues());
    ++m_saves;
}

// The result is not kept, so m_lastSave and m_saves tell only of saves that include the settings.
void MainWindow::saveState()
{
    m_writer.write(*m_database, stateValues());
}

void MainWindow::saveDelayed()
{
    // The window state, then the settings: one transaction for both.
    QList<QPair<QString, QVariant>> values = stateValues();
    values += settingsValues();
    m_lastSave = m_writer.write(*m_database, values);
    ++m_saves;
}

// Splitter states are binary and are stored as base64 text. The object name is part of the key, so
// renaming a splitter makes its stored size unreachable; scene effects are keyed by scene id and
// therefore survive a change of order or name.
QList<QPair<QString, QVariant>> MainWindow::stateValues() const
{
    QList<QPair<QString, QVariant>> values;
    for (QSplitter *s : std::as_const(m_splitters))
        values.append({QStringLiteral("layout/") + s->objectName(), QString::fromLatin1(s->saveState().toBase64())});
    values.append({QStringLiteral("layout/current"), compact(m_workspace->workspaceJson())});
    for (const Scene &scene : m_sceneState->scenes())
        values.append({QStringLiteral("effects/%1").arg(scene.id), compact(scene.effects.toJson())});
    values += m_workspace->screenStateValues();
    values += graphicsStateValues();
    return values;
}

// Starting a running QTimer begins its interval again, so a burst of changes keeps pushing the
// timeout back instead of saving at every step.
void MainWindow::requestSave()
{
    m_saveTimer->start();
}

// The new record is visible to readers at once, while the write to the database waits for the
// timer.
void MainWindow::setSettings(const BroadcastSettings &settings)
{
    m_settings = settings;
    requestSave();
}

void MainWindow::restoreLayout()
{
    Database &db = *m_database;
    auto stateOf = [&db](const QString &name) {
        return QByteArray::fromBase64(db.setting(QStringLiteral("layout/") + name, QString()).toString().toLatin1());
    };
    // The state of this one splitter stands for the whole layout: if it is empty, nothing was
    // saved yet and the standard layout is applied after the delay.
    if (stateOf(QStringLiteral("bottom4")).isEmpty()) {
        QTimer::singleShot(kStandardLayoutMs, m_workspace, &WorkspaceArea::applyStandardLayout);
    } else {
        // The sizes settle once the window is shown; restore these again then.
        QList<QPair<QSplitter *, QByteArray>> again;
        for (const char *name : {"bottom4", "work1", "monitors5", "sections5"})
            if (QSplitter *s = splitter(QString::fromLatin1(name)))
                again.append({s, stateOf(s->objectName())});
        // The states are captured by value, since the timer fires long after this method has
        // returned. Passing the window as context drops the call if the window is destroyed first.
        QTimer::singleShot(kStandardLayoutMs, this, [again] {
            for (const auto &a : again)
                if (!a.second.isEmpty())
                    a.first->restoreState(a.second);
        });
    }
    // This pass restores every splitter at once, before the delayed one above repeats it for the
    // four named there.
    for (QSplitter *s : std::as_const(m_splitters)) {
        const QByteArray state = stateOf(s->objectName());
        if (!state.isEmpty())
            s->restoreState(state);
    }
    // Hidden sections are listed by object name. A section that is not in the list is explicitly
    // shown, so with nothing stored all four are visible.
    const QJsonArray hidden =
        objectOf(db.setting(QStringLiteral("layout/current"))).value(QLatin1String("hidden")).toArray();
    for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer})
        section->setHidden(hidden.contains(section->objectName()));
}

void MainWindow::restoreWorkspaceWindows()
{
    if (m_customPanels)
        m_customPanels->restore();
    m_workspace->restoreWindows();
}
