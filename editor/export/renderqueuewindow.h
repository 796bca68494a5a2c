#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSettings;
class QTreeWidget;

namespace editor {

class RenderQueue;

// Watches and steers the render queue. Holds no job data of its own: the
// rows are rebuilt from the queue whenever it changes, and the selected job
// is always found by its id, never by its row.
class RenderQueueWindow : public QDialog
{
    Q_OBJECT
public:
    RenderQueueWindow(RenderQueue *queue, QSettings &settings, QWidget *parent = nullptr);

    // "Add project files..."; nothing while empty.
    std::function<void()> addProjectFiles;

    void refresh();
    QString selectedId() const;
    void updateProgress(const QString &id, qint64 done, qint64 total);

    // For tests and the keyboard: the list and the buttons by their text.
    QTreeWidget *list() const { return m_list; }
    QLabel *statusLabel() const { return m_status; }
    QCheckBox *notifyBox() const { return m_notify; }
    QPushButton *button(const QString &text) const;
    void selectJob(const QString &id);

private:
    void openFolder();

    RenderQueue *m_queue;
    QTreeWidget *m_list = nullptr;
    QLabel *m_status = nullptr;
    QCheckBox *m_notify = nullptr;
    QList<QPushButton *> m_buttons;
};

} // namespace editor
