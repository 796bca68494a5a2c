#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QTabWidget;
class QWidget;

// The operator's own panels of large keys: named grids of keys, each key
// running one studio action through the runner, shown as tabs of the
// "My panels" window or one by one in windows of their own.
class CustomPanels : public QObject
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
    static constexpr int kMaxColumns = 8;

    // The windows are children of parent when it is a widget.
    explicit CustomPanels(QObject *parent = nullptr);
    ~CustomPanels() override;

    // Set by the owner; each may stay unset.
    std::function<void(const QString &action)> runner;
    std::function<QString()> loader;
    std::function<void(const QString &text)> saver;

    // Shows the panels window, first adding the starting panel when there is none.
    void newPanel();
    // Loads the stored panels and reopens the own windows they mark.
    void restore();
    int panelCount() const { return int(m_panels.size()); }
    QList<Panel> panels() const { return m_panels; }
    // The panels window, made on first use.
    QWidget *window();

    void load();
    void save();
    // Appends a panel (columns kept within 1-8; a "cut" key is red), saves and selects it.
    void addPanel(const QString &name, int columns, const QStringList &actions);
    // The key's action to the runner when the panel and the key exist.
    void runKey(int panel, int key);
    // Panel n in a window of its own, titled with its name.
    void showOwnWindow(int panel);

private:
    void rebuild();
    QWidget *panelPage(int panel);

    QList<Panel> m_panels;
    QPointer<QWidget> m_window;
    QTabWidget *m_tabs = nullptr;
    QList<QPointer<QWidget>> m_ownWindows;
};
