/*
 * Shows the tool catalogue as a group list, a search field and a tool list, and hands back the key
 * of the clicked tool. A change of group or search text runs fill, which rebuilds the rows and
 * stores each tool's key, library key and title in item roles. The click handler, the drag and the
 * counts of shown tools read those roles instead of the catalogue. A click on a tool with a key
 * goes through choose, which stores the key and ends the dialog.
 */
#include "editor/ui/panels/toolspage.h"

#include "common/look.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

namespace editor {

namespace {
const QString kMiddleDot = QString(QChar(0x00B7));
}

// Only the first item is carried. A null result makes the view start no drag, which is how
// headings and tools without a library key stay put; otherwise the caller owns the returned data.
QMimeData *ToolList::mimeData(const QList<QListWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    const QString libraryKey = items.first()->data(ToolsPage::kLibraryKeyRole).toString();
    if (libraryKey.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/x-jorv-effect"), libraryKey.toUtf8());
    return data;
}

ToolsPage::ToolsPage(std::shared_ptr<const EditorContext> context, QWidget *parent)
    : QDialog(parent)
    , m_context(context ? std::move(context) : EditorContext::empty())
    , m_catalogue(toolCatalogue())
{
    setObjectName(QStringLiteral("toolsWindow"));
    setWindowTitle(tr("Tools"));
    resize(860, 580);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("toolsSearch"));
    m_search->setPlaceholderText(tr("Find a tool by name"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_groups = new QListWidget;
    m_groups->setObjectName(QStringLiteral("toolsGroups"));
    m_groups->setFixedWidth(240);
    m_groups->addItem(tr("Every tool"));
    for (const ToolGroup &g : m_catalogue)
        m_groups->addItem(g.title);
    row->addWidget(m_groups);

    m_tools = new ToolList;
    m_tools->setObjectName(QStringLiteral("toolsList"));
    m_tools->setDragEnabled(true);
    m_tools->setDragDropMode(QAbstractItemView::DragOnly);
    m_tools->setMouseTracking(true);
    row->addWidget(m_tools, 1);
    layout->addLayout(row, 1);

    m_hint = new QLabel(tr("Click a tool: it goes on the selected clip (or the one under the playhead) and its settings "
                           "open. Tools of a clip can also be dragged onto it on the timeline."));
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    layout->addWidget(m_hint);

    connect(m_groups, &QListWidget::currentRowChanged, this, [this] { fill(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(m_tools, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(item); });
    // Comes after the connections and after all the widgets exist, because this first row change
    // is what fills the tool list.
    m_groups->setCurrentRow(0);
}

void ToolsPage::fill()
{
    m_tools->clear();
    const QString filter = m_search->text().trimmed();
    // Row 0 is "Every tool", so row 3 means catalogue index 2. Anything below 0, including no
    // current row, means all groups.
    const int selected = m_groups->currentRow() - 1;
    const QString missing = tr("not in the program yet");
    for (int g = 0; g < m_catalogue.size(); ++g) {
        // A search looks through every group, whichever one is selected.
        if (!(selected < 0 || selected == g || !filter.isEmpty()))
            continue;
        // Collected before the heading is made, so that a group without a match shows no heading.
        // The pointers lead into m_catalogue, which must not change while they are in use.
        QList<const ToolEntry *> kept;
        for (const ToolEntry &e : m_catalogue[g].tools) {
            if (filter.isEmpty() || e.title.contains(filter, Qt::CaseInsensitive))
                kept.append(&e);
        }
        if (kept.isEmpty())
            continue;
        auto *heading = new QListWidgetItem(m_catalogue[g].title.toUpper(), m_tools);
        // Without flags a heading can't be selected, clicked or dragged. It also gets no title
        // role, which keeps it out of shownToolCount.
        heading->setFlags(Qt::NoItemFlags);
        QFont bold = heading->font();
        bold.setWeight(QFont::Bold);
        heading->setFont(bold);
        heading->setForeground(LookColors::brass);
        for (const ToolEntry *e : kept) {
            const QString text = e->key.isEmpty()
                ? e->title + QStringLiteral("   ") + kMiddleDot + QStringLiteral("   ") + missing : e->title;
            auto *item = new QListWidgetItem(text, m_tools);
            item->setData(kKeyRole, e->key);
            item->setData(kLibraryKeyRole, resolveToolKey(*m_context, e->key));
            item->setData(kTitleRole, e->title);
            if (e->key.isEmpty()) {
                // Leaves out the selectable and drag flags; a click still arrives, but choose
                // ignores it because the key is empty.
                item->setFlags(Qt::ItemIsEnabled);
                item->setForeground(LookColors::muted);
            }
        }
    }
}

void ToolsPage::choose(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString key = item->data(kKeyRole).toString();
    if (key.isEmpty())
        return;
    // Stored before accept, which ends exec and lets the caller read the key.
    m_chosenKey = key;
    accept();
}

void ToolsPage::setSearch(const QString &text)
{
    m_search->setText(text);
}

// Counts the whole catalogue, whatever the search or group.
int ToolsPage::toolCount() const
{
    int n = 0;
    for (const ToolGroup &g : m_catalogue)
        n += int(g.tools.size());
    return n;
}

// Tools with an empty key are listed but can't be run, so they are not counted.
int ToolsPage::availableToolCount() const
{
    int n = 0;
    for (const ToolGroup &g : m_catalogue)
        for (const ToolEntry &e : g.tools)
            n += e.key.isEmpty() ? 0 : 1;
    return n;
}

// Counts the rows the last fill left, tools without a key included; headings have no title role
// and drop out.
int ToolsPage::shownToolCount() const
{
    int n = 0;
    for (int i = 0; i < m_tools->count(); ++i)
        n += m_tools->item(i)->data(kTitleRole).toString().isEmpty() ? 0 : 1;
    return n;
}

// Looks only at the rows now shown, so a search can hide the tool. The title has to match exactly
// and the first match wins; true means the row was found, even if it has no key and choose did
// nothing.
bool ToolsPage::clickTool(const QString &title)
{
    for (int i = 0; i < m_tools->count(); ++i) {
        QListWidgetItem *item = m_tools->item(i);
        if (item->data(kTitleRole).toString() == title) {
            choose(item);
            return true;
        }
    }
    return false;
}

} // namespace editor
