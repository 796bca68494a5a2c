// The newsroom window's Video archive and Earlier shows pages and the show
// planning dialog.
#include "studio/newsroom/newsroomwindow.h"

#include "common/openaddress.h"
#include "common/outsidetext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Two semicolons separate the choices of the file dialog: the video types come first, and the
// second choice lets a file with any other ending be picked.
const QString kVideoFilter = QStringLiteral("Video (*.mp4 *.mov *.mkv *.mxf *.avi *.ts *.webm);;All files (*)");
// Colours the file name of a clip whose file was not on disk when the table was filled.
const QColor kMissingFile(255, 90, 100);

// Read-only unless asked otherwise. NoItemFlags is zero, so it adds nothing to the other flags;
// the archive's title and search words are the cells that pass true.
QTableWidgetItem *cell(const QString &text, bool editable = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
    return item;
}

// A copy of a story to start from again: a new identity, a draft, nothing
// of the newsroom system or of its approval and live lines.
News::Story freshCopy(const News::Story &story)
{
    // Whatever is not reset below comes along, such as the script, the people, the video and the
    // earlier versions. planShow drops the versions itself; copyStoryIntoOpenShow keeps them.
    News::Story copy = story;
    // Stories are looked up by id, so a copy that kept the old one could not be told from its
    // source.
    copy.id = Newsroom::newId();
    copy.status = QStringLiteral("draft");
    copy.approvedBy.clear();
    copy.mosStory.clear();
    copy.updates.clear();
    return copy;
}

} // namespace

QWidget *NewsroomWindow::buildArchivePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("archivePage"));
    auto *v = new QVBoxLayout(page);
    m_archiveSearch = new QLineEdit(page);
    m_archiveSearch->setObjectName(QStringLiteral("archiveSearch"));
    m_archiveSearch->setPlaceholderText(tr("Find by title, word or story"));
    // The table is filled again at each letter, which narrows the list while the user types.
    connect(m_archiveSearch, &QLineEdit::textChanged, this, &NewsroomWindow::refreshArchive);
    v->addWidget(m_archiveSearch);
    m_archive = makeTable({tr("Date"), tr("Title"), tr("Words to find it by"), tr("Story"), tr("Length"), tr("File")});
    m_archive->setObjectName(QStringLiteral("archiveTable"));
    m_archive->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // cellChanged comes for cells set by the program as well as for those typed by the user.
    // saveArchiveCell tells them apart by m_filling.
    connect(m_archive, &QTableWidget::cellChanged, this, &NewsroomWindow::saveArchiveCell);
    connect(m_archive, &QTableWidget::currentCellChanged, this, &NewsroomWindow::greyKeys);
    v->addWidget(m_archive, 1);
    v->addWidget(
        new QLabel(tr("Videos of finished shows come here by themselves. Title and words can be written in the table."),
                   page));
    auto *buttons = new QHBoxLayout;
    QPushButton *add = makeButton(tr("Add videos..."));
    // Several files can be chosen at once and each becomes a clip of its own. A cancelled dialog
    // returns an empty list, so the loop does nothing.
    connect(add, &QPushButton::clicked, this, [this] {
        for (const QString &file :
             QFileDialog::getOpenFileNames(this, tr("Videos for the archive"), QString(), kVideoFilter))
            m_newsroom->addClip(file, QString(), QString(), QString());
    });
    QPushButton *remove = makeButton(tr("Take out of the archive"), tr("The file itself stays where it is"));
    connect(remove, &QPushButton::clicked, this, &NewsroomWindow::removeClip);
    QPushButton *show = makeButton(tr("Show the file"));
    connect(show, &QPushButton::clicked, this, &NewsroomWindow::showClipFile);
    QPushButton *playout = makeButton(tr("To Playout"));
    connect(playout, &QPushButton::clicked, this, &NewsroomWindow::clipToPlayout);
    QPushButton *into = makeButton(tr("Into the open story"));
    connect(into, &QPushButton::clicked, this, &NewsroomWindow::clipIntoOpenStory);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(show);
    buttons->addWidget(playout);
    buttons->addWidget(into);
    v->addLayout(buttons);
    // Shared by four keys, so they give the same reason when no clip is chosen. Empty text means
    // that nothing is missing.
    const auto noClip = [this] { return selectedClip() ? QString() : tr("Choose a video in the archive first."); };
    for (QPushButton *key : {remove, show, playout})
        greyUntil(key, noClip);
    // This key needs two things, a clip and an open story. The missing clip is named first, and
    // the story is asked about once a clip is chosen.
    greyUntil(into, [this, noClip] {
        const QString why = noClip();
        return why.isEmpty() ? noStoryReason() : why;
    });
    return page;
}

