/*
 * Builds a panel of two stacked pages, an invitation to start team work and a tabbed page for
 * comments, versions, history and the team, and keeps it in step with a Team object. Handlers pass
 * the user's wishes to Team, and its changed signal brings refresh(), which fills the widgets
 * again from what Team holds. What reaches past the panel, such as seeking, restoring or taking
 * the turn to edit, leaves as a signal. Rows carry their record's id, so a selection outlives a
 * rebuild. New comments and comparisons work from the project and frame last given through
 * setProject() and setFrame().
 */
#include "editor/ui/team/reviewpanel.h"

#include "common/flowlayout.h"
#include "common/look.h"
#include "common/outsidetext.h"
#include "common/typingtable.h"
#include "editor/catalog/namedicons.h"
#include "editor/team/team.h"
#include "editor/ui/team/comparedialog.h"
#include "editor/ui/widgets/uprightheader.h"
#include "editor/ui/widgets/timecode.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace editor {

// The order here is the order of the grid's columns: refreshTeam() ticks a cell by the bit at its
// column and gridBits() reads it back the same way, so the six entries must match the six columns.
// The titles are only marked for translation here and pass through tr() in the constructor.
const ReviewPanel::PermissionColumn ReviewPanel::kPermissionColumns[6] = {
    {QT_TRANSLATE_NOOP("editor::ReviewPanel", "Edit"), Team::CanEdit},
    {QT_TRANSLATE_NOOP("editor::ReviewPanel", "Comment"), Team::CanComment},
    {QT_TRANSLATE_NOOP("editor::ReviewPanel", "Approve"), Team::CanApprove},
    {QT_TRANSLATE_NOOP("editor::ReviewPanel", "Versions"), Team::CanSaveVersions},
    {QT_TRANSLATE_NOOP("editor::ReviewPanel", "Export"), Team::CanExport},
    {QT_TRANSLATE_NOOP("editor::ReviewPanel", "Team"), Team::CanManageTeam},
};

namespace {

constexpr int kIdRole = Qt::UserRole;
// In the versions list the same role holds the version's number instead of a frame, and
// compareSides() orders two versions by it.
constexpr int kFrameRole = Qt::UserRole + 1;
// A frame number means something only within its sequence, so a comment's row keeps both and a
// click sends both.
constexpr int kSequenceRole = Qt::UserRole + 2;
// Must equal the number of tabs the constructor adds, since showPage() clamps to it.
constexpr int kTabs = 4;
constexpr int kHistoryLimit = 500;

// The tree is made without a parent; the layout or tab widget it is added to takes ownership.
// Branch marks are off for flat lists, and the comments list turns them on again for its replies.
QTreeWidget *makeReviewTree(const QStringList &columns)
{
    auto *tree = new QTreeWidget;
    tree->setHeaderLabels(columns);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    tree->header()->setStretchLastSection(true);
    return tree;
}

QLabel *statusLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("status"));
    return label;
}

// The conversion happens at display, so one stored moment reads as local time, in the local
// format, on each member's computer.
QString shortTime(const QDateTime &utc)
{
    return QLocale().toString(utc.toLocalTime(), QLocale::ShortFormat);
}

// Each item carries the role's number as its data, which memberRows() and saveTeamTable() read
// back through currentData(). A role outside 0 to 3 is clamped to the nearest one, so 7 would show
// as 3.
QComboBox *roleBox(Team::Role role)
{
    auto *box = new QComboBox;
    for (int r = 0; r < 4; ++r)
        box->addItem(Team::roleName(Team::Role(r)), r);
    box->setCurrentIndex(std::clamp(int(role), 0, 3));
    return box;
}

} // namespace

