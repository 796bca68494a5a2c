#pragma once

#include <QDir>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "studio/model/studioclock.h"

struct EngineHooks;
class VirtualCamera;

// The services the studio's libraries need from their owner: folders,
// providers and published tables. The program makes one at start-up and hands
// it to each engine it builds; tests make their own. Members are set before
// the engines that read them start; a table that changes while they run is
// published as a whole new snapshot, never edited in place.
class StudioContext
{
public:
    StudioContext();
    ~StudioContext();

    StudioContext(const StudioContext &) = delete;
    StudioContext &operator=(const StudioContext &) = delete;

    // -- application shell: folders --
    // The data folder and the shared asset folders in it, absolute. The
    // start-up sets them after resolving the data folder; tests set theirs.
    QString dataFolder() const { return m_shellFolders.data; }
    void setDataFolder(const QString &folder) { m_shellFolders.data = QDir(folder).absolutePath(); }
    // Background videos ("backgrounds"); the built-in ones are copied out there.
    QString backgroundsFolder() const { return m_shellFolders.backgrounds; }
    void setBackgroundsFolder(const QString &folder) { m_shellFolders.backgrounds = QDir(folder).absolutePath(); }
    // The studio's own effect packs ("effects"); created when set, so an
    // imported pack has a place at once.
    QString effectPacksFolder() const { return m_shellFolders.effectPacks; }
    void setEffectPacksFolder(const QString &folder)
    {
        QDir().mkpath(folder);
        m_shellFolders.effectPacks = QDir(folder).absolutePath();
    }

private:
    struct ShellFolders
    {
        QString data;
        QString backgrounds;
        QString effectPacks;
    };
    ShellFolders m_shellFolders;

public:

    // -- clock --
    // Every duration and schedule reads this clock; tests put a ManualClock here.
    const StudioClock &clock() const { return *m_clock; }
    std::shared_ptr<const StudioClock> sharedClock() const { return m_clock; }
    void setClock(std::shared_ptr<const StudioClock> clock) { m_clock = clock ? std::move(clock) : StudioClock::system(); }

private:
    std::shared_ptr<const StudioClock> m_clock = StudioClock::system();

public:
    // -- sources --
    QString nmosFolder; // where the NMOS receivers' session files ("receiver-N.sdp") are

    // -- compositor --
    // The virtual camera the scenes are drawn through; the GUI moves it, the
    // engine's threads read it. The owner makes it on the context's clock.
    std::shared_ptr<VirtualCamera> virtualCamera;

    // -- encoders and destinations --
    // The current timecode text for a frame rate, written into recordings.
    std::function<QString(int fps)> timecodeProvider;

    // -- live engine --

    // The services of later studio modules that the live engine calls. A
    // module that starts publishes a whole new set; while empty the engine
    // does without them.
    std::atomic<std::shared_ptr<const EngineHooks>> engineHooks;

    // -- audio --
};
