// The social chat window's comment feed: the list with its filter and count,
// the queue that can run by itself, and the look of the comment on air.
#include "studio/audience/socialchatwindow.h"

#include "studio/audience/audiencehub.h"
#include "studio/audience/feeddelegate.h"
#include "studio/graphics/cgpage.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

namespace {

// The special filters are negative so that they never meet a platform code. The combo's item data
// holds either kind, and 0 is a platform there.
enum Filter { All = -1, Questions = -2, MessengerFilter = -3 };
// FeedDelegate reads the items by its own copy of these roles and flags, so a change to either
// enum must be made in both places.
enum Role { IdRole = Qt::UserRole + 1, PlatformRole, AuthorRole, TextRole, TimeRole, FlagsRole };
enum Flag { QuestionFlag = 1, HiddenFlag = 2, ShownFlag = 4, OnAirFlag = 8 };

// A running cycle looks at the clock at least this often, so its turns follow
// the studio clock rather than one long wait.
constexpr qint64 kCycleLookMs = 500;

bool isMessenger(int platform)
{
    return platform >= 7 && platform <= 9;
}

} // namespace

// Builds the whole panel first and connects it last, so that filling the lists and restoring saved
// values neither refills the feed nor writes settings back. The hub and the settings may both be
// null here; the controls then start with their defaults. The panel is returned without a parent,
// for the caller to place.
QWidget *SocialChatWindow::buildFeedPanel()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    m_filterCombo = new QComboBox;
    m_filterCombo->addItem(tr("All"), int(All));
    m_filterCombo->addItem(tr("Questions"), int(Questions));
    m_filterCombo->addItem(tr("Messengers"), int(MessengerFilter));
    for (int code : {1, 4, 2, 3, 5, 6, 7, 8, 9, 0})
        m_filterCombo->addItem(platformIcon(code), AudienceHub::platformName(code), code);
    m_countLabel = new QLabel;
    m_countLabel->setObjectName(QStringLiteral("socialCount"));
    m_countLabel->setStyleSheet(QStringLiteral("color: #929298;"));
    top->addWidget(new QLabel(tr("Show")));
    top->addWidget(m_filterCombo);
    top->addStretch();
    top->addWidget(m_countLabel);
    column->addLayout(top);

    m_feedList = new QListWidget;
    m_feedList->setObjectName(QStringLiteral("socialFeed"));
    m_feedList->setWordWrap(true);
    m_feedList->setAlternatingRowColors(true);
    m_feedList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_feedList->setResizeMode(QListView::Adjust);
    m_feedList->setUniformItemSizes(false);
    m_feedList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The list does not take ownership of a delegate, so the parent given here is what deletes it.
    m_feedList->setItemDelegate(new FeedDelegate(m_feedList));
    m_feedList->setToolTip(tr("Double-click or Enter: on air.  Q: to the queue.  H: hide.  Esc: off air."));
    column->addWidget(m_feedList, 3);

    auto *keys = new QHBoxLayout;
    auto *onAir = m_onAirKey = new QPushButton(tr("On air"));
    onAir->setObjectName(QStringLiteral("socialAir"));
    onAir->setMinimumHeight(34);
    auto *toQueue = m_toQueueKey = new QPushButton(tr("To the queue"));
    auto *hide = m_hideKey = new QPushButton(tr("Hide"));
    hide->setToolTip(tr("The comment stays in the list, greyed, and never goes on air"));
    auto *off = m_offKey = new QPushButton(tr("Off air"));
    off->setMinimumHeight(34);
    keys->addWidget(onAir, 2);
    keys->addWidget(toQueue, 1);
    keys->addWidget(hide, 1);
    keys->addWidget(off, 2);
    column->addLayout(keys);

    auto *queueBox = new QGroupBox(tr("Queue"));
    auto *queueGrid = new QGridLayout(queueBox);
    m_queueList = new QListWidget;
    m_queueList->setMaximumHeight(110);
    auto *next = m_nextKey = new QPushButton(tr("Next on air"));
    next->setObjectName(QStringLiteral("socialNext"));
    next->setToolTip(tr("The first of the queue goes on air (N)"));
    auto *remove = m_removeKey = new QPushButton(tr("Remove"));
    m_cycleCheck = new QCheckBox(tr("By itself every"));
    m_cycleCheck->setToolTip(tr("The queue goes on air one after another without a key"));
    m_cycleSpin = new QSpinBox;
    // The range comes before the stored value, because a spin box clamps to the range it has at
    // that moment: a stored 2 becomes 4, and a stored 110 would be cut to the default maximum of
    // 99 if the range came later.
    m_cycleSpin->setRange(4, 120);
    m_cycleSpin->setSuffix(tr(" s"));
    m_cycleSpin->setValue(m_settings ? m_settings->setting(QStringLiteral("social/cycleEvery"), 12).toInt() : 12);
    m_autoQuestionsCheck = new QCheckBox(tr("Questions join the queue by themselves"));
    m_autoQuestionsCheck->setChecked(m_settings
                                     && m_settings->setting(QStringLiteral("social/autoQuestions"), false).toBool());
    queueGrid->addWidget(m_queueList, 0, 0, 3, 1);
    queueGrid->addWidget(next, 0, 1, 1, 2);
    queueGrid->addWidget(remove, 1, 1, 1, 2);
    queueGrid->addWidget(m_cycleCheck, 2, 1);
    queueGrid->addWidget(m_cycleSpin, 2, 2);
    queueGrid->addWidget(m_autoQuestionsCheck, 3, 0, 1, 3);
    queueGrid->setColumnStretch(0, 1);
    column->addWidget(queueBox);

    auto *lookBox = new QGroupBox(tr("Look on screen"));
    auto *lookGrid = new QGridLayout(lookBox);
    auto *looks = new QComboBox;
    looks->addItems(AudienceHub::lookNames());
    auto *places = new QComboBox;
    places->addItems(AudienceHub::placeNames());
    auto *entrances = new QComboBox;
    entrances->setToolTip(tr("How the comment comes in and goes out; every part of it moves together"));
    entrances->addItem(tr("From its side"), -1);
    for (int i = 1; i <= 8; ++i)
        entrances->addItem(cgEntranceName(i), i);
    if (m_hub) {
        looks->setCurrentIndex(m_hub->look());
        places->setCurrentIndex(m_hub->place());
        // findData() gives -1 for an entrance that is not in the list; the first entry, from its
        // side, is then shown.
        entrances->setCurrentIndex(std::max(0, entrances->findData(m_hub->entrance())));
    }
    m_chatOnButton = new QPushButton(tr("Chat on screen"));
    m_chatOnButton->setObjectName(QStringLiteral("socialChatOn"));
    m_chatOnButton->setCheckable(true);
    m_chatOnButton->setToolTip(
        tr("The newest comments on air, one under another, in this look and place; new ones join by themselves"));
    lookGrid->addWidget(new QLabel(tr("Look")), 0, 0);
    lookGrid->addWidget(looks, 0, 1);
    lookGrid->addWidget(new QLabel(tr("Place")), 0, 2);
    lookGrid->addWidget(places, 0, 3);
    lookGrid->addWidget(new QLabel(tr("Animation")), 1, 0);
    lookGrid->addWidget(entrances, 1, 1);
    lookGrid->addWidget(m_chatOnButton, 1, 2, 1, 2);
    lookGrid->setColumnStretch(1, 1);
    lookGrid->setColumnStretch(3, 1);
    column->addWidget(lookBox);

    auto *bottom = new QGridLayout;
    m_onScreenSpin = new QSpinBox;
    m_onScreenSpin->setRange(0, 120);
    m_onScreenSpin->setSuffix(tr(" s"));
    // The special text stands for the minimum, 0, which placeOnAir() takes as no time limit.
    m_onScreenSpin->setSpecialValueText(tr("until taken off"));
    m_onScreenSpin->setValue(m_settings ? m_settings->setting(QStringLiteral("social/onScreen"), 10).toInt() : 10);
    m_blockedEdit = new QLineEdit(m_hub ? m_hub->blockedWords().join(QStringLiteral(", ")) : QString());
    m_blockedEdit->setPlaceholderText(tr("Words separated by commas"));
    m_blockedEdit->setToolTip(tr("Comments with any of these words never reach the list, nor the air"));
    auto *chatColumn = new QPushButton(tr("Chat column into the scene"));
    chatColumn->setToolTip(tr("The newest comments one under the other, at the side of the picture or for a 9:16 video"));
    auto *clear = m_clearKey = new QPushButton(tr("Clear the list"));
    bottom->addWidget(new QLabel(tr("On screen")), 0, 0);
    bottom->addWidget(m_onScreenSpin, 0, 1);
    bottom->addWidget(new QLabel(tr("Blocked words")), 0, 2);
    bottom->addWidget(m_blockedEdit, 0, 3);
    bottom->addWidget(chatColumn, 1, 0, 1, 2);
    bottom->addWidget(clear, 1, 3, Qt::AlignRight);
    bottom->setColumnStretch(3, 1);
    column->addLayout(bottom);

    connect(m_filterCombo, &QComboBox::currentIndexChanged, this, &SocialChatWindow::refreshFeed);
    connect(m_feedList, &QListWidget::currentItemChanged, this, &SocialChatWindow::refreshFeedKeys);
    connect(m_queueList, &QListWidget::currentRowChanged, this, &SocialChatWindow::refreshFeedKeys);
    connect(m_feedList, &QListWidget::itemDoubleClicked, this, &SocialChatWindow::placeSelected);
    // The widget context lets Return act only while the feed itself has the focus, so Return in
    // the blocked words field does not put a comment on air.
    auto *enter = new QShortcut(QKeySequence(Qt::Key_Return), m_feedList, nullptr, nullptr, Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, &SocialChatWindow::placeSelected);
    connect(onAir, &QPushButton::clicked, this, &SocialChatWindow::placeSelected);
    connect(toQueue, &QPushButton::clicked, this, &SocialChatWindow::queueSelected);
    connect(hide, &QPushButton::clicked, this, [this] {
        const quint64 id = selectedCommentId();
        if (!m_hub || !id)
            return;
        const int index = m_hub->indexOfComment(id);
        // The key works both ways: a comment already hidden is shown again. An id the hub no
        // longer knows gives index -1 and is passed on as not hidden.
        m_hub->setCommentHidden(id, index >= 0 && !m_hub->comments().at(index).hidden);
    });
    connect(off, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->takeOffAir();
    });
    connect(next, &QPushButton::clicked, this, &SocialChatWindow::nextOnAir);
    connect(remove, &QPushButton::clicked, this, [this] {
        // The row number serves as the queue index because refreshQueue() makes exactly one row
        // for each queued id, in the same order.
        const int row = m_queueList->currentRow();
        if (row >= 0 && row < m_queue.size()) {
            m_queue.removeAt(row);
            refreshQueue();
        }
    });
    connect(m_cycleCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            startCycle();
        else
            m_cycleTimer->stop();
    });
    // A new interval counts from now: with the cycle running, the wait begins afresh and the part
    // already waited is lost.
    connect(m_cycleSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_settings)
            m_settings->setSetting(QStringLiteral("social/cycleEvery"), value);
        if (m_cycleCheck->isChecked())
            startCycle();
    });
    connect(m_autoQuestionsCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (m_settings)
            m_settings->setSetting(QStringLiteral("social/autoQuestions"), on);
    });
    // One handler sends all three choices together, so changing one list also passes on the
    // current values of the other two.
    const auto setLook = [this, looks, places, entrances] {
        if (m_hub)
            m_hub->setLook(looks->currentIndex(), places->currentIndex(), entrances->currentData().toInt());
    };
    for (QComboBox *list : {looks, places, entrances})
        connect(list, &QComboBox::currentIndexChanged, this, setLook);
    // Uses clicked, not toggled, because airMoved() sets the button's checked state from the hub.
    // That change emits no click, so following the air does not send a new command back to the
    // hub. Releasing the button takes the air off only if the chat is on it, and a single comment
    // stays.
    connect(m_chatOnButton, &QPushButton::clicked, this, [this](bool on) {
        if (!m_hub)
            return;
        if (on)
            m_hub->setAir(int(AirMode::Chat), -1);
        else if (m_hub->airMode() == int(AirMode::Chat))
            m_hub->takeOffAir();
    });
    connect(m_onScreenSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_settings)
            m_settings->setSetting(QStringLiteral("social/onScreen"), value);
    });
    // Runs on Return or when the field loses the focus, not at each letter. The list is then
    // refilled in full, since updateFeed() removes rows only from the front.
    connect(m_blockedEdit, &QLineEdit::editingFinished, this, [this] {
        if (m_hub)
            m_hub->setBlockedWords(m_blockedEdit->text().split(QLatin1Char(','), Qt::SkipEmptyParts));
        refreshFeed();
    });
    connect(chatColumn, &QPushButton::clicked, this, [this] {
        if (addChatColumn)
            addChatColumn();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_queue.clear();
        refreshQueue();
        if (m_hub)
            m_hub->clearComments();
    });
    return panel;
}

