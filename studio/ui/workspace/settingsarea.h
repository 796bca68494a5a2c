#pragma once

#include "studio/engine/livedestination.h"
#include "studio/ui/workspace/settingswriter.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Database;
class QTimer;

// The settings record and the stored values of the whole studio: loading
// them (with the migrations of older stores), the delayed save after a burst
// of changes and the writes that skip what is already stored. The other
// areas contribute their values as parts, which load and give their values
// in the order they were added.
class SettingsArea : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 400;

    // What the area uses and does not own.
    struct Services
    {
        Database *database = nullptr;
    };
    // One area's share of the stored values: what it reads at load, the
    // settings it gives to a save and its window state. Any may be empty.
    struct Part
    {
        std::function<void(Database &)> load;
        std::function<void(QList<QPair<QString, QVariant>> *)> settings;
        std::function<void(QList<QPair<QString, QVariant>> *)> state;
    };

    explicit SettingsArea(Services services, QObject *parent = nullptr);

    void addPart(Part part);

    // The record: destinations, recording, broadcast, clock, interface and shortcut keys.
    const BroadcastSettings &settings() const { return m_settings; }
    // The record changed in place; the change is stored at the next save.
    BroadcastSettings &record() { return m_settings; }
    void setSettings(const BroadcastSettings &settings); // stores at the next delayed save
    // The record going live and recording read: the test set-up when there is one.
    const BroadcastSettings &activeSettings() const { return m_testSettings ? *m_testSettings : m_settings; }
    BroadcastSettings &activeRecord() { return m_testSettings ? *m_testSettings : m_settings; }
    void setTestSettings(const BroadcastSettings &settings) { m_testSettings = settings; }

    // Migrates the store, loads the record and the parts, and learns what
    // is stored so the first save writes only what changed since.
    void load();
    // Learns the window state as it is now (after the scenes are loaded).
    void learnState();

    QList<QPair<QString, QVariant>> settingsValues() const;
    QList<QPair<QString, QVariant>> stateValues() const;
    // Starts (or restarts) the delayed save of the window state and settings.
    void requestSave();
    void saveSettings();
    void saveState();
    // What the delayed save runs: the state and the settings in one write.
    void saveDelayed();
    // A delayed save is waiting; cancelling it leaves the values unsaved.
    bool savePending() const;
    void cancelDelayedSave();
    // The outcome of the last settings save and how many saves ran.
    SettingsWriter::Outcome lastSettingsSave() const { return m_lastSave; }
    int saveCount() const { return m_saves; }

private:
    void migrateSettings();

    Services m_services;
    QList<Part> m_parts;
    BroadcastSettings m_settings;
    std::optional<BroadcastSettings> m_testSettings;
    SettingsWriter m_writer;
    SettingsWriter::Outcome m_lastSave;
    int m_saves = 0;
    QTimer *m_saveTimer = nullptr;
};
