#pragma once

#include "editor/catalog/toolcatalogue.h"

#include <QDialog>
#include <QListWidget>

#include <memory>

class QLabel;
class QLineEdit;

namespace editor {

// The tool list of the tools page: rows carry their library item key as a
// drag of "application/x-jorv-effect"; rows without one start no drag.
class ToolList : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
};

// The whole tool catalogue by group with a search; clicking a tool closes
// the page and leaves its key in chosenKey.
class ToolsPage : public QDialog
{
    Q_OBJECT
public:
    // Tool and transition keys resolve through the context's lookups; without
    // one, through the empty context's (to nothing).
    explicit ToolsPage(std::shared_ptr<const EditorContext> context = {}, QWidget *parent = nullptr);

    QString chosenKey() const { return m_chosenKey; }

    void setSearch(const QString &text);
    int toolCount() const;
    int availableToolCount() const;
    int shownToolCount() const;
    bool clickTool(const QString &title);

    static constexpr int kKeyRole = Qt::UserRole;
    static constexpr int kLibraryKeyRole = Qt::UserRole + 1;
    static constexpr int kTitleRole = Qt::UserRole + 2;

private:
    void fill();
    void choose(QListWidgetItem *item);

    std::shared_ptr<const EditorContext> m_context;
    QList<ToolGroup> m_catalogue;
    QListWidget *m_groups = nullptr;
    ToolList *m_tools = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_hint = nullptr;
    QString m_chosenKey;
};

} // namespace editor