// Returns 0 when no row is current, and the callers take 0 as nothing chosen, so 0 cannot serve as
// a real comment's id.
quint64 SocialChatWindow::selectedCommentId() const
{
    const QListWidgetItem *item = m_feedList->currentItem();
    return item ? item->data(IdRole).toULongLong() : 0;
}

// The two special filters are tested first; any other negative value lets everything through, and
// the rest is compared as a platform code. A comment of platform 8 passes under 8, the messengers
// and all, and under questions only if it is one.
bool SocialChatWindow::passesFilter(const AudienceComment &c) const
{
    const int filter = m_filterCombo->currentData().toInt();
    return filter == Questions      ? c.question
        : filter == MessengerFilter ? isMessenger(c.platform)
        : filter < 0                ? true
                                    : c.platform == filter;
}

// Packs the states the delegate draws into one number: a question that was shown and is on air now
// gives 1 + 4 + 8 = 13. The on-air bit comes from m_onAirId and not from the comment, so the rows
// must be refreshed whenever that id changes.
int SocialChatWindow::rowFlags(const AudienceComment &c) const
{
    return (c.question ? QuestionFlag : 0) | (c.hidden ? HiddenFlag : 0) | (c.shown ? ShownFlag : 0)
        | (c.id == m_onAirId ? OnAirFlag : 0);
}

