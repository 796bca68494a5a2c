// The newsroom window's Headlines and Graphics pages: on-screen text kept
// ready for the news strap, the ticker and the Titles window.
#include "studio/newsroom/newsroomwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The flags leave out Qt::ItemIsEditable, so a cell made here can be selected but not typed into.
// The item has no owner until setItem() hands it to a table.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Both tables on these pages keep the model's id in the UserRole data of column 0, so a refill
// must set it there or the row can no longer be traced to its entry. Row -1, which currentRow()
// gives when nothing is current, and a row without an item both give an empty id.
QString rowId(const QTableWidget *table, int row)
{
    const QTableWidgetItem *item = row >= 0 ? table->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace

QWidget *NewsroomWindow::buildHeadlinesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("headlinesPage"));
    auto *v = new QVBoxLayout(page);
    m_headlineSearch = new QLineEdit(page);
    m_headlineSearch->setObjectName(QStringLiteral("headlineSearch"));
    m_headlineSearch->setPlaceholderText(tr("Find a headline"));
    // Each keystroke in the search field refills the whole table, so the filter needs no key of
    // its own.
    connect(m_headlineSearch, &QLineEdit::textChanged, this, &NewsroomWindow::refreshHeadlines);
    v->addWidget(m_headlineSearch);
    m_headlines = makeTable({tr("When"), tr("Section"), tr("Headline"), tr("Used")});
    m_headlines->setObjectName(QStringLiteral("headlineTable"));
    m_headlines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_headlines->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    connect(m_headlines, &QTableWidget::itemSelectionChanged, this, &NewsroomWindow::greyKeys);
    v->addWidget(m_headlines, 1);
    auto *add = new QHBoxLayout;
    auto *text = new QLineEdit(page);
    text->setObjectName(QStringLiteral("newHeadline"));
    text->setPlaceholderText(tr("A new headline"));
    auto *section = new QLineEdit(page);
    section->setObjectName(QStringLiteral("headlineSection"));
    section->setPlaceholderText(tr("Section, e.g. Politics"));
    section->setMaximumWidth(200);
    QPushButton *addButton = makeButton(tr("Add"));
    addButton->setObjectName(QStringLiteral("addHeadline"));
    // Shared by the Add key and the Return key. The section is left in its field, so several
    // headlines can be added to one section in a row; clearing the text fires textChanged, which
    // greys Add again.
    const auto addHeadline = [this, text, section] {
        if (!m_newsroom)
            return;
        m_newsroom->addHeadline(text->text(), section->text().trimmed());
        text->clear();
    };
    connect(addButton, &QPushButton::clicked, this, addHeadline);
    connect(text, &QLineEdit::returnPressed, this, addHeadline);
    connect(text, &QLineEdit::textChanged, this, &NewsroomWindow::greyKeys);
    // A text of spaces alone counts as empty here, because simplified() strips it to nothing. An
    // empty reason is what lets the key act.
    greyUntil(addButton, [this, text] {
        return text->text().simplified().isEmpty() ? tr("Type the headline first.") : QString();
    });
    add->addWidget(text, 1);
    add->addWidget(section);
    add->addWidget(addButton);
    v->addLayout(add);
    auto *buttons = new QHBoxLayout;
    QPushButton *remove = makeButton(tr("Delete"));
    remove->setObjectName(QStringLiteral("deleteHeadlines"));
    connect(remove, &QPushButton::clicked, this, &NewsroomWindow::deleteHeadlines);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    QPushButton *strap = makeButton(tr("Chosen to the strap"), tr("The chosen headlines take turns in the news strap"));
    strap->setObjectName(QStringLiteral("headlinesToStrap"));
    // chosenHeadlines() raises the use counts straight in the model, so touch() follows once the
    // strap has its list. With nothing chosen the strap keeps what it has.
    connect(strap, &QPushButton::clicked, this, [this] {
        const QStringList chosen = chosenHeadlines();
        if (chosen.isEmpty() || !strapHeadlines)
            return;
        strapHeadlines(chosen);
        m_newsroom->touch();
    });
    QPushButton *ticker = makeButton(tr("Chosen to the ticker"));
    ticker->setObjectName(QStringLiteral("headlinesToTicker"));
    connect(ticker, &QPushButton::clicked, this, [this] {
        const QStringList chosen = chosenHeadlines();
        if (chosen.isEmpty() || !tickerText)
            return;
        // The separator goes between headlines only: "A" and "B" become "A  •  B", while a single
        // headline is sent as it stands.
        tickerText(chosen.join(QStringLiteral("  •  ")));
        m_newsroom->touch();
    });
    buttons->addWidget(strap);
    buttons->addWidget(ticker);
    v->addLayout(buttons);
    for (QPushButton *key : {remove, strap, ticker})
        greyUntil(key, [this] {
            return m_headlines->selectionModel()->hasSelection()
                ? QString()
                : tr("Choose one or more headlines in the list first.");
        });
    return page;
}

