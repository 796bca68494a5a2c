#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class OwnWindow;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabBar;

// "My panels": the operator's own panels of large keys, named grids of keys
// each running one studio action through the runner, shown as tabs here or
// one by one in windows of their own (OwnWindow) on any screen. Every edit is
// stored at once through the saver.
class CustomPanels : public QDialog
{
    Q_OBJECT
public:
    struct Key
    {
        QString label;
        QString action;
        QString color;
    };
    struct Panel
    {
        QString name;
        int columns = 4;
        QList<Key> keys;
        bool own = false;
        QByteArray geometry;
    };
    // One command keys may run, as the owner offers it.
    struct Action
    {
        QString id;
        QString label;
        QString group;
    };
    static constexpr int kMaxColumns = 8;
    static constexpr int kMaxKeys = 48; // the window adds keys up to this many

    // The own windows are top-level children of parent.
    explicit CustomPanels(QWidget *parent = nullptr);
    ~CustomPanels() override;

    // Set by the owner; each may stay unset.
    std::function<QList<Action>()> actions;
    std::function<void(const QString &action)> runner;
    std::function<QString()> loader;
    std::function<void(const QString &text)> saver;

    // Shows the window, first adding the starting panel when there is none.
    void newPanel();
    // Loads the stored panels and reopens the own windows they mark.
    void restore();
    int panelCount() const { return int(m_panels.size()); }
    QList<Panel> panels() const { return m_panels; }

    void load();
    void save();
    // Appends a panel (columns kept within 1-8; a "cut" key is red), saves and selects it.
    void addPanel(const QString &name, int columns, const QStringList &actions);
    // The key's action to the runner when the panel and the key exist.
    void runKey(int panel, int key);
    void showOwnWindow(int panel);
    // The offered label of an action, else the id itself, "(nothing)" for none.
    QString actionName(const QString &action) const;
    // The style sheet of a key of that colour; empty for no valid colour.
    static QString keyStyle(const QString &color);

    void rebuild();
    void refresh();
    void refreshOwnWindow(int panel);
    void fillGrid(QGridLayout *grid, int panel, bool edit, QWidget *parent);
    // The modal key editor; key == the panel's key count makes a new key.
    void editKey(int panel, int key);
    void openOwnWindow(int panel);
    // Closes the own windows and keeps their marks, so they reopen at the next start.
    void closeOwnWindows();
    // The panel's open own window, null when it has none.
    OwnWindow *ownWindow(int panel) const;

private:
    int current() const;
    bool isPanel(int panel) const { return panel >= 0 && panel < m_panels.size(); }
    void askNewPanel();
    void askRename();
    void askDelete();

    QList<Panel> m_panels;
    QList<QPointer<OwnWindow>> m_ownWindows;
    bool m_edit = false;
    QTabBar *m_tabs = nullptr;
    QWidget *m_gridHost = nullptr;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_editKeys = nullptr;
    QSpinBox *m_columns = nullptr;
    QLabel *m_hint = nullptr;
};