QListWidgetItem *SocialChatWindow::makeRow(const AudienceComment &c)
{
    ++m_rowsMade;
    const QString name = AudienceHub::platformName(c.platform);
    // The three texts go in with a single arg() call, so a comment that itself contains %1 or %2
    // is kept as written.
    auto *item = new QListWidgetItem(QStringLiteral("%1 · %2: %3").arg(name, c.author, c.text));
    item->setToolTip(name);
    item->setData(IdRole, QVariant::fromValue(c.id));
    item->setData(PlatformRole, c.platform);
    item->setData(AuthorRole, c.author);
    item->setData(TextRole, c.text);
    item->setData(TimeRole, c.time.toString(QStringLiteral("HH:mm")));
    item->setData(FlagsRole, rowFlags(c));
    return item;
}

// Rebuilds every row, as is needed when the filter changes and rows may come or go anywhere. The
// chosen comment is found again by its id, since row numbers do not survive the rebuild.
// updateFeed() is the lighter way when comments only arrive, leave from the front or change their
// flags.
void SocialChatWindow::refreshFeed()
{
    if (!m_hub)
        return;
    m_feedTimer->stop();
    ++m_feedRefills;
    const QList<AudienceComment> &comments = m_hub->comments();
    queueNewQuestions();
    const quint64 selected = selectedCommentId();
    // Read before the list is cleared, which loses the current row. With 50 rows, row 49 or no
    // current row at all means the feed follows the newest comment, while row 10 means the
    // operator stays where they are.
    const bool stickToEnd = m_feedList->currentRow() < 0 || m_feedList->currentRow() >= m_feedList->count() - 1;
    m_feedList->clear();
    for (const AudienceComment &c : comments) {
        if (!passesFilter(c))
            continue;
        QListWidgetItem *item = makeRow(c);
        m_feedList->addItem(item);
        if (c.id == selected)
            m_feedList->setCurrentItem(item);
    }
    // Counts the comments the filter left out as well, so updateFeed() does not look at them again
    // as new. The mark never goes back, even when the hub's list is empty.
    m_listedId = comments.isEmpty() ? m_listedId : std::max(m_listedId, comments.last().id);
    feedChanged(stickToEnd);
}