// Refilling removes all rows, and with them a cell editor that is open, which is why fillArchive
// is not called directly.
void NewsroomWindow::refreshArchive()
{
    // A title or words being typed stay: the table follows once they are in.
    m_archive->whenNotTyping([this] { fillArchive(); });
}

// Empties the table and adds a row for each clip that passes the search. Setting the cells sends
// cellChanged, so m_filling is up meanwhile; otherwise saveArchiveCell would take the fill for
// typing.
void NewsroomWindow::fillArchive()
{
    if (!m_newsroom)
        return;
    m_filling = true;
    const QString filter = m_archiveSearch->text().trimmed();
    m_archive->setRowCount(0);
    for (const News::Clip &c : m_newsroom->clips()) {
        // The search text is looked for as one piece in title, words, story and path joined by
        // spaces. With the title "Flood" and the words "river", "flood river" is found but "river
        // flood" is not. The path counts too, so a folder name finds the clips in it.
        if (!filter.isEmpty()
            && !QStringList{c.title, c.tags, c.story, c.path}
                    .join(QLatin1Char(' '))
                    .contains(filter, Qt::CaseInsensitive))
            continue;
        const int row = m_archive->rowCount();
        m_archive->insertRow(row);
        // The date cell carries the clip's id. selectedClip and saveArchiveCell read it from
        // column 0, so that column has to keep it.
        QTableWidgetItem *date = cell(QDateTime::fromMSecsSinceEpoch(c.at).toString(QStringLiteral("dd.MM.yyyy")));
        date->setData(Qt::UserRole, c.id);
        m_archive->setItem(row, 0, date);
        m_archive->setItem(row, 1, cell(c.title, true));
        m_archive->setItem(row, 2, cell(c.tags, true));
        m_archive->setItem(row, 3, cell(c.story));
        // A length below 1 ms counts as unknown and stays blank. Otherwise milliseconds are cut to
        // whole seconds: 92500 becomes 92.
        m_archive->setItem(row, 4, cell(c.durationMs < 1 ? QString() : formatDuration(int(c.durationMs / 1000))));
        QTableWidgetItem *file = cell(QFileInfo(c.path).fileName());
        file->setToolTip(QDir::toNativeSeparators(c.path));
        // The disk is asked for each listed clip at every fill, so a file that was moved or came
        // back changes colour at the next refill, not at once.
        if (!QFileInfo::exists(c.path))
            file->setForeground(kMissingFile);
        m_archive->setItem(row, 5, file);
    }
    // These triggers apply to the whole table, but an editor opens just in cells with the editable
    // flag, which are title and words.
    m_archive->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_archive->resizeColumnToContents(0);
    m_filling = false;
    // Emptying the table has dropped the current row, so the keys that need a clip must be looked
    // at again.
    greyKeys();
}

// Finds the clip of the current row by its id, as the search can hide clips: if the third and
// sixth match, they stand in rows 0 and 1. The pointer leads into the model's own list and holds
// until that list changes, so callers use it at once and do not keep it. Null means no row or no
// such clip.
News::Clip *NewsroomWindow::selectedClip() const
{
    const QTableWidgetItem *item = m_archive->currentRow() >= 0 ? m_archive->item(m_archive->currentRow(), 0) : nullptr;
    if (!item || !m_newsroom)
        return nullptr;
    const QString id = item->data(Qt::UserRole).toString();
    for (News::Clip &c : m_newsroom->clips())
        if (c.id == id)
            return &c;
    return nullptr;
}

// Writes a typed title or search words back to the clip. The other columns are ignored, and so is
// a row whose date cell is not there, because without it the clip's id is unknown.
void NewsroomWindow::saveArchiveCell(int row, int column)
{
    if (m_filling || (column != 1 && column != 2) || !m_archive->item(row, 0))
        return;
    const QString id = m_archive->item(row, 0)->data(Qt::UserRole).toString();
    const QString text = m_archive->item(row, column)->text();
    // The choice in brackets yields the field itself, not its value, so the assignment goes into
    // the title for column 1 and into the words for column 2. The text is kept as typed, spaces
    // included.
    for (News::Clip &c : m_newsroom->clips())
        if (c.id == id)
            (column == 1 ? c.title : c.tags) = text;
    selfTouch();
}

