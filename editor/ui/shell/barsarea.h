#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QTabBar;
class QToolButton;
class QWidget;

namespace editor {

class ClipEditsArea;
class CommandsArea;
class ExportArea;
class FilesArea;
class HelpArea;
class LayoutsArea;
class MediaArea;
class MonitorsArea;
class PagesArea;
class PanelsArea;
class Project;
class RailKey;
class SequencesArea;
class StatusLabel;
class TeamArea;
class ToolsArea;
class UndoArea;

// The window's bars and menus: the header bar with the project menu, the
// timeline bar with its sequence tabs, edit keys, tool rail and status line,
// the menu bar, and the window's own commands with their default keys. Each
// key and menu entry runs an area or a command; the texts show the keys the
// command table holds.
class BarsArea : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStatusMs = 5000;

    // Not owned: the window (parent of menus, holder of the menu actions),
    // its settings, and the areas made before the bars.
    struct Services
    {
        QWidget *window = nullptr;
        QSettings *settings = nullptr;
        UndoArea *undo = nullptr;
        FilesArea *files = nullptr;
        MediaArea *media = nullptr;
        LayoutsArea *layouts = nullptr;
        CommandsArea *commands = nullptr;
        ExportArea *exportArea = nullptr;
        MonitorsArea *monitors = nullptr;
        HelpArea *help = nullptr;
        SequencesArea *sequences = nullptr;
        PanelsArea *panels = nullptr;
    };
    // The areas made after the bars, which the keys and menus reach once
    // they are handed over.
    struct Areas
    {
        ClipEditsArea *clipEdits = nullptr;
        TeamArea *team = nullptr;
        ToolsArea *tools = nullptr;
        PagesArea *pages = nullptr;
    };
    // What it needs of the shell: the project's start and opening, dialogs
    // and windows the shell opens, questions, the timeline commands and the
    // proxies switch.
    struct Host
    {
        std::function<void()> newProject;
        std::function<void()> openProject;
        std::function<void()> performanceSettings;
        std::function<void(QMenu *)> fillPreviewMenu;
        std::function<int(const QString &, const QString &, int, int)> ask;
        std::function<void(const QString &)> timelineCommand;
        std::function<void()> startMarketplace;
        std::function<void()> showSettings;
        std::function<void(bool, bool)> setUseProxies;
        std::function<void()> deselect;
    };

    BarsArea(Services services, Host host, QObject *parent = nullptr);
    ~BarsArea() override;

    void connectAreas(const Areas &areas) { m_areas = areas; }

    // -- bars --
    QWidget *buildHeaderBar();
    // Fits the header bar into a width: below the width its words need, its
    // smaller keys, then Send too, show their icons alone (the words stay in
    // their tool tips) and the timecode is drawn smaller. True while compact.
    bool fitHeaderTo(int width);
    // Fits the header to the room of this widget whenever its size changes.
    void fitHeaderToWidget(QWidget *room);
    // Around the timeline and level meter the panels area holds already.
    QWidget *buildTimelineBar();
    // The timeline bar's worded keys show their icons alone (their words in the
    // tool tips) while the bar is narrower than the keys with their words.
    void fitTimelineBarTo(int width);
    // Put first into the menu widget's layout.
    void buildMenuBar(QWidget *menuWidget);
    // The window's own commands, then the montage list; the command table's
    // keys are applied and shown on the menu entries.
    void buildShortcuts();

    // -- what the bars show --
    void showStatus(const QString &text);
    QString statusText() const;
    void setStatusToolTip(const QString &tip);
    void showTimecode(const QString &timecode);
    void showTitle(const QString &title);
    // Undo and redo keys, the format line and the sequence tabs.
    void showProject();
    bool proxiesOn() const;
    // Without sending the toggle on.
    void setProxyKeyChecked(bool on);

    // -- keys and commands --
    // The rail keys' and the magnet's letters, from the command table.
    void updateToolKeys();
    // Rebinds three commands through the settings and checks that the keys
    // follow; the failures, empty when every check held.
    QStringList runKeyTest();
    // The montage menu's submenu of a command (7 for the rest).
    static int commandMenuGroup(const QString &id);
    // The entries' texts: each label, a tab and its command's first key.
    void refreshActionTexts(QMenu *menu) const;
    QAction *addMenuCommand(QMenu *menu, const QString &id, const QString &text, const QString &keys,
                            std::function<void()> slot, const QString &iconName);
    // A menu entry that runs a command; its key is shown as text only.
    QAction *addCommandAction(QMenu *menu, const QString &id, const QString &text);
    // Whether a command that switches something on and off has it on; empty
    // for a command that only acts.
    std::optional<bool> commandIsOn(const QString &id) const;
    // The menu bar's text of a command entry: its label, a tab and its first key.
    void showCommandKeys(QAction *action) const;
    QToolButton *addBarButton(QBoxLayout *layout, QList<QToolButton *> *buttons, const QString &iconName,
                              const QString &text, const QString &toolTip, std::function<void()> slot);

    const QList<RailKey *> &railKeys() const { return m_railKeys; }
    RailKey *magnetKey() const { return m_magnetKey; }
    QTabBar *sequenceTabs() const { return m_sequenceTabs; }
    QPushButton *presetsSwitch() const { return m_presetsSwitch; }
    QPushButton *transitionsSwitch() const { return m_transitionsSwitch; }
    QPushButton *threeDKey() const { return m_threeDKey; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The timeline zoomed by factor; on an empty one, why nothing changes.
    void zoomTimeline(double factor);
    const Project &project() const;
    QWidget *buildToolRail();
    void buildProjectMenu(QMenu *menu);
    void buildSequenceMenu(QToolButton *button);
    void buildMontageMenu(QToolButton *button);
    void addMontageShortcuts();
    void refreshSequenceTabs();
    void runCommand(const QString &id);
    // Menu rows as (text, command id or "open:" and a dock); an empty text is a separator.
    using MenuRowList = QList<std::pair<QString, QString>>;
    void addMenuRows(QMenu *menu, const MenuRowList &rows);
    void addRecentMenu(QMenu *menu);

    Services m_services;
    Host m_host;
    Areas m_areas;
    RailKey *m_proxyKey = nullptr;
    RailKey *m_magnetKey = nullptr;
    QList<RailKey *> m_railKeys;
    QPushButton *m_threeDKey = nullptr;
    QPushButton *m_presetsSwitch = nullptr;
    QPushButton *m_transitionsSwitch = nullptr;
    QMenu *m_exportMenu = nullptr;
    QLabel *m_timecodeLabel = nullptr;
    QList<QWidget *> m_wordmark; // the product's name beside its mark, which gives way last
    QWidget *m_header = nullptr;
    // Keys that give up their words in a narrow window, with their words.
    QList<QPair<QAbstractButton *, QString>> m_headerWords;
    bool m_headerCompact = false;
    int m_headerFittedWidth = -1; // the header's width as the last fit left it
    QWidget *m_headerRoom = nullptr;
    QWidget *m_timelineBar = nullptr;
    QBoxLayout *m_timelineRow = nullptr;
    QList<QToolButton *> m_timelineWorded;
    StatusLabel *m_statusLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_formatLabel = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_redoButton = nullptr;
    QTabBar *m_sequenceTabs = nullptr;
    // The menu bar's command entries; their key texts are set once the table is full.
    QList<QAction *> m_commandActions;
};

} // namespace editor