// Brings the rows up to date without rebuilding them: old rows leave at the front, kept rows get
// their new flags, new comments are added at the end. It relies on ids that rise along both the
// hub's list and the rows, and on a filter unchanged since the last refill.
void SocialChatWindow::updateFeed()
{
    if (!m_hub)
        return;
    m_feedTimer->stop();
    const QList<AudienceComment> &comments = m_hub->comments();
    queueNewQuestions();
    const bool stickToEnd = m_feedList->currentRow() < 0 || m_feedList->currentRow() >= m_feedList->count() - 1;
    const auto rowId = [this](int row) { return m_feedList->item(row)->data(IdRole).toULongLong(); };
    // Comments let go for the cap, or cleared, leave from the front.
    const quint64 first = comments.isEmpty() ? m_listedId + 1 : comments.first().id;
    int gone = 0;
    // With rows 5, 6 and 9 and a first comment of 7, two rows go. When the hub is empty, the bound
    // lies above every listed id, so all rows go.
    while (gone < m_feedList->count() && rowId(gone) < first)
        ++gone;
    // takeItem() hands the item over to the caller, so it must be deleted here.
    for (int i = 0; i < gone; ++i)
        delete m_feedList->takeItem(0);
    // The rows kept follow their comments' flags (hidden, shown, on air).
    int row = 0;
    qsizetype index = 0;
    // Walks comments and rows side by side in one pass. A comment the filter left out has no row:
    // with comments 4, 5, 6 and rows 4, 6, the walk at 5 finds row 6 and leaves it for the next
    // comment.
    for (; index < comments.size() && comments.at(index).id <= m_listedId; ++index) {
        const AudienceComment &c = comments.at(index);
        while (row < m_feedList->count() && rowId(row) < c.id)
            ++row;
        if (row < m_feedList->count() && rowId(row) == c.id) {
            QListWidgetItem *item = m_feedList->item(row);
            const int flags = rowFlags(c);
            if (item->data(FlagsRole).toInt() != flags)
                item->setData(FlagsRole, flags);
            ++row;
        }
    }
    // The comments that came meanwhile, in one batch.
    for (; index < comments.size(); ++index)
        if (passesFilter(comments.at(index)))
            m_feedList->addItem(makeRow(comments.at(index)));
    if (!comments.isEmpty())
        m_listedId = std::max(m_listedId, comments.last().id);
    feedChanged(stickToEnd);
}

