#pragma once

#include "studio/model/scene.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Database;
class QGridLayout;
class QMenu;
class QPoint;
class QWidget;
class TitlesWindow;

// The ten quick keys above the compact mixer: each runs one stored action
// ("quick/keys") and is lit while what it controls is on; an empty key
// offers GFX, Titles and every command.
class QuickKeysArea : public QObject
{
    Q_OBJECT
public:
    // What the area uses and does not own.
    struct Services
    {
        QWidget *window = nullptr; // parents the menus
        Database *database = nullptr;
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        std::function<const QList<Scene> &()> scenes;
        std::function<qint64()> programSceneId;
        std::function<const Scene *()> selectedScene;
        std::function<bool()> recording;
        // The "gfx:<type>" actions: the chooser's GFX submenu, the run (false for
        // another action) and the light (none for another action).
        std::function<void(QMenu *menu, int slot)> fillGfxMenu;
        std::function<bool(const QString &action)> runGfxAction;
        std::function<std::optional<bool>(const QString &action)> gfxActionLit;
        // The "title:<name>" actions take that person of the titles on air or off.
        std::function<TitlesWindow *()> titlesWindow;
        std::function<void(const QString &text, int ms)> showStatus;
        // A "cg." action goes the web remote's way, any other to the command table.
        std::function<void(const QString &action)> runRemoteAction;
        std::function<void(const QString &action)> runCommand;
    };

    QuickKeysArea(Services services, Host host, QObject *parent = nullptr);

    // The grid with the stored keys and their light timer, for the shell's layout.
    QWidget *buildQuickKeyGrid();
    // Ten stored actions, lit while what they control is on.
    QJsonArray keys() const { return m_quickKeys; }
    QWidget *quickKeysWidget() const { return m_quickKeysWidget; }
    void assignQuickKey(int slot, const QString &action, const QString &label);
    bool isActionLit(const QString &action) const;
    void runQuickAction(const QString &action);
    void refreshQuickKeyLights();
    // The menus of a key, made but not shown; the window shows them at the key.
    QMenu *quickKeyMenu(int slot, QWidget *key);
    QMenu *quickKeyChooser(int slot);
    // What the chooser's "Commands" and the key panels list: the studio commands, each rundown
    // row into Preview and on air, and the recording for montage.
    struct PanelAction
    {
        QString id;
        QString label;
        QString group;
    };
    QList<PanelAction> panelActions() const;

private:
    void buildQuickKeys();
    void storeQuickKeys();
    void showQuickKeyMenu(int slot, QWidget *key, const QPoint &globalPosition);
    void showQuickKeyChooser(int slot, QWidget *key);
    void fillTitlesMenu(QMenu *menu, int slot);
    void runTitleAction(const QString &name);
    bool titleActionLit(const QString &name) const;

    Services m_services;
    Host m_host;
    QWidget *m_quickKeysWidget = nullptr;
    QGridLayout *m_quickKeysLayout = nullptr;
    QJsonArray m_quickKeys;
};
