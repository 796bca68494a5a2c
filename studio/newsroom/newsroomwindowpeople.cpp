// The newsroom window's Assignments and Staff pages: who works on which
// story, the staff list, who works at this computer and the reading speed.
#include "studio/newsroom/newsroomwindow.h"

#include "studio/newsroom/prompter.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Builds a table item that can be selected but not edited: ItemIsEditable is left out of the
// flags, so a double click in either table of these pages opens no editor. The item belongs to
// nobody until setItem hands it to a table, which then deletes it.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// True when the name fills at least one of the story's three roles. The whole name must match,
// ignoring case: "name surname" finds "Name Surname", but "Surname" alone does not. An empty name
// would equal an empty role, so refreshAssignments tests its filter for emptiness before it asks
// here.
bool names(const News::Story &s, const QString &name)
{
    // Pointers to the three fields avoid copying the strings. A further role on a story has to be
    // added to this list, or the filter and the story counts on the Staff page will pass over it.
    for (const QString *who : {&s.reporter, &s.editor, &s.videoEditor})
        if (who->compare(name, Qt::CaseInsensitive) == 0)
            return true;
    // Since the answer is yes or no, a person who is both journalist and editor of one story adds
    // 1 to the Staff page's count, not 2.
    return false;
}

} // namespace

QWidget *NewsroomWindow::buildAssignmentsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("assignmentsPage"));
    auto *v = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Whose work"), page));
    m_assignmentFilter = new QComboBox(page);
    m_assignmentFilter->setObjectName(QStringLiteral("assignmentFilter"));
    // Clearing the box, adding its first entry and setting its index all send this signal.
    // refreshAssignments does all three, so without the m_filling test it would call itself from
    // inside its own refill.
    connect(m_assignmentFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            refreshAssignments();
    });
    top->addWidget(m_assignmentFilter);
    top->addStretch(1);
    v->addLayout(top);
    // refreshAssignments fills these eight columns by number, 0 to 7 in this order. A column added
    // or moved here must be moved there too, along with the stretch on column 1.
    m_assignments = makeTable({tr("Show"), tr("Story"), tr("Status"), tr("Journalist"), tr("Editor"),
                               tr("Video editor"), tr("Video"), tr("Changed")});
    m_assignments->setObjectName(QStringLiteral("assignmentsTable"));
    m_assignments->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The signal carries row and column; openAssignment takes just the row, so a double click on
    // any cell of the line opens the story.
    connect(m_assignments, &QTableWidget::cellDoubleClicked, this, &NewsroomWindow::openAssignment);
    v->addWidget(m_assignments, 1);
    v->addWidget(
        new QLabel(tr("Assign people in the story itself. Double-click a story to open it in its rundown."), page));
    return page;
}