void NewsroomWindow::removeClip()
{
    const News::Clip *clip = selectedClip();
    if (!clip)
        return;
    // The id is copied because clip points into the list that removeIf is about to rearrange;
    // reading clip->id during the removal could give another clip's id.
    const QString id = clip->id;
    m_newsroom->clips().removeIf([&id](const News::Clip &c) { return c.id == id; });
    m_newsroom->touch();
}

// Opens the folder that holds the file, not the video itself, so no player is started.
void NewsroomWindow::showClipFile()
{
    if (const News::Clip *clip = selectedClip())
        openAddress(QUrl::fromLocalFile(QFileInfo(clip->path).absolutePath()), this);
}

// The path goes out through a callback that may be unset; in that case the key does nothing.
void NewsroomWindow::clipToPlayout()
{
    const News::Clip *clip = selectedClip();
    if (clip && videosToPlayout)
        videosToPlayout({clip->path});
}

// Puts the archive clip into the open story in place of the video it had. Path, length and status
// are set together, so the story does not show the length of its former video beside the new one.
void NewsroomWindow::clipIntoOpenStory()
{
    const News::Clip *clip = selectedClip();
    News::Story *story = openStory();
    if (!clip || !story)
        return;
    story->video = clip->path;
    story->videoMs = clip->durationMs;
    story->videoStatus = QStringLiteral("ready");
    // Called after all three fields are set, so the newsroom is told of the finished change and
    // under the name of the person working here.
    m_newsroom->storyEdited(story, m_newsroom->myName(), false);
}

// One dialog for two jobs: planning a new show, or changing the settings of the open one. show
// stays null for a new show, which is why each field asks newShow before it reads from it.
void NewsroomWindow::planShow(bool newShow)
{
    if (!m_newsroom)
        return;
    News::Rundown *show = newShow ? nullptr : openShow();
    if (!newShow && !show)
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("planShowDialog"));
    dialog.setWindowTitle(newShow ? tr("New show") : tr("Show settings"));
    auto *form = new QFormLayout(&dialog);
    auto *name = new QLineEdit(newShow ? tr("Evening news") : show->name, &dialog);
    name->setObjectName(QStringLiteral("showName"));
    // Today's date is taken from the newsroom's own clock, nowMs(), and not straight from the
    // system.
    auto *day =
        new QDateEdit(newShow ? QDateTime::fromMSecsSinceEpoch(m_newsroom->nowMs()).date() : show->day, &dialog);
    day->setObjectName(QStringLiteral("showDay"));
    day->setCalendarPopup(true);
    day->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto *start = new QTimeEdit(newShow ? QTime(19, 0) : show->start, &dialog);
    start->setObjectName(QStringLiteral("showStart"));
    start->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *length = new QSpinBox(&dialog);
    length->setObjectName(QStringLiteral("showLength"));
    // From one minute to a full day, 24 times 60.
    length->setRange(1, 1440);
    length->setSuffix(tr(" min"));
    // The model holds seconds and the dialog shows whole minutes: 1800 is shown as 30, and 30 is
    // stored as 1800 by the multiplication further down.
    length->setValue(newShow ? 30 : show->length / 60);
    form->addRow(tr("Name"), name);
    form->addRow(tr("Day"), day);
    form->addRow(tr("Starts at"), start);
    form->addRow(tr("Length"), length);
    // Stays null when settings are changed or when there is no show to copy from; the code after
    // the dialog takes null as "begin empty".
    QComboBox *beginWith = nullptr;
    if (newShow && !m_newsroom->rundowns().isEmpty()) {
        beginWith = new QComboBox(&dialog);
        beginWith->setObjectName(QStringLiteral("beginWith"));
        // The empty id marks the choice that copies nothing. The others carry the id of their
        // show, because two shows may have the same name.
        beginWith->addItem(tr("Empty"), QString());
        for (const News::Rundown &r : m_newsroom->rundowns())
            beginWith->addItem(tr("Stories of %1").arg(r.name), r.id);
        form->addRow(tr("Begin with"), beginWith);
    }
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(box);
    // Cancel and a blank name both end here, before anything in the model has been touched.
    if (dialog.exec() != QDialog::Accepted || name->text().trimmed().isEmpty())
        return;
    if (!newShow) {
        show = openShow(); // the model may have changed while the dialog was open
        if (!show)
            return;
        show->name = name->text().trimmed();
        show->day = day->date();
        show->start = start->time();
        show->length = length->value() * 60;
        m_newsroom->touch();
        return;
    }
    // The copies are made before addRundown extends the list of shows, so no pointer into that
    // list is in use while it changes.
    QList<News::Story> copies;
    // The source show is looked up again by id, as the list may have changed while the dialog was
    // open. If it has gone, the new show begins empty.
    if (beginWith && !beginWith->currentData().toString().isEmpty())
        if (const News::Rundown *from = m_newsroom->findRundown(beginWith->currentData().toString()))
            for (const News::Story &s : from->stories) {
                News::Story copy = freshCopy(s);
                // A planned show starts its stories without the history they gathered in the show
                // they come from.
                copy.versions.clear();
                copies.append(copy);
            }
    News::Rundown *made =
        m_newsroom->addRundown(name->text().trimmed(), day->date(), start->time(), length->value() * 60);
    made->stories = copies;
    // The id is kept as a copy, so made is not needed any more once the lists are refreshed.
    const QString id = made->id;
    // The order matters: findData can find the new show just after the box has been filled again,
    // and the show is chosen before touch() reports the change.
    refreshShows();
    if (const int at = m_shows->findData(id); at >= 0)
        m_shows->setCurrentIndex(at);
    m_newsroom->touch();
}

