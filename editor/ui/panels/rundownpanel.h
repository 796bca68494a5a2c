#pragma once

#include "editor/model/project.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

class QSettings;

namespace editor {

class EditorContext;
struct Rundown;

// A panel button that takes no keyboard focus; the icon by name when given.
QPushButton *makePanelButton(const QString &text, const QString &tooltip, const QString &iconName = {});
// A muted, word-wrapped label.
QLabel *makeStatusLabel(const QString &text);

// The rundown of a programme: its stories with their timing, files, layout
// on the timeline (tab Rundown) and the open sequence's segments between
// markers (tab Segments). Never changes the window's project: each edit is
// sent as a whole new project with its undo text.
class RundownPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RundownPanel(QWidget *parent = nullptr);
    ~RundownPanel() override;

    // Choosers and askers; unset, the system's dialogs.
    void setContext(std::shared_ptr<const EditorContext> context) { m_context = std::move(context); }
    // The data folder's editor.ini, where "rundown/folder" keeps the folder
    // last used to import or export a rundown file; unset, none is kept.
    void setSettings(QSettings *settings) { m_settings = settings; }
    QString rundownFolder() const;
    void setProject(const Project &project);
    static constexpr int kPageCount = 2;
    void showTab(int index);
    void showPage(int page) { showTab(page); }
    int page() const;

signals:
    void changed(const editor::Project &project, const QString &what, const QString &mergeKey);
    void message(const QString &text);
    void templateRequested();
    void seekRequested(int sequenceId, qint64 frame);

private:
    void rememberFolder(const QString &path);
    QWidget *buildRundownTab();
    QWidget *buildSegmentsTab();
    void refreshTable();
    void refreshSegments();
    void updateButtons();
    void editRundown(const std::function<void(Rundown &)> &change, const QString &what);
    void cellChanged(int row, int column);
    void titleEdited();
    void onAirEdited();
    void lengthEdited();
    void newStory();
    void removeStory();
    void moveStory(int delta);
    void goToStory(int row);
    void build(bool perStory);
    void exportFile();
    void importFile();
    int selectedSegment() const;
    void segmentGoTo();
    void segmentMark();
    void segmentRippleDelete();
    void segmentToSequence();
    void segmentsToRundown();
    int ask(const QString &title, const QString &text);
    void warn(const QString &title, const QString &text);

    Project m_project;
    bool m_refreshing = false;
    QSettings *m_settings = nullptr;
    std::shared_ptr<const EditorContext> m_context;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_onAir = nullptr;
    QLineEdit *m_length = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QLabel *m_segmentsHelp = nullptr;
    QTreeWidget *m_segments = nullptr;
    QList<QPushButton *> m_segmentButtons;
};

} // namespace editor