// Rebuilds the filter box from the staff list, then the table from the stories of the current
// rundowns; earlier shows are not searched. The box comes first because the table is filtered by
// whatever choice survives the rebuild.
void NewsroomWindow::refreshAssignments()
{
    if (!m_newsroom)
        return;
    m_filling = true;
    // The choice is remembered as text, not as an index, because adding or removing a person
    // shifts the positions. It must be read before clear() empties the box.
    const QString remembered = m_assignmentFilter->currentText();
    m_assignmentFilter->clear();
    m_assignmentFilter->addItem(tr("Everyone"));
    for (const News::Person &p : m_newsroom->staff())
        m_assignmentFilter->addItem(p.name);
    const int at = m_assignmentFilter->findText(remembered, Qt::MatchExactly);
    // Index 0 is Everyone and -1 means the name has left the staff list; both end at 0. With three
    // people on the list, 1 to 3 are kept as found.
    m_assignmentFilter->setCurrentIndex(at > 0 ? at : 0);
    m_filling = false;
    // Everyone is recognised by its position, not by its label, which is translated. It becomes an
    // empty filter, and that lets each story through.
    const QString filter = m_assignmentFilter->currentIndex() == 0 ? QString() : m_assignmentFilter->currentText();
    m_assignments->setRowCount(0);
    for (const News::Rundown &r : m_newsroom->rundowns())
        for (const News::Story &s : r.stories) {
            if (!filter.isEmpty() && !names(s, filter))
                continue;
            const int row = m_assignments->rowCount();
            m_assignments->insertRow(row);
            // The show cell carries the story's id, not the show's. openAssignment reads it from
            // column 0, so the table need not stay in step with the positions of stories in their
            // rundowns.
            QTableWidgetItem *show = cell(r.name);
            show->setData(Qt::UserRole, s.id);
            m_assignments->setItem(row, 0, show);
            QTableWidgetItem *slug = cell(s.slug);
            slug->setData(Qt::UserRole, s.id);
            m_assignments->setItem(row, 1, slug);
            QTableWidgetItem *status = cell(Newsroom::statusLabel(s.status));
            status->setForeground(statusColor(s.status));
            m_assignments->setItem(row, 2, status);
            m_assignments->setItem(row, 3, cell(s.reporter));
            m_assignments->setItem(row, 4, cell(s.editor));
            m_assignments->setItem(row, 5, cell(s.videoEditor));
            m_assignments->setItem(row, 6, cell(Newsroom::videoStatusLabel(s.videoStatus)));
            // A change time of 0 leaves the cell blank. The name is joined to the time inside the
            // second branch, so it is left out as well; otherwise the cell reads like "05.03 14:20
            // Name", in local time.
            m_assignments->setItem(row, 7,
                                   cell(s.modified == 0 ? QString()
                                                        : QDateTime::fromMSecsSinceEpoch(s.modified)
                                                              .toString(QStringLiteral("dd.MM HH:mm"))
                                                + QStringLiteral("  ") + s.modifiedBy));
        }
    m_assignments->resizeColumnsToContents();
    m_assignments->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

// Goes from a table row to the story on the Rundown page. The row gives an id, findStory gives the
// story and, through its second argument, the show that holds it. If the story has gone since the
// table was filled, nothing happens.
void NewsroomWindow::openAssignment(int row)
{
    const QTableWidgetItem *item = m_assignments->item(row, 0);
    News::Rundown *show = nullptr;
    const News::Story *story = item ? m_newsroom->findStory(item->data(Qt::UserRole).toString(), &show) : nullptr;
    if (!story)
        return;
    const QString storyId = story->id;
    // The flag is up while the show box moves, so handlers that test m_filling take this for a
    // refill and not for a choice by the user. What must follow the new show is therefore done by
    // hand below.
    m_filling = true;
    // findData gives -1 when the show is not in the box, and then the box keeps its present
    // choice.
    if (const int at = m_shows->findData(show->id); at >= 0)
        m_shows->setCurrentIndex(at);
    m_filling = false;
    // The prompter may not exist, and it is given a script just when it holds another rundown than
    // the one being opened.
    if (m_prompter && m_prompter->rundownId() != show->id)
        m_prompter->setScript(show->id);
    // The id is set before the page is changed, so it is already in place when showPage runs.
    m_openStoryId = storyId;
    showPage(RundownPage);
}

QWidget *NewsroomWindow::buildStaffPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("staffPage"));
    auto *v = new QVBoxLayout(page);
    m_staff = makeTable({tr("Name"), tr("Work"), tr("Phone"), tr("Bureau or city"), tr("Notes"), tr("Stories")});
    m_staff->setObjectName(QStringLiteral("staffTable"));
    m_staff->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    // Copies the clicked person into the entry fields, ready to be changed. The row serves
    // directly as an index into staff(), which holds because refreshStaff puts person n in row n;
    // sorting this table would break that here and in removePerson.
    connect(m_staff, &QTableWidget::cellClicked, this, [this](int row) {
        if (!m_newsroom || row < 0 || row >= m_newsroom->staff().size())
            return;
        const News::Person &p = m_newsroom->staff()[row];
        m_personName->setText(p.name);
        m_personPhone->setText(p.phone);
        m_personBureau->setText(p.bureau);
        m_personNotes->setText(p.notes);
        // A role that is not in the box gives -1, which max turns into 0, the first role. Pressing
        // "Add or change" then stores that first role for the person.
        m_personRole->setCurrentIndex(std::max(0, m_personRole->findData(p.role)));
    });
    // Remove depends on the current row, so the keys are looked at again whenever it moves.
    connect(m_staff, &QTableWidget::currentCellChanged, this, &NewsroomWindow::greyKeys);
    v->addWidget(m_staff, 1);
    auto *entry = new QHBoxLayout;
    const auto field = [page](const char *name, const QString &placeholder) {
        auto *f = new QLineEdit(page);
        f->setObjectName(QLatin1String(name));
        f->setPlaceholderText(placeholder);
        return f;
    };
    m_personName = field("personName", tr("Name Surname"));
    m_personRole = new QComboBox(page);
    m_personRole->setObjectName(QStringLiteral("personRole"));
    // The box shows the translated label and keeps the role's own key as data. The key is what
    // gets stored and what findData looks for, so changing the interface language does not alter
    // stored roles.
    for (const QString &role : Newsroom::roles())
        m_personRole->addItem(Newsroom::roleLabel(role), role);
    m_personPhone = field("personPhone", tr("Phone"));
    m_personBureau = field("personBureau", tr("Bureau or city"));
    m_personNotes = field("personNotes", tr("Notes"));
    entry->addWidget(m_personName, 2);
    entry->addWidget(m_personRole, 1);
    entry->addWidget(m_personPhone, 1);
    entry->addWidget(m_personBureau, 1);
    entry->addWidget(m_personNotes, 2);
    QPushButton *add = makeButton(tr("Add or change"), tr("A person with this name is changed; a new name is added"));
    add->setObjectName(QStringLiteral("addPerson"));
    connect(add, &QPushButton::clicked, this, &NewsroomWindow::addOrChangePerson);
    QPushButton *remove = makeButton(tr("Remove"));
    remove->setObjectName(QStringLiteral("removePerson"));
    connect(remove, &QPushButton::clicked, this, &NewsroomWindow::removePerson);
    entry->addWidget(add);
    entry->addWidget(remove);
    connect(m_personName, &QLineEdit::textChanged, this, &NewsroomWindow::greyKeys);
    // The test uses simplified() like addOrChangePerson does, so a name of nothing but spaces
    // counts as missing in both places.
    greyUntil(add, [this] {
        return m_personName->text().simplified().isEmpty() ? tr("Type the person's name first.") : QString();
    });
    // Repeats the bounds test of removePerson. Both are needed: this one explains to the user what
    // is missing, while the other guards the list at the moment of the click.
    greyUntil(remove, [this] {
        const int row = m_staff->currentRow();
        return m_newsroom && row >= 0 && row < m_newsroom->staff().size() ? QString()
                                                                          : tr("Choose a person in the list first.");
    });
    v->addLayout(entry);
    auto *form = new QFormLayout;
    m_me = new QLineEdit(page);
    m_me->setObjectName(QStringLiteral("me"));
    m_me->setPlaceholderText(tr("Studio"));
    // editingFinished comes with Enter or when the field loses focus, so the name is stored once
    // it is complete and not at each letter.
    connect(m_me, &QLineEdit::editingFinished, this, [this] {
        if (!m_newsroom)
            return;
        m_newsroom->setMe(m_me->text().trimmed());
        selfTouch();
    });
    form->addRow(tr("Working at this computer"), m_me);
    m_wpm = new QSpinBox(page);
    m_wpm->setObjectName(QStringLiteral("wpm"));
    m_wpm->setRange(Newsroom::kMinWpm, Newsroom::kMaxWpm);
    m_wpm->setSuffix(tr(" words a minute"));
    // refreshStaff sets this box from the model. Without the m_filling test that would be written
    // back as if the user had changed the speed, and would call touch() from within a refresh.
    connect(m_wpm, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_filling || !m_newsroom)
            return;
        m_newsroom->setWpm(value);
        m_newsroom->touch();
    });
    form->addRow(tr("The anchor reads"), m_wpm);
    v->addLayout(form);
    m_staffInfo = new QLabel(page);
    m_staffInfo->setObjectName(QStringLiteral("staffInfo"));
    m_staffInfo->setWordWrap(true);
    m_staffInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_staffInfo->setStyleSheet(QStringLiteral("color: #c9c7c0;"));
    v->addWidget(m_staffInfo);
    return page;
}

