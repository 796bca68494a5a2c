#pragma once

#include "studio/control/macro.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

class QGridLayout;
class QListWidget;
class QPushButton;

// Where macros are listed and run. The owner keeps the stored list and runs
// the macros: it hears changed(), runRequested() and stopRequested() and
// reports running macros back through setRunning().
class MacrosWindow : public QDialog
{
    Q_OBJECT
public:
    // What steps can choose from, as (id, shown text), and the keys already in
    // use (portable text) with what they do.
    struct Choices
    {
        QList<QPair<QString, QString>> scenes;
        QList<QPair<QString, QString>> keys;
        QList<QPair<QString, QString>> channels;
        QList<QPair<QString, QString>> snapshots;
        QMap<QString, QString> takenKeys;
    };

    explicit MacrosWindow(QWidget *parent = nullptr);

    // Set by the owner; fetched each time the window is shown. Unset, no choices.
    std::function<Choices()> choiceSource;

    // The list being edited; the owner reads it on changed().
    const QList<Macro> &macros() const { return m_macros; }
    // Replaces the whole list and selects the first macro.
    void setScenes(const QList<Macro> &macros);
    // Appends a macro, selects it and reports the change.
    void addMacro(const Macro &macro);
    void setRunning(int position, bool running);
    const QSet<int> &running() const { return m_running; }
    const Choices &choices() const { return m_choices; }
    // The selected macro, -1 for none.
    int selected() const;

signals:
    void changed();
    void runRequested(int index);
    void stopRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void rebuildRunButtons();

    QList<Macro> m_macros;
    QSet<int> m_running;
    Choices m_choices;
    QListWidget *m_list = nullptr;
    QPushButton *m_run = nullptr;
    QGridLayout *m_runGrid = nullptr;
    QList<QPushButton *> m_runButtons;
};