// Refills the table from the model through the search text. With a filter on, row numbers no
// longer match positions in the model's list, which is why rows are traced back by id.
void NewsroomWindow::refreshHeadlines()
{
    if (!m_newsroom)
        return;
    const QString filter = m_headlineSearch->text().trimmed();
    // Emptying the table first also drops the selection, so chosen headlines have to be chosen
    // again after a refill.
    m_headlines->setRowCount(0);
    for (const News::Headline &h : m_newsroom->headlines()) {
        // A headline stays if either its text or its section contains the filter, whatever the
        // case: "pol" finds a headline in section "Politics" even if its text lacks those letters.
        // An empty filter keeps them all.
        if (!filter.isEmpty() && !h.text.contains(filter, Qt::CaseInsensitive)
            && !h.category.contains(filter, Qt::CaseInsensitive))
            continue;
        const int row = m_headlines->rowCount();
        m_headlines->insertRow(row);
        QTableWidgetItem *when =
            cell(QDateTime::fromMSecsSinceEpoch(h.at).toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        when->setData(Qt::UserRole, h.id);
        m_headlines->setItem(row, 0, when);
        m_headlines->setItem(row, 1, cell(h.category));
        m_headlines->setItem(row, 2, cell(h.text));
        m_headlines->setItem(row, 3, cell(QString::number(h.used)));
    }
    m_headlines->resizeColumnToContents(0);
    // The keys' reasons depend on the selection, so they are worked out again once the new rows
    // are in place.
    greyKeys();
}

// Gives the texts of the selected rows and also counts a use for each one, so call it once per
// sending and not merely to look at the selection.
QStringList NewsroomWindow::chosenHeadlines()
{
    QList<int> rows;
    for (const QModelIndex &index : m_headlines->selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows() promises no order, so the rows are sorted to send the headlines as they stand
    // in the table: rows 4 and then 1 picked by hand go out as 1, 4.
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int row : rows) {
        const QString id = rowId(m_headlines, row);
        // The loop variable is a reference into the model's own list, so the raised count is kept
        // there; a copy would lose it.
        for (News::Headline &h : m_newsroom->headlines())
            if (h.id == id) {
                texts << h.text;
                ++h.used;
                break;
            }
    }
    return texts;
}

// Ids are collected before anything is removed, so the deletion does not depend on row numbers.
// Headlines hidden by the filter have no row to select and stay in the model.
void NewsroomWindow::deleteHeadlines()
{
    QStringList ids;
    for (const QModelIndex &index : m_headlines->selectionModel()->selectedRows())
        ids << rowId(m_headlines, index.row());
    m_newsroom->headlines().removeIf([&ids](const News::Headline &h) { return ids.contains(h.id); });
    m_newsroom->touch();
}

QWidget *NewsroomWindow::buildGraphicsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("graphicsPage"));
    auto *v = new QVBoxLayout(page);
    v->addWidget(
        new QLabel(tr("Name titles and headlines kept for the newsroom: every story and every show can use them."),
                   page));
    m_graphics = makeTable({tr("Kind"), tr("First line"), tr("Second line")});
    m_graphics->setObjectName(QStringLiteral("graphicsTable"));
    m_graphics->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_graphics->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // This page works on the current row, where the headlines page works on a selection of
    // several, so the keys follow currentCellChanged to agree with selectedGraphic().
    connect(m_graphics, &QTableWidget::currentCellChanged, this, &NewsroomWindow::greyKeys);
    v->addWidget(m_graphics, 1);
    auto *add = new QHBoxLayout;
    m_graphicKind = new QComboBox(page);
    m_graphicKind->setObjectName(QStringLiteral("graphicKind"));
    // The second argument is the word stored as the graphic's kind; the label is only for display
    // and may be translated. Code that tells kinds apart compares with "headline" and takes any
    // other word as a name title.
    m_graphicKind->addItem(tr("Name title"), QStringLiteral("lower"));
    m_graphicKind->addItem(tr("Strap headline"), QStringLiteral("headline"));
    m_graphicLine1 = new QLineEdit(page);
    m_graphicLine1->setObjectName(QStringLiteral("graphicLine1"));
    m_graphicLine1->setPlaceholderText(tr("Name, or the headline"));
    m_graphicLine2 = new QLineEdit(page);
    m_graphicLine2->setObjectName(QStringLiteral("graphicLine2"));
    m_graphicLine2->setPlaceholderText(tr("Title or position"));
    QPushButton *addButton = makeButton(tr("Add"));
    addButton->setObjectName(QStringLiteral("addGraphic"));
    connect(addButton, &QPushButton::clicked, this, &NewsroomWindow::addGraphic);
    connect(m_graphicLine1, &QLineEdit::textChanged, this, &NewsroomWindow::greyKeys);
    greyUntil(addButton, [this] {
        return m_graphicLine1->text().trimmed().isEmpty() ? tr("Type the name or the headline first.") : QString();
    });
    add->addWidget(m_graphicKind);
    add->addWidget(m_graphicLine1, 1);
    add->addWidget(m_graphicLine2, 1);
    add->addWidget(addButton);
    v->addLayout(add);
    auto *buttons = new QHBoxLayout;
    QPushButton *remove = makeButton(tr("Delete"));
    connect(remove, &QPushButton::clicked, this, &NewsroomWindow::deleteGraphic);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    QPushButton *into = makeButton(tr("Into the open story"));
    connect(into, &QPushButton::clicked, this, &NewsroomWindow::graphicIntoOpenStory);
    QPushButton *ready = makeButton(tr("Ready now"), tr("A name title goes to Titles; a headline to the news strap"));
    connect(ready, &QPushButton::clicked, this, &NewsroomWindow::graphicReadyNow);
    buttons->addWidget(into);
    buttons->addWidget(ready);
    v->addLayout(buttons);
    const auto noGraphic = [this] { return selectedGraphic() ? QString() : tr("Choose a graphic in the list first."); };
    greyUntil(remove, noGraphic);
    greyUntil(ready, noGraphic);
    // Needs both a graphic and an open story. The missing graphic is named first, and the story's
    // reason shows only once a graphic is chosen.
    greyUntil(into, [this, noGraphic] {
        const QString why = noGraphic();
        return why.isEmpty() ? noStoryReason() : why;
    });
    return page;
}