// Fills the staff table, the name at this computer, the reading speed and the hint for journalists
// from the model. m_filling stays up to the end because setting the speed box sends a signal too.
void NewsroomWindow::refreshStaff()
{
    if (!m_newsroom)
        return;
    m_filling = true;
    const QList<News::Person> &staff = m_newsroom->staff();
    // The row count is set directly instead of being emptied first, so the current row survives a
    // refresh as long as it still exists. setItem below replaces the old cells.
    m_staff->setRowCount(int(staff.size()));
    for (int row = 0; row < staff.size(); ++row) {
        const News::Person &p = staff[row];
        // Counted anew at each refresh over the stories of the current rundowns, so there is no
        // stored count to keep right. The work grows with people times stories.
        int stories = 0;
        for (const News::Rundown &r : m_newsroom->rundowns())
            for (const News::Story &s : r.stories)
                stories += names(s, p.name) ? 1 : 0;
        // The order must match the headings given to makeTable in buildStaffPage, since the
        // position in this list is the column number.
        const QStringList texts = {p.name,  Newsroom::roleLabel(p.role), p.phone, p.bureau,
                                   p.notes, QString::number(stories)};
        for (int c = 0; c < texts.size(); ++c)
            m_staff->setItem(row, c, cell(texts[c]));
    }
    m_staff->resizeColumnsToContents();
    m_staff->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    // The list may have become shorter or longer without the current cell moving, so no signal
    // would have asked for this.
    greyKeys();
    // A name being typed is not overwritten by a refresh. Once the field loses focus, its
    // editingFinished handler stores the text.
    if (!m_me->hasFocus())
        m_me->setText(m_newsroom->me());
    m_wpm->setValue(m_newsroom->wpm());
    // The callback may be unset, which is treated like an empty address: the text then explains
    // how to turn on the remote control instead of naming a place to go.
    const QString address = journalistsAddress ? journalistsAddress() : QString();
    m_staffInfo->setText(
        address.isEmpty()
            ? tr("Journalists and correspondents can write their stories from their own computers or phones: turn on "
                 "the remote control in the Control window, then they open its address with /newsroom at the end and "
                 "the same PIN. Only people on this list can write.")
            : tr("Journalists and correspondents write their stories from their own computers or phones at %1 with the "
                 "PIN of the Control window. Only people on this list can write; editors and producers can also "
                 "approve.")
                  .arg(address));
    m_filling = false;
}

