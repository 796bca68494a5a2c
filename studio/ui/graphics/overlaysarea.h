#pragma once

#include "studio/model/scene.h"
#include "studio/engine/overlaybuilder.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

class AudienceHub;
class CaptionHub;
class Database;
class LiveEngine;
class LiveWindow;
class PlayoutWindow;
class QListWidget;
class QPushButton;
class QTimer;
class QWidget;
class StudioContext;
class SubtitlesPanel;
class TickerWindow;

// The programme overlay, on top of Program in every scene and through every
// transition: the overlay sources and their dialog, the main ticker, the
// bands that stack upward, the on-air clock and the subtitle line, built into
// one scene for the engine's overlay compositor.
class OverlaysArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own.
    struct Services
    {
        QWidget *window = nullptr; // parents the overlays dialog
        const StudioContext *context = nullptr;
        Database *database = nullptr;
        LiveEngine *engine = nullptr;
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        // The graphics' layers of the overlay: GFX, titles, strap and the rest.
        std::function<void(OverlayInputs *inputs)> addGraphics;
        std::function<SubtitlesPanel *()> subtitlesPanel; // may give null
        std::function<PlayoutWindow *()> playoutWindow;   // may give null
        std::function<TickerWindow *()> tickerWindow;     // may give null
        std::function<QPushButton *()> tickerKey;         // may give null
        // The compositors' tables again: the lower line or the subtitle line moved.
        std::function<void()> publishTables;
        std::function<void()> refreshMonitorItems;
        std::function<void()> refreshInputs;
        std::function<QString(const QString &title, const QString &filter)> openFile;
        std::function<void(const QString &text, int ms)> showStatus;
        // Both clock flags into the settings record, saved; then the streaming window shows the record.
        std::function<void(bool onAir, bool date)> storeClockFlags;
        std::function<void()> showSettings;
    };

    OverlaysArea(Services services, Host host, QObject *parent = nullptr);

    // The stored overlay sources ("overlay/sources").
    void load(Database &db);
    // The rebuild timer, the contributors' signals and the overlays dialog;
    // until then rebuildOverlay does nothing.
    void buildOverlays(CaptionHub *captions, AudienceHub *audience, LiveWindow *liveWindow);
    QWidget *dialog() const { return m_overlaysDialog; }

    // The programme overlay: overlay sources, bands that stack upward and the on-air clock.
    void rebuildOverlay();
    // Once more after OverlayBuilder::kRebuildMs, for a layer still leaving.
    void rebuildOverlayLater();
    Scene overlayScene() const { return m_lastOverlay; }
    double overlayLowerLine() const { return m_overlayLowerLine; }
    // The overlay sources: listed topmost first, stored in "overlay/sources".
    QList<Source> overlaySources() const { return m_overlays; }
    QListWidget *overlayList() const { return m_overlayList; }
    void showOverlayList(int row);
    void applyOverlaySources();
    void moveOverlaySource(int index, const QRectF &rect, bool finished);
    void setOverlaySources(const QList<Source> &sources);
    // A picture over Program as a logo at the top right, kept in the overlay sources.
    void addLogo(const QString &path);
    // Replaces the overlays dialog's source dialog (tests): edits in place, false when cancelled.
    void setOverlayEditor(std::function<bool(Source *source)> edit) { m_overlayEditor = std::move(edit); }

    // The main ticker (id -1), stored in "ticker/main"; a change goes on air at once.
    Source ticker() const { return m_ticker; }
    void setTicker(const Source &ticker);
    // The stored ticker, or the first ticker of an older studio's scenes.
    void loadTicker();
    // At a start: the ticker loaded and the clock kept, both off air.
    void startOffAir();

    // Both clock flags, stored, then the overlay and the streaming window follow.
    void setClockFlags(bool onAir, bool date);
    // The subtitle line the compositors draw under "sub|" sources; empty while cleared.
    QString subtitleLine() const { return m_subtitleLine; }

private:
    void connectOverlayContributors(CaptionHub *captions, AudienceHub *audience, LiveWindow *liveWindow);
    void drawNewSubtitlesAhead(const Scene &scene);
    bool editOverlaySource(Source *source);
    void showTickerKey();

    Services m_services;
    Host m_host;
    QList<Source> m_overlays;
    OverlayBuilder m_overlayBuilder;
    Scene m_lastOverlay;
    double m_overlayLowerLine = 1.0;
    QString m_subtitleLine;
    Source m_ticker;
    QWidget *m_overlaysDialog = nullptr;
    QListWidget *m_overlayList = nullptr;
    QTimer *m_overlayRebuild = nullptr;
    CaptionHub *m_captionHub = nullptr;
    AudienceHub *m_audienceHub = nullptr;
    std::function<bool(Source *source)> m_overlayEditor;
};
