/*
 * Holds the settings record in memory and moves it, with the values of the added parts, to and
 * from the database. load() migrates the store, reads everything and teaches the writer what is
 * there; later saves gather the values again and hand them to that writer, which compares. Changes
 * call requestSave(), whose timer ends in saveDelayed(). Parts must be added before load(), or
 * their load step never runs.
 */
#include "studio/ui/workspace/settingsarea.h"

#include "common/logevent.h"
#include "studio/app/database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QTimer>

namespace {

// The destinations and saved sets as the operator sees them: their
// protected keys get a new nonce on every write, so they compare in clear.
QString plainDestinationsText(const QVariant &stored)
{
    const QJsonArray plain = unprotectDestinationArray(QJsonDocument::fromJson(stored.toByteArray()).array());
    return QString::fromUtf8(QJsonDocument(plain).toJson(QJsonDocument::Compact));
}

QString plainProfilesText(const QVariant &stored)
{
    QJsonArray out;
    // Only the destinations inside each set are unprotected; its other fields pass through
    // unchanged.
    for (const QJsonValue &v : QJsonDocument::fromJson(stored.toByteArray()).array()) {
        QJsonObject o = v.toObject();
        o.insert(QLatin1String("destinations"),
                 unprotectDestinationArray(o.value(QLatin1String("destinations")).toArray()));
        out.append(o);
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

} // namespace

SettingsArea::SettingsArea(Services services, QObject *parent)
    : QObject(parent),
      m_services(services)
{
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setInterval(kSaveDelayMs);
    connect(m_saveTimer, &QTimer::timeout, this, &SettingsArea::saveDelayed);
}

void SettingsArea::addPart(Part part)
{
    m_parts.append(std::move(part));
}

void SettingsArea::migrateSettings()
{
    Database &db = *m_services.database;
    // The marker and the values it stands for are written together.
    QSqlDatabase connection = db.connection();
    // Without a transaction the writes below still run, each on its own, and the commit is
    // skipped.
    const bool transaction = connection.transaction();
    // A store without the marker reads as 0, so a new one passes through here too. Once the marker
    // is 1, the operator's own choice is left alone.
    if (db.setting(QStringLiteral("record/whatVersion"), 0).toInt() < 1) {
        db.setSetting(QStringLiteral("record/program"), true);
        db.setSetting(QStringLiteral("record/preview"), false);
        db.setSetting(QStringLiteral("record/whatVersion"), 1);
        logEvent(LogLevel::Info, QStringLiteral("record"),
                 QStringLiteral("Record now records Program, what is on air."));
    }
    // Markers 0 and 1 both end at 2 in one step.
    if (db.setting(QStringLiteral("record/soundVersion"), 0).toInt() < 2) {
        db.setSetting(QStringLiteral("record/sceneSound"), 1);
        db.setSetting(QStringLiteral("sceneRec/sound"), 1);
        db.setSetting(QStringLiteral("record/previewSound"), 1);
        db.setSetting(QStringLiteral("record/soundVersion"), 2);
    }
    if (transaction && !connection.commit())
        connection.rollback();
}

void SettingsArea::load()
{
    Database &db = *m_services.database;
    // The comparisons must be in place before learn() and the first write, or unchanged
    // destinations would look changed.
    m_writer.setComparison(QStringLiteral("output/destinations"), plainDestinationsText);
    m_writer.setComparison(QStringLiteral("output/profiles"), plainProfilesText);
    migrateSettings();
    // The record: destinations (with the older single destination), recording,
    // broadcast, clock, interface and shortcut keys.
    loadBroadcastSettings(db, m_settings);
    for (const Part &part : std::as_const(m_parts))
        if (part.load)
            part.load(db);
    // What is stored now, so the first save writes only what changed since.
    m_writer.learn(db, settingsValues());
}

void SettingsArea::learnState()
{
    m_writer.learn(*m_services.database, stateValues());
}

QList<QPair<QString, QVariant>> SettingsArea::settingsValues() const
{
    QList<QPair<QString, QVariant>> values;
    broadcastSettingsValues(m_settings, &values);
    for (const Part &part : m_parts)
        if (part.settings)
            part.settings(&values);
    return values;
}

QList<QPair<QString, QVariant>> SettingsArea::stateValues() const
{
    QList<QPair<QString, QVariant>> values;
    for (const Part &part : m_parts)
        if (part.state)
            part.state(&values);
    return values;
}

void SettingsArea::saveSettings()
{
    // A delayed save already waiting is not cancelled; it still runs and counts as a save of its
    // own.
    m_lastSave = m_writer.write(*m_services.database, settingsValues());
    ++m_saves;
}

void SettingsArea::saveState()
{
    // Leaves lastSettingsSave() and saveCount() as they were, since those speak of settings saves.
    m_writer.write(*m_services.database, stateValues());
}

void SettingsArea::saveDelayed()
{
    // The window state, then the settings: one transaction for both.
    QList<QPair<QString, QVariant>> values = stateValues();
    values += settingsValues();
    m_lastSave = m_writer.write(*m_services.database, values);
    ++m_saves;
}

void SettingsArea::requestSave()
{
    // Starting a running timer begins its 400 ms again: changes at 0, 300 and 600 ms give one save
    // at about 1000 ms.
    m_saveTimer->start();
}

bool SettingsArea::savePending() const
{
    return m_saveTimer->isActive();
}

void SettingsArea::cancelDelayedSave()
{
    m_saveTimer->stop();
}

void SettingsArea::setSettings(const BroadcastSettings &settings)
{
    // Replaces the stored record only; while a test set-up exists, activeSettings() goes on
    // returning that one.
    m_settings = settings;
    requestSave();
}