// One key does both jobs: the name decides whether a person is changed or added. A match ignores
// case and keeps the stored id and spelling, so typing "name surname" changes the details of "Name
// Surname" but not how the name is written.
void NewsroomWindow::addOrChangePerson()
{
    // simplified() also squeezes inner spaces, so "  Name   Surname " becomes "Name Surname" and
    // does not create a second person.
    const QString name = m_personName->text().simplified();
    if (name.isEmpty() || !m_newsroom)
        return;
    QList<News::Person> &staff = m_newsroom->staff();
    News::Person *person = nullptr;
    for (News::Person &p : staff)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            person = &p;
    if (!person) {
        // The role given here is just a filler, replaced a few lines below. The pointer is taken
        // after append, because append may move the list's elements.
        staff.append({Newsroom::newId(), name, QStringLiteral("reporter"), {}, {}, {}});
        person = &staff.last();
    }
    // All four details are overwritten, blank ones included: leaving the phone field empty removes
    // the stored phone. Clicking the person in the table first fills the fields, so what is not to
    // change stays.
    person->role = m_personRole->currentData().toString();
    person->phone = m_personPhone->text().trimmed();
    person->bureau = m_personBureau->text().trimmed();
    person->notes = m_personNotes->text().trimmed();
    // Clearing the name also sends textChanged, which greys the add key again. The role box keeps
    // its choice for the next person.
    for (QLineEdit *f : {m_personName, m_personPhone, m_personBureau, m_personNotes})
        f->clear();
    m_newsroom->touch();
}

// Takes the person in the current row off the list. Stories hold names as text and are not altered
// here, so they go on showing the name after the person has left.
void NewsroomWindow::removePerson()
{
    const int row = m_staff->currentRow();
    if (!m_newsroom || row < 0 || row >= m_newsroom->staff().size())
        return;
    m_newsroom->staff().removeAt(row);
    m_newsroom->touch();
}
