#pragma once

#include "studio/control/macro.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

class QComboBox;
class QGridLayout;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

// Where macros are made and run: the list, the name and keyboard key of the
// selected macro, its steps as editable rows, and one run button per macro.
// The owner keeps the stored list and runs the macros: it hears changed(),
// runRequested() and stopRequested() and reports running macros back through
// setRunning().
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
    void setMacros(const QList<Macro> &macros) { setScenes(macros); }
    // Appends a macro, selects it and reports the change.
    void addMacro(const Macro &macro);
    void setRunning(int position, bool running);
    const QSet<int> &running() const { return m_running; }
    const Choices &choices() const { return m_choices; }
    // The selected macro, -1 for none.
    int selected() const;

    void refresh();
    void rebuildRunButtons();
    void showMacro(int position);
    void fillSteps();
    void stepChanged(int step);
    void checkKey();

    // One row of the steps table, editing step r of the selected macro in place.
    void buildStepRow(int step);
    void setStepKind(int step, int kind);
    QComboBox *choiceCombo(const QList<QPair<QString, QString>> &choices, int step);
    static void fillGfxTemplates(QComboBox *list, int category, int type);
    // Moves a step to target, or deletes it when target is -1.
    void moveStep(int macro, int step, int target);

signals:
    void changed();
    void runRequested(int index);
    void stopRequested();
    // The macro at position left the list, before changed(): marks of later running macros move down.
    void macroRemoved(int position);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The step r of the selected macro, null when either is gone.
    MacroStep *stepAt(int macro, int step);
    void showSummary();

    QList<Macro> m_macros;
    QSet<int> m_running;
    Choices m_choices;
    bool m_loading = false;
    QListWidget *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    QKeySequenceEdit *m_key = nullptr;
    QPushButton *m_noKey = nullptr;
    QPushButton *m_run = nullptr;
    QTableWidget *m_steps = nullptr;
    QLabel *m_summary = nullptr;
    QGridLayout *m_runGrid = nullptr;
    QList<QPushButton *> m_runButtons;
};