// Sizes the table once and replaces the items row by row, without emptying it first. The current
// row can therefore outlive a refill, and it then stands for whichever graphic now fills that row.
void NewsroomWindow::refreshGraphics()
{
    if (!m_newsroom)
        return;
    const QList<News::Graphic> &graphics = m_newsroom->graphics();
    m_graphics->setRowCount(int(graphics.size()));
    for (int row = 0; row < graphics.size(); ++row) {
        const News::Graphic &g = graphics[row];
        QTableWidgetItem *kind = cell(g.kind == QLatin1String("headline") ? tr("Strap headline") : tr("Name title"));
        kind->setData(Qt::UserRole, g.id);
        m_graphics->setItem(row, 0, kind);
        m_graphics->setItem(row, 1, cell(g.line1));
        m_graphics->setItem(row, 2, cell(g.line2));
    }
    m_graphics->resizeColumnToContents(0);
    greyKeys();
}

void NewsroomWindow::addGraphic()
{
    const QString first = m_graphicLine1->text().trimmed();
    if (first.isEmpty() || !m_newsroom)
        return;
    // The braces fill the fields in their declared order, with the first line given twice, as the
    // second and the fourth value. These values are strings, so reordering the struct's fields
    // could still compile and put them in the wrong place. Both input fields must be read before
    // they are cleared below.
    m_newsroom->graphics().append(
        {Newsroom::newId(), first, m_graphicKind->currentData().toString(), first, m_graphicLine2->text().trimmed()});
    m_graphicLine1->clear();
    m_graphicLine2->clear();
    m_newsroom->touch();
}

// Finds the current row's graphic by id and returns a pointer into the model's list, good only
// until that list changes, so use it at once and don't store it. Null means no current row, an id
// no longer in the model, or no newsroom; a non-null result thus also tells callers that
// m_newsroom is set.
News::Graphic *NewsroomWindow::selectedGraphic() const
{
    const QString id = rowId(m_graphics, m_graphics->currentRow());
    if (id.isEmpty() || !m_newsroom)
        return nullptr;
    for (News::Graphic &g : m_newsroom->graphics())
        if (g.id == id)
            return &g;
    return nullptr;
}

void NewsroomWindow::deleteGraphic()
{
    const News::Graphic *g = selectedGraphic();
    if (!g)
        return;
    // The id is copied because g points into the very list that removeIf() shifts and shortens;
    // comparing through g during the removal could read another graphic's id.
    const QString id = g->id;
    m_newsroom->graphics().removeIf([&id](const News::Graphic &other) { return other.id == id; });
    m_newsroom->touch();
}

// Copies the graphic's text into the story, so deleting the graphic later leaves the story as it
// is. Only the fields of the graphic's kind are overwritten: a headline leaves the story's name
// title alone, and its own second line is not used.
void NewsroomWindow::graphicIntoOpenStory()
{
    const News::Graphic *g = selectedGraphic();
    News::Story *story = openStory();
    if (!g || !story)
        return;
    if (g->kind == QLatin1String("headline")) {
        story->headline = g->line1;
    } else {
        story->lowerName = g->line1;
        story->lowerTitle = g->line2;
    }
    m_newsroom->storyEdited(story, m_newsroom->myName(), false);
}

// Sends the graphic straight out through the owner's callbacks, with no story needed. A headline
// goes as a list of one, replacing no use count in the model; if the callback for that kind is not
// set, nothing happens.
void NewsroomWindow::graphicReadyNow()
{
    const News::Graphic *g = selectedGraphic();
    if (!g)
        return;
    if (g->kind == QLatin1String("headline")) {
        if (strapHeadlines)
            strapHeadlines({g->line1});
    } else if (nameTitle) {
        nameTitle(g->line1, g->line2);
    }
}