// The widgets are all built even when there is no team. Handlers that use m_team without a check
// belong to controls on the second page, which refresh() shows only when there is a team with a
// folder; code that also runs without one, such as the button states, checks for itself.
ReviewPanel::ReviewPanel(Team *team, QWidget *parent)
    : QWidget(parent),
      m_team(team)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);

    auto *first = new QWidget;
    auto *firstBox = new QVBoxLayout(first);
    firstBox->addWidget(statusLabel(tr("Team work: comments on frames, versions with approval, the history of changes, "
                                       "and roles for editors, reviewers and clients.")));
    firstBox->addWidget(statusLabel(tr("Keep the project in a shared folder (a network drive, OneDrive, Dropbox or "
                                       "Google Drive) and everyone who opens it works together; JORV Editor keeps the "
                                       "team's files beside the project.")));
    m_startButton = new WrapButton(namedIcon(QStringLiteral("montage")), tr("Start team work on this project"));
    m_startButton->setObjectName(QStringLiteral("primary"));
    connect(m_startButton, &QPushButton::clicked, this, &ReviewPanel::shareRequested);
    firstBox->addWidget(m_startButton);
    firstBox->addStretch();
    m_stack->addWidget(first);

    auto *second = new QWidget;
    auto *secondBox = new QVBoxLayout(second);
    secondBox->setContentsMargins(4, 4, 4, 4);
    auto *stateRow = new QHBoxLayout;
    m_stateLine = new QLabel;
    m_stateLine->setWordWrap(true);
    m_stateLine->setTextFormat(Qt::PlainText);
    stateRow->addWidget(m_stateLine, 1);
    m_editButton = new QPushButton;
    // Worded and shown by the team's state; without a team there is nothing to edit in turn.
    m_editButton->hide();
    connect(m_editButton, &QPushButton::clicked, this, &ReviewPanel::toggleEditing);
    stateRow->addWidget(m_editButton);
    secondBox->addLayout(stateRow);
    // How long a holder has not been heard from counts on by the second, not by the folder's events.
    auto *stateClock = new QTimer(this);
    stateClock->setInterval(1000);
    // A hidden panel skips the work. Only the line of text is renewed here, not the lists, so the
    // ticking never disturbs a selection or a scroll position.
    connect(stateClock, &QTimer::timeout, this, [this] {
        if (isVisible())
            updateStateLine();
    });
    stateClock->start();
    m_tabs = new QTabWidget;
    // Every tab stands whole in every language: the panel is as wide as its tab
    // bar, never a tab hidden behind scroll arrows or its name cut.
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    secondBox->addWidget(m_tabs, 1);
    m_stack->addWidget(second);

    // Comments.
    auto *commentsTab = new QWidget;
    auto *commentsBox = new QVBoxLayout(commentsTab);
    commentsBox->setContentsMargins(0, 4, 0, 0);
    m_atLabel = statusLabel(QString());
    commentsBox->addWidget(m_atLabel);
    auto *postRow = new QHBoxLayout;
    m_commentField = new QLineEdit;
    m_commentField->setObjectName(QStringLiteral("commentField"));
    m_commentField->setPlaceholderText(tr("A comment on this frame..."));
    postRow->addWidget(m_commentField, 1);
    auto *postButton = new QPushButton(namedIcon(QStringLiteral("check")), tr("Post"));
    postRow->addWidget(postButton);
    commentsBox->addLayout(postRow);
    m_filter = new QComboBox;
    m_filter->setObjectName(QStringLiteral("reviewFilter"));
    m_filter->addItem(tr("Open comments"), QStringLiteral("open"));
    m_filter->addItem(tr("All comments"), QStringLiteral("all"));
    m_filter->addItem(tr("Mine"), QStringLiteral("mine"));
    commentsBox->addWidget(m_filter);
    m_comments = makeReviewTree({tr("Time"), tr("Who"), tr("Comment")});
    m_comments->setObjectName(QStringLiteral("reviewComments"));
    m_comments->setRootIsDecorated(true);
    m_comments->setIconSize(QSize(64, 36));
    m_comments->setWordWrap(true);
    commentsBox->addWidget(m_comments, 1);
    auto *commentButtons = new FlowLayout;
    m_replyButton = new QPushButton(tr("Reply"));
    m_resolveButton = new QPushButton(namedIcon(QStringLiteral("check")), tr("Resolved"));
    m_deleteButton = new QPushButton(namedIcon(QStringLiteral("trash")), QString());
    m_deleteButton->setToolTip(tr("Delete the comment (your own; the owner may delete any)"));
    commentButtons->addWidget(m_replyButton);
    commentButtons->addWidget(m_resolveButton);
    commentButtons->addWidget(m_deleteButton);
    commentsBox->addLayout(commentButtons);
    m_tabs->addTab(commentsTab, tr("Comments"));
    // An empty parent id means a new comment on the current frame; Reply passes the chosen
    // comment's id instead.
    connect(m_commentField, &QLineEdit::returnPressed, this, [this] { post(QString()); });
    connect(postButton, &QPushButton::clicked, this, [this] { post(QString()); });
    // activated comes only from the user's own choice, not from setCurrentIndex(), which is why
    // showComment() rebuilds the list itself after switching the filter.
    connect(m_filter, &QComboBox::activated, this, [this] { refreshComments(); });
    // Seeking hangs on the click, not on the selection: refreshComments() sets the current row
    // again after a rebuild, and that must not move the playhead.
    connect(m_comments, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        emit seekRequested(item->data(0, kSequenceRole).toInt(), item->data(0, kFrameRole).toLongLong());
    });
    connect(m_comments, &QTreeWidget::itemSelectionChanged, this, &ReviewPanel::updateCommentButtons);
    // Post greys until there are words to post.
    const auto postState = [this, postButton] {
        postButton->setEnabled(!m_commentField->text().trimmed().isEmpty());
    };
    connect(m_commentField, &QLineEdit::textChanged, this, postState);
    // textChanged has not fired yet, so the first state is set by hand.
    postState();
    connect(m_replyButton, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem *item = m_comments->currentItem())
            post(item->data(0, kIdRole).toString());
    });
    connect(m_resolveButton, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem *item = m_comments->currentItem();
        if (!item)
            return;
        // The id is copied out of the row first, because a change in the team can bring a refresh
        // that clears the tree and deletes the item.
        const QString id = item->data(0, kIdRole).toString();
        for (const Team::Comment &c : m_team->comments()) {
            // The button works both ways: pressed on a resolved comment it opens the comment
            // again.
            if (c.id == id)
                m_team->resolveComment(id, !c.resolved);
        }
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem *item = m_comments->currentItem();
        if (item && !m_team->deleteComment(item->data(0, kIdRole).toString()))
            tell(tr("Comments"), tr("Only its writer or the owner can delete a comment."));
    });

    // Versions.
    auto *versionsTab = new QWidget;
    auto *versionsBox = new QVBoxLayout(versionsTab);
    versionsBox->setContentsMargins(0, 4, 0, 0);
    m_approval = new QLabel;
    m_approval->setWordWrap(true);
    m_approval->setTextFormat(Qt::PlainText);
    m_approval->setFont(uiFont(11, 600));
    versionsBox->addWidget(m_approval);
    m_versions = makeReviewTree({tr("No."), tr("Saved"), tr("Who"), tr("Status"), tr("Note")});
    // Several rows can be chosen so that Compare gets two versions; Restore and the decisions go
    // by the current row.
    m_versions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_versions->setObjectName(QStringLiteral("reviewVersions"));
    versionsBox->addWidget(m_versions, 1);
    // The keys wrap in a narrow column.
    auto *versionButtons = new FlowLayout;
    m_saveVersionButton = new QPushButton(namedIcon(QStringLiteral("preset")), tr("Save a version..."));
    m_compareButton = new QPushButton(tr("Compare"));
    m_compareButton->setToolTip(tr("One version: with the edit as it is now. Two versions: with each other."));
    m_restoreButton = new QPushButton(tr("Restore"));
    m_approveButton = new QPushButton(namedIcon(QStringLiteral("check")), tr("Approve"));
    m_approveButton->setObjectName(QStringLiteral("primary"));
    m_changesButton = new QPushButton(tr("Ask for changes..."));
    m_copyButton = new QPushButton(namedIcon(QStringLiteral("export")), tr("Review copy..."));
    m_copyButton->setToolTip(tr("A small MP4 with the project and version marked in the corner, for a client without JORV Editor"));
    versionButtons->addWidget(m_saveVersionButton);
    versionButtons->addWidget(m_compareButton);
    versionButtons->addWidget(m_restoreButton);
    versionButtons->addWidget(m_approveButton);
    versionButtons->addWidget(m_changesButton);
    versionButtons->addWidget(m_copyButton);
    versionsBox->addLayout(versionButtons);
    m_tabs->addTab(versionsTab, tr("Versions"));
    // Choosing rows only sets the buttons: rebuilding the list under the pointer would lose a range.
    connect(m_versions, &QTreeWidget::itemSelectionChanged, this, &ReviewPanel::updateVersionButtons);
    connect(m_saveVersionButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString note = QInputDialog::getText(this, tr("Save a version"), tr("What is in this version?"),
                                                   QLineEdit::Normal, QString(), &ok);
        // ok tells a cancelled dialog from an empty note, so a version may be saved without one.
        // An empty result from saveVersion() is taken as failure.
        if (ok && m_team->saveVersion(m_project, note).isEmpty())
            tell(tr("Versions"), tr("The version could not be saved."));
    });
    connect(m_compareButton, &QPushButton::clicked, this, &ReviewPanel::compareVersions);
    connect(m_restoreButton, &QPushButton::clicked, this, &ReviewPanel::restoreVersion);
    // These status words are the ones refreshVersions() looks for when it words and colours a row.
    connect(m_approveButton, &QPushButton::clicked, this, [this] { decideVersion(QStringLiteral("approved")); });
    connect(m_changesButton, &QPushButton::clicked, this, [this] { decideVersion(QStringLiteral("changes")); });
    connect(m_copyButton, &QPushButton::clicked, this, [this] { emit reviewCopyRequested(reviewCopyLabel()); });

    // History.
    m_history = makeReviewTree({tr("When"), tr("Who"), tr("What")});
    m_tabs->addTab(m_history, tr("History"));

    // Team.
    auto *teamTab = new QWidget;
    auto *teamBox = new QVBoxLayout(teamTab);
    teamBox->setContentsMargins(0, 4, 0, 0);
    auto *form = new QFormLayout;
    m_nameField = new QLineEdit;
    m_nameField->setToolTip(tr("The name the team knows you by; the owner gives each name a role."));
    form->addRow(tr("Your name"), m_nameField);
    m_sharedLine = new QLabel;
    m_sharedLine->setWordWrap(true);
    m_sharedLine->setTextFormat(Qt::PlainText);
    form->addRow(tr("Shared through"), m_sharedLine);
    teamBox->addLayout(form);
    m_members = new TypingTable(0, 2);
    m_members->setHorizontalHeaderLabels({tr("Name"), tr("Role")});
    m_members->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Each role's name whole in its drop-down list.
    m_members->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_members->verticalHeader()->hide();
    m_members->setMinimumHeight(90);
    teamBox->addWidget(m_members);
    auto *peopleRow = new FlowLayout;
    auto *addButton = new QPushButton(tr("Add a person"));
    auto *removeButton = new QPushButton(namedIcon(QStringLiteral("trash")), QString());
    removeButton->setToolTip(tr("Remove the chosen person"));
    peopleRow->addWidget(addButton);
    peopleRow->addWidget(removeButton);
    teamBox->addLayout(peopleRow);
    // One row for each role and one column for each entry of kPermissionColumns. The row index is
    // used directly as the role's number, here and when the bits are read back.
    m_grid = new QTableWidget(4, 6);
    // Six tick columns beside the roles' names: titles written upwards keep
    // each word whole in a narrow dock, in every language.
    m_grid->setHorizontalHeader(new UprightHeader(m_grid));
    QStringList titles;
    for (const PermissionColumn &c : kPermissionColumns)
        titles.append(tr(c.title));
    m_grid->setHorizontalHeaderLabels(titles);
    QStringList roles;
    for (int r = 0; r < 4; ++r)
        roles.append(Team::roleName(Team::Role(r)));
    m_grid->setVerticalHeaderLabels(roles);
    for (int r = 0; r < 4; ++r)
        m_grid->setRowHeight(r, 26);
    // Four rows of 26 pixels take 104, so 108 beside the header's height leaves 4 to spare and the
    // grid needs no scroll bar of its own. A change in the row height or the number of roles has
    // to be carried into this sum.
    m_grid->setFixedHeight(m_grid->horizontalHeader()->sizeHint().height() + 108);
    teamBox->addWidget(m_grid);
    auto *mediaRow = new QHBoxLayout;
    m_mediaField = new QLineEdit;
    m_mediaField->setPlaceholderText(tr("Shared media folder (where missing files are looked for)"));
    auto *browse = new QPushButton(namedIcon(QStringLiteral("folder")), QString());
    mediaRow->addWidget(m_mediaField, 1);
    mediaRow->addWidget(browse);
    teamBox->addLayout(mediaRow);
    auto *teamButtons = new FlowLayout;
    m_saveTeamButton = new QPushButton(namedIcon(QStringLiteral("check")), tr("Save the team"));
    m_handOverButton = new QPushButton(tr("Hand over the project..."));
    teamButtons->addWidget(m_saveTeamButton);
    teamButtons->addWidget(m_handOverButton);
    teamBox->addLayout(teamButtons);
    m_tabs->addTab(teamTab, tr("Team"));
    // editingFinished comes on Enter and also when the field loses focus, so a name takes effect
    // without a save button.
    connect(m_nameField, &QLineEdit::editingFinished, this, [this] { m_team->setUser(m_nameField->text()); });
    connect(addButton, &QPushButton::clicked, this, &ReviewPanel::addPerson);
    // Only the row in the table goes. The stored team is untouched until saveTeamTable(), and
    // refreshTeam() keeps the shortened table until then.
    connect(removeButton, &QPushButton::clicked, this, [this] {
        if (m_members->currentRow() >= 0)
            m_members->removeRow(m_members->currentRow());
    });
    // Greyed while no person is chosen.
    const auto removeState = [this, removeButton] { removeButton->setEnabled(m_members->currentRow() >= 0); };
    connect(m_members, &QTableWidget::currentCellChanged, this, removeState);
    // Removals are watched besides the current cell, so the button is tested again once a row has
    // gone, down to an empty table.
    connect(m_members->model(), &QAbstractItemModel::rowsRemoved, this, removeState);
    removeState();
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Shared media folder"), m_mediaField->text());
        if (!folder.isEmpty())
            m_mediaField->setText(QDir::toNativeSeparators(folder));
    });
    connect(m_saveTeamButton, &QPushButton::clicked, this, &ReviewPanel::saveTeamTable);
    connect(m_handOverButton, &QPushButton::clicked, this, &ReviewPanel::handOverRequested);

    // The permission grid is set cell by cell; choosing all of it would do nothing.
    m_grid->setCornerButtonEnabled(false);
    // The stack already stands at page 0 after its first widget was added, so this call only sets
    // the size policies and emits no pageShown().
    showStackPage(0);
    if (m_team)
        connect(m_team, &Team::changed, this, &ReviewPanel::refresh);
    updateCommentButtons();
    updateVersionButtons();
    refresh();
}

