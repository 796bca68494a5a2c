#pragma once

#include "editor/model/project.h"
#include <functional>

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace editor {

// The mixer strips of the open sequence.
class MixerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MixerPanel(QWidget *parent = nullptr, int mode = 0);
    using StripFunction = std::function<void(int strip, int sub)>;
    using PageFunction = std::function<void()>;
    void setProject(const Project &project)
    {
        m_tracks = int(project.tracks.size());
        m_masterPlugins = project.master.plugins;
    }
    void setPageMode(bool on) { m_pageMode = on; }
    bool pageMode() const { return m_pageMode; }
    void setPageFunctions(StripFunction strip, PageFunction page)
    {
        m_strip = std::move(strip);
        m_page = std::move(page);
    }
    const StripFunction &stripFunction() const { return m_strip; }
    const PageFunction &pageFunction() const { return m_page; }
    // Remembers the chosen strip (track, or bus, both 0 for the master).
    void highlightStrip(int track, int bus)
    {
        m_highlightTrack = track;
        m_highlightBus = bus;
    }
    int highlightedTrack() const { return m_highlightTrack; }
    int highlightedBus() const { return m_highlightBus; }
    // The program's live loudness, shown in the loudness column.
    void showLoudness(double momentary, double shortTerm, double integrated, double truePeak)
    {
        m_loudness = {momentary, shortTerm, integrated, truePeak};
    }
    const QList<double> &liveLoudness() const { return m_loudness; }
    // The whole film's measurement: "Film: %1 LUFS, true peak %2 dBTP".
    void showFilmLoudness(double integrated, double truePeak);
    const QString &filmLoudnessText() const { return m_filmLoudness; }
    // Where plug-ins are looked for besides the standard folders, and how a
    // folder the user picks is kept; the owner sets both.
    std::function<QStringList()> extraFolders;
    std::function<void(const QString &)> addFolder;

    // The window of the master strip's first plug-in, made on first use,
    // shown and raised; none when the master has no plug-in. Titled
    // "<plug-in> · <strip>" like every plug-in window.
    QWidget *openMasterPlugin();
    QWidget *pluginWindow() const { return m_pluginWindow; }

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    // The film's loudness measured, and with normalise the master set to the target.
    void measureRequested(bool normalise, double targetLufs);

private:
    int m_mode;
    int m_tracks = 0;
    bool m_pageMode = false;
    StripFunction m_strip;
    PageFunction m_page;
    int m_highlightTrack = 0;
    int m_highlightBus = 0;
    QList<double> m_loudness;
    QString m_filmLoudness;
    QList<PluginSlot> m_masterPlugins;
    QPointer<QWidget> m_pluginWindow;
};

} // namespace editor