// Needs a hub; both callers check for it first. The mark of the last seen comment moves on even
// while the box is off, so ticking the box later queues only questions that come after that, not
// the old ones.
void SocialChatWindow::queueNewQuestions()
{
    const QList<AudienceComment> &comments = m_hub->comments();
    if (m_autoQuestionsCheck->isChecked())
        for (const AudienceComment &c : comments)
            if (c.id > m_lastSeenId && c.question && !c.hidden && !m_queue.contains(c.id))
                m_queue.append(c.id);
    if (!comments.isEmpty())
        m_lastSeenId = std::max(m_lastSeenId, comments.last().id);
}

// The common end of both refresh ways. It moves to the newest row if asked, and the counts it
// shows cover all the hub's comments, whatever the filter. refreshQueue() comes last and also sets
// the keys.
void SocialChatWindow::feedChanged(bool stickToEnd)
{
    if (stickToEnd && m_feedList->count() > 0)
        m_feedList->setCurrentRow(m_feedList->count() - 1);
    if (QListWidgetItem *current = m_feedList->currentItem())
        m_feedList->scrollToItem(current);
    const QList<AudienceComment> &comments = m_hub->comments();
    const auto questions =
        std::count_if(comments.cbegin(), comments.cend(), [](const AudienceComment &c) { return c.question; });
    QString count = tr("%n comment(s)", nullptr, int(comments.size())) + tr(", %n question(s)", nullptr, int(questions));
    if (m_hub->blockedCount() != 0)
        count += tr(", %1 kept back").arg(m_hub->blockedCount());
    m_countLabel->setText(count);
    refreshQueue();
}

void SocialChatWindow::refreshQueue()
{
    // Goes backwards so that a removal does not shift the entries still to be checked. Without a
    // hub every entry is dropped, and afterwards each id left is known to the hub, which the
    // lookups below rely on.
    for (qsizetype i = m_queue.size() - 1; i >= 0; --i) {
        const int index = m_hub ? m_hub->indexOfComment(m_queue.at(i)) : -1;
        if (index < 0 || m_hub->comments().at(index).hidden)
            m_queue.removeAt(i);
    }
    m_queueList->clear();
    for (quint64 id : std::as_const(m_queue)) {
        const AudienceComment &c = m_hub->comments().at(m_hub->indexOfComment(id));
        m_queueList->addItem(new QListWidgetItem(
            platformIcon(c.platform), AudienceHub::platformName(c.platform) + QStringLiteral(" · ") + c.author
                                          + QStringLiteral(":  ") + c.text));
    }
    refreshFeedKeys();
}

