#pragma once

#include "editor/app/keyboardshortcuts.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QKeySequenceEdit;
class QToolButton;
class QTreeWidget;

namespace editor {

class KeyboardView;

// Every command of the main window with its keys over a drawn keyboard.
// Works on copies; the window reads keys() back after OK.
class KeyboardDialog : public QDialog
{
    Q_OBJECT
public:
    KeyboardDialog(const QList<KeyboardCommand> &commands, const CommandKeys &keys, QWidget *parent = nullptr);
    ~KeyboardDialog() override;

    const CommandKeys &keys() const { return m_keys; }
    const QList<KeyboardCommand> &commands() const { return m_commands; }

    void assignKey(const QString &id, const QKeySequence &key, bool addOnly);
    void selectCommand(const QString &id);
    QString currentCommand() const;
    QString titleOf(const QString &id) const;
    void rebuildList();
    void showKeyInfo(const QKeySequence &key);
    void removeKeys();
    void restoreDefault();
    void restoreAllDefaults();
    void exportKeys();
    void importKeys();

    // The file pickers of export and import; replaceable so that the
    // operations can run without a native dialog.
    using SaveChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &name, const QString &filter)>;
    using OpenChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &filter)>;
    static void setFileChoosers(SaveChooser save, OpenChooser open);

    KeyboardView *view() const { return m_view; }
    QLineEdit *search() const { return m_search; }
    QTreeWidget *list() const { return m_list; }
    QKeySequenceEdit *newKey() const { return m_newKey; }
    QLabel *status() const { return m_status; }
    const QList<QToolButton *> &modifierButtons() const { return m_modifierButtons; }

private:
    int groupIndex(const QString &group) const;
    QString keysShown(const QString &id) const;
    void refreshKeeping(const QString &id);

    QList<KeyboardCommand> m_commands;
    CommandKeys m_keys;
    QStringList m_groups;
    KeyboardView *m_view = nullptr;
    QLineEdit *m_search = nullptr;
    QTreeWidget *m_list = nullptr;
    QKeySequenceEdit *m_newKey = nullptr;
    QLabel *m_status = nullptr;
    QList<QToolButton *> m_modifierButtons;
};

} // namespace editor
