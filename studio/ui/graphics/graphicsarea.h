#pragma once

#include "studio/model/scene.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class CgWindow;
class Database;
class GfxWindow;
class QMenu;
class QPushButton;
class QTimer;
class StudioContext;
class TickerWindow;
class TitlesWindow;
struct CgTakePlan;
struct OverlayInputs;

// The graphics over Program: the character generator, the titles (name
// title, news strap, QR code, subtitles) and the ticker, whose windows the
// control panel makes and hands over, and the GFX window with its command
// keys, interface test commands, web-remote part and "gfx:<type>" quick keys.
// The titles document is kept in "titles/main".
class GraphicsArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own.
    struct Services
    {
        std::shared_ptr<const StudioContext> context;
        Database *database = nullptr;
    };
    // What it needs of the shell: the programme overlay (built now, or again
    // after a band's leave), the delayed save, the main ticker, the quick
    // keys and the GFX key (looked up when its light changes).
    struct Host
    {
        std::function<void()> rebuildOverlay;
        std::function<void()> rebuildOverlayLater;
        std::function<void()> requestSave;
        std::function<void(const Source &ticker)> setTicker;
        std::function<void()> refreshQuickKeyLights;
        std::function<void(int slot, const QString &action, const QString &label)> assignQuickKey;
        std::function<QPushButton *()> gfxKey;
        // The video file layers the subtitles can follow, and a layer's play position.
        std::function<QList<QPair<QString, QString>>()> videoList;
        std::function<qint64(const QString &captureId)> videoPosition;
    };

    GraphicsArea(Services services, Host host, QObject *parent = nullptr);

    // The control panel's windows: their changes reach the overlay, the
    // titles load their stored document and save it at quit.
    void wireGraphicsWindows(CgWindow *cg, TitlesWindow *titles, QPushButton *titlesKey, TickerWindow *ticker);
    void wireGfx(GfxWindow *gfx);
    CgWindow *cgWindow() const { return m_cgWindow; }
    TitlesWindow *titlesWindow() const { return m_titlesWindow; }
    TickerWindow *tickerWindow() const { return m_tickerWindow; }
    GfxWindow *gfxWindow() const { return m_gfxWindow; }

    // The GFX sections taken, then the titles (kept while they play their
    // leave) and the CG page, into the overlay's inputs.
    void fillOverlayInputs(OverlayInputs &inputs);
    // The titles document while it has changes not yet stored.
    void appendStateValues(QList<QPair<QString, QVariant>> *values) const;
    void saveTitles();
    // Runs an unattended run's CG take, counted from now.
    void followCgPlan(const CgTakePlan &plan);

    // The command keys: "gfxTake" (the shown design on air or off),
    // "gfxEffectOff", "gfxTitleOff", "gfxAllOff"; false for another id.
    bool runGfxCommand(const QString &id);
    // The quick key "gfx:<type>": off when exactly that type is on air, else on.
    void toggleGfxType(int type);
    // The interface test commands of the GFX window ("gfxtake=" ...); false
    // for a command that is not one of them.
    bool runGfxTestCommand(const QString &command);
    // The web remote's "gfx" part: "take" with a type and texts, "off<n>",
    // "alloff"; false for another action.
    bool runRemoteGfx(const QString &action, int type, const QString &text1, const QString &text2,
                      const QString &text3);
    // The quick keys' "gfx:<type>" actions: the chooser's GFX submenu, the
    // run (false for another action) and the light (none for another action).
    void fillGfxQuickKeyMenu(QMenu *menu, int slot);
    bool runGfxQuickAction(const QString &action);
    std::optional<bool> gfxActionLit(const QString &action) const;

private:
    void onTitleChanged();
    void fillGfxOverlays(OverlayInputs &inputs) const;
    void addGraphicsOverlays(OverlayInputs *in);

    Services m_services;
    Host m_host;
    CgWindow *m_cgWindow = nullptr;
    TitlesWindow *m_titlesWindow = nullptr;
    TickerWindow *m_tickerWindow = nullptr;
    GfxWindow *m_gfxWindow = nullptr;
    QPushButton *m_titlesKey = nullptr;
    QTimer *m_cgPlanTimer = nullptr;
    bool m_titlesUnsaved = false;
    QHash<qint64, qint64> m_titleLeftAt; // a title source shown: -1 on air, else when it left
};