QWidget *NewsroomWindow::buildEarlierShowsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("earlierPage"));
    auto *v = new QVBoxLayout(page);
    auto *h = new QHBoxLayout;
    m_earlierList = new QListWidget(page);
    m_earlierList->setObjectName(QStringLiteral("earlierShows"));
    m_earlierList->setMaximumWidth(360);
    // Slots run in the order they were connected, so the stories of the newly chosen show are in
    // their table before greyKeys asks about the chosen story.
    connect(m_earlierList, &QListWidget::currentRowChanged, this, &NewsroomWindow::showEarlierShow);
    connect(m_earlierList, &QListWidget::currentRowChanged, this, &NewsroomWindow::greyKeys);
    h->addWidget(m_earlierList);
    auto *right = new QSplitter(Qt::Vertical, page);
    m_earlierStories = makeTable({tr("Story"), tr("Type"), tr("Journalist"), tr("Status")});
    m_earlierStories->setObjectName(QStringLiteral("earlierStories"));
    m_earlierStories->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_earlierScript = new QPlainTextEdit(page);
    m_earlierScript->setObjectName(QStringLiteral("earlierScript"));
    m_earlierScript->setReadOnly(true);
    // Shows the script of the chosen story. Rows of both lists serve as indexes into
    // earlierShows() and its stories, hence the bounds tests. Row -1, sent when the table is
    // emptied, leaves the text alone; showEarlierShow clears it.
    connect(m_earlierStories, &QTableWidget::currentCellChanged, this, [this](int row) {
        const int show = m_earlierList->currentRow();
        if (show >= 0 && show < m_newsroom->earlierShows().size() && row >= 0
            && row < m_newsroom->earlierShows()[show].stories.size())
            m_earlierScript->setPlainText(m_newsroom->earlierShows()[show].stories[row].script);
    });
    connect(m_earlierStories, &QTableWidget::currentCellChanged, this, &NewsroomWindow::greyKeys);
    right->addWidget(m_earlierStories);
    right->addWidget(m_earlierScript);
    // Extra height is shared two parts to the stories and one part to the script.
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 1);
    h->addWidget(right, 1);
    v->addLayout(h, 1);
    auto *buttons = new QHBoxLayout;
    QPushButton *reopen = makeButton(tr("Open again"));
    connect(reopen, &QPushButton::clicked, this, &NewsroomWindow::reopenEarlierShow);
    QPushButton *copy =
        makeButton(tr("Story into the open show"),
                   tr("A copy of the chosen story goes to the end of the show open on the Rundown page"));
    connect(copy, &QPushButton::clicked, this, &NewsroomWindow::copyStoryIntoOpenShow);
    QPushButton *remove = makeButton(tr("Delete for good"));
    connect(remove, &QPushButton::clicked, this, &NewsroomWindow::deleteEarlierShow);
    buttons->addWidget(reopen);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(remove);
    v->addLayout(buttons);
    const auto noEarlier = [this] {
        const int row = m_earlierList->currentRow();
        return m_newsroom && row >= 0 && row < m_newsroom->earlierShows().size() ? QString()
                                                                                 : tr("Choose an earlier show first.");
    };
    greyUntil(reopen, noEarlier);
    greyUntil(remove, noEarlier);
    greyUntil(copy, [this, noEarlier] {
        // This test has to come first: the line that counts the stories uses the current row as an
        // index into earlierShows(), which is valid just when noEarlier found nothing missing.
        if (const QString why = noEarlier(); !why.isEmpty())
            return why;
        const int story = m_earlierStories->currentRow();
        if (story < 0 || story >= m_newsroom->earlierShows()[m_earlierList->currentRow()].stories.size())
            return tr("Choose one of its stories first.");
        // The last condition is about the place the copy goes to, the show open on the Rundown
        // page.
        return noShowReason();
    });
    return page;
}