void SocialChatWindow::refreshFeedKeys()
{
    // A key with no comment, queue or air to act on is greyed.
    const bool chosen = selectedCommentId() != 0;
    for (QPushButton *key : {m_onAirKey, m_toQueueKey, m_hideKey})
        key->setEnabled(m_hub && chosen);
    m_offKey->setEnabled(m_hub && m_hub->airMode() != int(AirMode::Off));
    m_nextKey->setEnabled(!m_queue.isEmpty());
    m_removeKey->setEnabled(m_queueList->currentRow() >= 0);
    m_clearKey->setEnabled(!m_queue.isEmpty() || (m_hub && !m_hub->comments().isEmpty()));
}

// The id is taken by value on purpose of the call from nextOnAir(), which passes the queue's first
// entry: that entry is removed here while the id is still needed. A comment that is hidden or no
// longer in the hub changes nothing.
void SocialChatWindow::placeOnAir(quint64 id)
{
    const int index = m_hub ? m_hub->indexOfComment(id) : -1;
    if (index < 0 || m_hub->comments().at(index).hidden)
        return;
    m_queue.removeAll(id);
    // Set before the refill at the end, because rowFlags() marks the on-air row by this id.
    m_onAirId = id;
    m_hub->setAir(int(AirMode::Comment), index);
    // Starting a running timer begins its time again, so each comment gets its full stay: 10 gives
    // 10000 ms. With 0 the timer is stopped, or the time left from an earlier comment would run
    // out on this one.
    if (m_onScreenSpin->value() <= 0)
        m_onScreenTimer->stop();
    else
        m_onScreenTimer->start(m_onScreenSpin->value() * 1000);
    refreshFeed();
}

void SocialChatWindow::placeSelected()
{
    if (const quint64 id = selectedCommentId())
        placeOnAir(id);
}

// Queueing a comment twice does nothing. A hidden comment is appended but dropped at once by
// refreshQueue().
void SocialChatWindow::queueSelected()
{
    const quint64 id = selectedCommentId();
    if (!id || m_queue.contains(id))
        return;
    m_queue.append(id);
    refreshQueue();
}

void SocialChatWindow::nextOnAir()
{
    // Clears out hidden and lost comments first, so the first entry is one that placeOnAir()
    // accepts and the turn is not spent on nothing.
    refreshQueue();
    if (!m_queue.isEmpty())
        placeOnAir(m_queue.first());
}

// A null clock means the system clock, so m_clock is not null after this call and the cycle can
// read it without a check.
void SocialChatWindow::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

// The first turn comes after a full wait, not at once. The call to lookAtCycle() is there to arm
// the timer.
void SocialChatWindow::startCycle()
{
    m_cycleDue = m_clock->steadyMillis() + m_cycleSpin->value() * 1000;
    lookAtCycle();
}

void SocialChatWindow::lookAtCycle()
{
    const qint64 now = m_clock->steadyMillis();
    if (now >= m_cycleDue) {
        // The next turn is counted from when this one was due, so a slightly late look does not
        // delay the turns after it: due at 10000, seen at 10200, with 4 seconds between turns, the
        // next is due at 14000.
        const qint64 every = m_cycleSpin->value() * 1000;
        // After a stall the next turn is a whole wait away, not a burst of missed ones.
        m_cycleDue = std::max(m_cycleDue + every, now + 1);
        // An empty queue does not end the cycle; the turn passes, and a comment queued later goes
        // out at a following one.
        nextOnAir();
    }
    // Reads the clock again, as putting a comment on air takes time too. With 3200 ms to go the
    // next look is in 500 ms, with 180 to go in 180, and a time already past gives 0.
    m_cycleTimer->start(int(std::clamp<qint64>(m_cycleDue - m_clock->steadyMillis(), 0, kCycleLookMs)));
}

// Takes the air off only while a single comment is on it, so a chat put on screen in the meantime
// stays. The id is cleared before the refill, so no row keeps the on-air mark.
void SocialChatWindow::onScreenEnded()
{
    if (m_hub && m_hub->airMode() == int(AirMode::Comment))
        m_hub->takeOffAir();
    m_onAirId = 0;
    refreshFeed();
}

// Brings the window in line with the hub's air and needs a hub. The on-air id is cleared only when
// the air holds something other than a comment, and the check for 0 avoids refilling the feed when
// no row was marked.
void SocialChatWindow::airMoved()
{
    m_chatOnButton->setChecked(m_hub->airMode() == int(AirMode::Chat));
    refreshFeedKeys();
    if (m_hub->airMode() != int(AirMode::Comment) && m_onAirId != 0) {
        m_onAirId = 0;
        refreshFeed();
    }
}