// A stacked widget asks for room for its largest page. Setting the pages not shown to Ignored
// takes them out of that sum, so the short invitation is not held to the size of the tabs.
// pageShown() goes out only on a real turn, as refresh() calls this each time the team changes.
void ReviewPanel::showStackPage(int index)
{
    const bool turned = m_stack->currentIndex() != index;
    for (int i = 0; i < m_stack->count(); ++i)
        m_stack->widget(i)->setSizePolicy(i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                          i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_stack->setCurrentIndex(index);
    m_stack->adjustSize();
    if (turned)
        emit pageShown();
}

// When m_ask is set it answers in place of the message box, so no window opens and its result is
// returned as the user's answer.
bool ReviewPanel::ask(const QString &title, const QString &text)
{
    if (m_ask)
        return m_ask(title, text);
    return outsideTextMessage(this, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// Goes through the same m_ask as ask() when one is set, but there is nothing to decide, so the
// answer is dropped.
void ReviewPanel::tell(const QString &title, const QString &text)
{
    if (m_ask)
        m_ask(title, text);
    else
        outsideTextMessage(this, QMessageBox::Warning, title, text);
}

// The project is copied on each call, so comments and comparisons use the latest edit, but the
// lists are rebuilt only when the path differs. Calls for the same project therefore stay cheap
// and leave the selections alone.
void ReviewPanel::setProject(const Project &project, const QString &path)
{
    m_project = project;
    if (path != m_projectPath) {
        m_projectPath = path;
        refresh();
    }
    m_startButton->setEnabled(true);
}

void ReviewPanel::setFrame(qint64 frame)
{
    m_position = frame;
    // The frame rate is raised to at least 1 for the timecode, so a project with a rate of 0 is
    // counted at one frame a second.
    m_atLabel->setText(tr("At %1").arg(formatTimecode(frame, m_project.fps < 1 ? 1 : m_project.fps)));
}

// Does nothing while the invitation page is up, as the tabs belong to a team with a folder. A
// number out of range goes to the nearest tab: -1 opens the first and 9 the last.
void ReviewPanel::showPage(int tab)
{
    if (!m_team || m_team->folder().isEmpty())
        return;
    m_page = std::clamp(tab, 0, kTabs - 1);
    m_tabs->setCurrentIndex(m_page);
}

void ReviewPanel::focusComment()
{
    if (!m_team || m_team->folder().isEmpty())
        return;
    showPage(0);
    m_commentField->setFocus(Qt::ShortcutFocusReason);
    m_commentField->selectAll();
}

// Looks for the comment in the list as it is filtered now and widens the filter only when it is
// not there, so the user's filter is kept where possible. The id is remembered even when there is
// no team to show it from.
void ReviewPanel::showComment(const QString &id)
{
    m_comment = id;
    if (!m_team || m_team->folder().isEmpty())
        return;
    m_tabs->setCurrentIndex(0);
    for (QTreeWidgetItemIterator it(m_comments); *it; ++it) {
        if ((*it)->data(0, kIdRole).toString() == id) {
            m_comments->setCurrentItem(*it);
            m_comments->scrollToItem(*it);
            return;
        }
    }
    // Index 1 is "All comments", by the order in which the constructor filled the box. The list
    // must be rebuilt before the second search, since a resolved comment or someone else's may
    // have had no row until now.
    m_filter->setCurrentIndex(1);
    refreshComments();
    for (QTreeWidgetItemIterator it(m_comments); *it; ++it) {
        if ((*it)->data(0, kIdRole).toString() == id)
            m_comments->setCurrentItem(*it);
    }
}

QString ReviewPanel::editingLine() const
{
    return m_stateLine->text();
}

// Runs at the end of the constructor, on each change of the team and when the project's path
// changes. Without a team or its folder it stops after the first page; below that point the code
// may use m_team freely.
void ReviewPanel::refresh()
{
    if (!m_team || m_team->folder().isEmpty()) {
        showStackPage(0);
        m_startButton->setWords(m_projectPath.isEmpty() ? tr("Save the project, then start team work")
                                                                    : tr("Start team work on this project"));
        m_startButton->updateGeometry();
        return;
    }
    showStackPage(1);
    updateStateLine();
    m_editButton->setVisible(m_team->can(Team::CanEdit));
    m_editButton->setText(m_team->isEditing() ? tr("Let others edit") : tr("Edit"));
    m_editButton->setToolTip(m_team->isEditing() ? tr("Stop editing so someone else can take over")
                                                 : tr("Take over editing"));
    m_commentField->setEnabled(m_team->can(Team::CanComment));
    m_saveVersionButton->setEnabled(m_team->can(Team::CanSaveVersions));
    // The owner can make a review copy even when the export permission is not granted to that
    // role.
    m_copyButton->setEnabled(m_team->can(Team::CanExport) || m_team->role() == Team::Role::Owner);
    m_saveTeamButton->setEnabled(m_team->can(Team::CanManageTeam));
    m_handOverButton->setEnabled(m_team->can(Team::CanManageTeam));
    m_approval->setText(tr("Approval: %1").arg(m_team->approvalStatus()));
    refreshComments();
    refreshVersions();
    refreshHistory();
    refreshTeam();
    // Must come after refreshVersions(): that function blocks the list's signals while it
    // rebuilds, so the selection handler has not run, and the decision buttons depend on how many
    // rows there are now.
    updateVersionButtons();
}

// The cases go from the strongest down: this user editing, nobody editing, someone else editing
// while this user may take over, and last someone else editing while this user may only watch.
// silentHolder() returns words about a holder who has gone quiet, and an empty text leads to the
// plain "is editing" wording.
void ReviewPanel::updateStateLine()
{
    if (!m_team || m_team->folder().isEmpty())
        return;
    const QString holder = m_team->lockedBy();
    QString state;
    if (m_team->isEditing())
        state = tr("you are editing");
    else if (holder.isEmpty())
        state = m_team->can(Team::CanEdit) ? tr("nobody is editing") : tr("watching, playing and commenting");
    else if (m_team->can(Team::CanEdit))
        state = m_team->silentHolder(holder).isEmpty()
            ? tr("%1 is editing this project. Press Edit to take over").arg(holder)
            : tr("%1. Press Edit to take over").arg(m_team->silentHolder(holder));
    else
        state = tr("%1 is editing; you watch, play and comment").arg(holder);
    m_stateLine->setText(tr("You: %1 (%2)").arg(m_team->user(), Team::roleName(m_team->role())) + QStringLiteral(" · ")
                         + state);
}

void ReviewPanel::updateVersionButtons()
{
    const bool selected = !m_versions->selectedItems().isEmpty();
    m_compareButton->setEnabled(selected);
    // Restoring puts another state in place of the project, so it takes the turn to edit as well
    // as the permission and a chosen row.
    m_restoreButton->setEnabled(m_team && m_team->can(Team::CanSaveVersions) && m_team->isEditing() && selected);
    // A decision is on the chosen version, else the last one: none without a version.
    const bool decide = m_team && m_team->can(Team::CanApprove) && m_versions->topLevelItemCount() > 0;
    m_approveButton->setEnabled(decide);
    m_changesButton->setEnabled(decide);
}

// Fills the list in two passes, comments first and replies second, so a reply finds its parent's
// row wherever the two stand in the team's list. The chosen comment is remembered by id because
// clear() deletes the items themselves.
void ReviewPanel::refreshComments()
{
    const QString filter = m_filter->currentData().toString();
    const QString selected = m_comments->currentItem() ? m_comments->currentItem()->data(0, kIdRole).toString() : QString();
    const int fps = m_project.fps < 1 ? 1 : m_project.fps;
    const QList<Team::Comment> all = m_team->comments();
    m_comments->clear();
    QHash<QString, QTreeWidgetItem *> listed;
    const auto fill = [](QTreeWidgetItem *item, const Team::Comment &c) {
        item->setData(0, kIdRole, c.id);
        item->setData(0, kFrameRole, QVariant::fromValue<qint64>(c.frame));
        item->setData(0, kSequenceRole, c.sequence);
    };
    for (const Team::Comment &c : all) {
        // The filter is applied to comments that start a thread; replies follow their parent.
        // Under "Mine" another member's answers to the user's comment are shown, while the user's
        // own answer under someone else's comment is not. Authors are matched without regard to
        // case.
        if (!c.parent.isEmpty() || (filter == QLatin1String("open") && c.resolved)
            || (filter == QLatin1String("mine") && c.author.compare(m_team->user(), Qt::CaseInsensitive) != 0))
            continue;
        QString when = formatTimecode(c.frame, fps);
        // The timecode stands alone for a comment on the open sequence or one with sequence 0. A
        // comment from another sequence has that sequence's name put before it, since the same
        // timecode there is a different picture.
        if (c.sequence != 0 && c.sequence != m_project.sequenceId)
            when = m_project.sequenceNameOf(c.sequence) + QStringLiteral(" · ") + when;
        auto *item = new QTreeWidgetItem({when, c.author, c.text});
        fill(item, c);
        const QImage picture = m_team->commentPicture(c.id);
        if (!picture.isNull())
            item->setIcon(0, QIcon(QPixmap::fromImage(picture)));
        // The third part is empty for version 0, so the tip reads "author, time" or, for version
        // 3, "author, time, version 3".
        QString tip = tr("%1, %2%3").arg(c.author, shortTime(c.time),
                                        c.version ? tr(", version %1").arg(c.version) : QString());
        if (c.resolved) {
            tip += QLatin1Char('\n') + tr("Resolved by %1").arg(c.resolvedBy);
            for (int col = 0; col < 3; ++col)
                item->setForeground(col, LookColors::muted);
        }
        item->setToolTip(2, outsideToolTip(tip)); // the team's names
        m_comments->addTopLevelItem(item);
        listed.insert(c.id, item);
    }
    for (const Team::Comment &c : all) {
        // A parent that the filter left out is not in the hash, value() then gives null, and the
        // reply is skipped along with it.
        QTreeWidgetItem *parent = c.parent.isEmpty() ? nullptr : listed.value(c.parent);
        if (!parent)
            continue;
        auto *item = new QTreeWidgetItem(parent, {QString(), c.author, c.text});
        fill(item, c);
        item->setToolTip(2, shortTime(c.time));
        parent->setExpanded(true);
    }
    // If the chosen comment is no longer listed, nothing matches and no row is chosen again.
    for (QTreeWidgetItemIterator it(m_comments); *it; ++it) {
        if (!selected.isEmpty() && (*it)->data(0, kIdRole).toString() == selected)
            m_comments->setCurrentItem(*it);
    }
    m_comments->resizeColumnToContents(0);
    m_comments->resizeColumnToContents(1);
    updateCommentButtons();
}

// The keys of one comment grey while none is chosen.
void ReviewPanel::updateCommentButtons()
{
    const bool current = m_comments->currentItem() != nullptr;
    const bool comment = m_team && m_team->can(Team::CanComment);
    m_replyButton->setEnabled(current && comment);
    m_resolveButton->setEnabled(current && comment);
    // Delete does not look at the role here. deleteComment() decides, and the button's handler
    // tells the user when it refuses.
    m_deleteButton->setEnabled(current);
}

// A new comment takes its words from the field and its place from the current position. A reply
// asks for its words in a dialog and takes the frame and sequence of the comment it answers, so
// the thread stays at one place even if the playhead has moved on.
void ReviewPanel::post(const QString &parent)
{
    QString text = m_commentField->text();
    qint64 frame = m_position;
    int sequence = m_project.sequenceId;
    if (!parent.isEmpty()) {
        bool ok = false;
        text = QInputDialog::getText(this, tr("Reply"), tr("Your reply"), QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return;
        for (const Team::Comment &c : m_team->comments()) {
            if (c.id == parent) {
                frame = c.frame;
                sequence = c.sequence;
            }
        }
    }
    // Blank text, or only spaces, is dropped without a message. Enter in the field comes here too,
    // where the greyed Post button does not stop it.
    if (text.trimmed().isEmpty())
        return;
    if (!m_team->can(Team::CanComment)) {
        tell(tr("Comments"), tr("Your role cannot comment on this project."));
        return;
    }
    QImage picture;
    // Only a comment that starts a thread gets a picture. m_frame hands back a job, or nothing,
    // and the job is run right here because the picture has to go in with the comment. It is
    // fitted into 192 by 108 with its shape kept: a frame of 1440 by 1080 becomes 144 by 108.
    if (parent.isEmpty() && m_frame) {
        if (const std::function<QImage()> job = m_frame(frame))
            picture = job().scaled(192, 108, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The field is cleared only once the comment is stored, so a failed save leaves the words
    // there to try again. A reply leaves the field alone, as it may hold an unfinished comment.
    if (m_team->addComment(frame, sequence, text, parent, picture).isEmpty())
        tell(tr("Comments"), tr("The comment could not be saved."));
    else if (parent.isEmpty())
        m_commentField->clear();
}

// Rebuilds the list while keeping two things apart by id: the selected rows, which Compare uses,
// and the current row, which Restore and the decisions use.
void ReviewPanel::refreshVersions()
{
    const QString selected = m_versions->currentItem() ? m_versions->currentItem()->data(0, kIdRole).toString() : QString();
    // The whole selection is kept over the rebuild, so a range stays chosen for Compare.
    QSet<QString> chosen;
    for (const QTreeWidgetItem *item : m_versions->selectedItems())
        chosen.insert(item->data(0, kIdRole).toString());
    // Held to the end of the function, so clearing and selecting row by row does not call
    // updateVersionButtons() each time. A caller has to bring the buttons up to date afterwards,
    // as refresh() does.
    const QSignalBlocker block(m_versions);
    m_versions->clear();
    for (const Team::Version &v : m_team->versions()) {
        QString status = tr("Waiting");
        QColor colour;
        if (v.status == QLatin1String("approved")) {
            status = tr("Approved by %1").arg(v.decidedBy);
            colour = QColor(80, 200, 120);
        } else if (v.status == QLatin1String("changes")) {
            status = tr("Changes asked by %1").arg(v.decidedBy);
            colour = QColor(245, 166, 35);
        }
        auto *item = new QTreeWidgetItem({QString::number(v.number), shortTime(v.time), v.author, status, v.note});
        item->setData(0, kIdRole, v.id);
        // Kept as a number because the text in the first column would put "10" before "9".
        item->setData(0, kFrameRole, v.number);
        // A version still waiting has no colour set and keeps the list's usual text colour.
        if (colour.isValid())
            item->setForeground(3, colour);
        if (!v.decisionNote.isEmpty())
            item->setToolTip(3, outsideToolTip(v.decisionNote));
        m_versions->addTopLevelItem(item);
    }
    // NoUpdate moves the current row without touching the selection, which the next loop sets on
    // its own.
    for (int i = 0; i < m_versions->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_versions->topLevelItem(i);
        if (item->data(0, kIdRole).toString() == selected)
            m_versions->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    // Each row is set one way or the other, so a version that has arrived since the last rebuild
    // comes in unselected.
    for (int i = 0; i < m_versions->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_versions->topLevelItem(i);
        item->setSelected(chosen.contains(item->data(0, kIdRole).toString()));
    }
    for (int col = 0; col < 4; ++col)
        m_versions->resizeColumnToContents(col);
}

void ReviewPanel::refreshHistory()
{
    m_history->clear();
    for (const Team::HistoryEntry &e : m_team->history(kHistoryLimit))
        m_history->addTopLevelItem(new QTreeWidgetItem({shortTime(e.time), e.user, e.what}));
    m_history->resizeColumnToContents(0);
    m_history->resizeColumnToContents(1);
}

// Members, grid and media folder are guarded one by one, each against a snapshot of what was last
// put into it. If the user has ticked one box, gridBits() differs from m_shownGrid and the grid
// stays, while untouched member rows are still filled again. m_shownTeam then stays at the older
// key, which lets saveTeamTable() notice a change made by someone else meanwhile.
void ReviewPanel::refreshTeam()
{
    if (!m_nameField->hasFocus())
        m_nameField->setText(m_team->user());
    // cloudKind() gives an empty text for an ordinary folder, "network" for a network one, and
    // otherwise a name that is shown to the user as it is.
    const QString kind = cloudKind(m_team->folder());
    if (kind.isEmpty())
        m_sharedLine->setText(tr("This computer's folder: %1. Put the project in a shared or cloud folder for others to join.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(m_team->projectPath()).absolutePath())));
    else if (kind == QLatin1String("network"))
        m_sharedLine->setText(tr("A network folder: everyone on the network who opens it works together."));
    else
        m_sharedLine->setText(tr("%1: the team's changes travel through the cloud as it syncs the folder.").arg(kind));
    const bool manage = m_team->can(Team::CanManageTeam);
    // The heartbeat and every change in the folder come here: rows added,
    // edited or removed and not yet saved stay as the user left them. A save,
    // or another project, shows the team as stored.
    const bool own = !m_savingTeam && m_team->folder() == m_shownFolder;
    m_shownFolder = m_team->folder();
    // Whether the table shows the team as stored now, with no edit of the user's kept over it.
    bool asStored = true;
    // Text in an open cell editor is not yet in the item, so memberRows() would still match the
    // snapshot; typing() keeps the rows from being replaced under the user's cursor.
    if (!own || (!m_members->typing() && memberRows() == m_shownMembers)) {
        m_members->setRowCount(0);
        for (const Team::Member &member : m_team->members()) {
            const int row = m_members->rowCount();
            m_members->insertRow(row);
            auto *name = new QTableWidgetItem(member.name);
            if (!manage)
                name->setFlags(name->flags() & ~Qt::ItemIsEditable);
            m_members->setItem(row, 0, name);
            QComboBox *box = roleBox(member.role);
            box->setEnabled(manage);
            m_members->setCellWidget(row, 1, box);
        }
        // The snapshot is read back from the widgets, not taken from the stored list, so whatever
        // the widgets change on the way in, such as a clamped role, does not later look like the
        // user's edit.
        m_shownMembers = memberRows();
    } else {
        asStored = false;
    }
    if (!own || gridBits() == m_shownGrid) {
        for (int r = 0; r < 4; ++r) {
            const int bits = m_team->permissions(Team::Role(r));
            for (int col = 0; col < 6; ++col) {
                auto *cell = new QTableWidgetItem;
                Qt::ItemFlags flags = Qt::ItemIsUserCheckable;
                // The owner's row stays greyed even for someone who may manage the team, so the
                // owner's permissions can be seen but not ticked away.
                if (manage && r != int(Team::Role::Owner))
                    flags |= Qt::ItemIsEnabled;
                cell->setFlags(flags);
                cell->setCheckState(bits & kPermissionColumns[col].bit ? Qt::Checked : Qt::Unchecked);
                m_grid->setItem(r, col, cell);
            }
        }
        m_shownGrid = gridBits();
    } else {
        asStored = false;
    }
    // While the user is in the field its text is not replaced, so a change in the team's folder
    // cannot break off their typing.
    if (!m_mediaField->hasFocus() && (!own || m_mediaField->text() == m_shownMedia)) {
        m_mediaField->setText(QDir::toNativeSeparators(m_team->mediaRoot()));
        // Read back after the separators were turned to the system's own, so the next comparison
        // is between two texts of the same form.
        m_shownMedia = m_mediaField->text();
    } else if (m_mediaField->text() != m_shownMedia) {
        asStored = false;
    }
    m_mediaField->setEnabled(manage);
    // The key moves on only when all three parts show the stored team. Moving it with an edit
    // still on screen would let that edit be saved over a change the user never saw.
    if (asStored)
        m_shownTeam = m_team->teamKey();
}

// Gives the table as plain values for comparing with m_shownMembers. A row still missing its name
// or its box counts as an empty name or -1, so a half-made row can be compared too.
QList<QPair<QString, int>> ReviewPanel::memberRows() const
{
    QList<QPair<QString, int>> rows;
    for (int row = 0; row < m_members->rowCount(); ++row) {
        const QTableWidgetItem *name = m_members->item(row, 0);
        const auto *box = qobject_cast<QComboBox *>(m_members->cellWidget(row, 1));
        rows.append({name ? name->text() : QString(), box ? box->currentData().toInt() : -1});
    }
    return rows;
}

// Gives one number for each role, in row order, with the bits of its ticked columns joined. A row
// with only Edit and Comment ticked gives CanEdit | CanComment. A cell without an item counts as
// unticked, so this also works before the grid is first filled.
QList<int> ReviewPanel::gridBits() const
{
    QList<int> bits;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        int b = 0;
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            if (m_grid->item(r, col) && m_grid->item(r, col)->checkState() == Qt::Checked)
                b |= kPermissionColumns[col].bit;
        }
        bits.append(b);
    }
    return bits;
}

// The new row exists only in the table until it is saved. It makes memberRows() differ from the
// snapshot, which is what stops the next refresh from taking it away.
void ReviewPanel::addPerson()
{
    const int row = m_members->rowCount();
    m_members->insertRow(row);
    m_members->setItem(row, 0, new QTableWidgetItem(tr("Name")));
    m_members->setCellWidget(row, 1, roleBox(Team::Role::Reviewer));
    m_members->editItem(m_members->item(row, 0));
}

// Gathers the table, checks it, and saves only if the stored team is still the one the user was
// looking at. Each refusal is told, and nothing is written before all the checks have passed.
void ReviewPanel::saveTeamTable()
{
    QList<Team::Member> members;
    bool owner = false;
    for (int row = 0; row < m_members->rowCount(); ++row) {
        const QTableWidgetItem *name = m_members->item(row, 0);
        const auto *box = qobject_cast<QComboBox *>(m_members->cellWidget(row, 1));
        // Rows with a blank name are left out before the owner is looked for, so an owner's row
        // without a name does not count as an owner.
        if (!name || !box || name->text().trimmed().isEmpty())
            continue;
        const Team::Role role = Team::Role(box->currentData().toInt());
        owner = owner || role == Team::Role::Owner;
        members.append({name->text().trimmed(), role});
    }
    if (!owner) {
        tell(tr("Team"), tr("The team needs an owner."));
        return;
    }
    QMap<int, int> table;
    // The index in this list is the role's number, so it serves directly as the key in the table.
    const QList<int> bits = gridBits();
    for (int r = 0; r < bits.size(); ++r)
        table.insert(r, bits.at(r));
    // The user's change is made to the team as it was shown: another owner's
    // change since then is shown instead, never written over.
    const QString changed = tr("Someone else changed the team since it was shown here: the team is shown as they "
                               "saved it. Make your change again.");
    if (m_team->teamKey() != m_shownTeam) {
        // Forgetting the folder makes refreshTeam() treat the team as newly opened and fill all
        // three parts again, dropping the user's edits; otherwise its guards would keep them on
        // screen.
        m_shownFolder.clear();
        refreshTeam();
        tell(tr("Team"), changed);
        return;
    }
    bool saved = false;
    {
        // The save's own refresh shows the team as stored, the user's rows in it.
        const QScopedValueRollback saving(m_savingTeam, true);
        // The folder is shown with the system's separators and stored with forward slashes, so
        // members on different systems share one form. The flag falls back when the block ends,
        // before the result is looked at.
        saved = m_team->saveTeam(members, table, QDir::fromNativeSeparators(m_mediaField->text().trimmed()));
    }
    if (saved)
        return;
    // A failed save is either a missing permission, told here with the user's rows left in place,
    // or is taken as a change by someone else, which shows the stored team again.
    if (!m_team->can(Team::CanManageTeam)) {
        tell(tr("Team"), tr("Only the owner can change the team."));
        return;
    }
    m_shownFolder.clear();
    refreshTeam();
    tell(tr("Team"), changed);
}

// Changes no state itself: it asks by signal to stop or to start. The question comes up only when
// someone else holds the turn, and it says that person's unsaved work stays with them.
void ReviewPanel::toggleEditing()
{
    if (m_team->isEditing()) {
        emit stopEditingRequested();
        return;
    }
    const QString holder = m_team->lockedBy();
    if (!holder.isEmpty()
        && !ask(tr("Take over editing"),
                m_team->silentHolder(holder).isEmpty()
                    ? tr("%1 is editing now. Take over? Their unsaved changes stay on their computer.").arg(holder)
                    : tr("%1. Take over? Their unsaved changes stay on their computer.")
                          .arg(m_team->silentHolder(holder))))
        return;
    // True tells the receiver that the turn is being taken from a holder, false that it was free.
    emit editRequested(!holder.isEmpty());
}

// Goes by the last version in the team's list: if its number is 4 the label is "v4", and with no
// versions it is "draft".
QString ReviewPanel::reviewCopyLabel() const
{
    const QList<Team::Version> list = m_team->versions();
    return list.isEmpty() ? tr("draft") : tr("v%1").arg(list.last().number);
}

// Gives the ids of the older and the newer side. Nothing chosen gives two empty ids; one row gives
// its id and an empty one, which stands for the project as it is now. With more than two rows only
// the first and last count: of 2, 3 and 5 it compares 2 with 5. The swap puts the lower number
// first whichever way the list runs.
QPair<QString, QString> ReviewPanel::compareSides() const
{
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < m_versions->topLevelItemCount(); ++i) {
        if (m_versions->topLevelItem(i)->isSelected())
            rows.append(m_versions->topLevelItem(i));
    }
    if (rows.isEmpty())
        return {};
    if (rows.size() == 1)
        return {rows.first()->data(0, kIdRole).toString(), QString()};
    QTreeWidgetItem *a = rows.first();
    QTreeWidgetItem *b = rows.last();
    if (a->data(0, kFrameRole).toInt() > b->data(0, kFrameRole).toInt())
        std::swap(a, b);
    return {a->data(0, kIdRole).toString(), b->data(0, kIdRole).toString()};
}

void ReviewPanel::compareVersions()
{
    const auto [olderId, newerId] = compareSides();
    if (olderId.isEmpty())
        return;
    // Gives 0 when the id is no longer in the team's list.
    const auto number = [this](const QString &id) {
        for (const Team::Version &v : m_team->versions()) {
            if (v.id == id)
                return v.number;
        }
        return 0;
    };
    Project older;
    // Starts as the current project and is overwritten only when a second version was chosen, so
    // one path serves both kinds of comparison.
    Project newer = m_project;
    QString error;
    QStringList keptOut;
    QStringList keptOutNewer;
    // The second version is read only if the first one succeeded, so error speaks of the read that
    // failed.
    if (!m_team->readVersion(olderId, older, error, &keptOut)
        || (!newerId.isEmpty() && !m_team->readVersion(newerId, newer, error, &keptOutNewer))) {
        tell(tr("Compare"), error);
        return;
    }
    // The two lists are joined and doubles removed, so something kept out of both versions is told
    // once, before the dialog opens.
    keptOut += keptOutNewer;
    keptOut.removeDuplicates();
    if (!keptOut.isEmpty())
        tell(tr("Compare"), m_team->keptOutNotice(keptOut));
    // A stored version may have been saved with another sequence open; both sides have to show the
    // same one for their frames to be compared.
    older.openSequence(newer.sequenceId);
    CompareDialog dialog(older, tr("Version %1").arg(number(olderId)), newer,
                         newerId.isEmpty() ? tr("Now") : tr("Version %1").arg(number(newerId)), m_position, this);
    dialog.exec();
}

// The version is read into a project of its own, so a failed read leaves the panel's project as it
// was. The panel does not replace anything itself; the receiver of the signal does.
void ReviewPanel::restoreVersion()
{
    QTreeWidgetItem *item = m_versions->currentItem();
    if (!item)
        return;
    Project read;
    QString error;
    QStringList keptOut;
    if (!m_team->readVersion(item->data(0, kIdRole).toString(), read, error, &keptOut)) {
        tell(tr("Restore"), error);
        return;
    }
    // The row's text is used up in building the label before the signal goes out; after it the
    // list may have been rebuilt, so item must not be used below.
    emit restoreRequested(read, tr("Restored version %1").arg(item->text(0)));
    if (!keptOut.isEmpty())
        tell(tr("Restore"), m_team->keptOutNotice(keptOut));
}

// With no current row the decision falls on the last one in the list. Asking for changes first
// takes a note, and cancelling that dialog drops the decision, while an approval goes in at once
// with an empty note.
void ReviewPanel::decideVersion(const QString &status)
{
    QTreeWidgetItem *item = m_versions->currentItem();
    if (!item && m_versions->topLevelItemCount() > 0)
        item = m_versions->topLevelItem(m_versions->topLevelItemCount() - 1);
    if (!item)
        return;
    QString note;
    if (status == QLatin1String("changes")) {
        bool ok = false;
        note = QInputDialog::getMultiLineText(this, tr("Ask for changes"),
                                              tr("What should change in version %1?").arg(item->text(0)), QString(), &ok);
        if (!ok)
            return;
    }
    m_team->decide(item->data(0, kIdRole).toString(), status, note);
}

// The job is made on the caller's thread, run on a pool thread, and its image handed to done on
// the application's thread. Without a job, done gets a null image. Two requests may finish in
// either order, so done should not count on the order they were made in.
void ReviewPanel::requestFrame(qint64 frame, std::function<void(const QImage &)> done)
{
    QPointer<ReviewPanel> self(this);
    std::function<QImage()> job = m_frame ? m_frame(frame) : nullptr;
    QThreadPool::globalInstance()->start([self, job = std::move(job), done = std::move(done)] {
        const QImage image = job ? job() : QImage();
        // Posted to the application object, which outlives the panel. Whether the panel still
        // exists is asked there, on the thread where widgets are destroyed, and if it is gone done
        // is not called.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, image, done] {
            if (self)
                done(image);
        });
    });
}

} // namespace editor