// Fills the list again and restores the choice by row number. After a show is deleted, the one
// that moves into its place is chosen; if it was the last, say row 3 of four, row 3 no longer
// exists and the right side is emptied.
void NewsroomWindow::refreshEarlierShows()
{
    if (!m_newsroom)
        return;
    const int remembered = m_earlierList->currentRow();
    {
        // Clearing the list would send currentRowChanged and fill the right side in the middle of
        // the rebuild. The inner block ends the silence before the row is chosen again.
        const QSignalBlocker quiet(m_earlierList);
        m_earlierList->clear();
        for (const News::Rundown &r : m_newsroom->earlierShows())
            m_earlierList->addItem(QStringLiteral("%1  %2  ·  %3")
                                       .arg(r.day.toString(QStringLiteral("dd.MM.yyyy")),
                                            r.start.toString(QStringLiteral("HH:mm")), r.name));
    }
    if (remembered >= 0 && remembered < m_earlierList->count()) {
        m_earlierList->setCurrentRow(remembered);
        // Called directly so that the stories are filled even if setCurrentRow sends no signal.
        showEarlierShow(remembered);
    } else {
        // The silenced clear() told nobody that the choice is gone, so the old stories and script
        // are removed here; -1 stands for no show.
        showEarlierShow(-1);
    }
}

// Clears first and tests afterwards, so a row out of range, -1 included, leaves both views empty
// instead of showing the previous show.
void NewsroomWindow::showEarlierShow(int row)
{
    m_earlierStories->setRowCount(0);
    m_earlierScript->clear();
    if (!m_newsroom || row < 0 || row >= m_newsroom->earlierShows().size())
        return;
    const QList<News::Story> &stories = m_newsroom->earlierShows()[row].stories;
    m_earlierStories->setRowCount(int(stories.size()));
    // Row s is story s of the show. The script view and copyStoryIntoOpenShow rely on that, so
    // this table must not be sorted or filtered without giving its rows ids.
    for (int s = 0; s < stories.size(); ++s) {
        m_earlierStories->setItem(s, 0, cell(stories[s].slug));
        m_earlierStories->setItem(s, 1, cell(Newsroom::kindTag(stories[s].kind)));
        m_earlierStories->setItem(s, 2, cell(stories[s].reporter));
        m_earlierStories->setItem(s, 3, cell(Newsroom::statusLabel(stories[s].status)));
    }
}

// Hands the chosen show to restoreRundown by its id. The row test keeps a click without a choice
// from reading past the list.
void NewsroomWindow::reopenEarlierShow()
{
    const int row = m_earlierList->currentRow();
    if (m_newsroom && row >= 0 && row < m_newsroom->earlierShows().size())
        m_newsroom->restoreRundown(m_newsroom->earlierShows()[row].id);
}

// Adds a copy of the chosen story at the end of the open show; the earlier show keeps its own
// unchanged. The three choices it needs are tested again here, although the key is greyed without
// them.
void NewsroomWindow::copyStoryIntoOpenShow()
{
    News::Rundown *show = openShow();
    const int row = m_earlierList->currentRow();
    const int story = m_earlierStories->currentRow();
    if (!show || row < 0 || row >= m_newsroom->earlierShows().size() || story < 0
        || story >= m_newsroom->earlierShows()[row].stories.size())
        return;
    News::Story copy = freshCopy(m_newsroom->earlierShows()[row].stories[story]);
    show->stories.append(copy);
    // The pointer goes to the story inside the show, taken after append. The local copy would be
    // the wrong one to pass, as changes made to it would not reach the show.
    m_newsroom->storyEdited(&show->stories.last(), m_newsroom->myName(), true);
}

// Removes the chosen show from the earlier shows after a question. The stories live inside the
// show's entry and go with it; clips in the video archive are not taken out here.
void NewsroomWindow::deleteEarlierShow()
{
    const int row = m_earlierList->currentRow();
    if (!m_newsroom || row < 0 || row >= m_newsroom->earlierShows().size())
        return;
    // Any answer other than Yes leaves the show where it is.
    if (outsideTextMessage(this, QMessageBox::Question, tr("Newsroom"),
                           tr("Delete \"%1\" and all its stories for good? This cannot be undone.")
                               .arg(m_newsroom->earlierShows()[row].name),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    m_newsroom->earlierShows().removeAt(row);
    m_newsroom->touch();
}
